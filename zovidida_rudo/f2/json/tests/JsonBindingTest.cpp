#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "f2/json/JsonBinding.h"

using namespace F2::json;

namespace records {

enum class Filter { All, Open, Closed, Unnamed };

} // namespace records

template <>
struct F2::MVEnum<records::Filter> {
    static const std::vector<std::pair<records::Filter, const char*>>& mapper()
    {
        static const std::vector<std::pair<records::Filter, const char*>> table = {
            {records::Filter::All, "all"},
            {records::Filter::Open, "open"},
            {records::Filter::Closed, "closed"},
            {records::Filter::Open, "opened"}, // a second name reads, the first one writes
        };
        return table;
    }
};

namespace records {

struct Question {
    long long id = 0;
    std::string text;

    template <typename Context>
    bool jsonIO(Context& context)
    {
        context & mandatory_attribute("id", &id) & mandatory_attribute("text", &text);
        return !context.failed;
    }
};

struct Article {
    int id = 0;
    std::string icon = "unset";
    std::string title;
    std::vector<std::shared_ptr<Question>> questions;

    template <typename Context>
    bool jsonIO(Context& context)
    {
        context & mandatory_attribute("id", &id) & optional_attribute("icon", &icon) & mandatory_attribute("title", &title)
            & optional_attribute("questions", &questions);
        return !context.failed;
    }
};

// Declared with a free json_io beside the record.
struct Settings {
    bool enabled = false;
    int limit = -1;
    int kept = -1;
    std::optional<double> ratio = 0.5;
    std::optional<int> level = 1;
    Filter filter = Filter::Closed;
    Filter strictFilter = Filter::Closed;
    std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds> since{};
    std::chrono::seconds timeout{0};
    std::map<std::string, double> rates;
    std::set<std::string> tags;
    std::pair<std::string, bool> flag{"x", true};
    std::map<Filter, int> counts;
    std::set<Filter> filters;
};

template <typename Context>
bool json_io(Context& context, Settings& s)
{
    context & optional_attribute("enabled", &s.enabled) & optional_attribute("limit", &s.limit, 5) & optional_attribute("kept", &s.kept)
        & optional_attribute("ratio", &s.ratio, 2.0) & optional_attribute("level", &s.level)
        & enumeration_optional("filter", &s.filter, Filter::All)
        & enumeration_optional("strict", &s.strictFilter, Filter::All) & optional_attribute("since", &s.since)
        & optional_attribute("timeout", &s.timeout) & optional_attribute("rates", &s.rates) & optional_attribute("tags", &s.tags)
        & optional_attribute("flag", &s.flag) & enumeration_map("counts", &s.counts, optional_attribute_no_default_policy_t{})
        & enumeration_set("filters", &s.filters, optional_attribute_no_default_policy_t{});
    return !context.failed;
}

struct Strict {
    Filter filter = Filter::Closed;
    bool flag = false;

    template <typename Context>
    bool jsonIO(Context& context)
    {
        context & enumeration("filter", &filter) & optional_attribute("flag", &flag);
        return !context.failed;
    }
};

struct Written {
    int a = 1;
    Filter kind = Filter::Open;
    std::string b = "x";
    std::optional<double> missing;
    std::vector<int> list{1, 2};
    std::map<std::string, double> map{{"z", 1.5}, {"a", 2.0}};
    std::set<Filter> set{Filter::All, Filter::Closed};

    template <typename Context>
    bool jsonIO(Context& context)
    {
        context & mandatory_attribute("a", &a) & enumeration("kind", &kind) & mandatory_attribute("b", &b)
            & optional_attribute("missing", &missing) & mandatory_attribute("list", &list) & mandatory_attribute("map", &map)
            & enumeration_set("set", &set);
        return !context.failed;
    }
};

} // namespace records

using namespace records;

namespace {

JsonValue json(const char* text)
{
    bool ok = false;
    std::string error;
    JsonValue value = deserializeJSON(text, &ok, &error);
    EXPECT_TRUE(ok) << error;
    return value;
}

template <typename T>
std::string readError(const char* text, T& record)
{
    ErrorContext context;
    const bool ok = read_json_value(json(text), record, &context);
    EXPECT_EQ(ok, context.message.empty()) << context.message;
    EXPECT_EQ(!ok, context.failed);
    return context.message;
}

template <typename T>
JsonValue toValue(const T& record, std::string* message = nullptr, bool* result = nullptr)
{
    JsonValueWriter writer;
    ErrorContext context;
    const bool ok = write_json_value(writer, record, &context);
    if (message)
        *message = context.message;
    if (result)
        *result = ok;
    return writer.takeResult();
}

template <typename T>
std::string toText(const T& record, std::string* message = nullptr)
{
    StringOutputStream stream;
    {
        JsonStreamWriter writer(&stream);
        ErrorContext context;
        write_json_value(writer, record, &context);
        if (message)
            *message = context.message;
    }
    return stream.getString();
}

} // namespace

TEST(JsonBindingTest, MandatoryAttributes)
{
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {R"({"id": "12", "title": "T"})", ""},
        {R"({"id": 12})", "Missing mandatory attribute: title"},
        {R"({"id": 12, "title": null})", "Attribute is not nullable: title"},
        {R"({"id": [1], "title": "T"})", "Attribute has incompatible type: id"},
        {R"({"id": 1, "title": 5})", "Attribute has incompatible type: title"},
        {R"({"id": {}, "title": "T"})", "Attribute has incompatible type: id"},
        {R"([1, 2])", "Object is expected"},
        {R"("text")", "Object is expected"},
    };
    for (const Case& c : cases) {
        Article article;
        EXPECT_EQ(readError(c.text, article), c.message) << c.text;
    }

    Article article;
    EXPECT_EQ(readError(R"({"id": "12", "title": "T"})", article), "");
    EXPECT_EQ(article.id, 12);
    EXPECT_EQ(article.title, "T");
    EXPECT_EQ(article.icon, "unset"); // optional without default keeps the field

    // Reading stops at the first failure: later attributes keep their values.
    Article stopped;
    stopped.title = "before";
    readError(R"({"id": [1], "title": "T"})", stopped);
    EXPECT_EQ(stopped.title, "before");

    // Integer widths keep the low bits of the 64-bit reading.
    Article wide;
    readError(R"({"id": 4294967297, "title": ""})", wide);
    EXPECT_EQ(wide.id, 1);
}

TEST(JsonBindingTest, NestedRecordKeepsItsOwnMessage)
{
    Article article;
    const char* text = R"({"id": 1, "title": "T", "questions": [{"id": 1, "text": "a"}, {"id": 2}, {"id": 3, "text": "c"}]})";
    EXPECT_EQ(readError(text, article), "Missing mandatory attribute: text");
    ASSERT_EQ(article.questions.size(), 1u);
    EXPECT_EQ(article.questions[0]->text, "a");

    Article withNull;
    EXPECT_EQ(readError(R"({"id": 1, "title": "T", "questions": [null, {"id": 9007199254740993, "text": "b"}]})", withNull), "");
    ASSERT_EQ(withNull.questions.size(), 2u);
    EXPECT_EQ(withNull.questions[0], nullptr);
    EXPECT_EQ(withNull.questions[1]->id, 9007199254740993ll);

    Article notList;
    EXPECT_EQ(readError(R"({"id": 1, "title": "T", "questions": {}})", notList), "Attribute has incompatible type: questions");
}

TEST(JsonBindingTest, ErrorContextKeepsTheFirstMessage)
{
    ErrorContext context;
    Article a;
    Article b;
    EXPECT_FALSE(read_json_value(json(R"({"id": 1})"), a, &context));
    EXPECT_FALSE(read_json_value(json(R"([])"), b, &context));
    EXPECT_EQ(context.message, "Missing mandatory attribute: title");

    ErrorContext empty;
    empty.setError("");
    EXPECT_FALSE(empty.failed);
}

TEST(JsonBindingTest, OptionalPoliciesAndForgivingConversions)
{
    Settings absent;
    EXPECT_EQ(readError("{}", absent), "");
    EXPECT_EQ(absent.limit, 5);
    EXPECT_EQ(absent.kept, -1);
    EXPECT_EQ(absent.ratio, 2.0);
    EXPECT_EQ(absent.level, 1);
    EXPECT_EQ(absent.filter, Filter::All);

    Settings nulls;
    EXPECT_EQ(readError(R"({"limit": null, "kept": null, "ratio": null, "level": null, "filter": null})", nulls), "");
    EXPECT_EQ(nulls.limit, 5);
    EXPECT_EQ(nulls.kept, -1);
    EXPECT_FALSE(nulls.ratio.has_value()); // null empties an optional; the default is for absence
    EXPECT_EQ(nulls.level, 1);             // without default the field keeps its value
    EXPECT_EQ(nulls.filter, Filter::All);

    Settings values;
    EXPECT_EQ(readError(R"({"enabled": 1, "limit": "42x", "kept": 2.9, "ratio": "0.25", "level": 7})", values), "");
    EXPECT_TRUE(values.enabled);
    EXPECT_EQ(values.limit, 42);
    EXPECT_EQ(values.kept, 2);
    EXPECT_EQ(values.ratio, 0.25);
    EXPECT_EQ(values.level, 7);

    Settings text;
    EXPECT_EQ(readError(R"({"enabled": "true"})", text), "Attribute has incompatible type: enabled");
    EXPECT_FALSE(text.enabled);
}

TEST(JsonBindingTest, Enumerations)
{
    Settings settings;
    EXPECT_EQ(readError(R"({"filter": "open", "strict": "nonsense"})", settings), "");
    EXPECT_EQ(settings.filter, Filter::Open);
    EXPECT_EQ(settings.strictFilter, Filter::All); // unknown name reads as the default

    Settings aliased;
    readError(R"({"filter": "opened"})", aliased);
    EXPECT_EQ(aliased.filter, Filter::Open);
    Settings number;
    EXPECT_EQ(readError(R"({"filter": 1})", number), "Attribute has incompatible type: filter");

    struct Case {
        const char* text;
        const char* message;
        Filter filter;
    };
    const Case cases[] = {
        {R"({"filter": "closed"})", "", Filter::Closed},
        {R"({"filter": "Closed"})", "Attribute has incompatible type: filter", Filter::Closed},
        {R"({"filter": "nonsense", "flag": true})", "Attribute has incompatible type: filter", Filter::Closed},
        {R"({"flag": true})", "Missing mandatory attribute: filter", Filter::Closed},
        {R"({"filter": null})", "Attribute is not nullable: filter", Filter::Closed},
        {R"({"filter": "all"})", "", Filter::All},
    };
    for (const Case& c : cases) {
        Strict strict;
        EXPECT_EQ(readError(c.text, strict), c.message) << c.text;
        EXPECT_EQ(strict.filter, c.filter) << c.text;
        EXPECT_FALSE(strict.flag) << c.text;
    }
}

TEST(JsonBindingTest, EnumerationMapsAndSets)
{
    Settings settings;
    settings.counts = {{Filter::Closed, 9}};
    EXPECT_EQ(readError(R"({"counts": {"open": 2, "all": "3"}, "filters": ["closed", "all", "closed"]})", settings), "");
    EXPECT_EQ(settings.counts, (std::map<Filter, int>{{Filter::Open, 2}, {Filter::All, 3}}));
    EXPECT_EQ(settings.filters, (std::set<Filter>{Filter::Closed, Filter::All}));

    Settings notObject;
    notObject.counts = {{Filter::Closed, 9}};
    EXPECT_EQ(readError(R"({"counts": [1]})", notObject), "");
    EXPECT_EQ(notObject.counts.size(), 1u); // anything but an object leaves the map alone

    Settings badKey;
    EXPECT_EQ(readError(R"({"counts": {"nonsense": 2}})", badKey), "Attribute has incompatible type: counts");
    Settings badName;
    badName.filters = {Filter::Open};
    EXPECT_EQ(readError(R"({"filters": ["open", "nonsense"]})", badName), "Attribute has incompatible type: filters");
    EXPECT_EQ(badName.filters, (std::set<Filter>{Filter::Open}));
    Settings notArray;
    EXPECT_EQ(readError(R"({"filters": "open"})", notArray), "Attribute has incompatible type: filters");
}

TEST(JsonBindingTest, ContainersAndPairs)
{
    Settings settings;
    settings.rates = {{"old", 1.0}};
    EXPECT_EQ(readError(R"({"rates": {"b": 1, "a": "2.5"}, "tags": ["x", "y", "x"], "flag": ["name", 1]})", settings), "");
    EXPECT_EQ(settings.rates, (std::map<std::string, double>{{"a", 2.5}, {"b", 1.0}}));
    EXPECT_EQ(settings.tags, (std::set<std::string>{"x", "y"}));
    EXPECT_EQ(settings.flag, (std::pair<std::string, bool>{"name", true}));

    Settings emptyPair;
    readError(R"({"flag": []})", emptyPair);
    EXPECT_EQ(emptyPair.flag, (std::pair<std::string, bool>{"", false}));

    struct Case {
        const char* text;
        const char* message;
    };
    const Case failures[] = {
        {R"({"rates": {"a": 1, "b": []}})", "Attribute has incompatible type: rates"},
        {R"({"rates": [1]})", "Attribute has incompatible type: rates"},
        {R"({"tags": ["x", 1]})", "Attribute has incompatible type: tags"},
        {R"({"flag": ["a"]})", "Attribute has incompatible type: flag"},
        {R"({"flag": ["a", "true"]})", "Attribute has incompatible type: flag"},
        {R"({"flag": [1, true]})", "Attribute has incompatible type: flag"},
    };
    for (const Case& c : failures) {
        Settings s;
        EXPECT_EQ(readError(c.text, s), c.message) << c.text;
    }

    // A set read that stops early still replaces the set with what was read.
    Settings partial;
    partial.tags = {"old"};
    readError(R"({"tags": ["a", 2, "b"]})", partial);
    EXPECT_EQ(partial.tags, (std::set<std::string>{"a"}));

    std::vector<int> numbers{9};
    ErrorContext context;
    EXPECT_FALSE(read_json_value(json("[1, 2, null, 4]"), numbers, &context));
    EXPECT_EQ(numbers, (std::vector<int>{1, 2}));
    EXPECT_FALSE(read_json_value(json("{}"), numbers, &context));
}

TEST(JsonBindingTest, TimesAndDurations)
{
    Settings settings;
    EXPECT_EQ(readError(R"({"since": 1700000000.9, "timeout": 30})", settings), "");
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(settings.since.time_since_epoch()).count(), 1700000000);
    EXPECT_EQ(settings.since.time_since_epoch().count(), 1700000000000000ll);
    EXPECT_EQ(settings.timeout.count(), 30);

    Settings text;
    EXPECT_EQ(readError(R"({"since": "not a date"})", text), "Attribute has incompatible type: since");
    Settings wrong;
    EXPECT_EQ(readError(R"({"timeout": "30"})", wrong), "Attribute has incompatible type: timeout");

    std::chrono::time_point<std::chrono::system_clock, std::chrono::nanoseconds> nanos;
    ErrorContext context;
    ASSERT_TRUE(read_json_value(json("1700000000"), nanos, &context));
    EXPECT_EQ(nanos.time_since_epoch().count(), 1700000000000000000ll);
    // A count the clock can't hold saturates instead of overflowing.
    ASSERT_TRUE(read_json_value(json("9223372036854775807"), nanos, &context));
    EXPECT_GT(nanos.time_since_epoch().count(), 0);
}

TEST(JsonBindingTest, SharedPointerReadsIntoTheGivenRecord)
{
    auto question = std::make_shared<Question>();
    ErrorContext context;
    EXPECT_TRUE(read_json_value(json(R"({"id": 3, "text": "q"})"), question, &context));
    EXPECT_EQ(question->id, 3);
    std::shared_ptr<Question> none;
    EXPECT_FALSE(read_json_value(json(R"({"id": 3, "text": "q"})"), none, &context));
}

TEST(JsonBindingTest, WritingRecordsThroughBothWriters)
{
    Written record;
    const char* expected = R"({"a":1,"kind":"open","b":"x","missing":null,"list":[1,2],"map":{"a":2.0,"z":1.5},"set":["all","closed"]})";
    EXPECT_EQ(toText(record), expected);
    std::string message = "unset";
    bool ok = false;
    JsonValue value = toValue(record, &message, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(message, "");
    EXPECT_EQ(serializeJSONString(value), expected);

    // The same list reads it back.
    Written back;
    back.a = 0;
    back.kind = Filter::All;
    back.list.clear();
    ErrorContext context;
    EXPECT_TRUE(read_json_value(value, back, &context)) << context.message;
    EXPECT_EQ(back.kind, Filter::Open);
    EXPECT_EQ(back.list, record.list);
    EXPECT_EQ(back.map, record.map);
    EXPECT_EQ(back.set, record.set);
}

TEST(JsonBindingTest, WritingAnUnnamedEnumerationStops)
{
    Written record;
    record.kind = Filter::Unnamed;
    std::string message;
    bool ok = true;
    JsonValue value = toValue(record, &message, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(message, "Failed to write attribute: kind");
    EXPECT_EQ(serializeJSONString(value), R"({"a":1})"); // closed, later attributes not written

    std::string streamMessage;
    toText(record, &streamMessage);
    EXPECT_EQ(streamMessage, "Failed to write attribute: kind");

    record.kind = Filter::Open;
    record.set = {Filter::Unnamed};
    toValue(record, &message, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(message, "Failed to write attribute: set");
}

TEST(JsonBindingTest, WritingAKeyOutsideAnObjectFails)
{
    // A writer left inside an array refuses keys.
    JsonValueWriter writer;
    writer.startArray();
    ErrorContext context;
    int value = 3;
    auto binder = mandatory_attribute("n", &value);
    EXPECT_FALSE(binder.write(context, writer));
    EXPECT_EQ(context.message, "Failed to write attribute name: n");
}

TEST(JsonBindingTest, DeserializeEntryPoint)
{
    Article article;
    std::string error;
    EXPECT_TRUE(deserialize(article, R"({"id": 5, "title": "T", "icon": "i"})", &error));
    EXPECT_EQ(article.icon, "i");
    EXPECT_FALSE(deserialize(article, R"({"id": 5)", &error));
    EXPECT_EQ(error, "Failed to parse input JSON: Missing a comma or '}' after an object member.");
    EXPECT_FALSE(deserialize(article, R"({"id": 5})", &error));
    EXPECT_EQ(error, "Missing mandatory attribute: title");
    EXPECT_FALSE(deserialize(article, R"({"id": 5})"));
}

TEST(JsonBindingTest, JsonValueFieldsAndSources)
{
    JsonValue raw;
    ErrorContext context;
    EXPECT_TRUE(read_json_value(json(R"({"a": [1, "b"]})"), raw, &context));
    StringOutputStream stream;
    {
        JsonStreamWriter writer(&stream);
        EXPECT_TRUE(write_json_value(writer, raw, &context));
    }
    EXPECT_EQ(stream.getString(), R"({"a":[1,"b"]})");
}

TEST(JsonBindingTest, NestedRecordsRoundTripThroughText)
{
    Article article;
    article.id = 7;
    article.title = "Deposits";
    article.questions = {std::make_shared<Question>(Question{18, "How?"}), nullptr, std::make_shared<Question>(Question{-1, "\"Why\"\n"})};

    const std::string text = toText(article);
    EXPECT_EQ(text, R"({"id":7,"icon":"unset","title":"Deposits","questions":[{"id":18,"text":"How?"},null,{"id":-1,"text":"\"Why\"\n"}]})");
    EXPECT_EQ(serializeJSONString(toValue(article)), text);

    Article back;
    std::string error;
    ASSERT_TRUE(deserialize(back, text, &error)) << error;
    ASSERT_EQ(back.questions.size(), 3u);
    EXPECT_EQ(back.questions[1], nullptr);
    EXPECT_EQ(back.questions[2]->text, "\"Why\"\n");
    EXPECT_EQ(back.title, "Deposits");
}
