#include "mv/utils/FormatMaskText.h"

#include <array>
#include <vector>

#include "mv/utils/unicode/UString.h"

namespace F2 {

namespace {

enum class CaseMode { AsTyped, Lower, Upper };

bool isCaseMarker(char c)
{
    return c == '>' || c == '<' || c == '|';
}

bool accepts(char placeholder, char32_t c)
{
    switch (placeholder) {
    case '#':
    case '9':
        return c >= U'0' && c <= U'9';
    case 'L':
        return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
    case '?':
        return !(c >= U'0' && c <= U'9');
    case '&':
    case 'C':
        return c >= 32 && c <= 255 && c != 127;
    default: // A, a
        return true;
    }
}

} // namespace

FormatMaskText::FormatMaskText(const std::string& mask)
    : m_mask(mask)
{
}

void FormatMaskText::setMaskText(const std::string& mask)
{
    m_mask = mask;
}

bool FormatMaskText::isControlSymbol(char c) const
{
    static const std::array<bool, 256> placeholders = [] {
        std::array<bool, 256> set{};
        for (char p : std::string("#9&CLAa?"))
            set[static_cast<unsigned char>(p)] = true;
        return set;
    }();
    return placeholders[static_cast<unsigned char>(c)];
}

std::string FormatMaskText::strippedMask() const
{
    std::string stripped;
    stripped.reserve(m_mask.size());
    for (char c : m_mask)
        if (!isCaseMarker(c))
            stripped.push_back(c);
    return stripped;
}

std::u32string FormatMaskText::format(const std::u32string& text, bool withLiterals) const
{
    if (m_mask.empty())
        return text;

    std::string stripped;
    stripped.reserve(m_mask.size());
    // The marker in force from each stripped position on; | beats < beats > at one position.
    std::vector<char> markerAt(m_mask.size() + 1, '\0');
    auto rank = [](char m) { return m == '|' ? 3 : m == '<' ? 2 : m == '>' ? 1 : 0; };
    bool anyUpper = false;
    bool anyLower = false;
    for (char c : m_mask) {
        if (isCaseMarker(c)) {
            char& slot = markerAt[stripped.size()];
            if (rank(c) > rank(slot))
                slot = c;
            anyUpper |= c == '>';
            anyLower |= c == '<';
        } else {
            stripped.push_back(c);
        }
    }

    std::u32string upper;
    std::u32string lower;
    if (anyUpper)
        upper = UString(text).toUpper().toUTF32();
    if (anyLower)
        lower = UString(text).toLower().toUTF32();

    std::u32string out;
    CaseMode mode = CaseMode::AsTyped;
    size_t k = 0;
    for (size_t i = 0; i < stripped.size(); ++i) {
        if (k >= text.size()) {
            if (withLiterals)
                for (size_t j = i; j < stripped.size() && !isControlSymbol(stripped[j]); ++j)
                    out.push_back(static_cast<unsigned char>(stripped[j]));
            break;
        }
        switch (markerAt[i]) {
        case '|': mode = CaseMode::AsTyped; break;
        case '<': mode = CaseMode::Lower; break;
        case '>': mode = CaseMode::Upper; break;
        default: break;
        }
        const std::u32string& source = mode == CaseMode::Upper ? upper : mode == CaseMode::Lower ? lower : text;
        // The case-mapped copies keep the length, but never index past whichever is shorter.
        char32_t c = k < source.size() ? source[k] : text[k];

        char m = stripped[i];
        if (isControlSymbol(m)) {
            if (!accepts(m, c))
                break;
            out.push_back(c);
            ++k;
        } else {
            if (withLiterals)
                out.push_back(static_cast<unsigned char>(m));
            if (c == static_cast<unsigned char>(m))
                ++k;
        }
    }
    return out;
}

size_t FormatMaskText::getFromTextPosition(size_t n) const
{
    if (m_mask.empty())
        return n;
    std::string stripped = strippedMask();
    size_t seen = 0;
    for (size_t i = 0; i < stripped.size(); ++i) {
        if (isControlSymbol(stripped[i])) {
            if (seen == n)
                return i;
            ++seen;
        }
    }
    return stripped.size();
}

size_t FormatMaskText::getFromMaskPosition(size_t p) const
{
    if (m_mask.empty())
        return 0;
    std::string stripped = strippedMask();
    size_t count = 0;
    for (size_t i = 0; i < stripped.size() && i < p; ++i)
        if (isControlSymbol(stripped[i]))
            ++count;
    return count;
}

} // namespace F2
