#include "zrplot/ZrClock.h"

namespace zrplot {

ZrClock::time_point ZrClock::now() noexcept
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return time_point(std::chrono::duration_cast<duration>(sinceEpoch));
}

} // namespace zrplot
