#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace F2::core::http {

// An absolute URL ("http://host:port/path?query#fragment") or a request
// target ("/path?query"), kept as its text plus the ranges of its components.
class URL {
public:
    URL() = default;
    explicit URL(const std::string& uri) { setURI(uri); }

    // Parses the text; on failure logs one error line and keeps the previous
    // value (a new URL stays empty). Returns whether the text was taken.
    bool setURI(const std::string& uri);

    const std::string& getURI() const { return m_uri; }
    bool isEmpty() const { return m_uri.empty(); }

    std::string getScheme() const { return component(Scheme); }
    std::string getHost() const { return component(Host); }
    // The port as written; 0 when the URL names none.
    uint16_t getPort() const { return m_port; }
    std::string getPath() const { return component(Path); }
    // Without the leading "?".
    std::string getQuery() const { return component(Query); }
    // Without the leading "#".
    std::string getFragment() const { return component(Fragment); }
    std::string getUserInfo() const { return component(UserInfo); }

    bool hasComponent(int which) const;

    // Component indices (the order http-parser uses).
    enum Component { Scheme = 0, Host, Port, Path, Query, Fragment, UserInfo, ComponentCount };

private:
    struct Range {
        uint16_t offset = 0;
        uint16_t length = 0;
        bool present = false;
    };

    std::string component(Component which) const;

    std::string m_uri;
    std::array<Range, ComponentCount> m_ranges{};
    uint16_t m_port = 0;
};

} // namespace F2::core::http
