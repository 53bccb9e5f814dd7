#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "mv/utils/MVJSON.h"
#include "mv/utils/MVJSONWriter.h"

using namespace JSON;

TEST(MVJSONWriterTablesTest, ContainerShapes)
{
    MVJSONWriter empty;
    empty.beginObject().endObject();
    EXPECT_EQ(empty.text, "{}");

    MVJSONWriter one;
    one.beginObject().add("a", 1).endObject();
    EXPECT_EQ(one.text, "{\"a\":1}");
    EXPECT_EQ(one.text.size(), 7u);

    MVJSONWriter ids;
    ids.beginObject().beginList("user_ids").add(1).add(2).endList().endObject();
    EXPECT_EQ(ids.text, R"({"user_ids":[1,2]})");

    MVJSONWriter noIds;
    noIds.beginObject().beginList("user_ids").endList().endObject();
    EXPECT_EQ(noIds.text, R"({"user_ids":[]})");

    MVJSONWriter two;
    two.beginObject().add("a", 1).endObject().beginObject().add("b", 2).endObject();
    EXPECT_EQ(two.text, R"({"a":1},{"b":2})");
    EXPECT_TRUE(two.isValid());
}

TEST(MVJSONWriterTablesTest, StringEscaping)
{
    struct Row {
        std::string in;
        std::string out;
    };
    const std::vector<Row> rows = {
        {"\"", "\\\""},
        {"\\", "\\\\"},
        {"\t", "\\t"},
        {std::string("\x01", 1), "\\u0001"},
        {"\x1F", "\\u001F"},
        {"/", "/"},
        {"\xC3\xA9", "\xC3\xA9"},
        {"", ""},
        {std::string("\0", 1), "\\u0000"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(MVJSONToString::from(row.in), "\"" + row.out + "\"") << row.out;
        // A character pointer stops at its NUL and is escaped the same way.
        EXPECT_EQ(MVJSONToString::from(row.in.c_str()), MVJSONToString::from(std::string(row.in.c_str())));
    }
    EXPECT_EQ(MVJSONToString::from(std::string("\"\\\t\x01/\xC3\xA9")), "\"\\\"\\\\\\t\\u0001/\xC3\xA9\"");
}

TEST(MVJSONWriterTablesTest, NumberForms)
{
    EXPECT_EQ(MVJSONToString::from(2.0f), "2.000000");
    EXPECT_EQ(MVJSONToString::from(1.5f), "1.500000");
    struct Row {
        double value;
        const char* text;
    };
    const std::vector<Row> rows = {
        {0.1, "0.1"},
        {100.0, "100"},
        {1234567.891, "1234567.891"},
        {1e10, "1e+10"},
        {1.5e-7, "1.5e-07"},
        {0.00001, "1e-05"},
        {1.0 / 3.0, "0.3333333333"},
        {2.0, "2"},
        {-0.5, "-0.5"},
        {std::numeric_limits<double>::quiet_NaN(), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
        {-std::numeric_limits<double>::infinity(), "null"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(MVJSONToString::from(row.value), row.text);
        char printed[64];
        if (std::isfinite(row.value)) {
            std::snprintf(printed, sizeof printed, "%.10g", row.value);
            EXPECT_EQ(MVJSONToString::from(row.value), printed);
        }
    }
    EXPECT_EQ(MVJSONToString::from(std::numeric_limits<float>::quiet_NaN()), "null");

    MVJSONWriter writer;
    writer.beginObject().add("x", std::nan("")).add("y", 1.25).endObject();
    EXPECT_EQ(writer.text, R"({"x":null,"y":1.25})");
    EXPECT_TRUE(MVJSONReader(writer.text).root);
}

TEST(MVJSONWriterTablesTest, MapInAscendingKeyOrder)
{
    std::map<std::string, std::string> map;
    map["b"] = "2";
    map["a"] = "1";
    EXPECT_EQ(MVJSONToString::from(map), R"({"a":"1","b":"2"})");
    EXPECT_EQ(MVJSONToString::from(std::map<std::string, std::string>{}), "{}");
    // Byte order: upper case before lower case, a UTF-8 lead byte after both.
    EXPECT_EQ(MVJSONToString::from(std::map<std::string, std::string>{{"\xC3\xA9", "3"}, {"b", "2"}, {"B", "1"}}),
              "{\"B\":\"1\",\"b\":\"2\",\"\xC3\xA9\":\"3\"}");
}

TEST(MVJSONWriterTablesTest, FiftiethContainerIsRefused)
{
    MVJSONWriter writer;
    writer.beginObject().beginList("l");
    for (int i = 0; i < 47; ++i)
        writer.beginList();
    EXPECT_TRUE(writer.isValid());
    EXPECT_EQ(writer.depth, 49);
    writer.beginList(); // the 50th
    EXPECT_FALSE(writer.isValid());
    writer.add(1).endList();
    for (int i = 0; i < 48; ++i)
        writer.endList();
    writer.endObject();
    EXPECT_FALSE(writer.isValid());
    EXPECT_EQ(writer.depth, 0);
    EXPECT_EQ(writer.text, "{\"l\":" + std::string(48, '[') + std::string(48, ']') + "}");
    EXPECT_TRUE(MVJSONReader(writer.text).root) << writer.text;
}
