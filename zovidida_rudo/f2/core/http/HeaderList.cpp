#include "f2/core/http/HeaderList.h"

#include <algorithm>

namespace F2::core::http {

namespace {

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringAsciiCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

} // namespace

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

std::string HeaderList::getHeaderValue(const std::string& name) const
{
    for (const Header& header : m_headers) {
        if (equalsIgnoringAsciiCase(header.name, name))
            return header.value;
    }
    return {};
}

} // namespace F2::core::http
