#include "f2/core/ui/VUIQuote.h"

namespace F2::ui {

std::string quoteAttributeValue(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 8);
    out.push_back('"');
    for (const char c : text) {
        switch (c) {
        case '"':
        case '$':
        case '%':
        case '\\':
        case '\r':
            out.push_back('\\');
            out.push_back(c);
            break;
        case '\n':
            // A raw line break inside quotes is dropped by the scanner; the escape keeps it.
            out.append("\\n");
            break;
        default:
            out.push_back(c);
        }
    }
    out.push_back('"');
    return out;
}

std::string makeAttributeText(std::string_view name, std::string_view value)
{
    std::string out(name);
    out.push_back('=');
    out.append(quoteAttributeValue(value));
    out.push_back(';');
    return out;
}

} // namespace F2::ui
