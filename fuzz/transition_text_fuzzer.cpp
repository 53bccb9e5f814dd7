// Transition texts: every entry the parser keeps is valid, and each duration text resolves
// to -1 or a non-negative count.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "f2/core/transitions/CSSTransition.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const auto& entry : F2::csstransition::extract(text))
        if (!entry.isValid())
            std::abort();
    if (F2::csstransition::ResolveDuration(text) < -1)
        std::abort();
    return 0;
}
