#pragma once

#include <string>
#include <vector>

#include "f2/core/http/Header.h"

namespace F2::core::http {

// Headers in the order they were added; names compare without regard to ASCII case.
class HeaderList {
public:
    using const_iterator = std::vector<Header>::const_iterator;

    // A header without a name is ignored.
    void addHeader(const Header& header);
    void addHeader(const std::string& name, const std::string& value);

    // The value of the first header of that name, or empty text.
    std::string getHeaderValue(const std::string& name) const;

    const_iterator begin() const { return m_headers.begin(); }
    const_iterator end() const { return m_headers.end(); }
    size_t size() const { return m_headers.size(); }
    bool empty() const { return m_headers.empty(); }

private:
    std::vector<Header> m_headers;
};

} // namespace F2::core::http
