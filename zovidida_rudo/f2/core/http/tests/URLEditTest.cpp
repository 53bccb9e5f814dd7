#include <gtest/gtest.h>

#include <string>

#include "f2/core/http/URL.h"

namespace F2::core::http {
namespace {

struct FullCase {
    const char* text;
    const char* scheme;
    const char* user;
    const char* password;
    const char* host;
    uint16_t port;
    const char* path;
    const char* query;
    const char* fragment;
};

TEST(URLTest, ParsesEveryComponent)
{
    const FullCase cases[] = {
        {"https://bob:s3:cr@example.com:8443/a/b?x=1&y=%20#top", "https", "bob", "s3:cr", "example.com", 8443, "/a/b",
         "x=1&y=%20", "top"},
        {"ftp://anon@files.example.org/pub", "ftp", "anon", "", "files.example.org", 0, "/pub", "", ""},
        {"http://[::1]:9000/ws", "http", "", "", "::1", 9000, "/ws", "", ""},
        {"http://[2001:db8::7]/", "http", "", "", "2001:db8::7", 0, "/", "", ""},
        {"wss://stream.example.com:443/ws?token=a%2Fb", "wss", "", "", "stream.example.com", 443, "/ws", "token=a%2Fb", ""},
        {"http://example.com:65535", "http", "", "", "example.com", 65535, "", "", ""},
    };
    for (const FullCase& c : cases) {
        SCOPED_TRACE(c.text);
        const URL url(c.text);
        ASSERT_EQ(url.getURI(), c.text);
        EXPECT_EQ(url.getScheme(), c.scheme);
        EXPECT_EQ(url.getUserName(), c.user);
        EXPECT_EQ(url.getPassword(), c.password);
        EXPECT_EQ(url.getHost(), c.host);
        EXPECT_EQ(url.getPort(), c.port);
        EXPECT_EQ(url.getPath(), c.path);
        EXPECT_EQ(url.getQuery(), c.query);
        EXPECT_EQ(url.getFragment(), c.fragment);
    }
    for (const char* bad : {"example.com/x", "http://example.com:65536/", "http://a b/"})
        EXPECT_TRUE(URL(bad).isEmpty()) << bad;

    URL reparsed("http://u:p@h/");
    ASSERT_TRUE(reparsed.setURI("http://h:81/"));
    EXPECT_EQ(reparsed.getUserName(), "");
    EXPECT_EQ(reparsed.getPassword(), "");
    EXPECT_EQ(reparsed.getPort(), 81);
}

TEST(URLTest, BuildsWebSocketAddressFromEmpty)
{
    URL url;
    url.setScheme("wss").setHost("stream.example.com").setPath("/ws/v2").setPort(443);
    EXPECT_EQ(url.getURI(), "wss://stream.example.com:443/ws/v2");
    EXPECT_EQ(url.getScheme(), "wss");
    EXPECT_EQ(url.getHost(), "stream.example.com");
    EXPECT_EQ(url.getPort(), 443);
    EXPECT_EQ(url.getPath(), "/ws/v2");
    // What was built reads back the same.
    const URL parsed(url.getURI());
    EXPECT_EQ(parsed.getHost(), url.getHost());
    EXPECT_EQ(parsed.getPath(), url.getPath());

    URL hostOnly;
    hostOnly.setHost("example.com");
    EXPECT_EQ(hostOnly.getURI(), "example.com");

    URL withSeparator;
    withSeparator.setScheme("http://");
    EXPECT_EQ(withSeparator.getURI(), "http://");
    EXPECT_EQ(withSeparator.getScheme(), "http://");
}

TEST(URLTest, IPv6HostsKeepTheirBrackets)
{
    // Rebuilt from the parts of another URL.
    const URL source("http://[::1]:8080/");
    URL rebuilt;
    rebuilt.setScheme(source.getScheme()).setHost(source.getHost()).setPath("/").setPort(source.getPort());
    EXPECT_EQ(rebuilt.getURI(), "http://[::1]:8080/");
    EXPECT_EQ(rebuilt.getHost(), "::1");
    URL parsed;
    ASSERT_TRUE(parsed.setURI(rebuilt.getURI()));
    EXPECT_EQ(parsed.getHost(), "::1");
    EXPECT_EQ(parsed.getPort(), 8080);

    const struct {
        const char* start;
        const char* host;
        const char* expected;
        const char* readBack;
    } cases[] = {
        {"http://[::1]:8080/a", "example.com", "http://example.com:8080/a", "example.com"},
        {"http://example.com:8080/a", "2001:db8::7", "http://[2001:db8::7]:8080/a", "2001:db8::7"},
        {"http://[::1]/a", "[fe80::2]", "http://[fe80::2]/a", "fe80::2"},
        {"http://[::1]:81/a", "", "http://:81/a", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        URL url(c.start);
        url.setHost(c.host);
        EXPECT_EQ(url.getURI(), c.expected);
        EXPECT_EQ(url.getHost(), c.readBack);
        if (*c.host) {
            const URL again(url.getURI());
            EXPECT_EQ(again.getHost(), c.readBack);
            EXPECT_EQ(again.getPath(), "/a");
        }
    }
}

struct EditCase {
    const char* start;
    void (*edit)(URL&);
    const char* expected;
    // False where the value deliberately runs on from the previous component.
    bool sameAsParsed = true;
};

TEST(URLTest, EditsKeepOtherComponents)
{
    const EditCase cases[] = {
        {"http://h:8080/p", [](URL& u) { u.setPort(0); }, "http://h/p"},
        {"http://h:8080/p", [](URL& u) { u.setPort(9); }, "http://h:9/p"},
        {"http://h/p", [](URL& u) { u.setQuery("a=1"); }, "http://h/p?a=1"},
        {"http://h/p", [](URL& u) { u.setQuery("a=1").setQuery(""); }, "http://h/p"},
        {"http://h/p#f", [](URL& u) { u.setQuery("q"); }, "http://h/p?q#f"},
        {"http://h/old", [](URL& u) { u.setPath("new"); }, "http://hnew", false},
        {"http://h", [](URL& u) { u.setPath("x"); }, "http://h/x", false},
        {"http://bob@h/", [](URL& u) { u.setPassword("pw"); }, "http://bob:pw@h/"},
        {"http://bob@h/", [](URL& u) { u.setPassword("pw").setPassword(""); }, "http://bob@h/"},
        {"http://bob@h/", [](URL& u) { u.setUserName(""); }, "http://h/"},
        {"http://h/", [](URL& u) { u.setUserName("ann"); }, "http://ann@h/"},
        {"http://bob:@h/", [](URL& u) { u.setPassword("pw"); }, "http://bob:pw@h/"},
        {"http://h/p", [](URL& u) { u.setFragment("sec"); }, "http://h/p#sec"},
        {"http://h/p?q", [](URL& u) { u.setHost("longer.example"); }, "http://longer.example/p?q"},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.start);
        URL url(c.start);
        c.edit(url);
        EXPECT_EQ(url.getURI(), c.expected);
        const URL reparsed(c.expected);
        if (c.sameAsParsed) {
            ASSERT_FALSE(reparsed.isEmpty());
            EXPECT_EQ(url.getHost(), reparsed.getHost());
            EXPECT_EQ(url.getPath(), reparsed.getPath());
            EXPECT_EQ(url.getQuery(), reparsed.getQuery());
            EXPECT_EQ(url.getUserName(), reparsed.getUserName());
            EXPECT_EQ(url.getPassword(), reparsed.getPassword());
            EXPECT_EQ(url.getPort(), reparsed.getPort());
        }
    }

    URL prefixed("http://h");
    prefixed.setPath("/x");
    EXPECT_EQ(prefixed.getPath(), "/x");
    URL unprefixed("http://h");
    unprefixed.setPath("x");
    EXPECT_EQ(unprefixed.getPath(), "x");
    EXPECT_EQ(unprefixed.getFieldOffset(URL::Query), unprefixed.getURI().size());
}

} // namespace
} // namespace F2::core::http
