#include <gtest/gtest.h>

#include <chrono>

#include "f2/core/http/CookieJar.h"
#include "mv/utils/log/Logger.h"

namespace F2::core::http {
namespace {

using namespace std::chrono;

Cookie::TimePoint now()
{
    return time_point_cast<microseconds>(system_clock::now());
}

TEST(CookieTest, ParsesAttributes)
{
    const URL url("https://www.example.com/x/y");
    auto plain = Cookie::Parse(URL("http://h.example.com/x/y"), "a=b");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->getName(), "a");
    EXPECT_EQ(plain->getValue(), "b");
    EXPECT_EQ(plain->getDomain(), "h.example.com");
    EXPECT_EQ(plain->getPath(), "/x/y");
    EXPECT_EQ(plain->getExpirationTime(), Cookie::NeverExpires);
    EXPECT_FALSE(plain->isHTTPSOnly());

    auto spaced = Cookie::Parse(url, "  sid = a%20b ; Path=/api/ ; SECURE; HttpOnly; SameSite=Strict");
    ASSERT_TRUE(spaced);
    EXPECT_EQ(spaced->getName(), "sid");
    EXPECT_EQ(spaced->getValue(), "a b");
    EXPECT_EQ(spaced->getPath(), "/api");
    EXPECT_TRUE(spaced->isHTTPSOnly());

    for (const char* header : {"k=v; Max-Age=60; Expires=Wed, 21 Oct 2015 07:28:00 GMT",
                               "k=v; Expires=Wed, 21 Oct 2015 07:28:00 GMT; max-age=60"}) {
        SCOPED_TRACE(header);
        auto cookie = Cookie::Parse(url, header);
        ASSERT_TRUE(cookie);
        const auto left = cookie->getExpirationTime() - now();
        EXPECT_GT(left, seconds(58));
        EXPECT_LE(left, seconds(60));
        EXPECT_FALSE(cookie->hasExpired());
    }
    auto dated = Cookie::Parse(url, "k=v; expires=Wed, 21 Oct 2015 07:28:00 GMT");
    ASSERT_TRUE(dated);
    EXPECT_TRUE(dated->hasExpired());
    EXPECT_EQ(Cookie::Parse(url, "k=v; expires=soon")->getExpirationTime(), Cookie::NeverExpires);
    EXPECT_EQ(Cookie::Parse(url, "k=v; max-age=99999999999999999999")->getExpirationTime(), Cookie::NeverExpires);
    EXPECT_TRUE(Cookie::Parse(url, "k=v; max-age=-99999999999999999")->hasExpired());
    EXPECT_TRUE(Cookie::Parse(url, "k=v; max-age=0")->hasExpired());
    EXPECT_FALSE(Cookie::Parse(url, "k=v;")->isHTTPSOnly());

    EXPECT_FALSE(Cookie::Parse(url, "novalue; path=/"));
    EXPECT_NE(F2::GetWrapper()->getLastMessages().find("Invalid cookie: novalue; path=/"), std::string::npos);
    // Secure cookies are only accepted from encrypted connections.
    EXPECT_FALSE(Cookie::Parse(URL("http://www.example.com/"), "k=v; Secure"));
    EXPECT_TRUE(Cookie::Parse(URL("wss://www.example.com/"), "k=v; Secure"));
}

struct DomainCase {
    const char* host;
    const char* attribute;
    const char* storedDomain; // nullptr: refused
};

TEST(CookieTest, DomainAttributeTable)
{
    const DomainCase cases[] = {
        {"www.example.com", "example.com", ".example.com"},
        {"www.example.com", ".example.com", ".example.com"},
        {"example.com", ".example.com", ".example.com"},
        {"www.example.com", "www.example.com", ".www.example.com"},
        {"www.example.com", "", nullptr},
        {"www.example.com", ".", nullptr},
        {"www.example.com", "other.com", nullptr},
        {"www.example.com", "ample.com", nullptr},
        {"www.example.com", "com", nullptr},
        {"www.example.com", ".com", nullptr},
        {"localhost", "localhost", "localhost"},
        {"10.1.2.3", "1.2.3", nullptr},
        {"10.1.2.3", "10.1.2.3", "10.1.2.3"},
    };
    for (const DomainCase& c : cases) {
        SCOPED_TRACE(std::string(c.host) + " / " + c.attribute);
        auto cookie = Cookie::Parse(URL(std::string("https://") + c.host + "/"), std::string("k=v; Domain=") + c.attribute);
        if (!c.storedDomain) {
            EXPECT_FALSE(cookie);
            continue;
        }
        ASSERT_TRUE(cookie);
        EXPECT_EQ(cookie->getDomain(), c.storedDomain);
    }
}

struct MatchCase {
    const char* domain;
    const char* path;
    bool httpsOnly;
    const char* url;
    bool matches;
};

TEST(CookieTest, MatchingTable)
{
    const MatchCase cases[] = {
        {".example.com", "/", false, "http://example.com/", true},
        {".example.com", "/", false, "http://a.b.example.com/x", true},
        {".example.com", "/", false, "http://badexample.com/", false},
        {".example.com", "/", false, "http://example.com.evil.net/", false},
        {"example.com", "/", false, "http://www.example.com/", false},
        {"example.com", "/", false, "http://example.com", true},
        {".com", "/", false, "http://example.com/", false},
        {".localhost", "/", false, "http://localhost/", true},
        {".localhost", "/", false, "http://a.localhost/", false},
        {"example.com", "/api", false, "http://example.com/api", true},
        {"example.com", "/api", false, "http://example.com/api/list", true},
        {"example.com", "/api", false, "http://example.com/x/api/y", true},
        {"example.com", "/api", false, "http://example.com/other", false},
        {"example.com", "/", true, "http://example.com/", false},
        {"example.com", "/", true, "https://example.com/", true},
        {"example.com", "/", true, "wss://example.com/", true},
        {"", "/", false, "http://example.com/", false},
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(std::string(c.domain) + c.path + " " + c.url);
        Cookie cookie("k", "v");
        cookie.setDomain(c.domain);
        cookie.setPath(c.path);
        cookie.setHTTPSOnly(c.httpsOnly);
        EXPECT_EQ(cookie.matchesURL(URL(c.url)), c.matches);
    }
    Cookie strict("k", "v");
    strict.setSameSite(Cookie::SameSiteStrict);
    EXPECT_TRUE(strict.isHTTPSOnly());
}

TEST(CookieJarTest, StoresUpdatesAndExpires)
{
    CookieJar jar;
    const URL url("https://api.example.com/v1/orders");
    ASSERT_TRUE(jar.setCookie(Cookie::Parse(url, "session=one; Domain=example.com; Path=/")));
    ASSERT_TRUE(jar.setCookie(Cookie::Parse(url, "pref=x")));
    EXPECT_FALSE(jar.setCookie(Cookie("", "v")));
    EXPECT_FALSE(jar.setCookie(Cookie("n", "v"))); // no domain
    EXPECT_FALSE(jar.setCookie(std::optional<Cookie>()));

    ASSERT_TRUE(jar.setCookie(Cookie::Parse(url, "session=two; Domain=example.com; Path=/")));
    auto sent = jar.cookiesForURL(url);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].getName(), "session"); // replaced in place, order kept
    EXPECT_EQ(sent[0].getValue(), "two");
    EXPECT_EQ(jar.cookiesForURL(URL("https://www.example.com/")).size(), 1u);
    EXPECT_TRUE(jar.cookiesForURL(URL("https://example.org/")).empty());

    auto withExpiry = Cookie::Parse(url, "session=two; Domain=example.com; Path=/; Max-Age=100");
    EXPECT_TRUE(jar.hasCookie(withExpiry));
    EXPECT_FALSE(jar.deleteCookie(withExpiry));

    EXPECT_TRUE(jar.setCookie(Cookie::Parse(url, "session=gone; Domain=example.com; Path=/; Max-Age=0")));
    ASSERT_EQ(jar.cookiesForURL(url).size(), 1u);
    EXPECT_EQ(jar.cookiesForURL(url)[0].getName(), "pref");

    // A new cookie that is already expired is kept but never sent.
    EXPECT_TRUE(jar.setCookie(Cookie::Parse(url, "old=1; Max-Age=-5")));
    EXPECT_EQ(jar.cookiesForURL(url).size(), 1u);
}

} // namespace
} // namespace F2::core::http
