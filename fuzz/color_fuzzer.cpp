// Colour text from style sheets and the server: the readers never fail loudly, and what they
// report agrees with itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "f2/core/Color.h"
#include "mv/utils/log/Logger.h"

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    F2::SetLogLevel(spdlog::level::off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so reading past the end shows under the sanitizers.
    auto buffer = std::make_unique<char[]>(size ? size : 1);
    if (size)
        std::memcpy(buffer.get(), data, size);
    const std::string_view text(buffer.get(), size);
    bool ok = true;
    const F2::Color css = F2::Color::FromCSSString(text, &ok);
    if (!ok)
        check(css == F2::Color());
    const F2::Color general = F2::Color::FromString(text, &ok);
    if (!ok)
        check(general == F2::Color());
    F2::Color::FromHexRgb(text);
    F2::Color::FromHexRgba(text);
    // What the writer prints, the reader reads back.
    const std::string hex = F2::getHexRgba(css.r, css.g, css.b, css.a);
    check(F2::Color::FromHexRgba(hex) == css);
    return 0;
}
