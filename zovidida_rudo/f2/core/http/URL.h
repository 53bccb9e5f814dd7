#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace F2::core::http {

// An absolute URL ("scheme://user:password@host:port/path?query#fragment") or a request
// target ("/path?query"), kept as its text plus the range of each component in that text.
// Components are edited in place, so a URL can be parsed and then changed piece by piece or
// built up from an empty one.
class URL {
public:
    enum FieldID { Scheme = 0, UserName, Password, Host, Port, Path, Query, Fragment, FieldCount };

    URL() = default;
    URL(const std::string& uri) { setURI(uri); }
    URL(const char* uri) { setURI(uri ? std::string(uri) : std::string()); }

    // Parses the text; on failure logs one error line and keeps the previous value (a new URL
    // stays empty). Returns whether the text was taken.
    bool setURI(const std::string& uri);

    std::string getURI() const { return m_uri; }
    bool isEmpty() const { return m_uri.empty(); }

    std::string getScheme() const { return field(Scheme); }
    std::string getUserName() const { return field(UserName); }
    std::string getPassword() const { return field(Password); }
    std::string getHost() const { return field(Host); }
    // 0 when the URL names no port; no default is derived from the scheme.
    uint16_t getPort() const { return m_port; }
    std::string getPath() const { return field(Path); }
    // Without the leading "?".
    std::string getQuery() const { return field(Query); }
    // Without the leading "#".
    std::string getFragment() const { return field(Fragment); }

    bool isFieldEmpty(FieldID id) const;
    // Where the component would be inserted while it is empty.
    size_t getFieldOffset(FieldID id) const;
    // Moves the end of `first` and both ends of every later non-empty component by delta.
    void offsetFields(FieldID first, long delta);
    // The one editing primitive behind the setters: prefix and suffix are added around a value
    // that goes into an empty component and removed around a component that is cleared.
    URL& replaceField(FieldID id, const std::string& value, const char* prefix, size_t prefixLength,
                      const char* suffix, size_t suffixLength);

    URL& setScheme(const std::string& scheme);
    URL& setUserName(const std::string& userName);
    URL& setPassword(const std::string& password);
    URL& setHost(const std::string& host);
    // 0 removes the port and its ":".
    URL& setPort(uint16_t port);
    URL& setPath(const std::string& path);
    URL& setQuery(const std::string& query);
    URL& setFragment(const std::string& fragment);

    bool operator==(const URL& other) const { return m_uri == other.m_uri; }

private:
    struct Range {
        uint32_t begin = 0;
        uint32_t end = 0;
        bool empty() const { return begin == end; }
    };

    std::string field(FieldID id) const;

    std::string m_uri;
    std::array<Range, FieldCount> m_ranges{};
    uint16_t m_port = 0;
};

} // namespace F2::core::http
