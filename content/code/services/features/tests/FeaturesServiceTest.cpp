#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "controllers/NotificationEvents.h"
#include "controllers/PortfolioEvents.h"
#include "f2/json/JsonSerialization.h"
#include "f2/json/JsonValue.h"
#include "model/Features.h"
#include "mv/utils/log/Logger.h"
#include "services/features/FeatureEvents.h"
#include "services/features/FeatureFunctions.h"
#include "services/features/testing/FeaturesFixture.h"

using namespace F2;
using F2::testing::FeaturesFixture;

namespace {

std::string list(const std::string& records)
{
    return R"({"features":[)" + records + "]}";
}

std::string statusOf(FeaturesFixture& f, const std::string& name, int version)
{
    auto record = f.service->getFeature(name, version);
    return record ? record->status : "<none>";
}

struct LogLevelGuard {
    LogLevelGuard() { SetLogLevel(spdlog::level::trace); }
    ~LogLevelGuard() { SetLogLevel(spdlog::level::err); }
};

} // namespace

TEST(FeaturesServiceTest, SeededDefaults)
{
    FeaturesFixture f;
    EXPECT_FALSE(f.service->isFeaturesInitialized());
    EXPECT_EQ(f.service->getFeatureStatusRef("show-social-login"), "google");
    EXPECT_EQ(f.service->getFeatureStatusRef("newsfeed-buttons"), "images");
    const json::JsonValue locales = json::deserializeJSON(f.service->getFeature("hidden-locales")->params);
    ASSERT_TRUE(locales.isArray());
    ASSERT_EQ(locales.getChildrenCount(), 1u);
    EXPECT_EQ(locales[0].getString(), "ar");
    EXPECT_EQ(f.service->getDefaultFeatureVersion("loyalty-program"), 3);
    EXPECT_EQ(f.service->getDefaultFeatureVersion("no-such-feature"), 1);
    EXPECT_EQ(f.service->getFeatureList().size(), 264u);
}

TEST(FeaturesServiceTest, ServerListsReplaceDefaultsByNameAndVersion)
{
    FeaturesFixture f;
    struct Step {
        const char* list;
        const char* name;
        int version;
        const char* status;  // "<none>": no record
        const char* params;  // checked when not null
    };
    const Step steps[] = {
        // A version-1 record of a version-3 default leaves the default in force.
        {R"({"name":"loyalty-program","status":"enabled","version":1})", "loyalty-program", 3, "disabled", ""},
        {R"({"name":"loyalty-program","status":"enabled","version":1})", "loyalty-program", 1, "enabled", ""},
        {R"({"name":"fast-rebuy","status":"disabled"})", "fast-rebuy", 1, "disabled", ""},
        {R"({"name":"fast-rebuy","status":"disabled"})", "chat", 1, "enabled", ""},
        {R"({"name":"x","status":"enabled","params":{"b":[1,2],"a":"t"}})", "x", 1, "enabled", R"({"b":[1,2],"a":"t"})"},
        {R"({"name":"x","status":"enabled","params":"images"})", "x", 1, "enabled", "images"},
        {R"({"name":"x","status":"enabled","params":null})", "x", 1, "enabled", ""},
        {R"({"name":"x","status":"enabled"})", "x", 1, "enabled", ""},
        {R"({"status":"enabled"},{"name":"","status":"enabled"})", "", 1, "<none>", nullptr},
        {R"({"name":"y"})", "y", 1, "<none>", nullptr},
        {R"({"name":"z","status":"enabled","version":0})", "z", 0, "<none>", nullptr},
        {R"({"name":"z","status":"enabled","version":0})", "z", 1, "<none>", nullptr},
        {R"({"name":"z","status":"on","category":"c","version":2})", "z", 2, "on", ""},
    };
    for (const Step& step : steps) {
        f.sendList(list(step.list));
        EXPECT_TRUE(f.service->isFeaturesInitialized());
        EXPECT_EQ(statusOf(f, step.name, step.version), step.status) << step.list;
        if (step.params && f.service->getFeature(step.name, step.version)) {
            EXPECT_EQ(f.service->getFeature(step.name, step.version)->params, step.params) << step.list;
        }
    }
    f.sendList(list(R"({"name":"loyalty-program","status":"enabled","version":1})"));
    EXPECT_FALSE(f.service->isFeatureEnabled("loyalty-program"));
    EXPECT_TRUE(f.service->isFeatureEnabled("loyalty-program", 1));
    // A later list without "fast-rebuy" brings its default back.
    f.sendList(list(R"({"name":"fast-rebuy","status":"disabled"})"));
    EXPECT_FALSE(f.service->isFeatureEnabled("fast-rebuy"));
    f.sendList(list(R"({"name":"chat","status":"disabled"})"));
    EXPECT_TRUE(f.service->isFeatureEnabled("fast-rebuy"));
    EXPECT_FALSE(f.service->isFeatureEnabled("chat"));
}

TEST(FeaturesServiceTest, ChangeEventsForExactlyTheChangedRecords)
{
    FeaturesFixture f;
    f.takeChanges();
    f.sendList(list(R"({"name":"fast-rebuy","status":"enabled"},{"name":"chat","status":"disabled"},{"name":"new","status":"x"})"));
    auto changes = f.takeChanges();
    std::sort(changes.begin(), changes.end());
    EXPECT_EQ(changes, (std::vector<std::string>{"chat@1", "new@1"}));
    // "new" disappears, "chat" returns to its default.
    f.sendList(list(R"({"name":"fast-rebuy","status":"enabled"})"));
    changes = f.takeChanges();
    std::sort(changes.begin(), changes.end());
    EXPECT_EQ(changes, (std::vector<std::string>{"chat@1", "new@1"}));
    f.sendUpdate(R"({"name":"tpsl","status":"enabled_v2","version":1})");
    EXPECT_EQ(f.takeChanges(), (std::vector<std::string>{"tpsl@1"}));
    EXPECT_EQ(f.service->getFeatureStatusRef("tpsl"), "enabled_v2");
}

TEST(FeaturesServiceTest, UnreadableFirstListFallsBackToDefaultsOnce)
{
    LogLevelGuard level;
    FeaturesFixture f;
    const int errorsBefore = FeaturesFixture::logCount("Unreadable first feature list");
    f.sendList("not json");
    EXPECT_TRUE(f.service->isFeaturesInitialized());
    EXPECT_EQ(f.initializedCount, 1);
    EXPECT_EQ(FeaturesFixture::logCount("Unreadable first feature list"), errorsBefore + 1);
    EXPECT_TRUE(f.service->isFeatureEnabled("fast-rebuy"));

    f.sendList(list(R"({"name":"fast-rebuy","status":"disabled"})"));
    EXPECT_EQ(f.initializedCount, 2);
    f.takeChanges();
    for (const char* bad : {"[]", R"({"features":{}})", "{"}) {
        f.sendList(bad);
        EXPECT_FALSE(f.service->isFeatureEnabled("fast-rebuy")) << bad;
    }
    EXPECT_EQ(f.initializedCount, 2);
    EXPECT_TRUE(f.takeChanges().empty());
}

TEST(FeaturesServiceTest, InitializedCommandRunsBeforeApplyReturnsWithNewValues)
{
    FeaturesFixture f;
    std::vector<bool> seen;
    MVMessageQueueClient client(f.queue, "reader");
    client.handle<CommandFeaturesInitialized>([&]() { seen.push_back(isFeatureEnabled("fast-rebuy")); });
    f.service->applyFeatureList(list(R"({"name":"fast-rebuy","status":"disabled"})"));
    EXPECT_EQ(seen, std::vector<bool>{false});
}

TEST(FeaturesServiceTest, CachedListIsAnnouncedAtStartButNotInitialised)
{
    FeaturesFixture f;
    f.sendList(list(R"({"name":"a","status":"enabled"},{"name":"b","status":"disabled"})"));
    ASSERT_TRUE(f.restart());
    EXPECT_FALSE(f.service->isFeaturesInitialized());
    EXPECT_TRUE(f.service->isFeatureEnabled("a"));
    auto changes = f.takeChanges();
    std::sort(changes.begin(), changes.end());
    EXPECT_EQ(changes, (std::vector<std::string>{"a@1", "b@1"}));
}

TEST(FeaturesServiceTest, IdentityMadeOnceAndKeptAcrossRestarts)
{
    FeaturesFixture f;
    const std::string identity = f.service->getIdentity();
    EXPECT_EQ(identity.size(), 36u);
    ASSERT_TRUE(f.restart());
    EXPECT_EQ(f.service->getIdentity(), identity);
}

TEST(FeaturesServiceTest, OverridesInDeveloperMode)
{
    FeaturesFixture f(true);
    f.takeChanges();
    f.queue->send<EventLocalFeatureChange>(std::string("chat"), false, std::string("off"), std::string("p"), 1);
    EXPECT_EQ(f.takeChanges(), (std::vector<std::string>{"chat@1"}));
    EXPECT_EQ(f.service->getFeature("chat")->status, "off");
    EXPECT_TRUE(f.service->isFeatureLocal("chat"));
    EXPECT_FALSE(f.service->isFeatureLocal("chat", 2));
    // A server list does not displace the override.
    f.sendList(list(R"({"name":"chat","status":"enabled"})"));
    EXPECT_FALSE(f.service->isFeatureEnabled("chat"));

    ASSERT_TRUE(f.restart());
    EXPECT_TRUE(f.service->isFeatureLocal("chat"));
    EXPECT_EQ(f.service->getFeature("chat")->params, "p");

    f.queue->send<EventLocalFeatureChange>(std::string("tpsl"), false, std::string("disabled"), std::string(), 1);
    f.takeChanges();
    f.queue->send<EventLocalFeatureReset>(std::string("chat"), 1);
    EXPECT_EQ(f.takeChanges(), (std::vector<std::string>{"chat@1"}));
    EXPECT_FALSE(f.service->isFeatureLocal("chat"));
    f.queue->send<EventLocalFeatureResetAll>();
    EXPECT_EQ(f.takeChanges(), (std::vector<std::string>{"tpsl@1"}));
    EXPECT_FALSE(f.service->isFeatureLocal("tpsl"));
    EXPECT_TRUE(f.service->isFeatureEnabled("tpsl"));
}

TEST(FeaturesServiceTest, StoredOverridesChangeNothingOutsideDeveloperMode)
{
    LogLevelGuard level;
    FeaturesFixture f(true);
    f.queue->send<EventLocalFeatureChange>(std::string("chat"), false, std::string("off"), std::string(), 1);
    f.drain();
    ASSERT_TRUE(f.service->isFeatureLocal("chat"));
    CoreConfig::develPanel = false;
    const int before = FeaturesFixture::logCount("not in force outside developer mode");
    ASSERT_TRUE(f.restart());
    EXPECT_EQ(FeaturesFixture::logCount("not in force outside developer mode"), before + 1);
    EXPECT_FALSE(f.service->isFeatureLocal("chat"));
    EXPECT_TRUE(f.service->isFeatureEnabled("chat"));
}

TEST(FeaturesServiceTest, TakeProfitAndPlatformTroublesReactions)
{
    struct Case {
        const char* record;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {R"({"name":"default-tp-percent","status":"enabled","params":"15"})", {"tp 0 15"}},
        {R"({"name":"default-tp-percent","status":"disabled","params":"15"})", {}},
        {R"({"name":"platform-troubles","status":"x","category":"platform-4"})", {"show x"}},
        {R"({"name":"platform-troubles","status":"x","category":"platform-3"})", {}},
        {R"({"name":"platform-troubles","status":"disabled","category":"platform-4"})", {"close platform-troubles"}},
    };
    for (const Case& c : cases) {
        FeaturesFixture f;
        std::vector<std::string> seen;
        MVMessageQueueClient client(f.queue, "reactions");
        client.subscribe<EventSetTakeProfitValue>([&](ZrLimitType type, double value) {
            seen.push_back("tp " + std::to_string(static_cast<int>(type)) + " " + std::to_string(static_cast<int>(value)));
        });
        client.subscribe<EventShowPlatformTroubles>([&](const std::string& status) { seen.push_back("show " + status); });
        client.subscribe<EventCloseNotifications>([&](const std::string& name) { seen.push_back("close " + name); });
        f.sendList(list(c.record));
        f.drain();
        EXPECT_EQ(seen, c.expected) << c.record;
    }
    // Turning the troubles off closes the notices.
    FeaturesFixture f;
    std::vector<std::string> seen;
    MVMessageQueueClient client(f.queue, "reactions");
    client.subscribe<EventCloseNotifications>([&](const std::string& name) { seen.push_back("close " + name); });
    f.sendList(list(R"({"name":"platform-troubles","status":"x","category":"platform-4"})"));
    f.sendUpdate(R"({"name":"platform-troubles","status":"disabled","category":"platform-4"})");
    f.drain();
    EXPECT_EQ(seen, std::vector<std::string>{"close platform-troubles"});
}

TEST(FeatureFunctionsTest, AnswersByState)
{
    FeaturesFixture f;
    // Before the first list.
    EXPECT_TRUE(isFeatureEnabled("fast-rebuy"));
    EXPECT_FALSE(isFeatureNotDisabled("fast-rebuy"));
    EXPECT_FALSE(isFeaturesInitialized());
    f.sendList(list(R"({"name":"a","status":"enabled_v2","params":"pp"},{"name":"b","status":"disabled"},)"
                    R"({"name":"c","status":"enabled_on"},{"name":"d","status":"enabled-on"},)"
                    R"({"name":"e","status":"enabled_onx"},{"name":"g","status":"enabled_new"})"));
    struct Row {
        const char* name;
        bool enabled, notDisabled;
        const char* status;
        const char* params;
        bool on, brandNew;
    };
    const Row rows[] = {
        {"a", true, true, "enabled_v2", "pp", false, false},
        {"b", false, false, "disabled", "", false, false},
        {"c", true, true, "enabled_on", "", true, false},
        {"d", true, true, "enabled-on", "", true, false},
        {"e", true, true, "enabled_onx", "", false, false},
        {"g", true, true, "enabled_new", "", false, true},
        {"unknown", false, false, "", "", false, false},
        {"fast-rebuy", true, true, "enabled", "", false, false},
    };
    EXPECT_TRUE(isFeaturesInitialized());
    for (const Row& row : rows) {
        EXPECT_EQ(isFeatureEnabled(row.name), row.enabled) << row.name;
        EXPECT_EQ(isFeatureNotDisabled(row.name), row.notDisabled) << row.name;
        EXPECT_EQ(getFeatureStatus(row.name), row.status) << row.name;
        EXPECT_EQ(getFeatureParams(row.name), row.params) << row.name;
        EXPECT_EQ(isFeatureEnabledOn(row.name), row.on) << row.name;
        EXPECT_EQ(isFeatureBrandNew(row.name), row.brandNew) << row.name;
    }
    EXPECT_FALSE(isFeatureEnabled("loyalty-program", 3));
}

TEST(FeatureFunctionsTest, InstrumentTypeMap)
{
    FeaturesFixture f;
    std::string records;
    for (const char* name : {"binary-instrument", "digital-instrument", "cfd-instrument", "forex-instrument",
                             "crypto-instrument", "fx-options-instrument", "margin-forex-instrument",
                             "margin-cfd-instrument", "margin-crypto-instrument", "exchange-instrument",
                             "blitz-instrument", "boom-instrument"})
        records += std::string(records.empty() ? "" : ",") + R"({"name":")" + name + R"(","status":"enabled"})";
    f.sendList(list(records));
    struct Case {
        int type;
        bool enabled;
    };
    for (const Case& c : {Case{0, false}, Case{1, true}, Case{2, false}, Case{3, true}, Case{7, true}, Case{8, true},
                          Case{9, true}, Case{10, true}, Case{12, true}, Case{15, true}, Case{16, true},
                          Case{17, true}, Case{18, true}, Case{19, true}, Case{999, true}, Case{1000, false}})
        EXPECT_EQ(isFeatureEnabled(static_cast<ZrOptionType>(c.type)), c.enabled) << c.type;
    f.sendList(list(R"({"name":"margin-cfd-instrument","status":"disabled"})"));
    EXPECT_FALSE(isFeatureEnabled(ZrOptionType::MARGINAL_CFD));
    EXPECT_STREQ(featureNameOf(ZrOptionType::MARGINAL_FOREX).data(), "margin-forex-instrument");
    EXPECT_STREQ(featureNameOf(ZrOptionType::MARGINAL_CRYPTO).data(), "margin-crypto-instrument");
}

TEST(FeatureFunctionsTest, WithoutServiceFalseAndOneErrorLine)
{
    LogLevelGuard level;
    FeaturesFixture f(false, false);
    const int before = FeaturesFixture::logCount("no feature service registered");
    for (int i = 0; i < 50; ++i) {
        EXPECT_FALSE(isFeatureEnabled("fast-rebuy"));
        EXPECT_EQ(getFeatureStatus("fast-rebuy"), "");
        EXPECT_EQ(getFeatureParams("fast-rebuy"), "");
        EXPECT_FALSE(isFeatureNotDisabled("fast-rebuy"));
    }
    // Once per process: 1 when this test runs first, 0 otherwise.
    EXPECT_LE(FeaturesFixture::logCount("no feature service registered") - before, 1);
}

TEST(FeaturesServiceTest, ReadersOnFourThreadsWhileListsAreApplied)
{
    FeaturesFixture f;
    std::atomic<bool> done{false};
    std::atomic<long> reads{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            while (!done.load()) {
                const std::string& status = getFeatureStatus("fast-rebuy");
                const bool enabled = isFeatureEnabled("fast-rebuy");
                (void)enabled;
                // The reference stays readable whatever the frame thread applies meanwhile.
                if (!(status == "enabled" || status == "disabled" || status.rfind("s", 0) == 0))
                    ADD_FAILURE() << status;
                reads.fetch_add(1);
            }
        });
    }
    for (int i = 0; i < 1000; ++i) {
        f.sendList(list(R"({"name":"fast-rebuy","status":")" + (i % 2 ? std::string("disabled") : "s" + std::to_string(i % 7)) +
                        R"("},{"name":"n)" + std::to_string(i) + R"(","status":"enabled"})"));
    }
    done = true;
    for (auto& reader : readers)
        reader.join();
    EXPECT_GT(reads.load(), 0);
}
