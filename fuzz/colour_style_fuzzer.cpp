// Colour texts (CSS forms) and theme style texts ("color=#1A2B3C;alpha=0.5").
// Oracle: a colour read from a "#" text with 8 hex digits is written back to the same colour.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "f2/core/Color.h"
#include "f2/core/StyleExtract.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::unique_ptr<char[]> buffer(new char[size]);
    if (size > 0)
        std::memcpy(buffer.get(), data, size);
    const std::string_view text(buffer.get(), size);

    bool ok = false;
    const F2::Color colour = F2::Color::FromCSSString(text, &ok);
    if (ok) {
        char hex[16];
        std::snprintf(hex, sizeof(hex), "#%02X%02X%02X%02X", colour.r, colour.g, colour.b, colour.a);
        bool again = false;
        if (!(F2::Color::FromCSSString(hex, &again) == colour) || !again)
            std::abort();
    }

    const std::string style(text);
    (void)F2::extract::extractValue(style, "color=");
    (void)F2::extract::adjustColorValue(style);
    (void)F2::extract::getColorFromStyle(style);
    return 0;
}
