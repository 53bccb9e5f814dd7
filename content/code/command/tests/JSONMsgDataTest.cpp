#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include "command/JSONMsgData.h"
#include "model/ModelMessages.h"

using namespace F2;

namespace {

rapidjson::Document parse(const std::string& text)
{
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    return document;
}

} // namespace

TEST(JSONMsgDataTest, TextForm)
{
    struct Row {
        std::string data;
        std::string msg; // the expected "msg" member, as compact text
    };
    const std::vector<Row> rows = {
        {"", R"("")"},
        {"123", "123"},
        {"abc", R"("abc")"},
        {R"({"a":1} more)", R"("{\"a\":1} more")"},
        {R"( {"a" : 1.50} )", R"({"a":1.5})"},
        {"[1, true, null]", "[1,true,null]"},
        {R"("quoted")", R"("quoted")"},
        {"1e999", R"("1e999")"},
        // Read as a number but past what the writer can spell: sent as the text it was.
        {std::string(300, '8') + "e9", "\"" + std::string(300, '8') + "e9\""},
    };
    for (const Row& row : rows) {
        const auto record = toMsg("authenticate", row.data, "", 0);
        const std::string text = JSONMsgData(record).toString();
        const auto document = parse(text);
        ASSERT_FALSE(document.HasParseError()) << text;
        ASSERT_TRUE(document.IsObject());
        ASSERT_EQ(document.MemberCount(), 4u) << text;
        auto it = document.MemberBegin();
        EXPECT_STREQ((it++)->name.GetString(), "name");
        EXPECT_STREQ((it++)->name.GetString(), "request_id");
        EXPECT_STREQ((it)->name.GetString(), "local_time");
        EXPECT_TRUE((it++)->value.IsInt64());
        EXPECT_STREQ((it)->name.GetString(), "msg");
        EXPECT_EQ(document["name"].GetString(), std::string("authenticate"));
        EXPECT_EQ(document["request_id"].GetString(), record->id);
        EXPECT_FALSE(document.HasMember("status"));
        const std::string expectedTail = ",\"msg\":" + row.msg + "}";
        EXPECT_EQ(text.substr(text.size() - expectedTail.size()), expectedTail) << text;
    }
}

TEST(JSONMsgDataTest, NoRecordWritesNothing)
{
    EXPECT_EQ(JSONMsgData(nullptr).toString(), "");
}

TEST(JSONMsgDataTest, DeepDataTravelsAsAString)
{
    const std::string deep(100000, '[');
    const std::string text = JSONMsgData(toMsg("n", deep, "", 0)).toString();
    const auto document = parse(text);
    ASSERT_TRUE(document.IsObject());
    EXPECT_TRUE(document["msg"].IsString());
}

TEST(JSONMsgDataTest, FromString)
{
    struct Row {
        std::string text;
        bool ok;
        std::string name, id, data;
        uint32_t code;
    };
    const std::vector<Row> rows = {
        {R"({"name":1,"msg":{}})", false, "", "", "", 0},
        {R"({"name":"a"})", false, "", "", "", 0},
        {R"([1])", false, "", "", "", 0},
        {R"({"name":"a","msg":1)", false, "", "", "", 0},
        {R"({"name":"a","msg":"x"})", true, "a", "", R"("x")", 2000},
        {R"({"name":"a","request_id":5,"msg":{"k" : [1, 2]},"status":4000})", true, "a", "", R"({"k":[1,2]})", 4000},
        {R"({"name":"a","request_id":"r1","msg":null,"status":"400"})", true, "a", "r1", "null", 2000},
        {R"({"name":"a","msg":0,"status":4294967296})", true, "a", "", "0", 2000},
        {R"({"name":"a","msg":0,"status":1.5})", true, "a", "", "0", 2000},
        {R"({"name":"first","name":"second","msg":0})", true, "first", "", "0", 2000},
        // A number past a double's range that the reader still takes in cannot be written again.
        {R"({"name":"a","msg":)" + std::string(300, '8') + "e9}", false, "", "", "", 0},
    };
    for (const Row& row : rows) {
        const auto result = JSONMsgData::fromString(row.text);
        ASSERT_EQ(static_cast<bool>(result), row.ok) << row.text;
        if (!result)
            continue;
        const MVMessageData& record = *result->message();
        EXPECT_EQ(record.name, row.name);
        EXPECT_EQ(record.id, row.id);
        EXPECT_EQ(record.content, row.data);
        EXPECT_EQ(record.responseCode, row.code);
        EXPECT_EQ(record.recipient, "cache");
        EXPECT_EQ(record.format, "urlencode");
        EXPECT_TRUE(record.arguments.empty());
        EXPECT_FALSE(record.trafficEvent);
    }
    EXPECT_FALSE(JSONMsgData::fromString(std::string(100000, '[')));
}
