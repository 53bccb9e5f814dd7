// "YYYY-MM-DD HH:MM:SS UTC" texts on arbitrary bytes. Oracles: the result does not depend on
// the local zone, and the moment read, written in the same form, reads back to itself.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "mv/utils/DateUtils.h"
#include "mv/utils/MVTimeUtils.h"

namespace {

long long parseIn(const char* zone, const std::string& text)
{
    setenv("TZ", zone, 1);
    tzset();
    return F2::MVTimeUtils::fromDateString(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy: a read one past the end is an ASan report.
    std::unique_ptr<char[]> exact(new char[size]);
    if (size)
        std::memcpy(exact.get(), data, size);
    const std::string text(exact.get(), size);

    const long long utc = parseIn("UTC", text);
    if (utc < 0 || parseIn("Europe/Berlin", text) != utc)
        std::abort();

    if (utc > 0 && utc <= 253402257600) {
        // "2024-05-06T16:19:05Z" becomes "2024-05-06 16:19:05 GMT".
        std::string written
            = F2::DateUtils::Format(F2::DateUtils::TimePoint(std::chrono::seconds(utc)), F2::DateUtils::ISO8601);
        written[10] = ' ';
        written.back() = ' ';
        written += "GMT";
        if (F2::MVTimeUtils::fromDateString(written) != utc)
            std::abort();
    }
    return 0;
}
