#include "mv/utils/DateUtils.h"

#include <algorithm>
#include <map>
#include <optional>

#include <date/date.h>
#include <fmt/format.h>

namespace F2::DateUtils {

namespace {

constexpr int kCumulativeDays[12] = { 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334 };
constexpr const char* kWeekDays[7] = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };
constexpr const char* kMonths[12]
    = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };

// The latest moment Format writes: 9999-12-31 12:00:00 UTC.
constexpr long long kLatestFormatted = 253402257600;

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isLeapYear(long long year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Calendar fields as parsed; each may lie outside its usual range and then adds arithmetically.
struct Fields {
    long long year = 1970;
    long long month = 0; // 0 = January
    long long day = 1;
    long long hour = 0;
    long long minute = 0;
    long long second = 0;
};

// Days since 1970-01-01 by the arithmetic both parsers share, exact from 1968 on. Month
// numbers past December roll into the following years first.
long long dayCount(long long year, long long month, long long day)
{
    long long yearShift = month / 12;
    month %= 12;
    if (month < 0) {
        month += 12;
        --yearShift;
    }
    year += yearShift;
    const long long leapCorrection = isLeapYear(year) && month < 2 ? 1 : 0;
    return 365 * year - 719050 + kCumulativeDays[month] + (year - 1968) / 4 - (year - 1900) / 100 + (year - 1600) / 400
        - leapCorrection + (day - 1);
}

// The fields as microseconds since 1970, or nothing when the value leaves the time point's
// range. Only the HTTP parser can produce fields that large (its digit groups are unbounded).
std::optional<long long> toMicroseconds(const Fields& f, long long extraMicroseconds = 0)
{
    // Any year past this is beyond the microsecond range whatever the other fields hold;
    // bounding it keeps the day count's own arithmetic from overflowing.
    constexpr long long kYearLimit = 1'000'000;
    if (f.year > kYearLimit || f.year < -kYearLimit)
        return std::nullopt;
    long long total = 0;
    long long part = 0;
    auto add = [&](long long value, long long factor) {
        return !__builtin_mul_overflow(value, factor, &part) && !__builtin_add_overflow(total, part, &total);
    };
    if (!add(dayCount(f.year, f.month, 1), 86400) || !add(f.day - 1, 86400) || !add(f.hour, 3600) || !add(f.minute, 60)
        || !add(f.second, 1))
        return std::nullopt;
    long long micro = 0;
    if (__builtin_mul_overflow(total, 1'000'000LL, &micro) || __builtin_add_overflow(micro, extraMicroseconds, &micro))
        return std::nullopt;
    if (micro == InvalidTimePoint.time_since_epoch().count())
        return std::nullopt;
    return micro;
}

TimePoint fail(bool* ok)
{
    if (ok)
        *ok = false;
    return InvalidTimePoint;
}

TimePoint succeed(bool* ok, long long microseconds)
{
    if (ok)
        *ok = true;
    return TimePoint(std::chrono::microseconds(microseconds));
}

// --- HTTP date forms ------------------------------------------------------------------
//
// The three forms are matched as the ECMAScript patterns
//   RFC 1123: \w+,\s+(\d+)\s+(\w\w\w)\s+(\d\d\d\d)\s+(\d+):(\d+):(\d+)\s+\w+
//   RFC 850:  \w+,\s+(\d+)-(\w\w\w)-(\d+)\s+(\d+):(\d+):(\d+)\s+\w+
//   asctime:  \w+\s+(\w\w\w)\s+(\d+)\s+(\d+):(\d+):(\d+)\s+(\d+)
// would match them (leftmost match in the text, first form found wins), but by a scanner:
// the texts come from servers and cookies, and a backtracking regex engine recurses once per
// character, so a long run of letters could exhaust the stack. Every token of the patterns is
// followed by a character its class excludes, so each token is a maximal run and the match
// from a given start is unique; trying starts left to right gives the regex's leftmost match.

bool isWord(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

class Scanner {
public:
    Scanner(std::string_view text, size_t position)
        : m_text(text)
        , m_at(position)
    {
    }

    // One or more characters of the class.
    bool run(bool (*in)(char), std::string_view* token = nullptr)
    {
        const size_t start = m_at;
        while (m_at < m_text.size() && in(m_text[m_at]))
            ++m_at;
        if (token)
            *token = m_text.substr(start, m_at - start);
        return m_at > start;
    }
    bool digits(std::string_view& token) { return run(isDigit, &token); }
    bool spaces() { return run(isSpace); }
    bool literal(char c)
    {
        if (m_at >= m_text.size() || m_text[m_at] != c)
            return false;
        ++m_at;
        return true;
    }
    // Exactly `count` characters of the class, not followed by another of it.
    bool exactly(size_t count, bool (*in)(char), std::string_view& token)
    {
        return run(in, &token) && token.size() == count;
    }

private:
    std::string_view m_text;
    size_t m_at;
};

struct HttpGroups {
    std::string_view day, month, year, hour, minute, second;
};

// hh:mm:ss after the date; `zoneWord` for the two forms that end in a zone name.
bool clock(Scanner& s, HttpGroups& g, bool zoneWord)
{
    return s.digits(g.hour) && s.literal(':') && s.digits(g.minute) && s.literal(':') && s.digits(g.second)
        && s.spaces() && (!zoneWord || s.run(isWord));
}

bool matchRfc1123(std::string_view text, size_t comma, HttpGroups& g)
{
    Scanner s(text, comma + 1);
    return s.spaces() && s.digits(g.day) && s.spaces() && s.exactly(3, isWord, g.month) && s.spaces()
        && s.exactly(4, isDigit, g.year) && s.spaces() && clock(s, g, true);
}

bool matchRfc850(std::string_view text, size_t comma, HttpGroups& g)
{
    Scanner s(text, comma + 1);
    return s.spaces() && s.digits(g.day) && s.literal('-') && s.exactly(3, isWord, g.month) && s.literal('-')
        && s.digits(g.year) && s.spaces() && clock(s, g, true);
}

bool matchAsctime(std::string_view text, size_t wordStart, HttpGroups& g)
{
    Scanner s(text, wordStart);
    return s.run(isWord) && s.spaces() && s.exactly(3, isWord, g.month) && s.spaces() && s.digits(g.day) && s.spaces()
        && clock(s, g, false) && s.digits(g.year);
}

bool findHttpDate(std::string_view text, HttpGroups& g)
{
    // The two comma forms start with a word that ends at the comma.
    for (auto* match : { &matchRfc1123, &matchRfc850 }) {
        for (size_t at = text.find(','); at != std::string_view::npos; at = text.find(',', at + 1)) {
            if (at > 0 && isWord(text[at - 1]) && match(text, at, g))
                return true;
        }
    }
    for (size_t at = 0; at < text.size(); ++at) {
        if (isWord(text[at]) && (at == 0 || !isWord(text[at - 1])) && matchAsctime(text, at, g))
            return true;
    }
    return false;
}

std::optional<long long> number(std::string_view digits)
{
    long long value = 0;
    for (char c : digits) {
        if (__builtin_mul_overflow(value, 10LL, &value) || __builtin_add_overflow(value, c - '0', &value))
            return std::nullopt;
    }
    return value;
}

// --- ISO 8601 ---------------------------------------------------------------------------

class IsoReader {
public:
    explicit IsoReader(std::string_view text)
        : m_text(text)
    {
    }

    bool digitAt(size_t offset) const { return m_at + offset < m_text.size() && isDigit(m_text[m_at + offset]); }
    bool peek(char c) const { return m_at < m_text.size() && m_text[m_at] == c; }
    bool skip(char c)
    {
        if (!peek(c))
            return false;
        ++m_at;
        return true;
    }
    // Reads `count` digits that are known to be there.
    int take(size_t count)
    {
        int value = 0;
        for (size_t i = 0; i < count; ++i)
            value = value * 10 + (m_text[m_at++] - '0');
        return value;
    }
    bool takeDigits(size_t count, int& value)
    {
        for (size_t i = 0; i < count; ++i) {
            if (!digitAt(i))
                return false;
        }
        value = take(count);
        return true;
    }

private:
    std::string_view m_text;
    size_t m_at = 0;
};

enum class DatePart { Done, TimeMayFollow, Failed };

// The date after the year. Forms that end with the month or the year alone end the text.
DatePart readDate(IsoReader& r, Fields& f)
{
    r.skip('-');
    int value = 0;
    if (r.skip('W')) {
        int week = 0;
        if (!r.takeDigits(2, week))
            return DatePart::Failed;
        r.skip('-');
        int weekDay = 1;
        if (r.digitAt(0))
            weekDay = r.take(1);
        f.day = 7 * (week - 1) + weekDay;
        return DatePart::TimeMayFollow;
    }
    if (!r.digitAt(0) || !r.digitAt(1))
        return DatePart::Done;
    if (r.digitAt(2) && r.digitAt(3)) {
        f.month = r.take(2) - 1;
        f.day = r.take(2);
        return DatePart::TimeMayFollow;
    }
    if (r.digitAt(2)) {
        // An ordinal day: day n of January rolls into the later months.
        f.day = r.take(3);
        return DatePart::TimeMayFollow;
    }
    f.month = r.take(2) - 1;
    r.skip('-');
    if (r.takeDigits(2, value)) {
        f.day = value;
        return DatePart::TimeMayFollow;
    }
    return DatePart::Done;
}

} // namespace

bool CaseInsensitiveCompare::operator()(std::string_view a, std::string_view b) const
{
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) { return lower(x) < lower(y); });
}

int GetMonthNumber(std::string_view name)
{
    static const std::map<std::string, int, CaseInsensitiveCompare> months = [] {
        std::map<std::string, int, CaseInsensitiveCompare> map;
        for (int i = 0; i < 12; ++i)
            map.emplace(kMonths[i], i);
        return map;
    }();
    const auto found = months.find(name);
    return found == months.end() ? 12 : found->second;
}

TimePoint ParseHTTPDate(const std::string& text, bool* ok)
{
    HttpGroups g;
    if (!findHttpDate(text, g))
        return fail(ok);

    const int month = GetMonthNumber(g.month);
    const auto year = number(g.year);
    const auto day = number(g.day);
    const auto hour = number(g.hour);
    const auto minute = number(g.minute);
    const auto second = number(g.second);
    if (month == 12 || !year || !day || !hour || !minute || !second)
        return fail(ok);

    Fields f;
    f.year = *year < 70 ? *year + 2000 : *year < 100 ? *year + 1900 : *year;
    f.month = month;
    f.day = *day;
    f.hour = *hour;
    f.minute = *minute;
    f.second = *second;
    const auto micro = toMicroseconds(f);
    return micro ? succeed(ok, *micro) : fail(ok);
}

TimePoint ParseJSONDate(const std::string& text, bool* ok)
{
    if (text.size() < 4)
        return fail(ok);
    IsoReader r(text);
    bool negative = false;
    if (!r.skip('+') && r.peek('-') && !(text.size() > 1 && text[1] == '-')) {
        r.skip('-');
        negative = true;
    }
    int year = 0;
    if (!r.takeDigits(4, year))
        return fail(ok);

    Fields f;
    f.year = negative ? -year : year;
    const DatePart date = readDate(r, f);
    if (date == DatePart::Failed)
        return fail(ok);

    long long fraction = 0; // microseconds
    long long offsetMinutes = 0;
    if (date == DatePart::TimeMayFollow && r.skip('T')) {
        int hour = 0;
        int minute = 0;
        if (!r.takeDigits(2, hour))
            return fail(ok);
        r.skip(':');
        if (!r.takeDigits(2, minute))
            return fail(ok);
        f.hour = hour;
        f.minute = minute;
        r.skip(':');
        if (r.digitAt(0) && r.digitAt(1)) {
            f.second = r.take(2);
            if (r.peek('.') && r.digitAt(1)) {
                r.skip('.');
                // Kept to the millisecond; the digits past the third are skipped unread, so
                // that the zone after a microsecond fraction is still seen.
                long long scale = 100'000;
                for (int i = 0; i < 3 && r.digitAt(0); ++i, scale /= 10)
                    fraction += r.take(1) * scale;
                while (r.digitAt(0))
                    r.take(1);
            }
        } else if (r.digitAt(0)) {
            f.second = r.take(1);
        }

        const bool plus = r.peek('+');
        if (plus || r.peek('-')) {
            IsoReader zone = r;
            zone.skip(plus ? '+' : '-');
            int hh = 0;
            if (zone.takeDigits(2, hh)) {
                zone.skip(':');
                int mm = 0;
                zone.takeDigits(2, mm);
                offsetMinutes = hh * 60 + mm;
                if (plus)
                    offsetMinutes = -offsetMinutes;
            }
        }
    }
    f.minute += offsetMinutes;
    const auto micro = toMicroseconds(f, fraction);
    return micro ? succeed(ok, *micro) : fail(ok);
}

std::string Format(const TimePoint& timePoint, DateFormat format, int /*extra*/)
{
    const long long seconds = std::clamp<long long>(
        std::chrono::duration_cast<std::chrono::seconds>(timePoint.time_since_epoch()).count(), 0, kLatestFormatted);
    const long long days = seconds / 86400;
    const long long ofDay = seconds - days * 86400;
    const date::year_month_day ymd { date::sys_days { date::days { static_cast<int>(days) } } };
    const auto hour = ofDay / 3600;
    const auto minute = ofDay / 60 % 60;
    const auto second = ofDay % 60;
    const int year = static_cast<int>(ymd.year());
    const unsigned month = static_cast<unsigned>(ymd.month());
    const unsigned day = static_cast<unsigned>(ymd.day());

    switch (format) {
    case RFC1123:
        return fmt::format("{}, {:02} {} {} {:02}:{:02}:{:02} GMT", kWeekDays[(days + 4) % 7], day, kMonths[month - 1],
            year, hour, minute, second);
    case ISO8601:
        return fmt::format("{}-{:02}-{:02}T{:02}:{:02}:{:02}Z", year, month, day, hour, minute, second);
    }
    return {};
}

} // namespace F2::DateUtils
