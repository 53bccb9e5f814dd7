#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "automation/Automator.h"
#include "automation/Exports.h"
#include "automation/Selector.h"
#include "automation/tests/FakeElements.h"
#include "f2/core/http/curl/TrafficSniffer.h"
#include "f2/json/JsonSerialization.h"
#include "mv/arch/VSingletonHolder.h"

namespace automation {
namespace {

using F2::json::JsonValue;
using testing::FakeElement;
using testing::FakeView;

template <typename Fn>
Fn fn(AutomationSlot slot)
{
    Automator::instance();
    return reinterpret_cast<Fn>(api.slots[slot]);
}

OpaqueElement_t* handle(const IElement* element)
{
    return reinterpret_cast<OpaqueElement_t*>(static_cast<std::uintptr_t>(element->serial()));
}

class FakeChart : public IChart {
public:
    std::string factJSON(Fact fact) const override { return fact == Timeline ? "{\"from\":1}" : ""; }
};

class ElementAccess : public ::testing::Test {
protected:
    ElementAccess() : root("Panel", "root"), view("TradeView", &root)
    {
        for (const char* name : {"a", "b", "c"})
            rows.push_back(root.add(testing::element("Row", name, {"row", "item"})));
        box = rows[1]->add(testing::element("CheckBox", "agree"));
        box->checkBox = true;
        box->checked = true;
        Automator::instance().setViewSource([this]() -> IAutomationView* { return &view; });
    }
    ~ElementAccess() override { Automator::instance().setViewSource(nullptr); }

    FakeElement root;
    FakeView view;
    std::vector<FakeElement*> rows;
    FakeElement* box = nullptr;
};

TEST_F(ElementAccess, QueryAllWalksEachMatchThenResets)
{
    auto queryAll = fn<QueryFn_t>(SlotGetElementViaQueryAll);
    auto next = fn<ElementToElementFn_t>(SlotGetNextQueryResult);
    OpaqueElement_t* first = queryAll(nullptr, "Panel > .row");
    EXPECT_EQ(first, handle(rows[0]));
    OpaqueElement_t* second = next(first);
    EXPECT_EQ(second, handle(rows[1]));
    OpaqueElement_t* third = next(second);
    EXPECT_EQ(third, handle(rows[2]));
    EXPECT_EQ(next(third), nullptr);
    // The cursor is back at the start, so the walk can be repeated.
    EXPECT_EQ(next(first), handle(rows[1]));

    EXPECT_EQ(fn<QueryFn_t>(SlotGetElementViaQuery)(nullptr, "Row CheckBox#agree"), handle(box));
    EXPECT_EQ(fn<QueryFn_t>(SlotGetElementViaQuery)(handle(rows[0]), "CheckBox"), nullptr);
    EXPECT_EQ(fn<IntFn_t>(SlotGetLastError)(), 0);
    EXPECT_EQ(fn<QueryFn_t>(SlotGetElementViaQuery)(nullptr, "Row >"), nullptr); // unparsable: no match
}

TEST_F(ElementAccess, TreeNavigationAndFacts)
{
    EXPECT_EQ(fn<ElementToElementFn_t>(SlotGetNextSibling)(handle(rows[2])), nullptr);
    EXPECT_EQ(fn<ElementToElementFn_t>(SlotGetNextSibling)(handle(&root)), nullptr);
    EXPECT_EQ(fn<ElementToElementFn_t>(SlotGetNextSibling)(handle(rows[0])), handle(rows[1]));
    EXPECT_EQ(fn<ElementToElementFn_t>(SlotGetParent)(handle(box)), handle(rows[1]));
    EXPECT_EQ(fn<ElementToElementFn_t>(SlotGetFirstChild)(handle(rows[1])), handle(box));
    EXPECT_EQ(fn<ViewToElementFn_t>(SlotGetRoot)(nullptr), handle(&root));
    EXPECT_STREQ(fn<ViewNameFn_t>(SlotGetViewName)(fn<CurrentViewFn_t>(SlotGetCurrentView)()), "TradeView");

    EXPECT_TRUE(std::isnan(fn<ElementFloatFn_t>(SlotGetElementPosX)(nullptr)));
    EXPECT_EQ(fn<IntFn_t>(SlotGetLastError)(), 0);
    EXPECT_TRUE(fn<ElementBoolFn_t>(SlotIsElementSelected)(handle(box)));
    EXPECT_FALSE(fn<ElementBoolFn_t>(SlotIsElementSelected)(handle(rows[0])));
    EXPECT_EQ(fn<IntFn_t>(SlotGetLastError)(), 0);
    EXPECT_STREQ(fn<ElementTextFn_t>(SlotGetElementJsonView)(handle(box)), "{\"type\":\"CheckBox\"}");

    // Class walk: each cursor passed back gives the next name, then null.
    auto nextClass = fn<NextClassFn_t>(SlotGetNextClass);
    auto className = fn<ClassNameFn_t>(SlotGetClassName);
    std::vector<std::string> names;
    for (ClassIndexer_t* c = nextClass(handle(rows[0]), nullptr); c; c = nextClass(handle(rows[0]), c))
        names.push_back(className(c));
    EXPECT_EQ(names, (std::vector<std::string>{"row", "item"}));
}

TEST_F(ElementAccess, DeadHandlesGiveCodeOneEverywhere)
{
    OpaqueElement_t* dead = handle(box);
    rows[1]->remove(box);
    // A new element may reuse the freed address; the stale handle must not reach it.
    FakeElement* reborn = rows[1]->add(testing::element("CheckBox", "agree"));
    EXPECT_NE(handle(reborn), dead);

    auto code = fn<IntFn_t>(SlotGetLastError);
    EXPECT_EQ(fn<ElementTextFn_t>(SlotGetElementEffectiveText)(dead), nullptr);
    EXPECT_EQ(code(), 1);
    EXPECT_TRUE(std::isnan(fn<ElementFloatFn_t>(SlotGetElementPosX)(dead)));
    EXPECT_EQ(code(), 1);
    EXPECT_FALSE(fn<ElementBoolFn_t>(SlotIsElementVisible)(dead));
    EXPECT_EQ(code(), 1);
    EXPECT_EQ(fn<ElementToElementFn_t>(SlotGetNextQueryResult)(dead), nullptr);
    EXPECT_EQ(code(), 1);
    EXPECT_EQ(fn<QueryFn_t>(SlotGetElementViaQuery)(dead, "*"), nullptr);
    EXPECT_EQ(code(), 1);
    EXPECT_EQ(fn<RequestActionFn_t>(SlotRequestAction)(nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(code(), 1);
}

TEST_F(ElementAccess, ActionsAndChartFacts)
{
    auto action = fn<RequestActionFn_t>(SlotRequestAction);
    auto code = fn<IntFn_t>(SlotGetLastError);
    EXPECT_EQ(action(handle(rows[0]), 3, "{\"x\":1}"), nullptr); // no actions on this element
    rows[0]->actions = true;
    EXPECT_STREQ(action(handle(rows[0]), 3, "{\"x\":1}"), "true");
    EXPECT_EQ(rows[0]->lastAction, 3u);
    EXPECT_EQ(rows[0]->lastArguments.findMember("x")->getInteger(), 1);
    EXPECT_STREQ(action(handle(rows[0]), 1, ""), "true");
    EXPECT_TRUE(rows[0]->lastArguments.isNull());
    EXPECT_EQ(action(handle(rows[0]), 1, "{broken"), nullptr);
    EXPECT_EQ(code(), 0);

    auto plotter = fn<PlotterValueFn_t>(SlotGetPlotterValue);
    EXPECT_EQ(plotter(handle(rows[0]), "timeline"), nullptr);
    EXPECT_EQ(code(), 4);
    FakeChart chart;
    rows[2]->inChart = &chart;
    EXPECT_STREQ(plotter(handle(rows[2]), "timeline"), "{\"from\":1}");
    EXPECT_EQ(plotter(handle(rows[2]), "unknown"), nullptr);
    EXPECT_EQ(code(), 4);
    EXPECT_EQ(plotter(handle(rows[2]), "figures"), nullptr); // empty fact
    EXPECT_EQ(code(), 4);
    EXPECT_EQ(plotter(handle(rows[2]), nullptr), nullptr);
    EXPECT_EQ(code(), 2);
}

TEST(Selector, ParsesAndPrintsCanonically)
{
    struct Case {
        const char* text;
        const char* canonical; // empty: invalid
    };
    const Case cases[] = {
        {"Button", "Button"},          {"  Row   >  .a.b ", "Row > *.a.b"}, {"#x, Panel Row", "*#x, Panel Row"},
        {"", ""},                      {"Row >", ""},                     {"a#b#c", ""},
        {".", ""},                     {"Row,,Panel", ""},                {"*", "*"},
    };
    for (const auto& c : cases) {
        const TreeQuery query = TreeQuery::FromString(c.text);
        EXPECT_EQ(query.toString(), c.canonical) << c.text;
        if (query.isValid()) {
            EXPECT_EQ(TreeQuery::FromString(query.toString()).toString(), c.canonical);
        }
    }
}

TEST(Values, SwitchesAndTypedStores)
{
    auto setBool = fn<SetValueBoolFn_t>(SlotSetValueBool);
    auto setInt = fn<SetValueIntFn_t>(SlotSetValueInt);
    auto getBool = fn<ValueBoolFn_t>(SlotGetValueBool);
    auto code = fn<IntFn_t>(SlotGetLastError);

    EXPECT_TRUE(getBool("notify"));
    EXPECT_FALSE(Automator::instance().isGuided());
    setInt("guided", 1); // wrong type: ignored
    EXPECT_FALSE(Automator::instance().isGuided());

    int popups = 0;
    Automator::instance().setPopupRequester([&popups] { return ++popups > 0; });
    setBool("guided", true);
    EXPECT_TRUE(Automator::instance().isGuided());
    setBool("notify", true);
    EXPECT_EQ(popups, 1);
    setBool("guided", false);
    Automator::instance().setPopupRequester(nullptr);

    fn<SetValueTextFn_t>(SlotSetValueString)("lastlink", "https://example.invalid/a");
    EXPECT_STREQ(fn<ValueTextFn_t>(SlotGetValueString)("lastlink"), "https://example.invalid/a");
    Automator::instance().onLinkOpen("https://example.invalid/b");
    EXPECT_STREQ(fn<ValueTextFn_t>(SlotGetValueJson)("lastlink"), "\"https://example.invalid/b\"");

    fn<ValueBoolFn_t>(SlotGetValueBool)("missing");
    EXPECT_EQ(code(), 6);
    setInt("wsaddr", 1); // read-only, and setters leave the code alone
    EXPECT_EQ(code(), 6);
    EXPECT_STREQ(fn<ValueTextFn_t>(SlotGetValueString)("wsaddr"), "ws://127.0.0.1:9680/");

    const std::string quoted = fn<ValueTextFn_t>(SlotGetValueJson)("perfstats");
    ASSERT_FALSE(quoted.empty());
    EXPECT_EQ(quoted.front(), '"');
    const std::string bare = fn<TextFn_t>(SlotGetPerfStats)();
    const JsonValue stats = F2::json::deserializeJSON(bare);
    EXPECT_EQ(stats.findMember("os")->getString(), "linuxgl");
    EXPECT_EQ(F2::json::deserializeJSON(fn<TextFn_t>(SlotGetUserConfig)()).findMember("scale")->getInteger(), 100);

    JsonValue sort;
    ASSERT_TRUE(Value::get("getbottomportfoliosort", sort));
    EXPECT_EQ(sort.getChildrenCount(), 3u);
    EXPECT_TRUE(sort.hasObjectMember("Deals") && sort.hasObjectMember("Options") && sort.hasObjectMember("Orders"));
}

class Traffic : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/automation-traffic-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        Automator::instance().settings().tempPath = m_root;
    }
    void TearDown() override
    {
        fn<VoidFn_t>(SlotStopNetworkRecorder)();
        Value::set("guided", JsonValue(false));
        Automator::instance().settings().tempPath.clear();
        std::filesystem::remove_all(m_root);
    }
    static std::string read(const std::string& path)
    {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string m_root;
};

TEST_F(Traffic, CaptureFollowsGuidedModeAndDumpsAreRedacted)
{
    auto dump = fn<TrafficDumpFn_t>(SlotGetTrafficDump);
    auto code = fn<IntFn_t>(SlotGetLastError);
    EXPECT_EQ(Automator::instance().getTrafficSniffer(), nullptr);
    EXPECT_STREQ(dump(10), "{}");
    EXPECT_EQ(code(), 5);
    EXPECT_EQ(fn<NextNetworkFrameFn_t>(SlotGetNextNetworkFrame)(nullptr, nullptr), nullptr);

    Value::set("guided", JsonValue(true));
    ITrafficSniffer* sniffer = Automator::instance().getTrafficSniffer();
    ASSERT_NE(sniffer, nullptr);
    fn<VoidFn_t>(SlotStartNetworkRecorder)();
    const std::string sent = R"({"name":"authenticate","msg":{"ssid":"s3cr3t-session","marker":"m-1"}})";
    sniffer->recordFrame(sent.data(), sent.size(), ITrafficSniffer::WebSocketTransport, ITrafficSniffer::Sent);
    const std::string ignored = R"({"marker":"never"})";
    sniffer->recordFrame(ignored.data(), ignored.size(), ITrafficSniffer::WebSocketTransport,
                         static_cast<ITrafficSniffer::Direction>(2));
    // HTTP exchanges reach the recorder directly, cookies and login bodies included.
    VSingletonHolder<F2::TrafficSniffer>::Instance().pushSent("https://auth.example.invalid/login", "sid=cookie-value",
                                                             F2::TrafficSniffer::POST, {}, "password=hunter2");

    const JsonValue result = F2::json::deserializeJSON(dump(10));
    EXPECT_EQ(code(), 0);
    EXPECT_EQ(result.findMember("file")->getString(), "trafficdump.log");
    const std::string data = result.findMember("data")->getString();
    EXPECT_NE(data.find("m-1"), std::string::npos);
    EXPECT_EQ(data.find("never"), std::string::npos);
    for (const char* secret : {"s3cr3t-session", "cookie-value", "hunter2"})
        EXPECT_EQ(data.find(secret), std::string::npos) << secret;

    struct stat info {};
    ASSERT_EQ(::stat((m_root + "/trafficdump.log").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(read(m_root + "/trafficdump.log").find("hunter2"), std::string::npos);

    fn<VoidFn_t>(SlotStopNetworkRecorder)();
    const std::string recording = read(m_root + "/trafficrecord.log");
    EXPECT_NE(recording.find("m-1"), std::string::npos);
    for (const char* secret : {"s3cr3t-session", "cookie-value", "hunter2"})
        EXPECT_EQ(recording.find(secret), std::string::npos) << secret;
    ASSERT_EQ(::stat((m_root + "/trafficrecord.log").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(Traffic, EveryFrameIsRedactedWhateverItsShape)
{
    Value::set("guided", JsonValue(true));
    ITrafficSniffer* sniffer = Automator::instance().getTrafficSniffer();
    ASSERT_NE(sniffer, nullptr);
    fn<VoidFn_t>(SlotStartNetworkRecorder)();
    const std::string frames[] = {
        R"({"Password":"pw-1","Token":"tk-1","marker":"m-1"})",
        R"({"SSID": "ss-2", "marker":"m-2", )", // looks like JSON, does not parse
        "marker=m-3\r\nAUTHORIZATION: Bearer au-3", // not JSON at all
        R"({"url":"https://h.example.invalid/feed?Session=se-4&marker=m-4"})",
    };
    for (const std::string& frame : frames) {
        sniffer->recordFrame(frame.data(), frame.size(), ITrafficSniffer::WebSocketTransport, ITrafficSniffer::Received);
        sniffer->recordFrame(frame.data(), frame.size(), ITrafficSniffer::WebSocketTransport, ITrafficSniffer::Sent);
    }
    const std::string data =
        F2::json::deserializeJSON(fn<TrafficDumpFn_t>(SlotGetTrafficDump)(10)).findMember("data")->getString();
    fn<VoidFn_t>(SlotStopNetworkRecorder)();
    const std::string recording = read(m_root + "/trafficrecord.log");
    for (const std::string& text : {data, recording}) {
        for (const char* secret : {"pw-1", "tk-1", "ss-2", "au-3", "se-4"})
            EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in " << text;
        for (const char* marker : {"m-1", "m-2", "m-3", "m-4"})
            EXPECT_NE(text.find(marker), std::string::npos) << marker;
    }
}

} // namespace
} // namespace automation
