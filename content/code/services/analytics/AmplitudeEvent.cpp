#include "services/analytics/AmplitudeEvent.h"

#include <array>

#include "f2/core/AppCoreCommon.h"
#include "f2/core/messaging/MVMessageQueueImpl.h"
#include "services/analytics/AnalyticEvents.h"

namespace F2 {

namespace {
template <std::size_t N>
std::string_view pick(const std::array<std::string_view, N>& names, std::int32_t value)
{
    return value >= 0 && static_cast<std::size_t>(value) < N ? names[static_cast<std::size_t>(value)] : std::string_view();
}

constexpr std::array<std::string_view, 23> CategoryNames{
    "session_start", "session_end", "Sign Up", "Sign In", "Traderoom Opened", "Deposit Initiated", "Button Clicked",
    "Screen Opened", "KYC Initiated", "KYC Step", "KYC Completed", "Deposit Opened", "Withdraw Opened",
    "Payment Method Initiated", "Currency Filled", "Card Filled", "Email Filled", "Deposit Failed",
    "Deposit Validation Failed", "Verification Required", "Instant Payment Initiated", "Instant Payment Saved",
    "Deal Failed"};
constexpr std::array<std::string_view, 10> PropertyNames{
    "Deposit Method", "Deposit Method ID", "Invoice ID", "Account Type", "SignUp Type",
    "SignIn Type", "Source", "Error Code", "Localization Key", "Currency"};
constexpr std::array<std::string_view, 21> DepositSources{
    "Sidebar Menu", "Portfolio Section", "VIP Section", "Tournaments Section", "Withdrawal Section", "KYC",
    "Payment Methods Page", "Just After Registration", "Promo Popup", "Balance Selector", "Promo Code Panel",
    "Fast Deposit", "Deposit Bonus", "Insufficient Funds", "Loyalty Program", "Repeat Last Deposit", "Cashback",
    "Strategies", "Main Deposit Button", "Islamic Account", "Deeplink"};
constexpr std::array<std::string_view, 2> WithdrawalSources{"Sidebar Menu", "Balance Selector"};
constexpr std::array<std::string_view, 3> AccountTypes{"Testing", "Institutional", "Individual"};
constexpr std::array<std::string_view, 5> SignUpTypes{"Facebook", "Google", "Line", "Phone", "Email"};
constexpr std::array<std::string_view, 7> KycSources{"Sidebar Menu",
                                                     "Profile Personal Section",
                                                     "Auto Initiate After Registration",
                                                     "Deposit Attempt Restriction",
                                                     "Traderoom Notification",
                                                     "Trading Block Popup",
                                                     "Balance Selector"};
} // namespace

namespace Amplitude {
std::string_view toString(DepositSource value) { return pick(DepositSources, static_cast<std::int32_t>(value)); }
std::string_view toString(WithdrawalSource value) { return pick(WithdrawalSources, static_cast<std::int32_t>(value)); }
std::string_view toString(AccountType value) { return pick(AccountTypes, static_cast<std::int32_t>(value)); }
std::string_view toString(SignUpType value) { return pick(SignUpTypes, static_cast<std::int32_t>(value)); }
std::string_view toString(KycSource value) { return pick(KycSources, static_cast<std::int32_t>(value)); }
} // namespace Amplitude

std::string_view AmplitudeEvent::categoryName(Category category)
{
    return pick(CategoryNames, category);
}

std::string_view AmplitudeEvent::propertyName(Property property)
{
    return pick(PropertyNames, property);
}

AmplitudeEvent& AmplitudeEvent::appendPropertyText(Property property, const std::string& value)
{
    set(m_properties, std::string(propertyName(property)), json::JsonValue(value));
    return *this;
}

AmplitudeEvent& AmplitudeEvent::appendUserProperty(const std::string& name, const std::string& value)
{
    set(m_userProperties, name, json::JsonValue(value));
    return *this;
}

AmplitudeEvent& AmplitudeEvent::appendUserProperty(const std::string& name, std::int64_t value)
{
    set(m_userProperties, name, json::JsonValue(static_cast<long long>(value)));
    return *this;
}

json::JsonValue AmplitudeEvent::toJson() const
{
    json::JsonValue object = json::JsonValue::Object();
    object.setObjectMember("event_type", json::JsonValue(std::string(categoryName(m_category))));
    object.setObjectMember("event_properties", m_properties);
    object.setObjectMember("user_properties", m_userProperties);
    return object;
}

void AmplitudeEvent::send(bool immediately) const
{
    MVMessageQueueImpl* queue = analyticsBus();
    if (!queue)
        return;
    if (immediately)
        queue->executeHandlers<CommandAmplitudeAnalyticsFlush>(*this);
    else
        queue->send<EventAmplitudeAnalytics>(*this);
}

} // namespace F2
