#include "f2/l10n/details/PluralForms.h"

#include <cmath>
#include <cstdint>
#include <string_view>

#include "f2/l10n/LocalizationSeam.h"

namespace F2::l10n::details {

namespace {

enum class Form { Zero = 0, One = 1, Two = 2, Few = 3, Many = 4, Other = 5 };

const std::string FormNames[] = {"zero", "one", "two", "few", "many", ""};

Form OneOtherCardinalForm(double n) noexcept
{
    return n == 1.0 ? Form::One : Form::Other;
}

Form OtherCardinalForm(double) noexcept
{
    return Form::Other;
}

Form ZeroOneOtherCardinalForm(double n) noexcept
{
    return n >= 0.0 && n <= 1.0 ? Form::One : Form::Other;
}

Form SlavikCardinalForm(double n) noexcept
{
    double integral = 0;
    const double fraction = std::modf(n, &integral);
    if (fraction != 0.0 || std::isnan(n) || !(std::fabs(integral) < 9223372036854775808.0))
        return Form::Other;
    const auto i = static_cast<std::int64_t>(integral);
    const std::int64_t m10 = i % 10;
    const std::int64_t m100 = i % 100;
    if (m10 == 1 && m100 != 11)
        return Form::One;
    if (m10 >= 2 && m10 <= 4 && !(m100 >= 12 && m100 <= 14))
        return Form::Few;
    if (m10 == 0 || (m10 >= 5 && m10 <= 9) || (m100 >= 11 && m100 <= 14))
        return Form::Many;
    return Form::Other;
}

struct LocaleRule {
    std::string_view code;
    Form (*rule)(double) noexcept;
};

// The Korean code is "ko_KO" as the translations name it; French 0 is "other".
constexpr LocaleRule kRules[] = {
    {"de_DE", &OneOtherCardinalForm},
    {"fr_FR", &OneOtherCardinalForm},
    {"en_US", &OneOtherCardinalForm},
    {"es_ES", &OneOtherCardinalForm},
    {"id_ID", &OtherCardinalForm},
    {"it_IT", &OneOtherCardinalForm},
    {"ko_KO", &OtherCardinalForm},
    {"pt_PT", &OneOtherCardinalForm},
    {"ru_RU", &SlavikCardinalForm},
    {"sv_SE", &OneOtherCardinalForm},
    {"zh_CN", &OtherCardinalForm},
    {"tr_TR", &OneOtherCardinalForm},
    {"vi_VN", &OtherCardinalForm},
    {"hi_IN", &ZeroOneOtherCardinalForm},
};

} // namespace

const std::string& PluralForms::GetCardinalForm(const std::string& localeCode, double number)
{
    for (const LocaleRule& entry : kRules)
        if (entry.code == localeCode)
            return FormNames[static_cast<int>(entry.rule(number))];
    return FormNames[static_cast<int>(Form::Other)];
}

const std::string& PluralForms::GetCardinalForm(double number)
{
    return GetCardinalForm(GetProcessLocaleCode(), number);
}

} // namespace F2::l10n::details
