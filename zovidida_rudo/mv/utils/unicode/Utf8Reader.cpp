#include "mv/utils/unicode/Utf8Reader.h"

namespace F2 {
namespace {

struct SequenceShape {
    unsigned length;           // bytes in the whole sequence; 0 for a byte that cannot lead
    unsigned char secondFirst; // allowed range of the second byte (excludes overlongs,
    unsigned char secondLast;  // surrogates and values above U+10FFFF)
};

SequenceShape shapeOf(unsigned char lead)
{
    if (lead < 0x80) {
        return {1, 0, 0};
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return {2, 0x80, 0xBF};
    }
    if (lead == 0xE0) {
        return {3, 0xA0, 0xBF};
    }
    if (lead == 0xED) {
        return {3, 0x80, 0x9F};
    }
    if (lead >= 0xE1 && lead <= 0xEF) {
        return {3, 0x80, 0xBF};
    }
    if (lead == 0xF0) {
        return {4, 0x90, 0xBF};
    }
    if (lead >= 0xF1 && lead <= 0xF3) {
        return {4, 0x80, 0xBF};
    }
    if (lead == 0xF4) {
        return {4, 0x80, 0x8F};
    }
    return {0, 0, 0};
}

} // namespace

std::uint32_t Utf8Reader::readSymbol()
{
    if (m_current >= m_end) {
        return kReplacementCharacter;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(m_current);
    const auto available = static_cast<std::size_t>(m_end - m_current);
    const SequenceShape shape = shapeOf(p[0]);
    if (shape.length == 1) {
        ++m_current;
        return p[0];
    }
    if (shape.length == 0) {
        ++m_current;
        return kReplacementCharacter;
    }

    std::uint32_t codePoint = p[0] & (0x7Fu >> shape.length);
    for (unsigned k = 1; k < shape.length; ++k) {
        const unsigned char first = k == 1 ? shape.secondFirst : 0x80;
        const unsigned char last = k == 1 ? shape.secondLast : 0xBF;
        if (k >= available || p[k] < first || p[k] > last) {
            // The valid prefix read so far is one ill-formed subpart.
            m_current += k;
            return kReplacementCharacter;
        }
        codePoint = (codePoint << 6) | (p[k] & 0x3Fu);
    }
    m_current += shape.length;
    return codePoint;
}

std::uint32_t Utf8Reader::readSymbol(std::uint32_t& start, std::uint32_t& end)
{
    start = static_cast<std::uint32_t>(m_current - m_start);
    const std::uint32_t codePoint = readSymbol();
    end = static_cast<std::uint32_t>(m_current - m_start);
    return codePoint;
}

} // namespace F2
