#pragma once

// Analytics event and parameter names, grouped by the part of the client that sends them.

#include <chrono>

namespace F2::Analytic {

namespace BalanceInfo {
inline constexpr char DEPOSIT[] = "right-panel_balance-popup-deposit";
inline constexpr char WITHDRAW[] = "right-panel_balance-popup-withdraw";
} // namespace BalanceInfo

namespace Chat {
inline constexpr char RATE_SUPPORT[] = "chat_rate";
inline constexpr char SEND_MESSAGE[] = "chat_send-message";
} // namespace Chat

namespace Deposit {
inline constexpr char BALANCE_HEADER_REBUY[] = "traderoom_rebuy";
inline constexpr char BALANCE_POPUP_TOP_UP[] = "right-panel_balance-popup-top-up";
inline constexpr char DEPOSIT_FAILED_OTHER_METHODS[] = "deposit-page_failed-other-methods";
inline constexpr char DEPOSIT_FAILED_TRY_AGAIN[] = "deposit-page_failed-try-again";
inline constexpr char DEPOSIT_PAGE_CARD_HOLDER[] = "deposit-page_card-holder";
inline constexpr char DEPOSIT_PAGE_CARD_NUMBER[] = "deposit-page_card-number";
inline constexpr char DEPOSIT_PAGE_CVV[] = "deposit-page_cvv";
inline constexpr char DEPOSIT_PAGE_EXPIRY_DATE[] = "deposit-page_expiry-date";
inline constexpr char DEPOSIT_PAGE_FEEDBACK[] = "deposit-page_feedback";
inline constexpr char DEPOSIT_SUCCESS_TRADE[] = "deposit-page_success-trade";
inline constexpr char INSUFFICIENT_FUNDS_NOTICE[] = "insufficient-funds_notification_show";
inline constexpr char INSUFFICIENT_FUNDS_NOTICE_CLICK[] = "insufficient-funds_notification_click";
inline constexpr char INSUFFICIENT_FUNDS_POPUP[] = "insufficient-funds_popup_show";
inline constexpr char KYC_DOC_APPROVED[] = "kyc-doc_approved";
inline constexpr char KYC_DOC_DECLINED[] = "kyc-doc_declined";
inline constexpr char KYC_UPLOAD_AFTER_DECLINE[] = "kyc_upload_after_decline";
inline constexpr char MAKE_DEPOSIT_CLOSE[] = "deposit-page_make-a-deposit-close";
inline constexpr char MAKE_DEPOSIT_FILL_UP[] = "deposit-page_make-a-deposit-fill-up";
inline constexpr char MAKE_DEPOSIT_SHOW[] = "deposit-page_make-a-deposit";
inline constexpr char MAKE_DEPOSIT_START_TRADING[] = "deposit-page_start-trading";
inline constexpr char MAKE_DEPOSIT_TOP_UP[] = "deposit-page_make-a-deposit-top-up";
inline constexpr char POLICY[] = "deposit-page_payment-policy";
inline constexpr char USE_PRESET[] = "deposit-page_preset-picked";
inline constexpr char VERIFY_ACCOUNT_FOR_PAY_METHOD[] = "verify_account_for_pay_method";
inline constexpr char WELCOME_FIRST_DEPOSIT[] = "deposit-first_show";
namespace ParamNames {
inline constexpr char IS_DEPOSIT[] = "is_deposit";
} // namespace ParamNames
} // namespace Deposit

namespace FirstSteps {
inline constexpr char CLICK_EMAIL_DONE[] = "first-steps_email-done";
inline constexpr char CLICK_VIDEO[] = "first-steps_video";
} // namespace FirstSteps

namespace Indicators {
inline constexpr char ALL_INDICATORS_DELETED[] = "chart_all-indicator_deleted";
inline constexpr char ALL_SIGNALS_DELETED[] = "chart_all-signal_deleted";
inline constexpr char CHART_INDICATOR_ADDED[] = "chart_indicator_added";
inline constexpr char CHART_INDICATOR_DELETED[] = "chart_indicator_deleted";
inline constexpr char CHART_LINE_ADDED[] = "chart_line_added";
inline constexpr char CHART_LINE_DELETED[] = "chart_line_deleted";
inline constexpr char CHART_SIGNAL_DELETED[] = "chart_signal_deleted";
} // namespace Indicators

namespace Monitoring {
inline constexpr char MONITORING_CONNECTION_LOST[] = "ws-connection-lost";
inline constexpr char MONITORING_INIT_APP[] = "init-app";
inline constexpr char MONITORING_PERFORMANCE[] = "performance";
} // namespace Monitoring

namespace PlotSettings {
inline constexpr char CHART_SCALE_CHANGE_BUTTON[] = "chart_chart-scale-changed-button";
} // namespace PlotSettings

namespace Portfolio {
inline constexpr char SELL_POSITION_GROUP[] = "portfolio_sell_position_group";
inline constexpr char SELL_POSITION_GROUP_CONFIRM[] = "portfolio_sell_position_group_confirm";
} // namespace Portfolio

namespace ProfilePopup {
inline constexpr char CLICK_COPY_USER_ID[] = "profile_copy-user-id";
inline constexpr char CLICK_VERIFY_IDENTITY[] = "profile_verify-identity";
} // namespace ProfilePopup

namespace Settings {
inline constexpr char GENERATE_NAME[] = "settings_privacy-generate-name";
inline constexpr char MARGIN_DIALOG_ERROR_OPEN[] = "margin-trading_error";
inline constexpr char MARGIN_DIALOG_OPEN[] = "margin-trading_enable";
inline constexpr char MARGIN_PORTFOLIO_BALANCE_ENABLE[] = "portfolio_margin-trading-enable";
inline constexpr char MARGIN_PORTFOLIO_BALANCE_ENABLE_CLOSE[] = "portfolio_margin-trading-enable-close";
inline constexpr char SHOW_SELECTED_ASSET[] = "settings_privacy-selected-asset-to-users";
inline constexpr char USE_REAL_NAME[] = "settings_privacy-use-real-name";
} // namespace Settings

namespace TPSL {
inline constexpr char TPSL_ACCEPT[] = "tpsl-limits_accept";
} // namespace TPSL

namespace Templates {
inline constexpr char SAVE_TEMPLATE[] = "templates_save";
} // namespace Templates

namespace Tooltip {
// A tooltip shown for less is not reported.
inline constexpr std::chrono::milliseconds MIN_DURATION{200};
inline constexpr char ASSET_SELECTOR_SPREAD[] = "question-mark_asset-selector-spread";
inline constexpr char CHART_ASKBID[] = "question-mark_askbid";
inline constexpr char CUSTODIAN_PORTFOLIO[] = "question-mark_custodian-portfolio";
inline constexpr char OVERNIGHT_PORTFOLIO[] = "question-mark_overnight-portfolio";
inline constexpr char OVERNIGHT_SCHEDULE[] = "question-mark_overnight-about-position-history";
inline constexpr char PENDING_STOP_LOSS[] = "question-mark_pending-loss";
inline constexpr char PENDING_TAKE_PROFIT[] = "question-mark_pending-profit";
inline constexpr char PIP_VALUE_INFO[] = "question-mark_pip-value-info";
inline constexpr char POINT_VALUE_INFO[] = "question-mark_point-value-info";
inline constexpr char POSITION_HISTORY_CUSTODIAN_SCHEDULE[] = "question-mark_position-history-custodian-schedule";
inline constexpr char TPSL_KEEP_OPEN[] = "question-mark_tpsl-keep-open";
inline constexpr char TPSL_STOP_LOSS[] = "question-mark_tpsl-loss";
inline constexpr char TPSL_TAKE_PROFIT[] = "question-mark_tpsl-profit";
inline constexpr char TPSL_TRAILING_STOP[] = "question-mark_tpsl-trailing-stop";
} // namespace Tooltip

namespace Tournaments {
inline constexpr char OPEN_TOURNAMENT[] = "tournaments_open-tournament";
inline constexpr char PARTICIPATE[] = "tournaments_tournament-participate";
inline constexpr char VIEW_PRIZE_POOL[] = "tournaments_tournament-prize-pool";
} // namespace Tournaments

namespace VipManager {
inline constexpr char CHOOSE_TIME_POPUP[] = "choose-time_show";
inline constexpr char CHOOSE_TIME_SELECT_VALUE[] = "choose-time_tap-time";
inline constexpr char POPUP_MANAGER_RATE[] = "vip-manager_rate-popup-show";
inline constexpr char SUBMIT_MANAGER_RATE[] = "vip-manager_rate-popup-submit";
inline constexpr char TRAINING_BOOK_NOW[] = "vip-manager_training-book";
inline constexpr char TRAINING_TOGGLE[] = "vip-manager_training-collapse";
} // namespace VipManager

namespace Widgets {
inline constexpr char CHANGE_WIDGET_PARAMS[] = "widgets_change";
inline constexpr char SWITCH_WIDGET_STATE[] = "widgets_switch";
} // namespace Widgets

} // namespace F2::Analytic
