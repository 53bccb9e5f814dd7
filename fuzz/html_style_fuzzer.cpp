// Inline style declarations on arbitrary text. Oracles: names and values hold only the
// characters the cleaning keeps, no run of two spaces, and reading the text again into the
// filled map changes nothing (the first declaration wins).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "f2/core/html/Css.h"

namespace {

bool clean(const std::string& text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '#' || c == '%' || c == '(' ||
                        c == ')' || c == ',' || c == '-' || c == '_' || c == '.' || c == ' ';
        if (!ok || (c == ' ' && i > 0 && text[i - 1] == ' '))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char> exact(data, data + size);
    const std::string text(exact.data(), exact.size());
    F2::html::Declarations declarations;
    F2::html::css::parseStyle(text, declarations);
    for (const auto& [name, value] : declarations)
        if (!clean(name) || !clean(value))
            std::abort();
    const auto first = declarations;
    F2::html::css::parseStyle(text, declarations);
    if (declarations != first)
        std::abort();
    return 0;
}
