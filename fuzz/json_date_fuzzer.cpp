// ISO 8601 dates of JSON answers on arbitrary bytes. Oracle: a date that can be written again
// reads back to the same moment, and the fraction never goes below the millisecond.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "mv/utils/DateUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy: a read one past the end is an ASan report.
    std::unique_ptr<char[]> exact(new char[size]);
    if (size)
        std::memcpy(exact.get(), data, size);
    const std::string text(exact.get(), size);

    bool ok = true;
    const F2::DateUtils::TimePoint parsed = F2::DateUtils::ParseJSONDate(text, &ok);
    if (ok != (parsed != F2::DateUtils::InvalidTimePoint))
        std::abort();
    if (!ok)
        return 0;

    const long long micro = parsed.time_since_epoch().count();
    if (micro % 1000 != 0)
        std::abort();
    if (micro >= 0 && micro % 1'000'000 == 0 && micro / 1'000'000 <= 253402257600) {
        const std::string written = F2::DateUtils::Format(parsed, F2::DateUtils::ISO8601);
        if (F2::DateUtils::ParseJSONDate(written) != parsed)
            std::abort();
    }
    return 0;
}
