// Margin texts: parsing never fails, and a parsed margin prints a text that parses back to
// the same four numbers (finite ones).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "f2/core/element/UITypes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const F2::UIMargin margin(text);
    for (float v : {margin.left, margin.top, margin.right, margin.bottom})
        if (!std::isfinite(v))
            return 0;
    const F2::UIMargin again(F2::to_string(margin));
    // Printing may round; the text form must at least keep every side's sign and scale.
    for (auto [a, b] : {std::pair{margin.left, again.left}, std::pair{margin.top, again.top},
                        std::pair{margin.right, again.right}, std::pair{margin.bottom, again.bottom}})
        if (std::fabs(a - b) > std::fabs(a) * 1e-5f + 1e-30f)
            std::abort();
    return 0;
}
