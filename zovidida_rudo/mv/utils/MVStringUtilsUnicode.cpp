#include "mv/utils/MVStringUtils.h"

#include "mv/utils/unicode/UString.h"

namespace F2 {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool isUnreserved(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' ||
           c == u'.' || c == u'_' || c == u'~';
}

} // namespace

std::string MVStringUtils::urlEncodeJs(const UString& text)
{
    std::string out;
    out.reserve(text.get().size() * 3);
    for (char16_t unit : text) {
        if (isUnreserved(unit)) {
            out.push_back(static_cast<char>(unit));
        } else if (unit < 0x80) {
            out.push_back('%');
            out += char2hex(static_cast<char>(unit));
        } else {
            out += "%u";
            for (int shift = 12; shift >= 0; shift -= 4)
                out.push_back(kHexDigits[(unit >> shift) & 0x0F]);
        }
    }
    return out;
}

std::string MVStringUtils::fullNameToInitials(const std::string& fullName)
{
    std::vector<std::string> pieces = split(fullName, ' ');
    for (size_t i = 1; i < pieces.size(); ++i) {
        // Two spaces in a row leave an empty word, which has no initial.
        if (pieces[i].empty())
            continue;
        UString word(pieces[i]);
        word.resize(1);
        pieces[i] = word.toUtf8() + ".";
    }
    return join(pieces, ' ');
}

} // namespace F2
