#include "f2/core/http/URL.h"

#include <algorithm>
#include <limits>

#include <http_parser.h>

#include "mv/utils/log/Logger.h"

namespace F2::core::http {

namespace {

// Separator characters that follow each component, where an empty component's successor goes.
constexpr size_t kInsertionTable[URL::FieldCount] = {3, 1, 1, 0, 0, 0, 0, 0};

} // namespace

bool URL::setURI(const std::string& uri)
{
    http_parser_url parsed;
    http_parser_url_init(&parsed);
    // The parser reports ranges as 16-bit offsets; a longer text would wrap them.
    const bool fits = uri.size() <= std::numeric_limits<uint16_t>::max();
    if (uri.empty() || !fits || http_parser_parse_url(uri.data(), uri.size(), 0, &parsed) != 0) {
        F2::GetLogger()->error("Failed to parse URI '{}'", fits ? uri : uri.substr(0, 256) + "...");
        return false;
    }

    auto rangeOf = [&parsed](int parserField) {
        Range range;
        if ((parsed.field_set & (1u << parserField)) != 0) {
            range.begin = parsed.field_data[parserField].off;
            range.end = range.begin + parsed.field_data[parserField].len;
        }
        return range;
    };

    m_uri = uri;
    m_port = (parsed.field_set & (1u << UF_PORT)) != 0 ? parsed.port : 0;
    m_ranges[Scheme] = rangeOf(UF_SCHEMA);
    m_ranges[Host] = rangeOf(UF_HOST);
    m_ranges[Port] = rangeOf(UF_PORT);
    m_ranges[Path] = rangeOf(UF_PATH);
    m_ranges[Query] = rangeOf(UF_QUERY);
    m_ranges[Fragment] = rangeOf(UF_FRAGMENT);

    const Range userInfo = rangeOf(UF_USERINFO);
    m_ranges[UserName] = userInfo;
    m_ranges[Password] = Range{};
    const size_t colon = m_uri.find(':', userInfo.begin);
    if (!userInfo.empty() && colon != std::string::npos && colon < userInfo.end) {
        m_ranges[UserName].end = static_cast<uint32_t>(colon);
        m_ranges[Password] = Range{static_cast<uint32_t>(colon + 1), userInfo.end};
        if (m_ranges[UserName].empty())
            m_ranges[UserName] = Range{};
        if (m_ranges[Password].empty())
            m_ranges[Password] = Range{};
    }
    return true;
}

bool URL::isFieldEmpty(FieldID id) const
{
    return id < 0 || id >= FieldCount || m_ranges[id].empty();
}

std::string URL::field(FieldID id) const
{
    const Range& range = m_ranges[id];
    if (range.empty() || range.end > m_uri.size() || range.begin > range.end)
        return {};
    return m_uri.substr(range.begin, range.end - range.begin);
}

size_t URL::getFieldOffset(FieldID id) const
{
    if (id <= Scheme || id >= FieldCount)
        return 0;
    if (id == Password && !isFieldEmpty(UserName))
        return m_ranges[UserName].end;
    for (int k = id - 1; k >= Scheme; --k) {
        if (m_ranges[k].empty())
            continue;
        // Past the closing bracket of an IPv6 host.
        const bool bracket = k == Host && m_ranges[k].end < m_uri.size() && m_uri[m_ranges[k].end] == ']'
            && m_ranges[k].begin > 0 && m_uri[m_ranges[k].begin - 1] == '[';
        return m_ranges[k].end + kInsertionTable[k] + (bracket ? 1 : 0);
    }
    return 0;
}

void URL::offsetFields(FieldID first, long delta)
{
    if (first < 0 || first >= FieldCount)
        return;
    if (!m_ranges[first].empty())
        m_ranges[first].end = static_cast<uint32_t>(static_cast<long>(m_ranges[first].end) + delta);
    for (int k = first + 1; k < FieldCount; ++k) {
        Range& range = m_ranges[k];
        if (range.empty())
            continue;
        range.begin = static_cast<uint32_t>(static_cast<long>(range.begin) + delta);
        range.end = static_cast<uint32_t>(static_cast<long>(range.end) + delta);
    }
}

URL& URL::replaceField(FieldID id, const std::string& value, const char* prefix, size_t prefixLength,
                       const char* suffix, size_t suffixLength)
{
    if (id < 0 || id >= FieldCount)
        return *this;
    const std::string prefixText = prefix ? std::string(prefix, prefixLength) : std::string();
    const std::string suffixText = suffix ? std::string(suffix, suffixLength) : std::string();
    prefixLength = prefixText.size();
    suffixLength = suffixText.size();
    Range& range = m_ranges[id];
    const size_t n = value.size();

    if (!value.empty() && !range.empty()) {
        const size_t oldLength = range.end - range.begin;
        m_uri.replace(range.begin, oldLength, value);
        range.end = static_cast<uint32_t>(range.begin + n);
        const long delta = static_cast<long>(n) - static_cast<long>(oldLength);
        for (int k = id + 1; k < FieldCount; ++k) {
            Range& later = m_ranges[k];
            if (!later.empty()) {
                later.begin = static_cast<uint32_t>(static_cast<long>(later.begin) + delta);
                later.end = static_cast<uint32_t>(static_cast<long>(later.end) + delta);
            }
        }
        return *this;
    }

    if (!value.empty()) {
        const size_t p = std::min(getFieldOffset(id), m_uri.size());
        const size_t prefixCount = value.compare(0, prefixLength, prefixText) == 0 ? 0 : prefixLength;
        const size_t suffixCount =
            (n > suffixLength && suffixLength > 0 && value.find(suffixText) == n - suffixLength) ? 0 : suffixLength;
        // A password joining a user name takes the place of the "@" that ends the user
        // information (and of an empty ":" before it, as in "user:@host").
        size_t replaced = 0;
        if (id == Password && !isFieldEmpty(UserName) && p < m_uri.size()) {
            if (m_uri[p] == ':' && p + 1 < m_uri.size() && m_uri[p + 1] == '@')
                replaced = 2;
            else if (m_uri[p] == '@')
                replaced = 1;
        }
        m_uri.replace(p, replaced, prefixText.substr(0, prefixCount) + value + suffixText.substr(0, suffixCount));
        const long delta = static_cast<long>(prefixCount + n + suffixCount) - static_cast<long>(replaced);
        for (int k = id + 1; k < FieldCount; ++k) {
            Range& later = m_ranges[k];
            if (!later.empty()) {
                later.begin = static_cast<uint32_t>(static_cast<long>(later.begin) + delta);
                later.end = static_cast<uint32_t>(static_cast<long>(later.end) + delta);
            }
        }
        range.begin = static_cast<uint32_t>(p + prefixCount);
        range.end = static_cast<uint32_t>(p + prefixCount + n);
        return *this;
    }

    if (!range.empty()) {
        // Never erase outside the text, whatever lengths a caller passes.
        const size_t from = range.begin >= prefixLength ? range.begin - prefixLength : 0;
        const size_t to = std::min<size_t>(range.end + suffixLength, m_uri.size());
        m_uri.erase(from, to - from);
        const long delta = -static_cast<long>(to - from);
        for (int k = id + 1; k < FieldCount; ++k) {
            Range& later = m_ranges[k];
            if (!later.empty()) {
                later.begin = static_cast<uint32_t>(static_cast<long>(later.begin) + delta);
                later.end = static_cast<uint32_t>(static_cast<long>(later.end) + delta);
            }
        }
        range = Range{};
    }
    return *this;
}

URL& URL::setScheme(const std::string& scheme)
{
    return replaceField(Scheme, scheme, "", 0, "://", 3);
}

URL& URL::setUserName(const std::string& userName)
{
    if (isFieldEmpty(Password))
        return replaceField(UserName, userName, "", 0, "@", 1);
    return replaceField(UserName, userName, "", 0, "", 0);
}

URL& URL::setPassword(const std::string& password)
{
    // Clearing keeps the "@" that still ends the user name.
    if (password.empty() && !isFieldEmpty(UserName))
        return replaceField(Password, password, ":", 1, "", 0);
    return replaceField(Password, password, ":", 1, "@", 1);
}

URL& URL::setHost(const std::string& host)
{
    // An IPv6 literal is written in brackets (the host itself is read without them), so a
    // URL rebuilt from its parts parses again. The old host's brackets go with it.
    Range& range = m_ranges[Host];
    if (!range.empty() && range.begin > 0 && range.end < m_uri.size() && m_uri[range.begin - 1] == '['
        && m_uri[range.end] == ']') {
        range.begin -= 1;
        range.end += 1;
    }
    std::string bare = host;
    if (bare.size() >= 2 && bare.front() == '[' && bare.back() == ']')
        bare = bare.substr(1, bare.size() - 2);
    const bool literal = bare.find(':') != std::string::npos;
    replaceField(Host, literal ? "[" + bare + "]" : bare, "", 0, "", 0);
    if (literal && !m_ranges[Host].empty()) {
        m_ranges[Host].begin += 1;
        m_ranges[Host].end -= 1;
    }
    return *this;
}

URL& URL::setPort(uint16_t port)
{
    m_port = port;
    return replaceField(Port, port == 0 ? std::string() : std::to_string(port), ":", 1, "", 0);
}

URL& URL::setPath(const std::string& path)
{
    return replaceField(Path, path, "/", 1, "", 0);
}

URL& URL::setQuery(const std::string& query)
{
    return replaceField(Query, query, "?", 1, "", 0);
}

URL& URL::setFragment(const std::string& fragment)
{
    return replaceField(Fragment, fragment, "#", 1, "", 0);
}

} // namespace F2::core::http
