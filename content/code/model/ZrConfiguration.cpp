#include "model/ZrConfiguration.h"

using namespace F2;

#define S(value, name) {ZrAssetSortType{value}, name}
F2_DEFINE_ENUM_TABLE(ZrAssetSortType, S(0, "simple"), S(1, "name_desc"), S(2, "name_asc"), S(3, "current_price_desc"),
                     S(4, "current_price_asc"), S(5, "commission_turbo_desc"), S(6, "commission_turbo_asc"),
                     S(7, "commission_binary_desc"), S(8, "commission_binary_asc"), S(9, "spread_big_to_small"),
                     S(10, "spread_small_to_big"), S(11, "changes_big_to_small"), S(12, "changes_small_to_big"),
                     S(13, "opentime_desc"), S(14, "opentime_asc"), S(15, "volume_desc"), S(16, "volume_asc"),
                     S(17, "marketcap_desc"), S(18, "marketcap_asc"), S(19, "leverage_desc"), S(20, "leverage_asc"),
                     S(21, "nextexp_desc"), S(22, "nextexp_asc"), S(23, "optionexp_desc"), S(24, "optionexp_asc"),
                     S(25, "cur_price_profit_big_to_small"), S(26, "cur_price_profit_small_to_big"),
                     S(27, "bid_price_asc"), S(28, "bid_price_desc"), S(29, "ask_price_asc"), S(30, "ask_price_desc"))
#undef S

// 7 has two names; the first is the one written.
#define C(value, name) {ZrConfigFlags{value}, name}
F2_DEFINE_ENUM_TABLE(ZrConfigFlags, C(2, "amount_selector_lastamounts_tab"), C(3, "auto_margin"), C(4, "trailing_stop"),
                     C(10, "auto_margin_included"), C(7, "is_sort_droped_by_popularity_as"),
                     C(5, "hide_total_in_balance"), C(6, "hide_balances_in_portfolio"),
                     C(7, "is_active_selector_sorting_done"), C(8, "dont_use_3ds_by_default"),
                     C(9, "is_buy_oneclick_exchange"), C(11, "near_close_position_tpsl_notif_not_showed"),
                     C(12, "open_position_tpsl_notif_not_showed"), C(13, "init_exchange_dialog_showed"),
                     C(14, "is_notified_about_crypto_calendar"), C(15, "is_ohlc_hidden"),
                     C(16, "hide_multipliers_disabled_pro"), C(17, "switch_asset_selector_sorting_to_expiration"),
                     C(18, "is_notified_about_autotrade"), C(19, "is_accepted_strategy_risk"), C(0, "none"))
#undef C

F2_DEFINE_ENUM_TABLE(ZrBubbleInfo, {ZrBubbleInfo::INVEST, "invest"}, {ZrBubbleInfo::PERCENT, "percent"},
                     {ZrBubbleInfo::NONE, "none"})
