#include "f2/core/http/HeaderList.h"

#include <algorithm>
#include <cctype>

namespace F2::core::http {

bool Header::hasSameName(const std::string& otherName) const
{
    return name.size() == otherName.size()
        && std::equal(name.begin(), name.end(), otherName.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

void HeaderList::setHeader(const std::string& name, const std::string& value)
{
    for (Header& header : m_headers) {
        if (header.hasSameName(name)) {
            header.value = value;
            return;
        }
    }
    addHeader(name, value);
}

void HeaderList::addHeader(const Header& header)
{
    if (!header.name.empty())
        m_headers.push_back(header);
}

void HeaderList::addHeader(const std::string& name, const std::string& value)
{
    if (!name.empty())
        m_headers.emplace_back(name, value);
}

bool HeaderList::hasHeader(const std::string& name) const
{
    return std::any_of(m_headers.begin(), m_headers.end(), [&name](const Header& h) { return h.hasSameName(name); });
}

std::string HeaderList::getHeaderValue(const std::string& name) const
{
    for (const Header& header : m_headers) {
        if (header.hasSameName(name))
            return header.value;
    }
    return {};
}

} // namespace F2::core::http
