#include "f2/core/http/URL.h"

#include <limits>

#include <http_parser.h>

#include "mv/utils/log/Logger.h"

namespace F2::core::http {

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

    m_uri = uri;
    for (int i = 0; i < ComponentCount; ++i) {
        Range& range = m_ranges[static_cast<size_t>(i)];
        range.present = (parsed.field_set & (1u << i)) != 0;
        range.offset = range.present ? parsed.field_data[i].off : 0;
        range.length = range.present ? parsed.field_data[i].len : 0;
    }
    m_port = hasComponent(Port) ? parsed.port : 0;
    return true;
}

bool URL::hasComponent(int which) const
{
    return which >= 0 && which < ComponentCount && m_ranges[static_cast<size_t>(which)].present;
}

std::string URL::component(Component which) const
{
    const Range& range = m_ranges[static_cast<size_t>(which)];
    if (!range.present || size_t(range.offset) + range.length > m_uri.size())
        return {};
    return m_uri.substr(range.offset, range.length);
}

} // namespace F2::core::http
