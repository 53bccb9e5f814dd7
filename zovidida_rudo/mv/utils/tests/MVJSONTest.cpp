#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "mv/utils/MVJSON.h"
#include "mv/utils/MVJSONHelpers.h"
#include "mv/utils/MVJSONUtils.h"
#include "mv/utils/MVJSONValueToType.h"
#include "mv/utils/MVJSONWriter.h"

namespace JSON {
namespace {

TEST(MVJSONReaderTest, TopLevelArrayBecomesRootMember)
{
    MVJSONReader reader("[1,2]");
    ASSERT_TRUE(reader.root);
    ASSERT_EQ(reader.root->values.size(), 1u);
    const MVJSONValue* array = reader.root->getField("root");
    ASSERT_TRUE(array);
    ASSERT_EQ(array->type, MVJSON_ARRAY);
    ASSERT_EQ(array->elements.size(), 2u);
    EXPECT_EQ(array->elements[0]->type, MVJSON_INT);
    EXPECT_EQ(array->elements[0]->text, "1");
    EXPECT_EQ(array->elements[1]->text, "2");
    EXPECT_TRUE(array->elements[1]->name.empty());
}

TEST(MVJSONReaderTest, RejectedTextsGiveNullRoot)
{
    for (const char* text : {"", " {\"a\":1}", "{\"a\":1} x", "x", "{", "\"s\"", "42"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(MVJSONReader(text).root);
    }
}

TEST(MVJSONReaderTest, NumbersKeepTextAndTypedValues)
{
    MVJSONReader reader(R"({"p":1.50,"n":5000000000,"neg":-7,"big":18446744073709551615,"huge":123456789012345678901234,"e":1e-7})");
    ASSERT_TRUE(reader.root);
    const MVJSONNode& node = *reader.root;
    EXPECT_EQ(node.getFieldString("p"), "1.5");
    EXPECT_EQ(node.getFieldInt("p"), 0);
    EXPECT_DOUBLE_EQ(node.getFieldDouble("p"), 1.5);

    EXPECT_EQ(node.getFieldLongLong("n"), 5000000000LL);
    EXPECT_EQ(node.getFieldInt("n"), 705032704);
    EXPECT_TRUE(node.getFieldBool("n"));
    EXPECT_EQ(node.getFieldString("n"), "5000000000");
    EXPECT_DOUBLE_EQ(node.getFieldDouble("n"), 5e9);

    EXPECT_EQ(node.getFieldInt("neg"), -7);
    EXPECT_EQ(node.getField("big")->type, MVJSON_INT);
    EXPECT_EQ(node.getFieldString("big"), "18446744073709551615");
    EXPECT_EQ(node.getFieldLongLong("big"), -1);
    EXPECT_EQ(node.getField("huge")->type, MVJSON_DOUBLE);
    EXPECT_EQ(node.getField("e")->type, MVJSON_DOUBLE);
    EXPECT_DOUBLE_EQ(node.getFieldDouble("e"), 1e-7);
}

TEST(MVJSONReaderTest, LookupsOfMissingAndMistypedFields)
{
    MVJSONReader reader(R"({"s":"x","b":true,"z":null,"o":{"in":3},"a":[1],"s":"second"})");
    ASSERT_TRUE(reader.root);
    const MVJSONNode& node = *reader.root;
    EXPECT_EQ(node.getFieldString("s"), "x"); // duplicates: the first wins
    EXPECT_EQ(node.getFieldString("b"), "");
    EXPECT_TRUE(node.getFieldBool("b"));
    EXPECT_EQ(node.getFieldInt("s"), 0);
    EXPECT_FALSE(node.hasField("missing"));
    EXPECT_EQ(node.getFieldDouble("missing"), 0.0);
    EXPECT_EQ(node.getField("z")->type, MVJSON_NULL);
    const MVJSONValue* object = node.getField("o");
    ASSERT_TRUE(object && object->node);
    EXPECT_EQ(object->getFieldInt("in"), 3);
    EXPECT_EQ(node.getField("a")->getFieldInt("in"), 0); // no node
    EXPECT_FALSE(node.getField("a")->field("x"));
}

TEST(MVJSONReaderTest, LenientReadingOfNearlyJson)
{
    {
        MVJSONReader reader(R"({a:1,"b":"x"})");
        ASSERT_TRUE(reader.root);
        ASSERT_EQ(reader.root->values.size(), 2u);
        EXPECT_EQ(reader.root->getField("a")->type, MVJSON_INT);
        EXPECT_EQ(reader.root->getFieldInt("a"), 1);
        EXPECT_EQ(reader.root->getFieldString("b"), "x");
    }
    {
        MVJSONReader reader(R"({"a":1,})");
        ASSERT_TRUE(reader.root);
        ASSERT_EQ(reader.root->values.size(), 1u);
        EXPECT_EQ(reader.root->getFieldInt("a"), 1);
    }
    {
        MVJSONReader reader(R"({a:"1\\n2"})");
        ASSERT_TRUE(reader.root);
        EXPECT_EQ(reader.root->getFieldString("a"), "1\\n2");
    }
    {
        MVJSONReader reader("{a:\"q\\\"x\\t\\u0041\", n: 2.5, l:[1, {b:true}], o:{c:null}, \"\":7,,}");
        ASSERT_TRUE(reader.root);
        EXPECT_EQ(reader.root->getFieldString("a"), "q\"x\t\\u0041");
        EXPECT_EQ(reader.root->getField("n")->type, MVJSON_DOUBLE);
        EXPECT_EQ(reader.root->getFieldString("n"), "2.5");
        const MVJSONValue* list = reader.root->getField("l");
        ASSERT_EQ(list->elements.size(), 2u);
        EXPECT_TRUE(list->elements[1]->getFieldBool("b"));
        EXPECT_EQ(reader.root->getField("o")->field("c")->type, MVJSON_NULL);
        EXPECT_EQ(reader.root->getFieldInt("\"\""), 7); // an empty quoted name keeps its quotes
        EXPECT_EQ(reader.root->values.size(), 6u);      // ",," adds one empty member
    }
}

TEST(MVJSONReaderTest, DeepNestingIsRefusedCleanly)
{
    for (const std::string& text : {std::string(100000, '['), std::string(100000, '[') + std::string(100000, ']'),
                                    "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}",
                                    "{a:" + std::string(50000, '[') + std::string(50000, ']') + "}"}) {
        EXPECT_FALSE(MVJSONReader(text).root);
    }
    // Up to the cap still reads.
    const int depth = MVJSONReader::kMaxDepth - 1; // plus the wrapping object
    MVJSONReader ok(std::string(depth, '[') + std::string(depth, ']'));
    EXPECT_TRUE(ok.root);
    MVJSONReader lenientOk("{a:" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}");
    EXPECT_TRUE(lenientOk.root);
}

TEST(MVJSONReaderTest, StrictStringsDecodeAllEscapes)
{
    MVJSONReader reader(R"({"k\"ey":"a\u00e9\ud83d\ude00\u0000b"})");
    ASSERT_TRUE(reader.root);
    EXPECT_EQ(reader.root->getFieldString("k\"ey"), std::string("a\xC3\xA9\xF0\x9F\x98\x80\0b", 9));
}

TEST(MVJSONWriterTest, WritesNestedMessage)
{
    MVJSONWriter writer;
    writer.beginObject().add("a", 1).beginList("l").add(2).add(3).endList().add("s", std::string("q\"")).endObject();
    EXPECT_EQ(writer.text, R"({"a":1,"l":[2,3],"s":"q\""})");
    EXPECT_TRUE(writer.isValid());
}

TEST(MVJSONWriterTest, ValueTexts)
{
    EXPECT_EQ(MVJSONToString::from(1.5f), "1.500000");
    EXPECT_EQ(MVJSONToString::from(0.1), "0.1");
    EXPECT_EQ(MVJSONToString::from(1234567.891), "1234567.891");
    EXPECT_EQ(MVJSONToString::from(1e20), "1e+20");
    EXPECT_EQ(MVJSONToString::from(-42), "-42");
    EXPECT_EQ(MVJSONToString::from(18446744073709551615ULL), "18446744073709551615");
    EXPECT_EQ(MVJSONToString::from(true), "true");
    EXPECT_EQ(MVJSONToString::from("lit\"eral"), "\"lit\\\"eral\"");
    EXPECT_EQ(MVJSONToString::from(F2::UString("u\n")), "\"u\\n\"");
    EXPECT_EQ(MVJSONToString::from(std::map<std::string, std::string>{{"k\"", "v\\"}, {"a", "b"}}),
              R"({"a":"b","k\"":"v\\"})");
    MVJSONParam param("p", 7);
    EXPECT_EQ(param.value, "7");
    MVJSONWriter writer;
    writer.beginObject().add("raw", param).endObject();
    EXPECT_EQ(writer.text, R"({"raw":7})");
}

TEST(MVJSONWriterTest, UserTextCannotInjectMembers)
{
    const std::string hostile = "x\",\"admin\":true,\"y\":\"";
    MVJSONWriter writer;
    writer.beginObject().add(hostile, hostile).add("name", hostile.c_str()).endObject();
    MVJSONReader reader(writer.text);
    ASSERT_TRUE(reader.root);
    ASSERT_EQ(reader.root->values.size(), 2u);
    EXPECT_FALSE(reader.root->hasField("admin"));
    EXPECT_EQ(reader.root->getFieldString(hostile), hostile);
    EXPECT_EQ(reader.root->getFieldString("name"), hostile);
}

TEST(MVJSONWriterTest, QuotesAndControlCharactersRoundTrip)
{
    std::string every;
    for (int c = 0; c < 0x80; ++c)
        every += static_cast<char>(c);
    const std::vector<std::string> texts = {"", "\"", "\\", "\"\\\"", "line\nbreak\r\ttab\b\f", every, "\xC3\xA9/\x7F"};
    for (const std::string& text : texts) {
        MVJSONWriter writer;
        writer.beginObject().add(text, text).beginList("list").add(text).endList().endObject();
        MVJSONReader reader(writer.text);
        ASSERT_TRUE(reader.root) << writer.text;
        ASSERT_EQ(reader.root->values.size(), 2u);
        EXPECT_EQ(reader.root->values[0]->name, text);
        EXPECT_EQ(reader.root->values[0]->text, text);
        ASSERT_EQ(reader.root->values[1]->elements.size(), 1u);
        EXPECT_EQ(reader.root->values[1]->elements[0]->text, text);
    }
}

TEST(MVJSONWriterTest, NestingBeyondTheLevelTableIsRefused)
{
    MVJSONWriter writer;
    writer.beginObject();
    for (int i = 0; i < 100; ++i)
        writer.beginList("l");
    writer.add(1);
    for (int i = 0; i < 100; ++i)
        writer.endList();
    writer.add("after", 2).endObject();
    EXPECT_FALSE(writer.isValid());
    EXPECT_EQ(writer.depth, 0);
    MVJSONReader reader(writer.text); // what was kept is still well formed
    ASSERT_TRUE(reader.root);
    EXPECT_EQ(reader.root->getFieldInt("after"), 2);

    MVJSONWriter unbalanced;
    unbalanced.beginObject().endObject().endObject();
    EXPECT_EQ(unbalanced.text, "{}");
    EXPECT_FALSE(unbalanced.isValid());

    MVJSONWriter limit;
    for (int i = 0; i < MVJSONWriter::kLevels - 1; ++i)
        limit.beginObject(i == 0 ? std::string() : std::string("o"));
    EXPECT_TRUE(limit.isValid());
    EXPECT_EQ(limit.depth, MVJSONWriter::kLevels - 1);
}

TEST(MVJSONUtilsTest, EscapingAndSplitting)
{
    EXPECT_EQ(MVJSONUtils::escapedString(std::string("\x01/", 2)), "\\u0001/");
    EXPECT_EQ(MVJSONUtils::escapedString(std::string("\0\x1f\x08", 3)), "\\u0000\\u001F\\b");
    EXPECT_EQ(MVJSONUtils::escapedString(""), "");

    std::vector<std::string> pieces;
    MVJSONUtils::splitList(R"(a:1,"b,c":[1,2],d:{e:1,f:2},,g:"x\",y",)", pieces);
    EXPECT_EQ(pieces, (std::vector<std::string>{"a:1", R"("b,c":[1,2])", "d:{e:1,f:2}", "", R"(g:"x\",y")"}));

    std::string first = "keep", second = "keep";
    MVJSONUtils::splitInHalf("", ":", first, second);
    EXPECT_EQ(first, "keep");
    MVJSONUtils::splitInHalf(R"("a:b":c:d)", ":", first, second);
    EXPECT_EQ(first, R"("a:b")");
    EXPECT_EQ(second, "c:d");
    MVJSONUtils::splitInHalf("nosep", ":", first, second);
    EXPECT_EQ(first, "nosep");
    EXPECT_EQ(second, "");

    std::string text = "aaa";
    MVJSONUtils::replace(text, "a", "aa");
    EXPECT_EQ(text, "aaaaaa");
    MVJSONUtils::replace(text, "", "x");
    EXPECT_EQ(text, "aaaaaa");
}

struct Record {
    static std::shared_ptr<Record> fromJSON(const MVJSONNode& node)
    {
        auto record = std::make_shared<Record>();
        record->id = node.getFieldInt("id");
        return record;
    }
    int id = 0;
};

TEST(MVJSONValueToTypeTest, TypedConversions)
{
    MVJSONReader reader(R"({"ints":[1,"x",4294967297],"strs":["a",2],"groups":{"g":["x","y"]},)"
                        R"("prices":{"a":1.1,"b":"2.50","c":12345678901234567890.123,"d":1e-7,"e":5},)"
                        R"("rec":{"id":9},"recs":[{"id":1},2]})");
    ASSERT_TRUE(reader.root);
    const MVJSONNode& node = *reader.root;
    EXPECT_EQ(MVJSONValueToType<std::vector<int>>::get(node.getField("ints")), (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(MVJSONValueToType<std::vector<std::string>>::get(node.getField("strs")),
              (std::vector<std::string>{"a", "2"}));
    auto groups = MVJSONValueToType<std::map<std::string, std::vector<std::string>>>::get(node.getField("groups"));
    EXPECT_EQ(groups["g"], (std::vector<std::string>{"x", "y"}));
    EXPECT_TRUE((MVJSONValueToType<std::map<std::string, std::vector<std::string>>>::get(node.getField("ints")).empty()));

    auto prices = MVJSONValueToType<std::map<std::string, tallyx::BigDecimal>>::get(node.getField("prices"));
    EXPECT_EQ(prices["a"].toString(), "1.1");
    EXPECT_EQ(prices["b"].toString(), "2.5");
    EXPECT_EQ(prices["c"].toString(), "12345678901234567890.123");
    EXPECT_EQ(prices["d"].toString(), "0.0000001");
    EXPECT_EQ(prices["e"].toString(), "5");

    auto record = MVJSONValueToType<std::shared_ptr<Record>>::get(node.getField("rec"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->id, 9);
    auto records = MVJSONValueToType<std::vector<std::shared_ptr<Record>>>::get(node.getField("recs"));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]->id, 1);
    EXPECT_FALSE(records[1]);
    EXPECT_FALSE(MVJSONValueToType<std::shared_ptr<Record>>::get(nullptr));
}

TEST(MVJSONHelpersTest, CompactText)
{
    rapidjson::Document document;
    document.Parse(R"({ "a" : [ 1, 2.5, "x\"y" ], "b" : { } })");
    ASSERT_FALSE(document.HasParseError());
    EXPECT_EQ(F2::MVJSONHelpers::toString(document), R"({"a":[1,2.5,"x\"y"],"b":{}})");
}

} // namespace
} // namespace JSON
