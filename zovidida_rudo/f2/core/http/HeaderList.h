#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "f2/core/http/Header.h"

namespace F2::core::http {

// Headers in the order they were added; names compare without regard to ASCII case. Several
// headers may share a name; a header without a name is never stored.
class HeaderList {
public:
    using iterator = std::vector<Header>::iterator;
    using const_iterator = std::vector<Header>::const_iterator;

    // Gives the first header of that name the new value (its stored name is kept), else
    // appends one.
    void setHeader(const std::string& name, const std::string& value);
    void setHeader(const Header& header) { setHeader(header.name, header.value); }
    // Appends even when headers of that name exist.
    void addHeader(const Header& header);
    void addHeader(const std::string& name, const std::string& value);

    bool hasHeader(const std::string& name) const;
    // The value of the first header of that name, or empty text.
    std::string getHeaderValue(const std::string& name) const;

    size_t getHeadersCount() const { return m_headers.size(); }
    // index < getHeadersCount().
    Header& getHeader(size_t index) { return m_headers[index]; }
    const Header& getHeader(size_t index) const { return m_headers[index]; }

    iterator begin() { return m_headers.begin(); }
    iterator end() { return m_headers.end(); }
    const_iterator begin() const { return m_headers.begin(); }
    const_iterator end() const { return m_headers.end(); }
    size_t size() const { return m_headers.size(); }
    bool empty() const { return m_headers.empty(); }

private:
    std::vector<Header> m_headers;
};

} // namespace F2::core::http
