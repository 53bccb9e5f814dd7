// News-feed dates on arbitrary bytes. Oracle: the wall clock is read as UTC, so the result is
// never negative and is the same in a zone with daylight saving as in UTC.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "mv/utils/MVTimeUtils.h"

namespace {

long long parseIn(const char* zone, const std::string& text)
{
    setenv("TZ", zone, 1);
    tzset();
    return F2::MVTimeUtils::parseRssDate(text);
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
    return 0;
}
