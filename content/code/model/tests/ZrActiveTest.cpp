#include <gtest/gtest.h>

// Option terms name only the fields a case needs.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <chrono>
#include <random>

#include "model/ZrActive.h"
#include "model/testing/ActiveFixtures.h"
#include "query/ZrModelQueryX.h"

using namespace F2;
using namespace F2::testing;
using zrplot::ZrClock;

namespace {

// 2026-01-01 00:00:00 UTC; the tests' times are seconds after it.
constexpr std::int64_t Day = 1767225600;
constexpr std::int64_t hm(int hours, int minutes, int seconds = 0)
{
    return Day + hours * 3600 + minutes * 60 + seconds;
}
ZrTimePoint at(std::int64_t seconds)
{
    return ZrClock::fromSeconds(seconds);
}

std::vector<std::int64_t> secondsOf(const ZrExpirationTimes& times)
{
    std::vector<std::int64_t> out;
    for (const auto& entry : times)
        out.push_back(ZrClock::toSeconds(entry.first));
    return out;
}

} // namespace

TEST(ImmutableRecordTest, SetterCopiesEveryOtherFieldAndTupleRoundTrips)
{
    const auto option = makeOption({.type = ZrOptionType::TURBO, .schedule = {{1, 2}}, .expTime = 60, .count = 7,
                                    .deadtime = 30, .specials = {{5, "desktop.End of day"}}, .commission = 15});
    const auto changed = option->set_count(9);
    EXPECT_EQ(changed->count, 9);
    EXPECT_EQ(option->count, 7);
    auto expected = option->toValueTuple();
    std::get<ZrOptionData::FieldIndex_count>(expected) = 9;
    EXPECT_EQ(changed->toValueTuple(), expected);
    EXPECT_EQ(ZrOptionData::fromTuple(option->toTuple())->toValueTuple(), option->toValueTuple());
    EXPECT_EQ(option->set_commission(20)->getMaxProfit(0), 80.0);
    EXPECT_EQ(option->set_rolloverCommissionPrecent(3)->rolloverCommissionPrecent, 3);
    EXPECT_EQ(option->set_rolloverCommissionPrecent(3)->deadtime, 30);
}

TEST(ZrOptionDataTest, ExpirationsOfTheWorkedExample)
{
    const auto option = makeOption({.schedule = {{hm(9, 0), hm(18, 0)}}, .expTime = 60, .count = 5, .deadtime = 30});
    EXPECT_EQ(secondsOf(option->getExpirationTimes(at(hm(12, 0, 40)))),
              (std::vector<std::int64_t>{hm(12, 2), hm(12, 3), hm(12, 4), hm(12, 5), hm(12, 6)}));
}

TEST(ZrOptionDataTest, ExpirationEdgeCases)
{
    struct Case {
        const char* what;
        OptionTerms terms;
        std::int64_t now;
        std::vector<std::int64_t> expected;
    };
    const std::vector<Case> cases{
        {"now on the open: enabled but not buyable", {.schedule = {{hm(9, 0), hm(18, 0)}}}, hm(9, 0), {}},
        {"now on the close: buyable",
         {.schedule = {{hm(9, 0), hm(18, 0)}}, .count = 2},
         hm(18, 0),
         {hm(18, 0)}},
        {"dead time 0 on a boundary gives now itself",
         {.schedule = {{hm(9, 0), hm(18, 0)}}, .count = 2},
         hm(12, 0),
         {hm(12, 0), hm(12, 1)}},
        {"count 0 gives the specials only",
         {.schedule = {{hm(9, 0), hm(18, 0)}}, .count = 0, .specials = {{hm(17, 0), "desktop.End of day"}}},
         hm(12, 0),
         {hm(17, 0)}},
        {"past the close is dropped", {.schedule = {{hm(9, 0), hm(12, 2)}}, .count = 5}, hm(12, 0, 30), {hm(12, 1), hm(12, 2)}},
        {"exp_time 0 offers nothing, specials included",
         {.schedule = {{hm(9, 0), hm(18, 0)}}, .expTime = 0, .specials = {{hm(17, 0), "desktop.End of day"}}},
         hm(12, 0),
         {}},
        {"outside the schedule offers nothing",
         {.schedule = {{hm(9, 0), hm(10, 0)}}, .specials = {{hm(9, 30), "desktop.End of day"}}},
         hm(12, 0),
         {}},
        {"a special outside the schedule is not offered",
         {.schedule = {{hm(9, 0), hm(18, 0)}}, .count = 1, .specials = {{hm(19, 0), "desktop.End of day"}}},
         hm(12, 0),
         {hm(12, 0)}},
        {"a gap between intervals skips candidates",
         {.schedule = {{hm(9, 0), hm(12, 1)}, {hm(12, 3), hm(13, 0)}}, .count = 5},
         hm(12, 0, 30),
         {hm(12, 1), hm(12, 4), hm(12, 5)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(secondsOf(makeOption(c.terms)->getExpirationTimes(at(c.now))), c.expected);
    }
    const auto onOpen = makeOption({.schedule = {{hm(9, 0), hm(18, 0)}}});
    EXPECT_TRUE(onOpen->isEnabledNow(at(hm(9, 0))));
    EXPECT_TRUE(onOpen->isEnabledNow(at(hm(18, 0))));
}

TEST(ZrOptionDataTest, BoundsHoldToTheNanosecond)
{
    const auto option = makeOption({.type = ZrOptionType::BLITZ, .schedule = {{-10, -5}, {100, 200}}, .expTime = 1, .count = 1});
    const auto ns = [](std::int64_t seconds, std::int64_t extra) {
        return ZrTimePoint(ZrClock::duration(seconds * 1'000'000'000 + extra));
    };
    struct Case {
        ZrTimePoint t;
        bool enabled;
        bool offers;
    };
    for (const Case& c : {Case{ns(100, -1), false, false}, Case{ns(100, 0), true, false}, Case{ns(100, 1), true, true},
                          Case{ns(200, 0), true, true}, Case{ns(200, 1), false, false}, Case{ns(-10, -1), false, false},
                          Case{ns(-10, 0), true, false}, Case{ns(-10, 1), true, true}, Case{ns(-5, 0), true, true},
                          Case{ns(-5, 1), false, false},
                          Case{ZrTimePoint(ZrClock::duration(std::numeric_limits<std::int64_t>::min())), false, false}}) {
        EXPECT_EQ(option->isEnabledNow(c.t), c.enabled) << c.t.time_since_epoch().count();
        EXPECT_EQ(!option->getExpirationTimes(c.t).empty(), c.offers) << c.t.time_since_epoch().count();
    }
}

TEST(ZrOptionDataTest, SpecialAtARegularTimeKeepsOneEntryWithItsTitle)
{
    const auto option = makeOption({.schedule = {{hm(9, 0), hm(18, 0)}}, .count = 3,
                                    .specials = {{hm(12, 1), "desktop.End of day"}}});
    const auto times = option->getExpirationTimes(at(hm(12, 0, 30)));
    ASSERT_EQ(times.size(), 3u);
    EXPECT_EQ(times.at(at(hm(12, 1))), "desktop.End of day");
    EXPECT_EQ(times.at(at(hm(12, 2))), "");
}

TEST(ZrOptionDataTest, HostileServerValuesEndQuicklyAndStayInRange)
{
    // A dead time of a year with one-second steps, two billion expirations a call, and bounds
    // far beyond the 64-bit nanosecond range: each must answer at once.
    const auto stepped = makeOption({.schedule = {{hm(0, 0), hm(23, 0)}}, .expTime = 1, .count = 3, .deadtime = 365 * 86400});
    EXPECT_TRUE(stepped->getExpirationTimes(at(hm(12, 0))).empty());

    const auto many = makeOption({.schedule = {{hm(9, 0), hm(18, 0)}}, .expTime = 1, .count = 2147483647});
    EXPECT_EQ(many->getExpirationTimes(at(hm(17, 59, 50))).size(), 11u);

    const auto endless = makeOption({.schedule = {{0, 4000000000LL}}, .expTime = 1, .count = 2147483647});
    EXPECT_EQ(endless->getExpirationTimes(at(hm(12, 0))).size(), 10000u);

    const std::int64_t far = 100'000'000'000'000LL;
    const auto wide = makeOption({.schedule = {{-far, far}}, .expTime = 2147483647, .count = 3, .deadtime = far});
    const auto times = wide->getExpirationTimes(at(hm(12, 0)));
    for (const auto& entry : times)
        EXPECT_GE(entry.first, at(hm(12, 0)));
    EXPECT_EQ(ZrClock::fromSeconds(far).time_since_epoch().count(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(ZrClock::fromSeconds(-far).time_since_epoch().count(), std::numeric_limits<std::int64_t>::min());
}

TEST(ZrOptionDataTest, OpenCloseAndLastOpenTimes)
{
    const auto option = makeOption({.schedule = {{hm(9, 0), hm(10, 0)}, {hm(12, 0), hm(14, 0)}}});
    EXPECT_EQ(option->lastOpenTime(at(hm(8, 0))), at(hm(8, 0)));
    EXPECT_EQ(option->lastOpenTime(at(hm(11, 0))), at(hm(10, 0)));
    EXPECT_EQ(option->lastOpenTime(at(hm(13, 0))), at(hm(13, 0)));
    EXPECT_EQ(option->lastOpenTime(at(hm(15, 0))), at(hm(15, 0)));
    EXPECT_EQ(option->openTime(at(hm(11, 0))), at(hm(12, 0)));
    EXPECT_EQ(option->openTime(at(hm(13, 0))), ZrTimePoint{});
    EXPECT_EQ(option->closeTime(at(hm(11, 0))), at(hm(14, 0)));
    EXPECT_EQ(option->closeTime(at(hm(15, 0))), at(hm(15, 0)));
}

TEST(ZrOptionDataTest, OptionLinksAndTypeKeys)
{
    struct Case {
        int type;
        const char* link;
    };
    for (const Case& c : {Case{1, "options/EURUSD/5"}, Case{3, "options/EURUSD/5"}, Case{7, "options/EURUSD/5?type=digital"},
                          Case{12, "options/EURUSD/5?type=fx"}, Case{19, "options/EURUSD/5"}, Case{8, "stocks/EURUSD/5"},
                          Case{16, "stocks/EURUSD/5"}, Case{9, "forex/EURUSD/5"}, Case{15, "forex/EURUSD/5"},
                          Case{10, "crypto/EURUSD/5"}, Case{17, "crypto/EURUSD/5"}, Case{18, "/EURUSD/5"},
                          Case{999, "/EURUSD/5"}}) {
        EXPECT_EQ(ZrOptionData::getOptionLink("EURUSD", "5", static_cast<ZrOptionType>(c.type)), c.link) << c.type;
    }
    EXPECT_EQ(ZrOptionData::typeToLoc(ZrOptionType::EXCHANGE), "desktop.binary");
    EXPECT_EQ(ZrOptionData::typeToLoc(ZrOptionType::MARGINAL_CRYPTO), "desktop.platform.choose.crypto");
    EXPECT_EQ(ZrOptionData::typeToLoc(ZrOptionType::BOOM), "desktop.platform.options.lowercase");
    EXPECT_EQ(ZrOptionData::typeToLoc(static_cast<ZrOptionType>(2)), "");
}

TEST(ZrOptionDataTest, RolloverNeedsANonTournamentBalanceCoveringTheCommission)
{
    const auto option = makeOption({.rolloverEnabled = true, .rolloverCommission = 10});
    FakeActiveServices services;
    EXPECT_FALSE(option->isRolloverEnabledForBalance(100, services));
    services.balance = ZrActiveServices::SelectedBalance{50, true};
    EXPECT_FALSE(option->isRolloverEnabledForBalance(100, services));
    services.balance = ZrActiveServices::SelectedBalance{10, false};
    EXPECT_TRUE(option->isRolloverEnabledForBalance(100, services));
    EXPECT_FALSE(option->isRolloverEnabledForBalance(101, services));
    EXPECT_FALSE(option->set_rolloverEnabled(false)->isRolloverEnabledForBalance(1, services));
}

TEST(ZrActiveDataTest, ProfitsTickersAndNames)
{
    const auto empty = makeActive(1, {});
    EXPECT_EQ(empty->getMaxProfit(), 0.0f);
    EXPECT_EQ(empty->getOption(), nullptr);
    const auto asset = makeActive(1, {makeOption({.type = ZrOptionType::BINARY, .commission = 20}),
                                      makeOption({.type = ZrOptionType::TURBO, .commission = 15})},
                                  "desktop.EURUSD-OTC (x)");
    EXPECT_EQ(asset->getProfit(ZrOptionType::DIGITAL), 0.0f);
    EXPECT_EQ(asset->getProfit(ZrOptionType::BINARY), 80.0f);
    EXPECT_EQ(asset->getMaxProfit(), 85.0f);
    EXPECT_EQ(asset->getExchangeTicker("/"), "EUR/USD");
    EXPECT_TRUE(asset->isOTC());
    EXPECT_FALSE(makeActive(1, {}, "desktop.EURUSD-otc")->isOTC());
}

TEST(ZrActiveDataTest, IgnoredInstrumentTypes)
{
    const auto openDay = std::vector<std::pair<std::int64_t, std::int64_t>>{{hm(9, 0), hm(18, 0)}};
    const auto past = std::vector<std::pair<std::int64_t, std::int64_t>>{{hm(1, 0), hm(2, 0)}};
    const auto binary60 = makeOption({.type = ZrOptionType::BINARY, .schedule = openDay, .expTime = 60});
    const auto turbo900 = makeOption({.type = ZrOptionType::TURBO, .schedule = openDay, .expTime = 900, .count = 5});
    FakeActiveServices services;
    services.now = at(hm(12, 0));

    struct Case {
        const char* what;
        ZrOptionList options;
        int type;
        int expiration;
        bool ignored;
    };
    const std::vector<Case> cases{
        {"binary open, no expiration type", {binary60}, 1, 0, false},
        {"turbo asked, only binary present and open", {binary60}, 3, 0, false},
        {"binary 1 minute", {binary60, turbo900}, 1, 1, false},
        {"binary has no 15 minutes, turbo has", {binary60, turbo900}, 1, 3, false},
        {"nobody has 5 minutes", {binary60, turbo900}, 3, 2, true},
        {"binary suspended, turbo has 1 hour", {binary60->set_isSuspended(true), turbo900}, 1, 5, false},
        {"binary suspended, turbo lacks 1 minute", {binary60->set_isSuspended(true), turbo900}, 1, 1, true},
        {"binary lacks, turbo suspended", {binary60, turbo900->set_isSuspended(true)}, 1, 3, true},
        {"both closed for good", {binary60->set_schedule(makeSchedule(past)), turbo900->set_isSuspended(true)}, 1, 0, true},
        {"neither present", {}, 3, 0, true},
        {"cfd open", {makeOption({.type = ZrOptionType::CFD, .schedule = openDay})}, 8, 0, false},
        {"cfd opens later", {makeOption({.type = ZrOptionType::CFD, .schedule = {{hm(20, 0), hm(21, 0)}}})}, 8, 0, false},
        {"cfd suspended", {makeOption({.type = ZrOptionType::CFD, .schedule = openDay, .suspended = true})}, 8, 0, true},
        {"cfd past its last interval", {makeOption({.type = ZrOptionType::CFD, .schedule = past})}, 8, 0, true},
        {"cfd missing", {}, 8, 0, true},
        {"cfd with an expiration type", {makeOption({.type = ZrOptionType::CFD, .schedule = openDay})}, 8, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(makeActive(7, c.options)->isIgnore(static_cast<ZrOptionType>(c.type),
                                                     static_cast<ZrExpTimeType>(c.expiration), services),
                  c.ignored);
    }
}

TEST(ZrActiveDataTest, IgnoredExchangeAndMarginTypesAskTheirServices)
{
    const auto openDay = std::vector<std::pair<std::int64_t, std::int64_t>>{{hm(9, 0), hm(18, 0)}};
    FakeActiveServices services;
    services.now = at(hm(12, 0));
    // Suspension plays no part for exchange options.
    const auto exchange = makeActive(7, {makeOption({.type = ZrOptionType::EXCHANGE, .schedule = openDay, .suspended = true})});
    EXPECT_TRUE(exchange->isIgnore(ZrOptionType::EXCHANGE, ZrExpTimeType::T5M, services)) << "no service";
    services.exchange = std::vector<ZrExpTimeType>{};
    EXPECT_TRUE(exchange->isIgnore(ZrOptionType::EXCHANGE, ZrExpTimeType::T5M, services)) << "empty list";
    services.exchange = std::vector<ZrExpTimeType>{ZrExpTimeType::T1M, ZrExpTimeType::T5M, ZrExpTimeType::T24H};
    for (int type : {1, 2, 3, 4, 5, 8}) {
        const bool listed = type == 1 || type == 2;
        EXPECT_EQ(exchange->isIgnore(ZrOptionType::EXCHANGE, static_cast<ZrExpTimeType>(type), services), !listed) << type;
    }
    EXPECT_FALSE(exchange->isIgnore(ZrOptionType::EXCHANGE, ZrExpTimeType::NONE, services));

    const auto margin = makeActive(7, {makeOption({.type = ZrOptionType::MARGINAL_FOREX, .schedule = openDay})});
    EXPECT_TRUE(margin->isIgnore(ZrOptionType::MARGINAL_FOREX, ZrExpTimeType::T1M, services)) << "empty list";
    services.margin = {{300, false}, {60, true}, {60, false}};
    EXPECT_TRUE(margin->isIgnore(ZrOptionType::MARGINAL_FOREX, ZrExpTimeType::T1M, services)) << "first match suspended";
    EXPECT_FALSE(margin->isIgnore(ZrOptionType::MARGINAL_FOREX, ZrExpTimeType::T5M, services));
    EXPECT_TRUE(margin->isIgnore(ZrOptionType::MARGINAL_FOREX, ZrExpTimeType::T15M, services)) << "no size match";
}

TEST(ZrActiveDataTest, BinaryTurboScheduleMerges)
{
    using Intervals = std::vector<std::pair<std::int64_t, std::int64_t>>;
    const auto merged = [](const Intervals& binary, const Intervals& turbo, bool binarySuspended = false) {
        const auto asset = makeActive(1, {makeOption({.type = ZrOptionType::BINARY, .schedule = binary, .suspended = binarySuspended}),
                                          makeOption({.type = ZrOptionType::TURBO, .schedule = turbo})});
        Intervals out;
        for (const auto& item : asset->getBinaryTurboSchedule())
            out.emplace_back(item->open, item->close);
        return out;
    };
    EXPECT_EQ(merged({{9, 12}, {11, 14}}, {{10, 11}}), (Intervals{{9, 14}}));
    EXPECT_EQ(merged({{9, 12}, {11, 14}}, {{10, 11}}), (Intervals{{9, 14}}));
    EXPECT_EQ(merged({{9, 10}}, {{10, 11}}), (Intervals{{9, 11}}));
    EXPECT_EQ(merged({{20, 30}, {1, 2}}, {{5, 6}}), (Intervals{{1, 2}, {5, 6}, {20, 30}}));
    // One side suspended: the other's schedule as stored.
    EXPECT_EQ(merged({{1, 2}}, {{30, 40}, {5, 6}}, true), (Intervals{{30, 40}, {5, 6}}));
    const auto none = makeActive(1, {makeOption({.type = ZrOptionType::BINARY, .suspended = true})});
    EXPECT_TRUE(none->getBinaryTurboSchedule().empty());
    EXPECT_TRUE(makeActive(1, {})->getBinaryTurboSchedule().empty());
}

TEST(ZrActiveDataTest, MergedScheduleIsDisjointAscendingAndCoversTheUnion)
{
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> start(0, 200);
    std::uniform_int_distribution<int> length(0, 20);
    std::uniform_int_distribution<int> count(0, 8);
    for (int round = 0; round < 300; ++round) {
        std::vector<std::pair<std::int64_t, std::int64_t>> binary;
        std::vector<std::pair<std::int64_t, std::int64_t>> turbo;
        for (auto* side : {&binary, &turbo}) {
            for (int i = count(random); i > 0; --i) {
                const int open = start(random);
                side->emplace_back(open, open + length(random));
            }
        }
        const auto asset = makeActive(1, {makeOption({.type = ZrOptionType::BINARY, .schedule = binary}),
                                          makeOption({.type = ZrOptionType::TURBO, .schedule = turbo})});
        const auto merged = asset->getBinaryTurboSchedule();
        for (std::size_t i = 1; i < merged.size(); ++i)
            ASSERT_GT(merged[i]->open, merged[i - 1]->close) << round;
        // Every integer second (and half second, by doubling) is covered by the result
        // exactly when an input covers it.
        for (int t = 0; t <= 2 * 221; ++t) {
            const auto covers = [t](std::int64_t open, std::int64_t close) { return 2 * open <= t && t <= 2 * close; };
            bool inInput = false;
            for (const auto* side : {&binary, &turbo})
                for (const auto& [open, close] : *side)
                    inInput = inInput || covers(open, close);
            bool inResult = false;
            for (const auto& item : merged)
                inResult = inResult || covers(item->open, item->close);
            ASSERT_EQ(inResult, inInput) << round << " at " << t;
        }
    }
}

TEST(ZrModelQueryXTest, OptionExpirationTypes)
{
    const auto option = makeOption({.expTime = 900, .count = 4, .specials = {{1, "desktop.End of week"}}});
    struct Case {
        int type;
        bool has;
    };
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{3, true}, Case{5, true}, Case{8, false}, Case{9, true},
                          Case{10, false}, Case{2, false}, Case{4, false}}) {
        EXPECT_EQ(ZrModelQueryX::hasOptionExpirationType(*option, static_cast<ZrExpTimeType>(c.type)), c.has) << c.type;
    }
    EXPECT_FALSE(ZrModelQueryX::hasOptionExpirationType(*option->set_count(3), ZrExpTimeType::T1H));
    EXPECT_TRUE(ZrModelQueryX::hasOptionExpirationType(*option->set_expTime(60), ZrExpTimeType::T1M));
}
