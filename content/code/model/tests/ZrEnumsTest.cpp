#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/ZrEnums.h"
#include "model/ZrConfiguration.h"
#include "model/ZrDrawings.h"
#include "model/ZrExpiration.h"

using namespace F2;

namespace {

struct Pair {
    int value;
    std::string name;
};

// One table's stored pairs, checked by the generic lookups in both directions: the stored
// order is what decides the name written for a value with two names.
struct Table {
    std::string enumeration;
    std::vector<Pair> pairs;
    std::function<std::vector<Pair>()> stored;
    std::function<std::string(int)> write;
    std::function<int(const std::string&)> read;
};

template <typename E>
Table table(std::string name, std::vector<Pair> pairs)
{
    return Table{std::move(name), std::move(pairs),
                 [] {
                     std::vector<Pair> out;
                     for (const auto& [value, text] : MVEnum<E>::mapper())
                         out.push_back({static_cast<int>(value), text});
                     return out;
                 },
                 [](int value) { return std::string(enumToString(static_cast<E>(value))); },
                 [](const std::string& text) { return static_cast<int>(enumFromString<E>(text)); }};
}

std::vector<Table> allTables()
{
    using namespace LeaderboardV2;
    return {
        table<ZrOptionType>("ZrOptionType", {{1, "binary"}, {3, "turbo"}, {18, "exchange-option"}, {7, "digital-option"},
                                             {8, "cfd"}, {9, "forex"}, {10, "crypto"}, {12, "fx-option"},
                                             {15, "marginal-forex"}, {16, "marginal-cfd"}, {17, "marginal-crypto"},
                                             {19, "blitz-option"}, {999, "boom-option"}}),
        table<ZrDealDirection>("ZrDealDirection", {{0, "call"}, {1, "put"}}),
        table<DealType>("DealType", {{0, "long"}, {1, "short"}}),
        table<ZrPositionSourceType>("ZrPositionSourceType",
                                    {{1, "core"}, {2, "trading"}, {3, "binary-options"}, {4, "trading-fx-option"}}),
        table<PositionCurrencyConversionModel>("PositionCurrencyConversionModel", {{2, "PARTIAL"}, {1, "EXPLICIT"}}),
        table<ZrPositionCloseReason>("ZrPositionCloseReason",
                                     {{0, "default"}, {1, "expired"}, {2, "take_profit"}, {3, "stop_lose"},
                                      {4, "overnight"}, {5, "withdraw"}, {6, "cancelled"}, {7, "margin_erase"},
                                      {8, "loose"}, {9, "equal"}, {10, "win"}, {11, "sold"}, {12, "by_admin"},
                                      {13, "cancelled_by_system"}, {14, "cancelled_by_market_maker"},
                                      {16, "trailing_stop"}}),
        table<ZrCountryIds>("ZrCountryIds", {{29, "Bouvet island"}, {43, "China"}, {45, "Cocos island"}, {165, "Russia"},
                                             {206, "Great Britain"}, {218, "Zambia"}}),
        table<ZrDealStatus>("ZrDealStatus", {{1, "open"}, {2, "canceled"}, {3, "sold"}, {4, "expired"},
                                             {5, "cancelled_by_system"}, {6, "equal"}, {7, "win"}, {8, "loose"}}),
        table<ZrPlotLayers>("ZrPlotLayers", {{10, "layer 1"}, {20, "layer 2"}, {30, "layer 3"}}),
        table<ZrOrderSide>("ZrOrderSide", {{1, "buy"}, {2, "sell"}}),
        table<CalculationMode>("CalculationMode", {{0, "Forex"}, {1, "CFD"}}),
        table<Execution>("Execution", {{0, "Market"}}),
        table<ZrOrderType>("ZrOrderType",
                           {{1, "market"}, {2, "limit"}, {3, "stop"}, {3, "trail-stop"}, {4, "market-on-open"}}),
        table<OrderTimeInForce>("OrderTimeInForce", {{1, "IOC"}, {2, "GTC"}}),
        table<ZrOrderStatus>("ZrOrderStatus", {{1, "pending_new"}, {2, "new"}, {3, "partially_filled"}, {4, "filled"},
                                               {5, "canceled"}, {6, "pending_cancel"}, {7, "rejected"}}),
        table<ZrOptionRollOverStatus>("ZrOptionRollOverStatus",
                                      {{1, "rolling_over"}, {3, "pre_rollover"}, {2, "rolled_over"},
                                       {4, "rollover_canceled"}, {5, "rollover_failed "}, {0, "none"}}),
        table<ZrOrderExeStatus>("ZrOrderExeStatus", {{1, "pending_new"}, {2, "new"}, {3, "trade"}, {5, "canceled"},
                                                     {6, "pending_cancel"}, {7, "rejected"}}),
        table<ZrPositionLastChangeReason>("ZrPositionLastChangeReason", {{0, "order"}, {1, "margin"}, {2, "overnight"}}),
        table<ZrBalanceType>("ZrBalanceType",
                             {{0, "none"}, {1, "real"}, {1, "real_or_demo"}, {2, "tournament"}, {4, "practice"}}),
        table<ZrDayOfTheWeek>("ZrDayOfTheWeek",
                              {{1, "mon"}, {2, "tue"}, {3, "wed"}, {4, "thu"}, {5, "fri"}, {6, "sat"}, {7, "sun"}}),
        table<ZrProTraderStatus>("ZrProTraderStatus", {{1, "APPROVED"}, {2, "DECLINED"}, {3, "PENDING"},
                                                       {4, "INITIATED"}, {5, "NEED_ACTION"}, {0, ""}}),
        table<ZrLimitType>("ZrLimitType",
                           {{2, "price"}, {1, "diff"}, {0, "percent"}, {4, "pips"}, {6, "delta"}, {7, "pnl"}, {5, ""}}),
        table<ZrWidgetType>("ZrWidgetType", {{0, "Wt_None"}, {1, "Wt_TradersMood"}, {2, "Wt_HLValues"},
                                             {5, "Wt_Volume"}, {7, "Wt_EventsOnPlot"}}),
        table<TradingPhase>("TradingPhase", {{0, "T"}, {1, "P"}, {2, "I"}, {3, "A"}, {4, "C"}, {5, "U"}}),
        table<PivotName>("PivotName",
                         {{1, "Classic"}, {2, "Fibonacci"}, {3, "Camarilla"}, {4, "Woodie"}, {5, "DeMark"}}),
        table<LeftPanelType>("LeftPanelType",
                             {{0, ""}, {1, "WelcomeToDo"}, {2, "Portfolio"}, {3, "History"}, {4, "Chat"},
                              {5, "Leaderboard"}, {6, "Promo"}, {7, "MarketAnalysis"}, {8, "Tournaments"}, {9, "FAQ"},
                              {10, "Tutorials"}, {11, "ShowMore"}, {12, "Alerts"}, {13, "AppSettings"},
                              {14, "AssetSelector"}, {15, "Webinars"}}),
        table<MarketAnalysisIndex>("MarketAnalysisIndex", {{0, "MARKET_NEWS"}, {1, "ECONOMIC_CALENDAR"},
                                                           {2, "EARNINGS_CALENDAR"}, {3, "CRYPTO_CALENDAR"}}),
        table<SettingsPageType>("SettingsPageType", {{1, "basic"}, {0, "profile"}, {2, "trading"}, {3, "hotkeys"},
                                                     {4, "notifications"}, {5, "account"}, {6, "privacy"}, {7, "about"}}),
        table<ChartPriceType>("ChartPriceType", {{0, "ask"}, {1, "bid"}, {2, "mid"}}),
        table<LeaderboardType>("LeaderboardType", {{0, "general"}, {1, "vip"}, {2, "all"}}),
        table<LeaderboardInstrumentType>("LeaderboardInstrumentType",
                                         {{0, "option"}, {1, "forex"}, {2, "cfd"}, {3, "crypto"}, {4, "all"}}),
        table<ZrAssetSortType>("ZrAssetSortType", {{0, "simple"}, {1, "name_desc"}, {2, "name_asc"}, {3, "current_price_desc"}, {4, "current_price_asc"}, {5, "commission_turbo_desc"}, {6, "commission_turbo_asc"}, {7, "commission_binary_desc"}, {8, "commission_binary_asc"}, {9, "spread_big_to_small"}, {10, "spread_small_to_big"}, {11, "changes_big_to_small"}, {12, "changes_small_to_big"}, {13, "opentime_desc"}, {14, "opentime_asc"}, {15, "volume_desc"}, {16, "volume_asc"}, {17, "marketcap_desc"}, {18, "marketcap_asc"}, {19, "leverage_desc"}, {20, "leverage_asc"}, {21, "nextexp_desc"}, {22, "nextexp_asc"}, {23, "optionexp_desc"}, {24, "optionexp_asc"}, {25, "cur_price_profit_big_to_small"}, {26, "cur_price_profit_small_to_big"}, {27, "bid_price_asc"}, {28, "bid_price_desc"}, {29, "ask_price_asc"}, {30, "ask_price_desc"}}),
        table<ZrConfigFlags>("ZrConfigFlags", {{2, "amount_selector_lastamounts_tab"}, {3, "auto_margin"}, {4, "trailing_stop"}, {10, "auto_margin_included"}, {7, "is_sort_droped_by_popularity_as"}, {5, "hide_total_in_balance"}, {6, "hide_balances_in_portfolio"}, {7, "is_active_selector_sorting_done"}, {8, "dont_use_3ds_by_default"}, {9, "is_buy_oneclick_exchange"}, {11, "near_close_position_tpsl_notif_not_showed"}, {12, "open_position_tpsl_notif_not_showed"}, {13, "init_exchange_dialog_showed"}, {14, "is_notified_about_crypto_calendar"}, {15, "is_ohlc_hidden"}, {16, "hide_multipliers_disabled_pro"}, {17, "switch_asset_selector_sorting_to_expiration"}, {18, "is_notified_about_autotrade"}, {19, "is_accepted_strategy_risk"}, {0, "none"}}),
        table<ZrBubbleInfo>("ZrBubbleInfo", {{0, "invest"}, {1, "percent"}, {2, "none"}}),
        table<ZrPlotFigureType>("ZrPlotFigureType", {{0, ""}, {1, "Line"}, {2, "T-Line"}, {3, "H-Line"},
                                                     {4, "Fibonacci"}, {5, "V-Line"}}),
        table<ZrExpTimeType>("ZrExpTimeType", {{1, "T1M"}, {2, "T5M"}, {3, "T15M"}, {5, "T1H"}, {6, "T3H"},
                                               {7, "T6H"}, {8, "T24H"}}),
    };
}

std::string upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : (c >= 'A' && c <= 'Z' ? c + 32 : c));
    return text;
}

} // namespace

TEST(MVEnumTablesTest, EveryTableReadsAndWritesItsPairsInStoredOrder)
{
    for (const Table& t : allTables()) {
        SCOPED_TRACE(t.enumeration);
        const auto stored = t.stored();
        ASSERT_EQ(stored.size(), t.pairs.size());
        for (std::size_t i = 0; i < stored.size(); ++i) {
            EXPECT_EQ(stored[i].value, t.pairs[i].value) << i;
            EXPECT_EQ(stored[i].name, t.pairs[i].name) << i;
        }
        for (const Pair& p : t.pairs) {
            SCOPED_TRACE(p.name);
            EXPECT_EQ(t.read(p.name), p.value);
            // The first name stored for the value is the one written.
            std::string first;
            for (const Pair& q : t.pairs) {
                if (q.value == p.value) {
                    first = q.name;
                    break;
                }
            }
            EXPECT_EQ(t.write(p.value), first);
            if (p.name.empty())
                continue;
            // No trimming, no case folding: anything else reads as 0.
            EXPECT_EQ(t.read(" " + p.name), 0);
            EXPECT_EQ(t.read(p.name + " "), 0);
            if (upper(p.name) != p.name) {
                EXPECT_EQ(t.read(upper(p.name)), 0);
            }
        }
        // Empty text reads as the value named by it, else 0.
        EXPECT_EQ(t.read(""), t.enumeration == "ZrLimitType" ? 5 : 0);
    }
}

TEST(MVEnumTablesTest, ValuesWithTwoNamesAndSpellingsOfTheServer)
{
    EXPECT_EQ(enumToString(ZrOrderType::STOP), "stop");
    EXPECT_EQ(enumFromString<ZrOrderType>("trail-stop"), ZrOrderType::STOP);
    EXPECT_EQ(enumToString(ZrBalanceType::REAL), "real");
    EXPECT_EQ(enumFromString<ZrBalanceType>("real_or_demo"), ZrBalanceType::REAL);
    EXPECT_EQ(enumToString(ZrConfigFlags{7}), "is_sort_droped_by_popularity_as");
    EXPECT_EQ(enumFromString<ZrConfigFlags>("is_active_selector_sorting_done"), ZrConfigFlags{7});
    EXPECT_EQ(enumFromString<ZrConfigFlags>("is_sort_droped_by_popularity_as"), ZrConfigFlags{7});
    EXPECT_EQ(enumToString(ZrConfigFlags{1}), "");
    EXPECT_EQ(enumFromString<ZrOptionRollOverStatus>("rollover_failed"), ZrOptionRollOverStatus::NONE);
    EXPECT_EQ(enumFromString<ZrOptionRollOverStatus>("rollover_failed "), ZrOptionRollOverStatus::ROLLOVER_FAILED);

    struct ZeroCase {
        std::string enumeration;
        std::string written;
    };
    const std::vector<ZeroCase> zeros{{"ZrOptionRollOverStatus", "none"}, {"ZrBalanceType", "none"},
                                      {"ZrDealDirection", "call"},        {"DealType", "long"},
                                      {"ZrPositionCloseReason", "default"}, {"ZrProTraderStatus", ""},
                                      {"LeftPanelType", ""},              {"ZrOrderType", ""},
                                      {"ZrOptionType", ""},               {"ZrLimitType", "percent"}};
    const auto tables = allTables();
    for (const ZeroCase& c : zeros) {
        for (const Table& t : tables) {
            if (t.enumeration == c.enumeration) {
                EXPECT_EQ(t.write(0), c.written) << c.enumeration;
            }
        }
    }
}

TEST(ZrOptionTypeTest, WireNamesAddAndStripTheOptionSuffix)
{
    EXPECT_EQ(optionTypeToString(ZrOptionType::BINARY), "binary-option");
    EXPECT_EQ(optionTypeToString(ZrOptionType::TURBO), "turbo-option");
    EXPECT_EQ(optionTypeToString(ZrOptionType::EXCHANGE), "exchange-option");
    EXPECT_EQ(optionTypeToString(ZrOptionType::UNKNOWN), "");
    EXPECT_EQ(optionTypeToString(static_cast<ZrOptionType>(2)), "");

    struct Case {
        const char* text;
        int value;
    };
    for (const Case& c : {Case{"binary-option", 1}, Case{"binary", 1}, Case{"turbo-option", 3}, Case{"digital-option", 7},
                          Case{"boom-option", 999}, Case{"cfd-option", 8}, Case{"binary-option-option", 1},
                          Case{"binary-optionX", 1}, Case{"-option", 0}, Case{"Binary", 0}, Case{"fx-option2", 0},
                          Case{"fx-option-x", 0}, Case{"", 0}, Case{"exchange-option", 18}, Case{"option", 0}}) {
        EXPECT_EQ(static_cast<int>(optionTypeFromString(c.text)), c.value) << c.text;
    }
    // Every written name reads back as the type that wrote it.
    for (const auto& [value, name] : MVEnum<ZrOptionType>::mapper())
        EXPECT_EQ(optionTypeFromString(optionTypeToString(value)), value) << name;
}

TEST(ZrOptionTypeTest, ExistsOnlyForNamedValues)
{
    for (int v : {1, 3, 7, 8, 9, 10, 12, 15, 16, 17, 18, 19, 999})
        EXPECT_TRUE(optionTypeExists(static_cast<ZrOptionType>(v))) << v;
    for (int v : {0, 2, 4, 5, 6, 11, 13, 14, 20, 998, -1})
        EXPECT_FALSE(optionTypeExists(static_cast<ZrOptionType>(v))) << v;
}

TEST(ZrEnumsTest, ExchangeOrderReasonKeysAndLeaderboardTop)
{
    EXPECT_EQ(getExchangeOrderReasonKey(ExchangeOrderReason{1}), "desktop.platform.rnd.buy");
    EXPECT_EQ(getExchangeOrderReasonKey(ExchangeOrderReason{2}), "desktop.platform.rnd.sell");
    EXPECT_EQ(getExchangeOrderReasonKey(ExchangeOrderReason{3}), "desktop.eo_order.reason.expired");
    EXPECT_EQ(getExchangeOrderReasonKey(ExchangeOrderReason{4}), "");
    EXPECT_EQ(getExchangeOrderReasonKey(ExchangeOrderReason{0}), "");

    using namespace LeaderboardV2;
    struct Case {
        int position;
        LeaderboardType type;
        bool top;
    };
    for (const Case& c : {Case{9, LeaderboardType::VIP, true}, Case{10, LeaderboardType::VIP, false},
                          Case{99, LeaderboardType::GENERAL, true}, Case{100, LeaderboardType::GENERAL, false},
                          Case{99, LeaderboardType::ALL, true}, Case{100, LeaderboardType::ALL, false},
                          Case{0, LeaderboardType::VIP, true}, Case{-1, LeaderboardType::VIP, false},
                          Case{-1, LeaderboardType::GENERAL, false}}) {
        EXPECT_EQ(isUserInTop(c.position, c.type), c.top) << c.position << " " << static_cast<int>(c.type);
    }
}
