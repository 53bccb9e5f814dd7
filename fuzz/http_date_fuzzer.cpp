// HTTP dates (cookie expiry, cache index files) on arbitrary bytes. Oracles: the three forms
// are found exactly where their regular expressions would find them, and a date that can be
// written again reads back to the same moment.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <regex>
#include <string>

#include "mv/utils/DateUtils.h"

namespace {

using F2::DateUtils::TimePoint;

// What the patterns would capture, rewritten as the one RFC 850 date with the same fields.
bool regexReference(const std::string& text, std::string& canonical)
{
    static const std::regex rfc1123(R"(\w+,\s+(\d+)\s+(\w\w\w)\s+(\d\d\d\d)\s+(\d+):(\d+):(\d+)\s+\w+)");
    static const std::regex rfc850(R"(\w+,\s+(\d+)-(\w\w\w)-(\d+)\s+(\d+):(\d+):(\d+)\s+\w+)");
    static const std::regex asctime(R"(\w+\s+(\w\w\w)\s+(\d+)\s+(\d+):(\d+):(\d+)\s+(\d+))");
    std::smatch m;
    auto write = [&](int day, int month, int year, int hour, int minute, int second) {
        canonical = "x, " + m[day].str() + "-" + m[month].str() + "-" + m[year].str() + " " + m[hour].str() + ":"
            + m[minute].str() + ":" + m[second].str() + " Z";
    };
    if (std::regex_search(text, m, rfc1123) || std::regex_search(text, m, rfc850)) {
        write(1, 2, 3, 4, 5, 6);
        return true;
    }
    if (std::regex_search(text, m, asctime)) {
        write(2, 1, 6, 3, 4, 5);
        return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy: a read one past the end is an ASan report.
    std::unique_ptr<char[]> exact(new char[size]);
    if (size)
        std::memcpy(exact.get(), data, size);
    const std::string text(exact.get(), size);

    bool ok = true;
    const TimePoint parsed = F2::DateUtils::ParseHTTPDate(text, &ok);
    if (ok != (parsed != F2::DateUtils::InvalidTimePoint))
        std::abort();

    // The standard regex engine recurses per character; keep its inputs short.
    if (size <= 256) {
        std::string canonical;
        if (!regexReference(text, canonical)) {
            if (ok)
                std::abort();
        } else {
            bool referenceOk = false;
            const TimePoint reference = F2::DateUtils::ParseHTTPDate(canonical, &referenceOk);
            if (referenceOk != ok || reference != parsed)
                std::abort();
        }
    }

    const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(parsed.time_since_epoch()).count();
    if (ok && seconds >= 0 && seconds <= 253402257600) {
        const std::string written = F2::DateUtils::Format(parsed, F2::DateUtils::RFC1123);
        if (F2::DateUtils::ParseHTTPDate(written) != parsed)
            std::abort();
    }
    return 0;
}
