#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "f2/json/JsonValue.h"

namespace F2 {

namespace Amplitude {
enum class DepositSource : std::int32_t {
    SidebarMenu = 0, PortfolioSection, VipSection, TournamentsSection, WithdrawalSection, Kyc, PaymentMethodsPage,
    JustAfterRegistration, PromoPopup, BalanceSelector, PromoCodePanel, FastDeposit, DepositBonus, InsufficientFunds,
    LoyaltyProgram, RepeatLastDeposit, Cashback, Strategies, MainDepositButton, IslamicAccount, Deeplink,
};
enum class WithdrawalSource : std::int32_t { SidebarMenu = 0, BalanceSelector = 1 };
enum class AccountType : std::int32_t { Testing = 0, Institutional = 1, Individual = 2 };
enum class SignUpType : std::int32_t { Facebook = 0, Google = 1, Line = 2, Phone = 3, Email = 4 };
using SignInType = SignUpType;
enum class KycSource : std::int32_t {
    SidebarMenu = 0, ProfilePersonalSection = 1, AutoInitiateAfterRegistration = 2, DepositAttemptRestriction = 3,
    TraderoomNotification = 4, TradingBlockPopup = 5, BalanceSelector = 6,
};

std::string_view toString(DepositSource value);
std::string_view toString(WithdrawalSource value);
std::string_view toString(AccountType value);
std::string_view toString(SignUpType value);
std::string_view toString(KycSource value);
} // namespace Amplitude

// One product-analytics record: a category and two property objects.
class AmplitudeEvent {
public:
    enum Category : std::int32_t {
        SessionStart = 0, SessionEnd, SignUp, SignIn, TraderoomOpened, DepositInitiated, ButtonClicked, ScreenOpened,
        KycInitiated, KycStep, KycCompleted, DepositOpened, WithdrawOpened, PaymentMethodInitiated, CurrencyFilled,
        CardFilled, EmailFilled, DepositFailed, DepositValidationFailed, VerificationRequired, InstantPaymentInitiated,
        InstantPaymentSaved, DealFailed,
    };
    enum Property : std::int32_t {
        DepositMethod = 0, DepositMethodId, InvoiceId, AccountTypeProperty, SignUpTypeProperty, SignInTypeProperty,
        Source, ErrorCode, LocalizationKey, Currency,
    };

    static std::string_view categoryName(Category category);
    static std::string_view propertyName(Property property);

    AmplitudeEvent() = default;
    explicit AmplitudeEvent(Category category) : m_category(category) {}

    // An enumeration value is written by its name; a later value under a name replaces.
    template <typename Enum>
    AmplitudeEvent& appendProperty(Property property, Enum value)
    {
        set(m_properties, std::string(propertyName(property)), json::JsonValue(std::string(Amplitude::toString(value))));
        return *this;
    }
    AmplitudeEvent& appendPropertyText(Property property, const std::string& value);
    AmplitudeEvent& appendUserProperty(const std::string& name, const std::string& value);
    AmplitudeEvent& appendUserProperty(const std::string& name, std::int64_t value);
    AmplitudeEvent& appendUserProperty(const std::string& name, int value)
    {
        return appendUserProperty(name, static_cast<std::int64_t>(value));
    }
    AmplitudeEvent& appendUserProperty(const std::string& name, const char* value)
    {
        return appendUserProperty(name, std::string(value));
    }

    Category getCategory() const { return m_category; }
    // {"event_type", "event_properties", "user_properties"}.
    json::JsonValue toJson() const;

    // false: queued as EventAmplitudeAnalytics; true: CommandAmplitudeAnalyticsFlush at once.
    void send(bool immediately) const;

private:
    static void set(json::JsonValue& object, const std::string& name, json::JsonValue value)
    {
        object.setObjectMember(name, std::move(value));
    }

    Category m_category = SessionStart;
    json::JsonValue m_properties = json::JsonValue::Object();
    json::JsonValue m_userProperties = json::JsonValue::Object();
};

} // namespace F2
