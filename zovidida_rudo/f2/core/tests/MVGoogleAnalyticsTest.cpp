#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "f2/core/MVGoogleAnalytics.h"
#include "mv/utils/MVLocalization.h"

namespace F2 {
namespace {

// Splits "a=1&b=2" into its fields, in order.
std::vector<std::pair<std::string, std::string>> fields(const std::string& hit)
{
    std::vector<std::pair<std::string, std::string>> result;
    std::size_t start = 0;
    while (start <= hit.size()) {
        const auto end = std::min(hit.find('&', start), hit.size());
        const std::string field = hit.substr(start, end - start);
        const auto equals = field.find('=');
        result.emplace_back(field.substr(0, equals), equals == std::string::npos ? "" : field.substr(equals + 1));
        start = end + 1;
    }
    return result;
}

std::vector<std::string> keys(const std::string& hit)
{
    std::vector<std::string> result;
    for (const auto& field : fields(hit))
        result.push_back(field.first);
    return result;
}

class MVGoogleAnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MVGoogleAnalytics::Platform platform;
        platform.applicationId = [] { return std::string("com.kestrel.client"); };
        platform.applicationVersion = [] { return std::string("1.2 beta"); };
        platform.screen = [](unsigned& pw, unsigned& ph, unsigned& w, unsigned& h) {
            pw = 2880, ph = 1800, w = 1440, h = 900;
            return true;
        };
        platform.randomKey = [](int n) { return std::string(static_cast<std::size_t>(n), '\xAB'); };
        analytics.setPlatform(platform);
        analytics.setSender([this](const std::string& endpoint, const std::string& hit) {
            endpoints.push_back(endpoint);
            hits.push_back(hit);
        });
        savedLocale = MVLocalization::currentLocaleCode();
        MVLocalization::setCurrentLanguage("de");
    }
    void TearDown() override { MVLocalization::setCurrentLanguage({}, savedLocale); }

    MVGoogleAnalytics analytics;
    std::vector<std::string> endpoints;
    std::vector<std::string> hits;
    std::string savedLocale;
};

TEST_F(MVGoogleAnalyticsTest, NothingIsComposedBeforeInit)
{
    analytics.reportView("Main");
    analytics.reportEvent("c", "a", "l", 1);
    analytics.reportSocial("a", "n", "t");
    EXPECT_TRUE(hits.empty());
}

TEST_F(MVGoogleAnalyticsTest, HitFormats)
{
    analytics.init("Kestrel App", "UA-1", "client-1", "42");
    analytics.setDefaultEventCategory("default cat");

    analytics.reportView("");
    EXPECT_TRUE(hits.empty());

    analytics.reportView("Main view");
    analytics.reportEvent("", "click & go", "label", -5);
    analytics.reportSocial("share", "net", "t/x");
    ASSERT_EQ(hits.size(), 3u);
    for (const auto& endpoint : endpoints)
        EXPECT_EQ(endpoint.rfind("https://", 0), 0u);

    const std::vector<std::string> common = {"v", "tid", "z", "cid", "uid", "sr", "vp", "ul", "an", "aid", "av", "ds"};
    auto expectKeys = [&](const std::string& hit, std::vector<std::string> head, std::vector<std::string> tail) {
        std::vector<std::string> expected = head;
        expected.insert(expected.end(), common.begin(), common.end());
        expected.insert(expected.end(), tail.begin(), tail.end());
        EXPECT_EQ(keys(hit), expected) << hit;
    };
    EXPECT_EQ(hits[0].rfind("&t=screenview&cd=Main%20view&v=1&tid=UA-1&z=", 0), 0u) << hits[0];
    expectKeys(hits[0], {"", "t", "cd"}, {});
    EXPECT_EQ(hits[1].rfind("t=event&ec=default%20cat&ea=click%20%26%20go&el=label&ev=-5&v=1&", 0), 0u) << hits[1];
    expectKeys(hits[1], {"t", "ec", "ea", "el", "ev"}, {});
    expectKeys(hits[2], {}, {"t", "sa", "sn", "st"});
    EXPECT_NE(hits[2].find("&t=social&sa=share&sn=net&st=t%2Fx"), std::string::npos) << hits[2];

    std::map<std::string, std::string> values;
    for (const auto& [key, value] : fields(hits[1]))
        values[key] = value;
    EXPECT_EQ(values["cid"], "client-1");
    EXPECT_EQ(values["uid"], "42");
    EXPECT_EQ(values["sr"], "2880x1800");
    EXPECT_EQ(values["vp"], "1440x900");
    EXPECT_EQ(values["ul"], "de");
    EXPECT_EQ(values["an"], "Kestrel%20App");
    EXPECT_EQ(values["aid"], "com.kestrel.client");
    EXPECT_EQ(values["av"], "1.2%20beta");
    EXPECT_EQ(values["ds"], "app");
    EXPECT_LT(std::stoll(values["z"]), 10000000);
}

TEST_F(MVGoogleAnalyticsTest, UserAgentAndKeptIdentifiers)
{
    analytics.init("A", "UA-1", "stored-client", "7");
    analytics.init("A", "UA-2", "", "");
    EXPECT_EQ(analytics.clientId(), "stored-client");
    EXPECT_EQ(analytics.userId(), "7");

    EXPECT_EQ(analytics.getCommonParams().find("ua="), std::string::npos);
    analytics.setUserAgent("kestrel/1.0 (12;MAC [x];x86_64)");
    const std::string params = analytics.getCommonParams();
    EXPECT_NE(params.find("&uid=7&ua=kestrel%2F1.0%20%2812%3BMAC%20%5Bx%5D%3Bx86_64%29&sr="), std::string::npos) << params;

    analytics.setApplicationInfo("", "9.9");
    EXPECT_NE(analytics.getCommonParams().find("&aid=com.kestrel.client&av=9.9&"), std::string::npos);
}

TEST_F(MVGoogleAnalyticsTest, RandomIdentifiers)
{
    const std::string uuid = analytics.generateRandomUUID();
    EXPECT_EQ(uuid, "BBBBBBBB-BBBB-BBBB-BBBB-BBBBBBBBBBBB");
    EXPECT_EQ(analytics.generateRandomUserID(), std::string(23, 'B'));

    // Without platform bytes the C library generator fills in.
    analytics.setPlatform({});
    const std::string fallback = analytics.generateRandomUUID();
    ASSERT_EQ(fallback.size(), 36u);
    for (std::size_t i = 0; i < fallback.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23)
            EXPECT_EQ(fallback[i], '-');
        else
            EXPECT_NE(std::string("0123456789ABCDEF").find(fallback[i]), std::string::npos) << fallback;
    }
    const std::string userId = analytics.generateRandomUserID();
    EXPECT_EQ(userId.size(), 23u);
    EXPECT_EQ(userId.find_first_not_of("0123456789ABCDEF"), std::string::npos);
}

} // namespace
} // namespace F2
