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
    EXPECT_EQ(plain->getPath(), "/x"); // the request path's directory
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
        // Public suffixes of more than one label, from the system's list.
        {"shop.example.co.uk", "co.uk", nullptr},
        {"shop.example.co.uk", ".co.uk", nullptr},
        {"shop.example.co.uk", "example.co.uk", ".example.co.uk"},
        {"me.github.io", "github.io", nullptr},
        {"co.uk", "co.uk", "co.uk"},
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
        {"example.com", "/api", false, "http://example.com/x/api/y", false},
        {"example.com", "/api", false, "http://example.com/apix", false},
        {"example.com", "/api/", false, "http://example.com/api/x", true},
        {"example.com", "/", false, "http://example.com/anything/at/all", true},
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

TEST(CookieTest, DefaultPathIsTheRequestDirectory)
{
    const struct {
        const char* url;
        const char* header;
        const char* path;
    } cases[] = {
        {"http://h.example.com/a/b/c", "k=v", "/a/b"},
        {"http://h.example.com/a", "k=v", "/"},
        {"http://h.example.com/", "k=v", "/"},
        {"http://h.example.com", "k=v", "/"},
        {"http://h.example.com/a/b/", "k=v", "/a/b"},
        {"http://h.example.com/a/b", "k=v; Path=relative", "/a"},
        {"http://h.example.com/a/b", "k=v; Path=/z", "/z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.url) + " " + c.header);
        auto cookie = Cookie::Parse(URL(c.url), c.header);
        ASSERT_TRUE(cookie);
        EXPECT_EQ(cookie->getPath(), c.path);
    }
}

TEST(CookieTest, ValueGoesBackAsReceived)
{
    auto cookie = Cookie::Parse(URL("https://h.example.com/"), "t=ab/c+d==; Path=/");
    ASSERT_TRUE(cookie);
    EXPECT_EQ(cookie->getWireValue(), "ab/c+d==");
    auto escaped = Cookie::Parse(URL("https://h.example.com/"), "t= a%20b ");
    ASSERT_TRUE(escaped);
    EXPECT_EQ(escaped->getValue(), "a b");
    EXPECT_EQ(escaped->getWireValue(), "a%20b");
    EXPECT_EQ(Cookie("n", "x%2Fy").getWireValue(), "x%2Fy");
}

TEST(CookieTest, ExpiryDateForms)
{
    using namespace std::chrono;
    const URL url("https://h.example.com/");
    const auto at = [](long long seconds) { return Cookie::TimePoint{microseconds(seconds * 1'000'000)}; };
    const struct {
        const char* date;
        Cookie::TimePoint expiry;
    } cases[] = {
        {"Wed, 18-Apr-07 22:50:12 GMT", at(1176936612)},
        {"Sunday, 06-Nov-94 08:49:37 GMT", at(784111777)},
        {"Sun, 06 Nov 1994 08:49:37 GMT", at(784111777)},
        {"Sun Nov  6 08:49:37 1994", at(784111777)},
        {"Thu, 01-Jan-70 00:00:01 GMT", at(1)},
        {"Mon, 01 Jan 2035 00:00:00 GMT", at(2051222400)},
        {"Fri, 31 Dec 9999 23:59:59 GMT", at(253402300799)},
        // Unreadable, or a year past 9999: no expiry, as for any date that cannot be read.
        {"Sat, 01 Jan 10000 00:00:00 GMT", Cookie::NeverExpires},
        {"Sat, 01 Jan 99999999 00:00:00 GMT", Cookie::NeverExpires},
        {"not a date", Cookie::NeverExpires},
        {"Wed, 32-Apr-07 22:50:12 GMT", Cookie::NeverExpires},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        auto cookie = Cookie::Parse(url, std::string("k=v; Expires=") + c.date);
        ASSERT_TRUE(cookie);
        EXPECT_EQ(cookie->getExpirationTime(), c.expiry);
    }
}

TEST(CookieJarTest, CapsEachDomainAndTheWholeJar)
{
    CookieJar jar;
    const URL url("https://a.example.com/");
    for (size_t i = 0; i < CookieJar::kMaxCookiesPerDomain + 5; ++i)
        ASSERT_TRUE(jar.setCookie(Cookie::Parse(url, "c" + std::to_string(i) + "=v")));
    auto kept = jar.cookiesForURL(url);
    ASSERT_EQ(kept.size(), CookieJar::kMaxCookiesPerDomain);
    EXPECT_EQ(kept.front().getName(), "c5"); // the five oldest went first
    EXPECT_EQ(kept.back().getName(), "c" + std::to_string(CookieJar::kMaxCookiesPerDomain + 4));
    // Updating a stored cookie neither grows the jar nor evicts.
    ASSERT_TRUE(jar.setCookie(Cookie::Parse(url, "c10=w")));
    EXPECT_EQ(jar.cookiesForURL(url).size(), CookieJar::kMaxCookiesPerDomain);
    EXPECT_EQ(jar.cookiesForURL(url)[5].getValue(), "w");

    // Across many domains the jar as a whole stays bounded, oldest out first.
    const size_t domains = CookieJar::kMaxCookies / 10 + 2;
    for (size_t d = 0; d < domains; ++d) {
        const URL other("https://d" + std::to_string(d) + ".example.org/");
        for (int i = 0; i < 10; ++i)
            ASSERT_TRUE(jar.setCookie(Cookie::Parse(other, "k" + std::to_string(i) + "=v")));
    }
    EXPECT_TRUE(jar.cookiesForURL(url).empty());
    EXPECT_TRUE(jar.cookiesForURL(URL("https://d0.example.org/")).empty());
    EXPECT_EQ(jar.cookiesForURL(URL("https://d" + std::to_string(domains - 1) + ".example.org/")).size(), 10u);
}

} // namespace
} // namespace F2::core::http
