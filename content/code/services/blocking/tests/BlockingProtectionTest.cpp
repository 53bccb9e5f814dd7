#include <gtest/gtest.h>

#include "controllers/configuration/ZrAppConfig.h"
#include "f2/core/http/curl/CurlEnvironment.h"
#include "services/blocking/BlockingProtection.h"

namespace env = F2::core::http::curl::environment;

TEST(BlockingProtection, PublicStoragePathsGoToTheResourcesEndpoint)
{
    ZrAppConfig::setEndpoint("[resources_endpoint]", "https://res.example.test");
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"/storage/public/a.png", "https://res.example.test/storage/public/a.png"},
        {"/storage/private/a.png", "/storage/private/a.png"},
        {"icons/arrow", "icons/arrow"},
        {"https://x.test/storage/public/a.png", "https://x.test/storage/public/a.png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BlockingProtection::normalizeURL(c.in), c.out) << c.in;
    ZrAppConfig::setEndpoint("[resources_endpoint]", "");
}

TEST(BlockingProtection, FallbackResolverRewritesTheResult)
{
    ZrAppConfig::setEndpoint("[resources_endpoint]", "https://res.example.test");
    env::setURLResolver([](const std::string& url) { return "resolved:" + url; });
    EXPECT_EQ(BlockingProtection::normalizeURL("/storage/public/a.png"),
              "resolved:https://res.example.test/storage/public/a.png");
    env::setURLResolver(nullptr);
    ZrAppConfig::setEndpoint("[resources_endpoint]", "");
}
