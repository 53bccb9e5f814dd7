#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace F2 {

// Walks UTF-8 text one code point at a time. It does not copy the text: the string must
// outlive the reader and stay unchanged while it is used.
//
// Bytes that are not valid UTF-8 (bad lead bytes, cut-off or overlong sequences, encoded
// surrogates, values above U+10FFFF) come out as U+FFFD, one per maximal ill-formed
// subpart, so every call consumes at least one byte and never reads past the end.
class Utf8Reader {
public:
    explicit Utf8Reader(const std::string& text) : Utf8Reader(std::string_view(text)) {}
    explicit Utf8Reader(std::string_view text)
        : m_start(text.data()), m_current(text.data()), m_end(text.data() + text.size())
    {
    }
    // A temporary would be gone before the first read.
    explicit Utf8Reader(std::string&&) = delete;

    bool isReading() const { return m_current < m_end; }

    // Call only while isReading() is true.
    std::uint32_t readSymbol();
    // Also gives the byte offsets of the code point's first byte and of the byte after it.
    std::uint32_t readSymbol(std::uint32_t& start, std::uint32_t& end);

    static constexpr std::uint32_t kReplacementCharacter = 0xFFFD;

private:
    const char* m_start;
    const char* m_current;
    const char* m_end;
};

} // namespace F2
