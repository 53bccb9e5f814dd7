#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "custom_elements/ZrActiveCategory.h"
#include "f2/l10n/FormatString.h"
#include "f2/l10n/LocalizationSeam.h"
#include "model/display/InstrumentDisplay.h"

using namespace F2;

namespace {

int g_lookups = 0;

// Every key translates to itself in brackets, so a test sees which key was asked.
const l10n::FormatString& bracketed(std::string_view key)
{
    static std::map<std::string, l10n::FormatString, std::less<>> texts;
    ++g_lookups;
    auto found = texts.find(key);
    if (found == texts.end())
        found = texts.emplace(std::string(key), l10n::FormatString("[" + std::string(key) + "]")).first;
    return found->second;
}

class InstrumentDisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        l10n::SetTranslationLookup(&bracketed);
        ZrActiveCategory::clear();
        g_lookups = 0;
    }
    void TearDown() override
    {
        l10n::SetTranslationLookup(nullptr);
        ZrActiveCategory::clear();
    }
};

} // namespace

TEST_F(InstrumentDisplayTest, TypeNamesAndCfdCategories)
{
    struct Case {
        int type;
        const char* key;
    };
    for (const Case& c : {Case{1, "desktop.binary"}, Case{3, "desktop.binary"}, Case{18, "desktop.binary"},
                          Case{7, "desktop.categories_digital"}, Case{9, "desktop.forex"},
                          Case{10, "desktop.platform.choose.crypto"}, Case{17, "desktop.platform.choose.crypto"},
                          Case{12, "desktop.choose.fx_single"}, Case{15, "desktop.platform.choose.forex"},
                          Case{19, "desktop.blitz"}, Case{999, "desktop.choose.boom_options"}}) {
        EXPECT_EQ(getInstrumentTypeDisplayData(static_cast<ZrOptionType>(c.type), 1), std::string("[") + c.key + "]")
            << c.type;
    }

    struct CategoryCase {
        const char* category;
        const char* key;
    };
    for (const CategoryCase& c : {CategoryCase{"", "desktop.choose.cat_stock_single"},
                                  CategoryCase{"Stock", "desktop.choose.cat_stock_single"},
                                  CategoryCase{"Intraday Forex", "desktop.choose.cat_intraday forex_single"},
                                  CategoryCase{"Commodity", "desktop.choose.cat_commodity_single"}}) {
        ZrActiveCategory::setActiveCategory(5, ZrOptionType::CFD, c.category);
        ZrActiveCategory::setActiveCategory(5, ZrOptionType::MARGINAL_CFD, c.category);
        EXPECT_EQ(getInstrumentTypeDisplayData(ZrOptionType::CFD, 5), std::string("[") + c.key + "]") << c.category;
        EXPECT_EQ(getInstrumentTypeDisplayData(ZrOptionType::MARGINAL_CFD, 5), std::string("[") + c.key + "]");
    }

    g_lookups = 0;
    EXPECT_EQ(getInstrumentTypeDisplayData(static_cast<ZrOptionType>(2), 5), "");
    EXPECT_EQ(getInstrumentTypeDisplayData(ZrOptionType::UNKNOWN, 5), "");
    EXPECT_EQ(g_lookups, 0);
}

TEST(PositionIdDisplayTest, PrefixTable)
{
    const char* prefixes[] = {"U", "B", "U", "B", "U", "U", "U", "D", "C", "F",
                              "CR", "E", "FX", "CRF", "M", "F", "C", "CR", "EO", "BL"};
    for (int value = 0; value < 20; ++value)
        EXPECT_EQ(getPositionIdDisplayData(static_cast<ZrOptionType>(value), 7), std::string(prefixes[value]) + "7");
    EXPECT_EQ(getPositionIdDisplayData(ZrOptionType::BINARY, 12345), "B12345");
    EXPECT_EQ(getPositionIdDisplayData(ZrOptionType::BOOM, 1), "U1");
    EXPECT_EQ(getPositionIdDisplayData(static_cast<ZrOptionType>(-1), 1), "U1");
    EXPECT_EQ(getPositionIdDisplayData(static_cast<ZrOptionType>(20), 18446744073709551615ULL), "U18446744073709551615");
}

TEST(MaxTabsCountTest, DesktopAndWebMobileLayouts)
{
    EXPECT_EQ(getMaxTabsCount(), 9u);
    EXPECT_EQ(getMaxTabsCount(TabsBarLayout{false, true, 10, 0}), 9u);

    // Short tabs: fixed parts 30 (add button) + 12 + 149; each tab 48 + 6.
    struct Case {
        bool shortTabs;
        float top;
        unsigned tabs;
    };
    const float inf = std::numeric_limits<float>::infinity();
    for (const Case& c : {Case{true, 191, 1}, Case{true, 191 + 53, 1}, Case{true, 191 + 54, 2}, Case{true, 100000, 9},
                          Case{true, -500, 1}, Case{true, inf, 9}, Case{true, std::nanf(""), 1},
                          Case{false, 30 + 146, 1}, Case{false, 30 + 2 * 146, 2}, Case{false, 30 + 145, 1},
                          Case{false, 100000, 9}, Case{false, -5, 1}}) {
        EXPECT_EQ(getMaxTabsCount(TabsBarLayout{true, c.shortTabs, c.top, 30}), c.tabs) << c.shortTabs << " " << c.top;
    }
}
