#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "f2/json/JsonSerialization.h"
#include "f2/json/JsonStreamWriter.h"
#include "f2/json/JsonValueWriter.h"
#include "mv/utils/log/Logger.h"

using namespace F2::json;

namespace {

std::string compact(const JsonValue& value)
{
    return serializeJSONString(value, false);
}

std::string pretty(const JsonValue& value)
{
    return serializeJSONString(value, true);
}

JsonValue parse(std::string_view text, bool* ok, std::string* error)
{
    return deserializeJSON(text.data(), text.size(), ok, error);
}

// A sink that accepts at most `limit` bytes a call.
class ShortStream : public JsonOutputStream {
public:
    explicit ShortStream(long long limit) : m_limit(limit) {}
    long long write(const char* data, long long length) override
    {
        const long long taken = std::min(length, m_limit);
        text.append(data, static_cast<std::size_t>(taken));
        ++calls;
        return taken;
    }
    std::string text;
    int calls = 0;

private:
    long long m_limit;
};

} // namespace

TEST(JsonTextTest, CompactAndPrettyForms)
{
    JsonValue value = JsonValue::Object({{"a", 1}, {"b", JsonValue::Array({true, nullptr})}});
    EXPECT_EQ(compact(value), R"({"a":1,"b":[true,null]})");
    EXPECT_EQ(pretty(value), "{\n    \"a\": 1,\n    \"b\": [\n        true,\n        null\n    ]\n}");

    for (bool form : {false, true}) {
        EXPECT_EQ(serializeJSONString(JsonValue::Object(), form), "{}");
        EXPECT_EQ(serializeJSONString(JsonValue::Array(), form), "[]");
        EXPECT_EQ(serializeJSONString(JsonValue::Object({{"e", JsonValue::Array()}}), form),
                  form ? "{\n    \"e\": []\n}" : R"({"e":[]})");
    }
    EXPECT_EQ(pretty(JsonValue(5)), "5");
}

TEST(JsonTextTest, NumberForms)
{
    struct Case {
        JsonValue value;
        const char* text;
    };
    const Case cases[] = {
        {JsonValue(1.0), "1.0"},
        {JsonValue(0.0), "0.0"},
        {JsonValue(-0.0), "-0.0"},
        {JsonValue(0.5), "0.5"},
        {JsonValue(1e20), "100000000000000000000.0"},
        {JsonValue(1e21), "1e21"},
        {JsonValue(1e-7), "1e-7"},
        {JsonValue(1.5e300), "1.5e300"},
        {JsonValue(18446744073709551615ull), "18446744073709551615"},
        {JsonValue(-5), "-5"},
        {JsonValue(-9223372036854775807ll - 1), "-9223372036854775808"},
        {JsonValue(std::nan("")), "NaN"},
        {JsonValue(std::numeric_limits<double>::infinity()), "Infinity"},
        {JsonValue(-std::numeric_limits<double>::infinity()), "-Infinity"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(compact(c.value), c.text);
}

TEST(JsonTextTest, StringEscapes)
{
    EXPECT_EQ(compact(JsonValue("\t\"\x01")), R"("\t\"\u0001")");
    EXPECT_EQ(compact(JsonValue("/\xC3\xA9\x7F")), "\"/\xC3\xA9\x7F\"");
    EXPECT_EQ(compact(JsonValue("\b\f\n\r\\\x1F")), R"("\b\f\n\r\\\u001F")");
    EXPECT_EQ(compact(JsonValue(std::string("a\0b", 3))), R"("a\u0000b")");
    // Invalid UTF-8 passes through unchanged.
    EXPECT_EQ(compact(JsonValue("\xFF\xFE")), "\"\xFF\xFE\"");
}

TEST(JsonTextTest, ReadingKeepsIntegerKinds)
{
    bool ok = false;
    EXPECT_EQ(parse("5", &ok, nullptr).getType(), ValueType::UnsignedInteger);
    EXPECT_TRUE(ok);
    EXPECT_EQ(parse("-5", &ok, nullptr).getType(), ValueType::Integer);
    EXPECT_EQ(parse("5.0", &ok, nullptr).getType(), ValueType::Number);
    EXPECT_EQ(parse("1e2", &ok, nullptr).getType(), ValueType::Number);

    JsonValue max = parse("18446744073709551615", &ok, nullptr);
    EXPECT_TRUE(max.isUnsignedInteger());
    EXPECT_EQ(max.getUnsignedInteger(), 18446744073709551615ull);
    JsonValue min = parse("-9223372036854775808", &ok, nullptr);
    EXPECT_TRUE(min.isSignedInteger());
    EXPECT_EQ(min.getInteger(), std::numeric_limits<long long>::min());

    JsonValue beyond = parse("18446744073709551616", &ok, nullptr);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(beyond.isNumber() && !beyond.isInteger());
}

TEST(JsonTextTest, LargeIdsRoundTripExactly)
{
    const char* text = R"({"id":9007199254740993,"neg":-9007199254740993,"max":18446744073709551615})";
    bool ok = false;
    JsonValue value = parse(text, &ok, nullptr);
    ASSERT_TRUE(ok);
    EXPECT_EQ(value["id"].getUnsignedInteger(), 9007199254740993ull);
    EXPECT_EQ(value["neg"].getInteger(), -9007199254740993ll);
    EXPECT_NE(value["id"], JsonValue(9007199254740992ull));
    EXPECT_EQ(compact(value), text);
}

TEST(JsonTextTest, NumbersReadAsTheNearestDouble)
{
    const char* texts[] = {"18446744073203654775808", "1.7976931348623157e308", "4.9406564584124654e-324", "0.1", "1.08345",
                           "2.2250738585072011e-308", "123456789012345678901234567890", "1e-400", "-9223372036854775809"};
    for (const char* text : texts) {
        bool ok = false;
        JsonValue value = deserializeJSON(text, &ok);
        ASSERT_TRUE(ok) << text;
        EXPECT_EQ(value.getNumber(), std::strtod(text, nullptr)) << text;
        JsonValue again = deserializeJSON(compact(value), &ok);
        EXPECT_EQ(again.getNumber(), value.getNumber()) << text;
    }
}

TEST(JsonTextTest, NanAndInfinityReadBack)
{
    bool ok = false;
    JsonValue value = parse("[NaN,-Infinity,Infinity]", &ok, nullptr);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(std::isnan(value[0].getNumber()));
    EXPECT_EQ(value[1].getNumber(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(value[2].getNumber(), std::numeric_limits<double>::infinity());
}

// Digits that name a number beyond the largest double are refused by every reader, not only
// when the library's quick check sees the overflow; the literal Infinity still reads back.
TEST(JsonTextTest, NumbersBeyondTheLargestDoubleAreRefused)
{
    const std::string tooBig[] = {
        "2e308", "-2e308", "18e307", "17976931348623159e292", "1e400",
        "[1,1111111111111111111111111111111111111111e290]", "{\"a\":0.5e309}",
        "8889999" + std::string(119, '4') + "9927e198", // 130 digits, then the exponent
    };
    const char* message = "Failed to parse input JSON: Number too big to be stored in double.";
    for (const std::string& text : tooBig) {
        bool ok = true;
        std::string error;
        parse(text, &ok, &error);
        EXPECT_FALSE(ok) << text;
        EXPECT_EQ(error, message) << text;

        ok = true;
        error.clear();
        deserializeJSON(text, &ok, &error);
        EXPECT_FALSE(ok) << text;
        EXPECT_EQ(error, message) << text;

        bool given = false;
        details::ChunkReader reader = [&](char* buffer, long long) -> long long {
            if (given)
                return 0;
            given = true;
            std::memcpy(buffer, text.data(), text.size());
            return static_cast<long long>(text.size());
        };
        ok = true;
        error.clear();
        details::deserializeJSONChunks(reader, &ok, &error);
        EXPECT_FALSE(ok) << text;
        EXPECT_EQ(error, message) << text;
    }

    const double largest = std::numeric_limits<double>::max();
    const std::pair<const char*, double> accepted[] = {
        {"1.7976931348623157e308", largest},
        {"1.7976931348623158e308", largest}, // rounds down to the largest double
        {"-1.7976931348623157e308", -largest},
        {"Infinity", std::numeric_limits<double>::infinity()},
        {"-Infinity", -std::numeric_limits<double>::infinity()},
        {"1e-400", 0.0},
    };
    for (const auto& [text, expected] : accepted) {
        bool ok = false;
        EXPECT_EQ(parse(text, &ok, nullptr).getNumber(), expected) << text;
        EXPECT_TRUE(ok) << text;
    }
}

TEST(JsonTextTest, ParseErrorsAndTheirMessages)
{
    struct Case {
        std::string text;
        const char* message;
        bool nullResult;
    };
    const Case cases[] = {
        {" \t\r\n", "Failed to parse input JSON: The document is empty.", true},
        {"{\"a\":1} x", "Failed to parse input JSON: The document root must not be followed by other values.", false},
        {"{\"a\":1,", "Failed to parse input JSON: Missing a name for object member.", true},
        {"[1,2", "Failed to parse input JSON: Missing a comma or ']' after an array element.", true},
        {"[1,]", "Failed to parse input JSON: Invalid value.", true},
        {"{\"a\":1,}", "Failed to parse input JSON: Missing a name for object member.", true},
        {"// c\n1", "Failed to parse input JSON: Invalid value.", true},
        {"'a'", "Failed to parse input JSON: Invalid value.", true},
        {"1 2", "Failed to parse input JSON: The document root must not be followed by other values.", false},
        {"\"\\x\"", "Failed to parse input JSON: Invalid escape character in string.", true},
        {"\"abc", "Failed to parse input JSON: Missing a closing quotation mark in string.", true},
        {"1.", "Failed to parse input JSON: Miss fraction part in number.", true},
    };
    for (const Case& c : cases) {
        bool ok = true;
        std::string error = "previous";
        JsonValue value = parse(c.text, &ok, &error);
        EXPECT_FALSE(ok) << c.text;
        EXPECT_EQ(error, c.message) << c.text;
        EXPECT_EQ(value.isNull(), c.nullResult) << c.text;
    }

    bool ok = true;
    std::string error;
    JsonValue first = parse("{\"a\":1} x", &ok, &error);
    EXPECT_EQ(first, JsonValue::Object({{"a", 1}}));
}

TEST(JsonTextTest, EntryPointsAndEmptyInput)
{
    bool ok = true;
    std::string error;
    EXPECT_TRUE(deserializeJSON(std::string(), &ok, &error).isNull());
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, "Failed to parse input JSON: The document is empty.");

    ok = true;
    error.clear();
    EXPECT_TRUE(deserializeJSON(std::string_view(), &ok, &error).isNull());
    EXPECT_TRUE(ok);
    EXPECT_TRUE(error.empty());
    EXPECT_TRUE(deserializeJSON(nullptr, 5, &ok, &error).isNull());
    EXPECT_TRUE(ok);
    EXPECT_TRUE(error.empty());

    EXPECT_EQ(deserializeJSON("[1]", &ok, &error), JsonValue::Array({1}));
    EXPECT_TRUE(ok);
    EXPECT_EQ(deserializeJSON(std::string("{\"a\":\"b\"}"), &ok), JsonValue::Object({{"a", "b"}}));
}

TEST(JsonTextTest, NulEndsTheInput)
{
    const std::string text("{\"a\":1}\0garbage", 15);
    bool ok = false;
    std::string error;
    EXPECT_EQ(deserializeJSON(text, &ok, &error), JsonValue::Object({{"a", 1}}));
    EXPECT_TRUE(ok) << error;
    // Inside a string the escaped form is an ordinary character.
    EXPECT_EQ(deserializeJSON("\"a\\u0000b\"", &ok).getStringReference(), std::string("a\0b", 3));
}

// NUL-terminated text (std::string, const char*) is read without bounds checks, a range with
// them: both readers must give the same tree, the same verdict and the same message, on whole
// documents and on every cut of them.
TEST(JsonTextTest, TerminatedAndBoundedReadersAgree)
{
    const std::string documents[] = {
        R"({"candles":[{"id":1,"open":1.0834500000000001,"close":0.30000000000000004},{"id":2,"open":1.08345}],"s":"x\"y"})",
        R"([1e-400,-0.0,123456789012345678901234567890,18446744073709551615,-9223372036854775808,[],{},[[1]]])",
        "0.1000000000000000055511151231257827",
        R"("\u00e9\ud83d\ude00")",
        " [ true , false , null , NaN , -Infinity ] ",
    };
    for (const std::string& document : documents) {
        // A length of 0 means "measure it" to the bounded form, so cuts start at 1.
        for (std::size_t cut = 1; cut <= document.size(); ++cut) {
            const std::string text = document.substr(0, cut);
            SCOPED_TRACE(text);
            bool okBounded = false;
            bool okTerminated = false;
            bool okPointer = false;
            std::string errorBounded;
            std::string errorTerminated;
            std::string errorPointer;
            // The bounded reader sees the whole document's memory but only the cut's length.
            const JsonValue bounded = deserializeJSON(document.data(), cut, &okBounded, &errorBounded);
            const JsonValue terminated = deserializeJSON(text, &okTerminated, &errorTerminated);
            const JsonValue pointer = deserializeJSON(text.c_str(), &okPointer, &errorPointer);
            EXPECT_EQ(okTerminated, okBounded);
            EXPECT_EQ(errorTerminated, errorBounded);
            EXPECT_EQ(okPointer, okBounded);
            EXPECT_EQ(errorPointer, errorBounded);
            if (okBounded) {
                EXPECT_EQ(compact(terminated), compact(bounded));
                EXPECT_EQ(compact(pointer), compact(bounded));
            }
        }
    }
    // The fractions with 16 and 17 digits are read to the nearest double.
    const JsonValue value = deserializeJSON(documents[0]);
    EXPECT_EQ(value["candles"][0]["open"].getNumber(), std::strtod("1.0834500000000001", nullptr));
    EXPECT_EQ(value["candles"][0]["close"].getNumber(), 0.1 + 0.2);
    EXPECT_EQ(deserializeJSON(documents[2]).getNumber(), 0.1);
}

// Arrays start at the length the last array at their depth had; that is only a guess, and
// the trees must not depend on it.
TEST(JsonTextTest, ArraysOfChangingLengthsReadExactly)
{
    auto list = [](int length, int base) {
        std::string text = "[";
        for (int i = 0; i < length; ++i)
            text += (i ? "," : "") + std::to_string(base + i);
        return text + "]";
    };
    const int lengths[] = {3000, 2, 0, 70000, 5, 1, 3000};
    for (const int length : lengths) {
        SCOPED_TRACE(length);
        const std::string text = R"({"a":)" + list(length, 7) + R"(,"b":[)" + list(length / 2, 1) + "," + list(3, 0) + "]}";
        bool ok = false;
        const JsonValue value = deserializeJSON(text, &ok);
        ASSERT_TRUE(ok);
        const JsonValue& a = value["a"];
        ASSERT_EQ(a.getChildrenCount(), static_cast<std::size_t>(length));
        for (int i = 0; i < length; ++i)
            ASSERT_EQ(a[i].getInteger(), 7 + i);
        ASSERT_EQ(value["b"].getChildrenCount(), 2u);
        EXPECT_EQ(value["b"][0].getChildrenCount(), static_cast<std::size_t>(length / 2));
        EXPECT_EQ(value["b"][1].getChildrenCount(), 3u);
        EXPECT_EQ(compact(value), text);
        // No more room kept than the elements need, whatever the previous guess was.
        EXPECT_LE(a.getArray().capacity(), 2 * a.getArray().size() + 4);
    }
}

TEST(JsonTextTest, RepeatedKeysKeepFirstPositionAndLastValue)
{
    bool ok = false;
    JsonValue value = deserializeJSON(R"({"a":1,"b":2,"a":{"c":3}})", &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(value.getChildrenCount(), 2u);
    EXPECT_EQ(value.getObject()[0].first, "a");
    EXPECT_EQ(value["a"]["c"].getInteger(), 3);

    // Keys that share length, first and last byte are still told apart.
    value = deserializeJSON(R"({"a1b":1,"a2b":2,"a1b":3,"ab":4,"":5,"":6})", &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(compact(value), R"({"a1b":3,"a2b":2,"ab":4,"":6})");

    // Objects of changing shape at one depth each keep exactly their own members.
    value = deserializeJSON(R"([{"a":1,"b":2,"c":3},{"x":1},{},{"a":1,"a":2,"b":3}])", &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(compact(value), R"([{"a":1,"b":2,"c":3},{"x":1},{},{"a":2,"b":3}])");

    // Large objects sort their keys to find repeats; the rule is the same.
    std::string text = "{";
    for (int i = 0; i < 40; ++i)
        text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    text += "\"k3\":\"last\",\"k39\":true}";
    value = deserializeJSON(text, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(value.getChildrenCount(), 40u);
    EXPECT_EQ(value.getObject()[3].first, "k3");
    EXPECT_EQ(value["k3"].getString(), "last");
    EXPECT_EQ(value.getObject()[39].first, "k39");
    EXPECT_TRUE(value["k39"].getBoolean());
    EXPECT_EQ(value["k38"].getInteger(), 38);
}

TEST(JsonTextTest, NestingDepthIsCapped)
{
    auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    bool ok = false;
    std::string error;
    JsonValue deepest = deserializeJSON(nested(MaxNestingDepth), &ok, &error);
    EXPECT_TRUE(ok) << error;
    EXPECT_TRUE(deepest.isArray());

    JsonValue tooDeep = deserializeJSON(nested(MaxNestingDepth + 1), &ok, &error);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(tooDeep.isNull());
    EXPECT_EQ(error, "Failed to parse input JSON: The document nests containers deeper than 512 levels.");

    // A hostile message far deeper than any stack allows is refused just the same.
    std::string hostile(1000000, '[');
    deserializeJSON(hostile, &ok, &error);
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, "Failed to parse input JSON: The document nests containers deeper than 512 levels.");
    std::string objects;
    for (int i = 0; i < 100000; ++i)
        objects += "{\"a\":";
    deserializeJSON(objects, &ok, &error);
    EXPECT_FALSE(ok);
}

TEST(JsonTextTest, ErrorWithoutStringIsLogged)
{
    bool ok = true;
    EXPECT_TRUE(deserializeJSON("{\"a\":1,", &ok).isNull());
    EXPECT_FALSE(ok);
    std::string last = F2::GetLastLoggedMessages();
    EXPECT_NE(last.find("Failed to parse input JSON: Missing a name for object member."), std::string::npos) << last;
    EXPECT_NE(last.find("error"), std::string::npos) << last;
}

TEST(JsonTextTest, ChunkedReaderMatchesInPlaceReader)
{
    std::string text = "[";
    for (int i = 0; i < 2000; ++i)
        text += "{\"i\":" + std::to_string(i) + ",\"s\":\"value " + std::to_string(i) + "\"},";
    text += "null]";

    std::size_t offset = 0;
    int reads = 0;
    details::ChunkReader reader = [&](char* buffer, long long capacity) -> long long {
        ++reads;
        EXPECT_EQ(capacity, 4096);
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(capacity), text.size() - offset);
        std::memcpy(buffer, text.data() + offset, n);
        offset += n;
        return static_cast<long long>(n);
    };
    bool ok = false;
    std::string error;
    JsonValue chunked = details::deserializeJSONChunks(reader, &ok, &error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(chunked, deserializeJSON(text));
    EXPECT_EQ(reads, static_cast<int>((text.size() + 4095) / 4096) + 1);

    details::ChunkReader failing = [](char*, long long) -> long long { return -1; };
    EXPECT_TRUE(details::deserializeJSONChunks(failing, &ok, &error).isNull());
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, "Failed to parse input JSON: The document is empty.");
}

TEST(JsonTextTest, OutputIsBufferedAndShortWritesAreReported)
{
    JsonValue big = JsonValue::Array();
    for (int i = 0; i < 3000; ++i)
        big.addArrayMember(JsonValue("0123456789"));
    const std::string expected = compact(big);

    ShortStream whole(1 << 20);
    EXPECT_FALSE(serializeJSON(&whole, big, false));
    EXPECT_EQ(whole.text, expected);
    EXPECT_EQ(whole.calls, static_cast<int>((expected.size() + 4095) / 4096));

    ShortStream shortened(100);
    EXPECT_TRUE(serializeJSON(&shortened, big, false));
    // The rest is still offered after the first short write.
    EXPECT_EQ(shortened.calls, whole.calls);
}

TEST(JsonTextTest, ValueWriterBuildingRules)
{
    JsonValueWriter writer;
    EXPECT_FALSE(writer.writeKey("a", 1));
    EXPECT_TRUE(writer.writeInteger(1));
    EXPECT_EQ(writer.takeResult(), JsonValue(1));

    EXPECT_TRUE(writer.startObject());
    EXPECT_TRUE(writer.writeInteger(1));
    EXPECT_FALSE(writer.endArray());
    EXPECT_TRUE(writer.endObject());
    EXPECT_EQ(writer.takeResult(), JsonValue::Object({{"", 1}}));

    writer.startObject();
    EXPECT_FALSE(writer.looksLikeValidJSON());
    EXPECT_TRUE(writer.takeResult().isNull());
    writer.endObject();
    EXPECT_TRUE(writer.looksLikeValidJSON());

    // The key stays current; a repeated key replaces in place, also with a container.
    JsonValueWriter keys;
    keys.startObject();
    keys.writeKey("a", 1);
    keys.writeInteger(1);
    keys.writeKey("b", 0);
    keys.writeInteger(2);
    keys.writeInteger(3);
    keys.writeKey("a", 1);
    keys.startArray();
    EXPECT_FALSE(keys.writeKey("x", 1));
    keys.writeString("s", 0);
    keys.writeNull();
    keys.endArray();
    keys.endObject();
    JsonValue result = keys.takeResult();
    EXPECT_EQ(compact(result), R"({"a":["s",null],"b":3})");

    // A key given inside a nested object stays current after it closes.
    JsonValueWriter nested;
    nested.startObject();
    nested.writeKey("outer", 5);
    nested.startObject();
    nested.writeKey("inner", 5);
    nested.writeBoolean(true);
    nested.endObject();
    nested.writeNumber(1.5);
    nested.endObject();
    EXPECT_EQ(compact(nested.takeResult()), R"({"outer":{"inner":true},"inner":1.5})");

    // A new top-level value replaces the old root.
    JsonValueWriter reuse;
    reuse.writeString("first", 5);
    reuse.startArray();
    reuse.writeUnsignedInteger(7);
    reuse.endArray();
    EXPECT_EQ(reuse.takeResult(), JsonValue::Array({7u}));
}

TEST(JsonTextTest, StreamWriter)
{
    StringOutputStream stream;
    {
        JsonStreamWriter writer(&stream);
        writer.startObject();
        writer.writeKey("a", 1);
        writer.writeBoolean(true);
        EXPECT_EQ(stream.getString(), "");
        writer.endObject();
        EXPECT_FALSE(writer.failed());
    }
    EXPECT_EQ(stream.getString(), R"({"a":true})");

    StringOutputStream numbers;
    JsonStreamWriter writer(&numbers);
    writer.startArray();
    EXPECT_TRUE(writer.writeNumber(0.5));
    EXPECT_FALSE(writer.writeNumber(std::nan("")));
    EXPECT_FALSE(writer.writeNumber(std::numeric_limits<double>::infinity()));
    writer.writeInteger(-1);
    writer.writeUnsignedInteger(18446744073709551615ull);
    writer.writeString("", 0);
    writer.writeString("x\0y", 3);
    writer.writeNull();
    writer.endArray();
    // Refused numbers leave the text well-formed.
    EXPECT_EQ(numbers.getString(), "[0.5,null,null,-1,18446744073709551615,\"\",\"x\\u0000y\",null]");
    bool ok = false;
    deserializeJSON(numbers.getString(), &ok);
    EXPECT_TRUE(ok);

    StringOutputStream dropped;
    {
        JsonStreamWriter unfinished(&dropped);
        unfinished.startArray();
        unfinished.writeInteger(1);
    }
    EXPECT_EQ(dropped.getString(), "");
}

TEST(JsonTextTest, RoundTripThroughText)
{
    JsonValue value = JsonValue::Object({
        {"s", "t\u00e9xt\n"},
        {"n", -1.25},
        {"u", 18446744073709551615ull},
        {"i", -9223372036854775807ll},
        {"b", false},
        {"z", nullptr},
        {"a", JsonValue::Array({JsonValue::Object(), JsonValue::Array(), 0.1})},
    });
    for (bool form : {false, true}) {
        bool ok = false;
        JsonValue back = deserializeJSON(serializeJSONString(value, form), &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(back, value);
        EXPECT_EQ(compact(back), compact(value));
    }
}

TEST(JsonTextTest, ThreadsParseAndWriteIndependently)
{
    const std::string text = R"({"id":9007199254740993,"list":[1,2.5,"x",{"k":null}],"ok":true})";
    const JsonValue expected = deserializeJSON(text);
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                bool ok = false;
                JsonValue value = deserializeJSON(text, &ok);
                if (!ok || value != expected || compact(value) != text)
                    ++mismatches;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}
