#include <gtest/gtest.h>

#include "mv/io/network/NetworkTrafficMonitor.h"
#include "mv/utils/MVMessageData.h"

namespace F2 {
namespace {

MVMessageData withContent(const std::string& content)
{
    MVMessageData data("id1", "name", "", "me", "server", "local", "socket server", 1700000000, 0, "json/SockJS",
                       content, "", 0);
    return data;
}

TEST(MVMessageDataTest, ContentConversions)
{
    const MVMessageData number = withContent("42");
    EXPECT_EQ(number.getContentAsInt(), 42);
    EXPECT_EQ(number.getContentAsLongLong(), 42);
    EXPECT_DOUBLE_EQ(number.getContentAsDouble(), 42.0);
    EXPECT_FALSE(number.getContentAsBool());
    EXPECT_EQ(&number.getContentAsString(), &number.content);

    const MVMessageData flag = withContent("true");
    EXPECT_TRUE(flag.getContentAsBool());
    EXPECT_EQ(flag.getContentAsInt(), 0);
    EXPECT_EQ(withContent("9000000000").getContentAsLongLong(), 9000000000LL);
}

TEST(MVMessageDataTest, ContentAsMap)
{
    EXPECT_TRUE(withContent("not json").getContentAsMap().empty());
    EXPECT_TRUE(withContent("").getContentAsMap().empty());
    const auto map = withContent(R"({"a":1,"b":"x\"y","c":1.50,"d":true,"o":{"z":1},"a":2})").getContentAsMap();
    EXPECT_EQ(map.size(), 5u);
    EXPECT_EQ(map.at("a"), "1");
    EXPECT_EQ(map.at("b"), "x\"y");
    EXPECT_EQ(map.at("c"), "1.5");
    EXPECT_EQ(map.at("d"), "true");
    EXPECT_EQ(map.at("o"), "");
}

TEST(MVMessageDataTest, KeyValueFormRoundTrips)
{
    MVMessageData data("id7", "api/x", "env", "me", "cache", "local", "local cache", -5, 30, "urlencode", "body",
                       "answer", 404, {{"h", "v"}});
    const auto map = data.toMap();
    EXPECT_EQ(map.size(), 14u);
    EXPECT_EQ(map.at("enviroment"), "env");
    EXPECT_EQ(map.at("creationTime"), "-5");
    EXPECT_EQ(map.at("responseCode"), "404");
    EXPECT_EQ(map.at("data"), "body");
    EXPECT_EQ(map.at("arguments"), "");

    const MVMessageData back(map);
    EXPECT_EQ(back.toMap(), map);
    EXPECT_TRUE(back.arguments.empty());

    const MVMessageData sparse(std::map<std::string, std::string>{{"creationTime", "x"}, {"responseTimeout", "12abc"}});
    EXPECT_EQ(sparse.creationTime, 0);
    EXPECT_EQ(sparse.responseTimeout, 12);
    EXPECT_EQ(sparse.id, "");
}

} // namespace
} // namespace F2

namespace F2 {

TEST(MVMessageDataTest, KeyMapReadsNumbersAsLeadingDigits)
{
    struct Row {
        std::map<std::string, std::string> values;
        int64_t creationTime;
        int32_t responseTimeout;
        uint32_t responseCode;
    };
    const std::vector<Row> rows = {
        {{}, 0, 0, 0},
        {{{"responseCode", "-1"}}, 0, 0, 4294967295u},
        {{{"responseTimeout", "12ab"}}, 0, 12, 0},
        {{{"creationTime", "-1700000000"}, {"responseTimeout", "x"}}, -1700000000, 0, 0},
    };
    for (const Row& row : rows) {
        const MVMessageData data(row.values);
        EXPECT_EQ(data.creationTime, row.creationTime);
        EXPECT_EQ(data.responseTimeout, row.responseTimeout);
        EXPECT_EQ(data.responseCode, row.responseCode);
        EXPECT_EQ(data.id, "");
        EXPECT_TRUE(data.arguments.empty());
    }
}

TEST(MVMessageDataTest, SetformatDropsHeadersAndTrafficRecord)
{
    const MVMessageData post("id", "api/x", "", "me", "https://h/api/x", "local", "https://h/", 17, 0, "POST", "a=1",
                             "", 0, {{"Authorization", "Bearer t"}, {"X", "y"}},
                             std::make_shared<NetworkTrafficEvent>());
    ASSERT_TRUE(post.trafficEvent);
    const auto map = post.toMap();
    EXPECT_EQ(map.size(), 14u);
    EXPECT_EQ(map.at("arguments"), "");
    EXPECT_EQ(map.at("enviroment"), "");
    EXPECT_EQ(map.at("data"), "a=1");

    const auto get = post.setformat("GET");
    ASSERT_TRUE(get);
    EXPECT_EQ(get->format, "GET");
    EXPECT_TRUE(get->arguments.empty());
    EXPECT_FALSE(get->trafficEvent);
    auto expected = map;
    expected["format"] = "GET";
    EXPECT_EQ(get->toMap(), expected);
    EXPECT_EQ(post.format, "POST"); // the source stays as it was
    EXPECT_EQ(post.arguments.size(), 2u);
}

} // namespace F2
