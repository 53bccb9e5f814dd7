#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "jsonnode/JsonNode.h"

namespace {

struct Tree {
    explicit Tree(const char* text) : root(Json_create(text)) {}
    ~Tree() { Json_dispose(root); }
    Json* root;
};

// The text in a heap buffer of exactly its size, so a read past the end is caught.
std::unique_ptr<char[]> exact(const std::string& text)
{
    auto buffer = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(buffer.get(), text.c_str(), text.size() + 1);
    return buffer;
}

} // namespace

TEST(JsonNodeTest, EmptyAndBlankTextsHaveNoRoot)
{
    for (const char* text : {"", " \n", "\t"}) {
        Tree tree(text);
        EXPECT_FALSE(tree.root) << '"' << text << '"';
    }
    EXPECT_FALSE(Json_create(nullptr));
}

TEST(JsonNodeTest, EmptyContainers)
{
    Tree list("[]");
    ASSERT_TRUE(list.root);
    EXPECT_EQ(list.root->kind, Json_Array);
    EXPECT_EQ(list.root->childCount, 0);
    EXPECT_FALSE(list.root->firstChild);
    Tree object(" { } trailing");
    ASSERT_TRUE(object.root);
    EXPECT_EQ(object.root->kind, Json_Object);
    EXPECT_EQ(object.root->childCount, 0);
}

TEST(JsonNodeTest, LookupIgnoresCaseAndTakesTheFirst)
{
    Tree tree(R"({"Period":14,"period":20,"title":"RSI","hidden":true,"nothing":null,"off":false})");
    ASSERT_TRUE(tree.root);
    EXPECT_EQ(tree.root->childCount, 6);
    EXPECT_EQ(json::getInt(tree.root, "PERIOD", 0), 14);
    EXPECT_STREQ(json::getString(tree.root, "Title", "x"), "RSI");
    EXPECT_EQ(json::getInt(tree.root, "hidden", 0), 1);
    EXPECT_EQ(json::getDouble(tree.root, "hidden", 5.0), 0.0);
    EXPECT_EQ(json::getInt(tree.root, "title", 7), 0);            // a string read as a number
    EXPECT_EQ(json::getString(tree.root, "period", "x"), nullptr); // a number read as a string
    EXPECT_EQ(json::getInt(tree.root, "missing", 9), 9);
    EXPECT_STREQ(json::getString(tree.root, "missing", "dflt"), "dflt");
    EXPECT_EQ(json::getInt(nullptr, "period", 3), 3);
}

TEST(JsonNodeTest, Numbers)
{
    Tree tree(R"({"a":2.9,"b":-2.9,"c":4294901760,"d":4294967301,"e":1e300,"f":-1e300,"g":0x10})");
    ASSERT_TRUE(tree.root);
    EXPECT_DOUBLE_EQ(json::getDouble(tree.root, "a", 0), 2.9);
    EXPECT_EQ(Json_getLongLong(tree.root, "a", 0), 2);
    EXPECT_EQ(Json_getLongLong(tree.root, "b", 0), -2);
    EXPECT_EQ(json::getColor(tree.root, "c", 0), 4294901760u);
    EXPECT_EQ(json::getColor(tree.root, "d", 0), 5u);
    EXPECT_EQ(json::getColor(tree.root, "missing", 0xFF00FF00u), 0xFF00FF00u);
    EXPECT_EQ(Json_getLongLong(tree.root, "e", 0), INT64_MAX);
    EXPECT_EQ(Json_getLongLong(tree.root, "f", 0), INT64_MIN);
    EXPECT_DOUBLE_EQ(json::getDouble(tree.root, "e", 0), 1e300);
    EXPECT_EQ(Json_getLongLong(tree.root, "g", 0), 16);

    Tree nan("[-nan]");
    ASSERT_TRUE(nan.root);
    EXPECT_EQ(nan.root->firstChild->intValue, 0);
}

TEST(JsonNodeTest, StringEscapes)
{
    struct Row {
        const char* text;
        std::string decoded;
    };
    const Row rows[] = {
        {R"(["a\nb"])", "a\nb"},
        {R"(["\u00e9"])", "\xC3\xA9"},
        {R"(["\ud83d\ude00"])", "\xF0\x9F\x98\x80"},
        {R"(["x\u0000y"])", "xy"},
        {R"(["\"\\\/\b\f\r\t"])", "\"\\/\b\f\r\t"},
        {R"(["\ude00z"])", "z"},             // a lone low surrogate
        {R"(["\ud83dz"])", "z"},             // a high surrogate without its pair
        {R"(["\ud83d\u0041z"])", "z"},       // a high surrogate with no low one after it
        {R"(["\uz"])", "z"},                 // no digits at all
        {R"(["\u41"])", "A"},                // fewer than four digits
    };
    for (const Row& row : rows) {
        Tree tree(row.text);
        ASSERT_TRUE(tree.root) << row.text;
        ASSERT_TRUE(tree.root->firstChild);
        EXPECT_EQ(tree.root->firstChild->kind, Json_String);
        EXPECT_EQ(std::string(tree.root->firstChild->textValue), row.decoded) << row.text;
    }
}

TEST(JsonNodeTest, FailuresPointAtTheOffendingByte)
{
    struct Row {
        std::string text;
        size_t errorAt;
    };
    const Row rows[] = {
        {R"({"a" 1})", 5},
        {R"({1:2})", 1},
        {"[1,2", 4},
        {"[tru]", 1},
        {"@", 0},
        {"[-]", 1},
    };
    for (const Row& row : rows) {
        Json* root = Json_create(row.text.c_str());
        EXPECT_FALSE(root) << row.text;
        Json_dispose(root);
        ASSERT_TRUE(Json_getError()) << row.text;
        EXPECT_EQ(static_cast<size_t>(Json_getError() - row.text.c_str()), row.errorAt) << row.text;
    }
    Tree ok("[1]");
    EXPECT_FALSE(Json_getError());
}

TEST(JsonNodeTest, DeepNestingFailsAtTheFirstByteTooDeep)
{
    const std::string deep(100000, '[');
    Json* root = Json_create(deep.c_str());
    EXPECT_FALSE(root);
    ASSERT_TRUE(Json_getError());
    EXPECT_EQ(Json_getError() - deep.c_str(), 512);

    const std::string limit = std::string(512, '[') + std::string(512, ']');
    Tree within(limit.c_str());
    EXPECT_TRUE(within.root);
    std::string objects;
    for (int i = 0; i < 600; ++i)
        objects += "{\"a\":";
    Json* tooDeep = Json_create(objects.c_str());
    EXPECT_FALSE(tooDeep);
}

TEST(JsonNodeTest, StringEndsAtTheEndOfTheInput)
{
    for (const std::string text : {"[\"abc\\", "\"abc\\", "\"abc", "\"\\u12", "\"\\ud83d\\"}) {
        auto buffer = exact(text);
        Json* root = Json_create(buffer.get());
        if (root && root->kind == Json_String) {
            EXPECT_LE(std::strlen(root->textValue), text.size());
        }
        Json_dispose(root);
    }
    auto unterminated = exact("\"abc");
    Tree tree(unterminated.get());
    ASSERT_TRUE(tree.root);
    EXPECT_STREQ(tree.root->textValue, "abc");
}

TEST(JsonNodeTest, ErrorPositionIsPerThread)
{
    const std::string bad = R"({"a" 1})";
    const std::string badToo = "[1,@]";
    const char* mine = nullptr;
    const char* theirs = nullptr;
    Json_dispose(Json_create(bad.c_str()));
    std::thread other([&] {
        Json_dispose(Json_create(badToo.c_str()));
        theirs = Json_getError();
        Json_dispose(Json_create("[1]"));
    });
    other.join();
    mine = Json_getError();
    EXPECT_EQ(mine, bad.c_str() + 5);
    EXPECT_EQ(theirs, badToo.c_str() + 3);
}
