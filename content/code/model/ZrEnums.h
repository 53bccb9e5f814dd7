#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "f2/json/MVEnum.h"
#include "model/ZrOptionType.h"

// Declares the name table of an enumeration that travels by name; the table itself is
// defined once in a source file with F2_DEFINE_ENUM_TABLE.
#define F2_DECLARE_ENUM_TABLE(E)                                                                  \
    template <>                                                                                   \
    struct F2::MVEnum<E> {                                                                        \
        static const std::vector<std::pair<E, const char*>>& mapper();                            \
    };

#define F2_DEFINE_ENUM_TABLE(E, ...)                                                              \
    const std::vector<std::pair<E, const char*>>& F2::MVEnum<E>::mapper()                         \
    {                                                                                             \
        static const std::vector<std::pair<E, const char*>> table{__VA_ARGS__};                   \
        return table;                                                                             \
    }

namespace F2 {

enum class ZrDealDirection : std::int32_t { CALL = 0, PUT = 1 };
enum class DealType : std::int32_t { LONG = 0, SHORT = 1 };
enum class ZrPositionSourceType : std::int32_t { CORE = 1, TRADING = 2, BINARY_OPTIONS = 3, TRADING_FX_OPTION = 4 };
enum class PositionCurrencyConversionModel : std::int32_t { EXPLICIT = 1, PARTIAL = 2 };
enum class ZrPositionCloseReason : std::int32_t {
    DEFAULT = 0, EXPIRED = 1, TAKE_PROFIT = 2, STOP_LOSE = 3, OVERNIGHT = 4, WITHDRAW = 5, CANCELLED = 6,
    MARGIN_ERASE = 7, LOOSE = 8, EQUAL = 9, WIN = 10, SOLD = 11, BY_ADMIN = 12, CANCELLED_BY_SYSTEM = 13,
    CANCELLED_BY_MARKET_MAKER = 14, TRAILING_STOP = 16,
};
enum class ZrCountryIds : std::int32_t { BOUVET_ISLAND = 29, CHINA = 43, COCOS_ISLAND = 45, RUSSIA = 165, GREAT_BRITAIN = 206, ZAMBIA = 218 };
enum class ZrDealStatus : std::int32_t { OPEN = 1, CANCELED = 2, SOLD = 3, EXPIRED = 4, CANCELLED_BY_SYSTEM = 5, EQUAL = 6, WIN = 7, LOOSE = 8 };
enum class ZrPlotLayers : std::int32_t { LAYER_1 = 10, LAYER_2 = 20, LAYER_3 = 30 };
enum class ZrOrderSide : std::int32_t { BUY = 1, SELL = 2 };
enum class CalculationMode : std::int32_t { FOREX = 0, CFD = 1 };
enum class Execution : std::int32_t { MARKET = 0 };
enum class ZrOrderType : std::int32_t { MARKET = 1, LIMIT = 2, STOP = 3, MARKET_ON_OPEN = 4 };
enum class OrderTimeInForce : std::int32_t { IOC = 1, GTC = 2 };
enum class ZrOrderStatus : std::int32_t { PENDING_NEW = 1, NEW = 2, PARTIALLY_FILLED = 3, FILLED = 4, CANCELED = 5, PENDING_CANCEL = 6, REJECTED = 7 };
enum class ZrOptionRollOverStatus : std::int32_t { NONE = 0, ROLLING_OVER = 1, ROLLED_OVER = 2, PRE_ROLLOVER = 3, ROLLOVER_CANCELED = 4, ROLLOVER_FAILED = 5 };
enum class ZrOrderExeStatus : std::int32_t { PENDING_NEW = 1, NEW = 2, TRADE = 3, CANCELED = 5, PENDING_CANCEL = 6, REJECTED = 7 };
enum class ZrPositionLastChangeReason : std::int32_t { ORDER = 0, MARGIN = 1, OVERNIGHT = 2 };
enum class ZrBalanceType : std::int32_t { NONE = 0, REAL = 1, TOURNAMENT = 2, PRACTICE = 4 };
enum class ZrDayOfTheWeek : std::int32_t { MON = 1, TUE = 2, WED = 3, THU = 4, FRI = 5, SAT = 6, SUN = 7 };
enum class ZrProTraderStatus : std::int32_t { NONE = 0, APPROVED = 1, DECLINED = 2, PENDING = 3, INITIATED = 4, NEED_ACTION = 5 };
enum class ZrLimitType : std::int32_t { PERCENT = 0, DIFF = 1, PRICE = 2, PIPS = 4, NONE = 5, DELTA = 6, PNL = 7 };
enum class ZrWidgetType : std::int32_t { Wt_None = 0, Wt_TradersMood = 1, Wt_HLValues = 2, Wt_Volume = 5, Wt_EventsOnPlot = 7 };
// Trading-phase letter of quote and candle messages.
enum class TradingPhase : std::int32_t { T = 0, P = 1, I = 2, A = 3, C = 4, U = 5 };
enum class PivotName : std::int32_t { CLASSIC = 1, FIBONACCI = 2, CAMARILLA = 3, WOODIE = 4, DEMARK = 5 };
enum class LeftPanelType : std::int32_t {
    NONE = 0, WELCOME_TO_DO = 1, PORTFOLIO = 2, HISTORY = 3, CHAT = 4, LEADERBOARD = 5, PROMO = 6, MARKET_ANALYSIS = 7,
    TOURNAMENTS = 8, FAQ = 9, TUTORIALS = 10, SHOW_MORE = 11, ALERTS = 12, APP_SETTINGS = 13, ASSET_SELECTOR = 14,
    WEBINARS = 15,
};
enum class MarketAnalysisIndex : std::int32_t { MARKET_NEWS = 0, ECONOMIC_CALENDAR = 1, EARNINGS_CALENDAR = 2, CRYPTO_CALENDAR = 3 };
enum class SettingsPageType : std::int32_t { PROFILE = 0, BASIC = 1, TRADING = 2, HOTKEYS = 3, NOTIFICATIONS = 4, ACCOUNT = 5, PRIVACY = 6, ABOUT = 7 };
enum class ChartPriceType : std::int32_t { ASK = 0, BID = 1, MID = 2 };

// Why an exchange order ended; travels as a number, so it has no name table.
enum class ExchangeOrderReason : std::int32_t { NONE = 0, BOUGHT = 1, SOLD = 2, EXPIRED = 3 };

namespace LeaderboardV2 {
enum class LeaderboardType : std::int32_t { GENERAL = 0, VIP = 1, ALL = 2 };
enum class LeaderboardInstrumentType : std::int32_t { OPTION = 0, FOREX = 1, CFD = 2, CRYPTO = 3, ALL = 4 };

// Whether a leaderboard position lies in the top of that kind of leaderboard.
bool isUserInTop(std::int32_t position, LeaderboardType type);
} // namespace LeaderboardV2

// Whether the instrument type is one the table names.
bool optionTypeExists(ZrOptionType type);

// Translation key of an exchange order's end reason; "" for none.
std::string getExchangeOrderReasonKey(ExchangeOrderReason reason);

} // namespace F2

F2_DECLARE_ENUM_TABLE(F2::ZrOptionType)
F2_DECLARE_ENUM_TABLE(F2::ZrDealDirection)
F2_DECLARE_ENUM_TABLE(F2::DealType)
F2_DECLARE_ENUM_TABLE(F2::ZrPositionSourceType)
F2_DECLARE_ENUM_TABLE(F2::PositionCurrencyConversionModel)
F2_DECLARE_ENUM_TABLE(F2::ZrPositionCloseReason)
F2_DECLARE_ENUM_TABLE(F2::ZrCountryIds)
F2_DECLARE_ENUM_TABLE(F2::ZrDealStatus)
F2_DECLARE_ENUM_TABLE(F2::ZrPlotLayers)
F2_DECLARE_ENUM_TABLE(F2::ZrOrderSide)
F2_DECLARE_ENUM_TABLE(F2::CalculationMode)
F2_DECLARE_ENUM_TABLE(F2::Execution)
F2_DECLARE_ENUM_TABLE(F2::ZrOrderType)
F2_DECLARE_ENUM_TABLE(F2::OrderTimeInForce)
F2_DECLARE_ENUM_TABLE(F2::ZrOrderStatus)
F2_DECLARE_ENUM_TABLE(F2::ZrOptionRollOverStatus)
F2_DECLARE_ENUM_TABLE(F2::ZrOrderExeStatus)
F2_DECLARE_ENUM_TABLE(F2::ZrPositionLastChangeReason)
F2_DECLARE_ENUM_TABLE(F2::ZrBalanceType)
F2_DECLARE_ENUM_TABLE(F2::ZrDayOfTheWeek)
F2_DECLARE_ENUM_TABLE(F2::ZrProTraderStatus)
F2_DECLARE_ENUM_TABLE(F2::ZrLimitType)
F2_DECLARE_ENUM_TABLE(F2::ZrWidgetType)
F2_DECLARE_ENUM_TABLE(F2::TradingPhase)
F2_DECLARE_ENUM_TABLE(F2::PivotName)
F2_DECLARE_ENUM_TABLE(F2::LeftPanelType)
F2_DECLARE_ENUM_TABLE(F2::MarketAnalysisIndex)
F2_DECLARE_ENUM_TABLE(F2::SettingsPageType)
F2_DECLARE_ENUM_TABLE(F2::ChartPriceType)
F2_DECLARE_ENUM_TABLE(F2::LeaderboardV2::LeaderboardType)
F2_DECLARE_ENUM_TABLE(F2::LeaderboardV2::LeaderboardInstrumentType)
