#include <gtest/gtest.h>

#include <memory>

#include "f2/core/messaging/MVMessageQueueClient.h"
#include "f2/core/messaging/MVMessageQueueImpl.h"
#include "f2/json/JsonSerialization.h"
#include "model/SyncTime.h"
#include "services/analytics/AnalyticEvents.h"
#include "services/analytics/AnalyticNames.h"
#include "services/analytics/DesktopAnalyticEvent.h"

using namespace F2;
using Category = ZrAnalyticEvent::Category;

namespace {
std::string text(const ZrAnalyticEvent& record)
{
    return json::serializeJSONString(record.toJson(), false);
}
} // namespace

TEST(AnalyticRecordsTest, CategoryWireNames)
{
    const char* names[] = {"unknown", "button_pressed", "hover_mouse", "screen_opened", "scrolling",
                           "controll_switched", "dropdown_changed", "popup_served", "text_changed", "drag",
                           "focus_on", "system", "custom-event"};
    for (int i = 0; i <= 12; ++i) {
        EXPECT_STREQ(ZrAnalyticEvent::categury2string(static_cast<Category>(i)), names[i]);
        EXPECT_NE(text(ZrAnalyticEvent(static_cast<Category>(i), "n")).find(std::string("\"") + names[i] + "\""),
                  std::string::npos);
    }
}

TEST(AnalyticRecordsTest, GoldenJson)
{
    struct Case {
        ZrAnalyticEvent record;
        const char* json;
    };
    ZrAnalyticEvent flagged(Category::ButtonPressed, "b");
    flagged.setValueBool(true);
    ZrAnalyticEvent params(Category::System, "p");
    params.append("a", 1).append("flag", true).appendBool("on", true).append("a", "x").appendTData("n", 5);
    params.appendTData("big", std::int64_t(1) << 40).appendTData("list", std::vector<std::int64_t>{1, 2});
    params.appendTData("s", std::string("t")).appendTData("d", 0.5);
    DesktopAnalyticEvent instrument(Category::ScreenOpened, "i");
    instrument.appendInstrumentType(0).appendBalanceType();
    const Case cases[] = {
        {ZrAnalyticEvent(Category::Unknown, "none"),
         R"({"category":"unknown","name":"none","duration":0,"parameters":{}})"},
        {flagged, R"({"category":"button_pressed","name":"b","value":1,"duration":0,"parameters":{}})"},
        {ZrAnalyticEvent(Category::ScreenOpened, "d", 2.5, std::chrono::milliseconds(40)),
         R"({"category":"screen_opened","name":"d","value":2.5,"duration":40,"parameters":{}})"},
        {params,
         R"({"category":"system","name":"p","duration":0,"parameters":{"a":"x","flag":"true","on":"1","n":5,"big":1099511627776,"list":[1,2],"s":"t","d":0.5}})"},
        {instrument,
         R"({"category":"screen_opened","name":"i","duration":0,"parameters":{"instrument_type":"","balance_type":"0"}})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(c.record), c.json);
}

TEST(AnalyticRecordsTest, ServerTimeAndSession)
{
    SyncTime::reset();
    ZrAnalyticEvent before(Category::System, "a");
    EXPECT_EQ(before.getSyncTime(), 0);
    EXPECT_GT(before.getClientTime(), 0);
    SyncTime::setServerOffset(std::chrono::hours(2));
    ZrAnalyticEvent after(Category::System, "b");
    EXPECT_NEAR(static_cast<double>(after.getSyncTime() - after.getClientTime()), 7200000.0, 1000.0);
    SyncTime::reset();
    EXPECT_EQ(before.getSessionId(), after.getSessionId());
    ZrAnalyticEvent::updateSessionUuid();
    ZrAnalyticEvent renewed(Category::System, "c");
    EXPECT_NE(renewed.getSessionId(), before.getSessionId());
    EXPECT_EQ(renewed.getSessionId().size(), 36u);
}

TEST(AnalyticRecordsTest, SendRoutesByFlags)
{
    auto queue = std::make_shared<MVMessageQueueImpl>("analytics-test");
    setAnalyticsBus(queue);
    std::vector<std::string> seen;
    MVMessageQueueClient client(queue, "router");
    client.subscribe<EventAnalytics>([&](const ZrAnalyticEvent& r) { seen.push_back("analytics " + r.getName()); });
    client.subscribe<EventAnalyticsFlush>([&](const ZrAnalyticEvent& r) { seen.push_back("flush " + r.getName()); });
    client.subscribe<EventNetworkAnalytic>([&](const ZrAnalyticEvent& r) { seen.push_back("network " + r.getName()); });
    struct Case {
        bool flush, network;
        const char* expected;
    };
    for (const Case& c : {Case{true, false, "flush x"}, Case{true, true, "flush x"}, Case{false, true, "network x"},
                          Case{false, false, "analytics x"}}) {
        seen.clear();
        DesktopAnalyticEvent(Category::System, "x").send(c.flush, c.network);
        EXPECT_TRUE(seen.empty());
        queue->execute();
        EXPECT_EQ(seen, std::vector<std::string>{c.expected});
    }

    std::vector<std::string> amplitude;
    client.subscribe<EventAmplitudeAnalytics>([&](const AmplitudeEvent&) { amplitude.push_back("queued"); });
    client.handle<CommandAmplitudeAnalyticsFlush>([&](const AmplitudeEvent&) { amplitude.push_back("flush"); });
    AmplitudeEvent(AmplitudeEvent::SessionEnd).send(true);
    EXPECT_EQ(amplitude, std::vector<std::string>{"flush"});
    AmplitudeEvent(AmplitudeEvent::SessionStart).send(false);
    EXPECT_EQ(amplitude.size(), 1u);
    queue->execute();
    EXPECT_EQ(amplitude, (std::vector<std::string>{"flush", "queued"}));
    setAnalyticsBus(nullptr);
}

TEST(AnalyticRecordsTest, AmplitudeGoldenJson)
{
    AmplitudeEvent event(AmplitudeEvent::DepositOpened);
    event.appendProperty(AmplitudeEvent::Source, Amplitude::DepositSource::Deeplink)
        .appendProperty(AmplitudeEvent::Source, Amplitude::WithdrawalSource::BalanceSelector)
        .appendProperty(AmplitudeEvent::AccountTypeProperty, Amplitude::AccountType::Individual)
        .appendProperty(AmplitudeEvent::SignUpTypeProperty, Amplitude::SignUpType::Email)
        .appendProperty(AmplitudeEvent::SignInTypeProperty, Amplitude::SignInType::Facebook)
        .appendProperty(AmplitudeEvent::Currency, Amplitude::KycSource::DepositAttemptRestriction)
        .appendUserProperty("Current OS", "Linux")
        .appendUserProperty("Current OS", 7);
    EXPECT_EQ(json::serializeJSONString(event.toJson(), false),
              R"({"event_type":"Deposit Opened","event_properties":{"Source":"Balance Selector","Account Type":"Individual",)"
              R"("SignUp Type":"Email","SignIn Type":"Facebook","Currency":"Deposit Attempt Restriction"},)"
              R"("user_properties":{"Current OS":7}})");
    EXPECT_EQ(AmplitudeEvent::categoryName(AmplitudeEvent::DealFailed), "Deal Failed");
    EXPECT_EQ(Amplitude::toString(Amplitude::DepositSource::SidebarMenu), "Sidebar Menu");
    EXPECT_EQ(Amplitude::toString(Amplitude::KycSource::BalanceSelector), "Balance Selector");
}

TEST(AnalyticRecordsTest, TooltipAndCheckpointSenders)
{
    auto queue = std::make_shared<MVMessageQueueImpl>("senders-test");
    setAnalyticsBus(queue);
    std::vector<ZrAnalyticEvent> seen;
    MVMessageQueueClient client(queue, "senders");
    client.subscribe<EventAnalytics>([&](const ZrAnalyticEvent& r) { seen.push_back(r); });
    Analytic::sendTooltipEvent(Analytic::Tooltip::CHART_ASKBID, std::chrono::milliseconds(199), ZrOptionType::CFD, 5);
    Analytic::sendTooltipEvent(Analytic::Tooltip::CHART_ASKBID, std::chrono::milliseconds(200), ZrOptionType::CFD, 5);
    Analytic::Network::setLaunchTime(ZrAnalyticEvent::nowMsInt() + 100000);
    Analytic::Network::sendCheckpointAnalytic("login");
    queue->execute();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(text(seen[0]),
              R"({"category":"hover_mouse","name":"question-mark_askbid","duration":200,"parameters":{"instrument_type":"cfd","asset_id":"5","balance_type":"0"}})");
    EXPECT_EQ(seen[1].getName(), "checkpoint");
    EXPECT_EQ(seen[1].getDuration().count(), 0);
    ASSERT_EQ(seen[1].textParameters().size(), 2u);
    EXPECT_EQ(seen[1].textParameters()[0], (std::pair<std::string, std::string>{"name", "login"}));
    EXPECT_EQ(seen[1].textParameters()[1].first, "stamp");
    setAnalyticsBus(nullptr);
}
