#pragma once

#include <string>

namespace F2 {

// An input mask of a text box: filters typed text against the mask's placeholders,
// converts letter case where the mask asks for it, inserts the mask's literals for
// display, and maps cursor positions between typed and displayed text.
//
// Placeholders: # and 9 a digit, L an ASCII letter, ? anything but a digit, & and C a
// character of code 32 to 255 except 127, A and a anything. The markers > < | switch the
// case of what follows (upper, lower, as typed) and take no position. Every other byte is
// a literal.
class FormatMaskText {
public:
    FormatMaskText() = default;
    explicit FormatMaskText(const std::string& mask);

    void setMaskText(const std::string& mask);
    const std::string& maskText() const { return m_mask; }

    std::u32string format(const std::u32string& text, bool withLiterals) const;
    bool isControlSymbol(char c) const;
    size_t getFromTextPosition(size_t n) const;
    size_t getFromMaskPosition(size_t p) const;

private:
    std::string strippedMask() const;

    std::string m_mask;
};

} // namespace F2
