#include "model/ZrEnums.h"

using namespace F2;

#define P(E, value, name) {E{value}, name}

F2_DEFINE_ENUM_TABLE(ZrOptionType,
                     {ZrOptionType::BINARY, "binary"}, {ZrOptionType::TURBO, "turbo"},
                     {ZrOptionType::EXCHANGE, "exchange-option"}, {ZrOptionType::DIGITAL, "digital-option"},
                     {ZrOptionType::CFD, "cfd"}, {ZrOptionType::FOREX, "forex"}, {ZrOptionType::CRYPTO, "crypto"},
                     {ZrOptionType::FX, "fx-option"}, {ZrOptionType::MARGINAL_FOREX, "marginal-forex"},
                     {ZrOptionType::MARGINAL_CFD, "marginal-cfd"}, {ZrOptionType::MARGINAL_CRYPTO, "marginal-crypto"},
                     {ZrOptionType::BLITZ, "blitz-option"}, {ZrOptionType::BOOM, "boom-option"})
F2_DEFINE_ENUM_TABLE(ZrDealDirection, P(ZrDealDirection, 0, "call"), P(ZrDealDirection, 1, "put"))
F2_DEFINE_ENUM_TABLE(DealType, P(DealType, 0, "long"), P(DealType, 1, "short"))
F2_DEFINE_ENUM_TABLE(ZrPositionSourceType, P(ZrPositionSourceType, 1, "core"), P(ZrPositionSourceType, 2, "trading"),
                     P(ZrPositionSourceType, 3, "binary-options"), P(ZrPositionSourceType, 4, "trading-fx-option"))
F2_DEFINE_ENUM_TABLE(PositionCurrencyConversionModel, P(PositionCurrencyConversionModel, 2, "PARTIAL"),
                     P(PositionCurrencyConversionModel, 1, "EXPLICIT"))
F2_DEFINE_ENUM_TABLE(ZrPositionCloseReason, P(ZrPositionCloseReason, 0, "default"), P(ZrPositionCloseReason, 1, "expired"),
                     P(ZrPositionCloseReason, 2, "take_profit"), P(ZrPositionCloseReason, 3, "stop_lose"),
                     P(ZrPositionCloseReason, 4, "overnight"), P(ZrPositionCloseReason, 5, "withdraw"),
                     P(ZrPositionCloseReason, 6, "cancelled"), P(ZrPositionCloseReason, 7, "margin_erase"),
                     P(ZrPositionCloseReason, 8, "loose"), P(ZrPositionCloseReason, 9, "equal"),
                     P(ZrPositionCloseReason, 10, "win"), P(ZrPositionCloseReason, 11, "sold"),
                     P(ZrPositionCloseReason, 12, "by_admin"), P(ZrPositionCloseReason, 13, "cancelled_by_system"),
                     P(ZrPositionCloseReason, 14, "cancelled_by_market_maker"),
                     P(ZrPositionCloseReason, 16, "trailing_stop"))
F2_DEFINE_ENUM_TABLE(ZrCountryIds, P(ZrCountryIds, 29, "Bouvet island"), P(ZrCountryIds, 43, "China"),
                     P(ZrCountryIds, 45, "Cocos island"), P(ZrCountryIds, 165, "Russia"),
                     P(ZrCountryIds, 206, "Great Britain"), P(ZrCountryIds, 218, "Zambia"))
F2_DEFINE_ENUM_TABLE(ZrDealStatus, P(ZrDealStatus, 1, "open"), P(ZrDealStatus, 2, "canceled"), P(ZrDealStatus, 3, "sold"),
                     P(ZrDealStatus, 4, "expired"), P(ZrDealStatus, 5, "cancelled_by_system"), P(ZrDealStatus, 6, "equal"),
                     P(ZrDealStatus, 7, "win"), P(ZrDealStatus, 8, "loose"))
F2_DEFINE_ENUM_TABLE(ZrPlotLayers, P(ZrPlotLayers, 10, "layer 1"), P(ZrPlotLayers, 20, "layer 2"), P(ZrPlotLayers, 30, "layer 3"))
F2_DEFINE_ENUM_TABLE(ZrOrderSide, P(ZrOrderSide, 1, "buy"), P(ZrOrderSide, 2, "sell"))
F2_DEFINE_ENUM_TABLE(CalculationMode, P(CalculationMode, 0, "Forex"), P(CalculationMode, 1, "CFD"))
F2_DEFINE_ENUM_TABLE(Execution, P(Execution, 0, "Market"))
F2_DEFINE_ENUM_TABLE(ZrOrderType, P(ZrOrderType, 1, "market"), P(ZrOrderType, 2, "limit"), P(ZrOrderType, 3, "stop"),
                     P(ZrOrderType, 3, "trail-stop"), P(ZrOrderType, 4, "market-on-open"))
F2_DEFINE_ENUM_TABLE(OrderTimeInForce, P(OrderTimeInForce, 1, "IOC"), P(OrderTimeInForce, 2, "GTC"))
F2_DEFINE_ENUM_TABLE(ZrOrderStatus, P(ZrOrderStatus, 1, "pending_new"), P(ZrOrderStatus, 2, "new"),
                     P(ZrOrderStatus, 3, "partially_filled"), P(ZrOrderStatus, 4, "filled"), P(ZrOrderStatus, 5, "canceled"),
                     P(ZrOrderStatus, 6, "pending_cancel"), P(ZrOrderStatus, 7, "rejected"))
// The server spells the failed roll-over with a trailing blank.
F2_DEFINE_ENUM_TABLE(ZrOptionRollOverStatus, P(ZrOptionRollOverStatus, 1, "rolling_over"),
                     P(ZrOptionRollOverStatus, 3, "pre_rollover"), P(ZrOptionRollOverStatus, 2, "rolled_over"),
                     P(ZrOptionRollOverStatus, 4, "rollover_canceled"), P(ZrOptionRollOverStatus, 5, "rollover_failed "),
                     P(ZrOptionRollOverStatus, 0, "none"))
F2_DEFINE_ENUM_TABLE(ZrOrderExeStatus, P(ZrOrderExeStatus, 1, "pending_new"), P(ZrOrderExeStatus, 2, "new"),
                     P(ZrOrderExeStatus, 3, "trade"), P(ZrOrderExeStatus, 5, "canceled"),
                     P(ZrOrderExeStatus, 6, "pending_cancel"), P(ZrOrderExeStatus, 7, "rejected"))
F2_DEFINE_ENUM_TABLE(ZrPositionLastChangeReason, P(ZrPositionLastChangeReason, 0, "order"),
                     P(ZrPositionLastChangeReason, 1, "margin"), P(ZrPositionLastChangeReason, 2, "overnight"))
F2_DEFINE_ENUM_TABLE(ZrBalanceType, P(ZrBalanceType, 0, "none"), P(ZrBalanceType, 1, "real"),
                     P(ZrBalanceType, 1, "real_or_demo"), P(ZrBalanceType, 2, "tournament"), P(ZrBalanceType, 4, "practice"))
F2_DEFINE_ENUM_TABLE(ZrDayOfTheWeek, P(ZrDayOfTheWeek, 1, "mon"), P(ZrDayOfTheWeek, 2, "tue"), P(ZrDayOfTheWeek, 3, "wed"),
                     P(ZrDayOfTheWeek, 4, "thu"), P(ZrDayOfTheWeek, 5, "fri"), P(ZrDayOfTheWeek, 6, "sat"),
                     P(ZrDayOfTheWeek, 7, "sun"))
F2_DEFINE_ENUM_TABLE(ZrProTraderStatus, P(ZrProTraderStatus, 1, "APPROVED"), P(ZrProTraderStatus, 2, "DECLINED"),
                     P(ZrProTraderStatus, 3, "PENDING"), P(ZrProTraderStatus, 4, "INITIATED"),
                     P(ZrProTraderStatus, 5, "NEED_ACTION"), P(ZrProTraderStatus, 0, ""))
F2_DEFINE_ENUM_TABLE(ZrLimitType, P(ZrLimitType, 2, "price"), P(ZrLimitType, 1, "diff"), P(ZrLimitType, 0, "percent"),
                     P(ZrLimitType, 4, "pips"), P(ZrLimitType, 6, "delta"), P(ZrLimitType, 7, "pnl"), P(ZrLimitType, 5, ""))
F2_DEFINE_ENUM_TABLE(ZrWidgetType, P(ZrWidgetType, 0, "Wt_None"), P(ZrWidgetType, 1, "Wt_TradersMood"),
                     P(ZrWidgetType, 2, "Wt_HLValues"), P(ZrWidgetType, 5, "Wt_Volume"), P(ZrWidgetType, 7, "Wt_EventsOnPlot"))
F2_DEFINE_ENUM_TABLE(TradingPhase, P(TradingPhase, 0, "T"), P(TradingPhase, 1, "P"), P(TradingPhase, 2, "I"),
                     P(TradingPhase, 3, "A"), P(TradingPhase, 4, "C"), P(TradingPhase, 5, "U"))
F2_DEFINE_ENUM_TABLE(PivotName, P(PivotName, 1, "Classic"), P(PivotName, 2, "Fibonacci"), P(PivotName, 3, "Camarilla"),
                     P(PivotName, 4, "Woodie"), P(PivotName, 5, "DeMark"))
F2_DEFINE_ENUM_TABLE(LeftPanelType, P(LeftPanelType, 0, ""), P(LeftPanelType, 1, "WelcomeToDo"), P(LeftPanelType, 2, "Portfolio"),
                     P(LeftPanelType, 3, "History"), P(LeftPanelType, 4, "Chat"), P(LeftPanelType, 5, "Leaderboard"),
                     P(LeftPanelType, 6, "Promo"), P(LeftPanelType, 7, "MarketAnalysis"), P(LeftPanelType, 8, "Tournaments"),
                     P(LeftPanelType, 9, "FAQ"), P(LeftPanelType, 10, "Tutorials"), P(LeftPanelType, 11, "ShowMore"),
                     P(LeftPanelType, 12, "Alerts"), P(LeftPanelType, 13, "AppSettings"),
                     P(LeftPanelType, 14, "AssetSelector"), P(LeftPanelType, 15, "Webinars"))
F2_DEFINE_ENUM_TABLE(MarketAnalysisIndex, P(MarketAnalysisIndex, 0, "MARKET_NEWS"), P(MarketAnalysisIndex, 1, "ECONOMIC_CALENDAR"),
                     P(MarketAnalysisIndex, 2, "EARNINGS_CALENDAR"), P(MarketAnalysisIndex, 3, "CRYPTO_CALENDAR"))
F2_DEFINE_ENUM_TABLE(SettingsPageType, P(SettingsPageType, 1, "basic"), P(SettingsPageType, 0, "profile"),
                     P(SettingsPageType, 2, "trading"), P(SettingsPageType, 3, "hotkeys"),
                     P(SettingsPageType, 4, "notifications"), P(SettingsPageType, 5, "account"),
                     P(SettingsPageType, 6, "privacy"), P(SettingsPageType, 7, "about"))
F2_DEFINE_ENUM_TABLE(ChartPriceType, P(ChartPriceType, 0, "ask"), P(ChartPriceType, 1, "bid"), P(ChartPriceType, 2, "mid"))
F2_DEFINE_ENUM_TABLE(LeaderboardV2::LeaderboardType, P(LeaderboardV2::LeaderboardType, 0, "general"),
                     P(LeaderboardV2::LeaderboardType, 1, "vip"), P(LeaderboardV2::LeaderboardType, 2, "all"))
F2_DEFINE_ENUM_TABLE(LeaderboardV2::LeaderboardInstrumentType, P(LeaderboardV2::LeaderboardInstrumentType, 0, "option"),
                     P(LeaderboardV2::LeaderboardInstrumentType, 1, "forex"),
                     P(LeaderboardV2::LeaderboardInstrumentType, 2, "cfd"),
                     P(LeaderboardV2::LeaderboardInstrumentType, 3, "crypto"),
                     P(LeaderboardV2::LeaderboardInstrumentType, 4, "all"))

#undef P

namespace F2 {

bool LeaderboardV2::isUserInTop(std::int32_t position, LeaderboardType type)
{
    const std::int32_t limit = type == LeaderboardType::VIP ? 10 : 100;
    return position >= 0 && position < limit;
}

bool optionTypeExists(ZrOptionType type)
{
    return enumHasValue(type);
}

std::string getExchangeOrderReasonKey(ExchangeOrderReason reason)
{
    switch (reason) {
    case ExchangeOrderReason::BOUGHT:
        return "desktop.platform.rnd.buy";
    case ExchangeOrderReason::SOLD:
        return "desktop.platform.rnd.sell";
    case ExchangeOrderReason::EXPIRED:
        return "desktop.eo_order.reason.expired";
    default:
        return {};
    }
}

} // namespace F2
