#include "f2/l10n/details/PluralForms.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "f2/l10n/LocalizationSeam.h"

namespace F2::l10n::details {
namespace {

TEST(PluralFormsTest, CategoriesByLanguage)
{
    struct Case {
        std::string locale;
        std::vector<double> numbers;
        std::string category;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"en_US", {1}, "one"},
        {"en_US", {0, 2, 21, 1.5, -1, nan}, ""},
        {"de_DE", {1}, "one"},
        {"fr_FR", {0, 2}, ""},
        {"fr_FR", {1}, "one"},
        {"es_ES", {1}, "one"},
        {"it_IT", {1}, "one"},
        {"pt_PT", {1}, "one"},
        {"sv_SE", {1}, "one"},
        {"tr_TR", {1}, "one"},
        {"tr_TR", {2}, ""},
        {"ru_RU", {1, 21, 101}, "one"},
        {"ru_RU", {2, 3, 4, 22, 104}, "few"},
        {"ru_RU", {0, 5, 11, 12, 14, 25, 111, 112, -10}, "many"},
        {"ru_RU", {1.5, -1, -2, nan}, ""},
        {"hi_IN", {0, 1, 0.5}, "one"},
        {"hi_IN", {2, -1, nan}, ""},
        {"zh_CN", {0, 1, 2, 5}, ""},
        {"id_ID", {0, 1, 2, 5}, ""},
        {"ko_KO", {0, 1, 2, 5}, ""},
        {"vi_VN", {0, 1, 2, 5}, ""},
        {"ko_KR", {1}, ""},
        {"en_GB", {1}, ""},
        {"pt_BR", {1}, ""},
        {"en", {1}, ""},
        {"EN_US", {1}, ""},
        {"", {1}, ""},
    };
    for (const Case& c : cases)
        for (double n : c.numbers)
            EXPECT_EQ(PluralForms::GetCardinalForm(c.locale, n), c.category) << c.locale << " " << n;
}

TEST(PluralFormsTest, OtherIsAnEmptyNameAndTheProcessLocaleDecidesByDefault)
{
    const std::string saved = GetProcessLocaleCode();
    SetProcessLocaleCode("ru_RU");
    EXPECT_EQ(PluralForms::GetCardinalForm(3), "few");
    SetProcessLocaleCode("en_US");
    EXPECT_EQ(PluralForms::GetCardinalForm(3), "");
    EXPECT_EQ(&PluralForms::GetCardinalForm(3), &PluralForms::GetCardinalForm("zh_CN", 1))
        << "names are shared static strings";
    SetProcessLocaleCode(saved);
}

} // namespace
} // namespace F2::l10n::details
