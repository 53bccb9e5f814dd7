#include <gtest/gtest.h>

#include <string>

#include "f2/core/http/URL.h"
#include "mv/utils/log/Logger.h"

namespace F2::core::http {
namespace {

struct UrlCase {
    const char* text;
    const char* scheme;
    const char* host;
    uint16_t port;
    const char* path;
    const char* query;
    const char* fragment;
};

TEST(URLTest, SplitsComponents)
{
    const UrlCase cases[] = {
        {"http://127.0.0.1:8080/callback?code=abc&state=1", "http", "127.0.0.1", 8080, "/callback", "code=abc&state=1", ""},
        {"https://example.com/a/b#frag", "https", "example.com", 0, "/a/b", "", "frag"},
        {"/auth?token=x%20y", "", "", 0, "/auth", "token=x%20y", ""},
        {"/", "", "", 0, "/", "", ""},
        {"http://example.com", "http", "example.com", 0, "", "", ""},
        {"/p?", "", "", 0, "/p", "", ""},
    };
    for (const UrlCase& c : cases) {
        SCOPED_TRACE(c.text);
        URL url;
        ASSERT_TRUE(url.setURI(c.text));
        EXPECT_EQ(url.getURI(), c.text);
        EXPECT_EQ(url.getScheme(), c.scheme);
        EXPECT_EQ(url.getHost(), c.host);
        EXPECT_EQ(url.getPort(), c.port);
        EXPECT_EQ(url.getPath(), c.path);
        EXPECT_EQ(url.getQuery(), c.query);
        EXPECT_EQ(url.getFragment(), c.fragment);
    }
}

TEST(URLTest, FailedParseLogsAndKeepsPreviousValue)
{
    URL fresh;
    EXPECT_FALSE(fresh.setURI("not a url"));
    EXPECT_TRUE(fresh.isEmpty());
    EXPECT_EQ(fresh.getPath(), "");
    EXPECT_NE(F2::GetWrapper()->getLastMessages().find("Failed to parse URI 'not a url'"), std::string::npos);

    URL url("/kept?x=1");
    for (const std::string bad : {"", "http://", "relative/path", "http://exa mple.com/"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(url.setURI(bad));
        EXPECT_EQ(url.getURI(), "/kept?x=1");
        EXPECT_EQ(url.getPath(), "/kept");
        EXPECT_EQ(url.getQuery(), "x=1");
    }
}

TEST(URLTest, TextTooLongForComponentRangesIsRefused)
{
    URL url("/short");
    const std::string longPath = "/" + std::string(70000, 'a');
    EXPECT_FALSE(url.setURI(longPath));
    EXPECT_EQ(url.getPath(), "/short");

    const std::string nearLimit = "/" + std::string(65000, 'b') + "?q=1";
    ASSERT_TRUE(url.setURI(nearLimit));
    EXPECT_EQ(url.getPath().size(), 65001u);
    EXPECT_EQ(url.getQuery(), "q=1");
}

} // namespace
} // namespace F2::core::http
