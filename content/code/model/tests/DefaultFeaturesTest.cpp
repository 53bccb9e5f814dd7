#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "model/DefaultFeatures.h"
#include "model/Features.h"

using namespace F2;
namespace Names = F2::Constants::Features;

namespace {
std::size_t indexOf(const std::vector<Feature>& table, const std::string& name)
{
    auto it = std::find_if(table.begin(), table.end(), [&](const Feature& row) { return row.name == name; });
    return static_cast<std::size_t>(it - table.begin());
}
} // namespace

TEST(DefaultFeaturesTest, BaseTableRowsAndValues)
{
    const auto table = defaultFeatures();
    ASSERT_EQ(table.size(), 263u);
    std::set<std::string> names;
    int enabled = 0;
    for (const Feature& row : table) {
        names.insert(row.name);
        enabled += row.enabled;
        EXPECT_EQ(row.status, row.enabled ? "enabled" : "disabled") << row.name;
        if (row.name == Names::FeedButtons)
            EXPECT_EQ(row.params, "images");
        else if (row.name == Names::HiddenLocales)
            EXPECT_EQ(row.params, "[\"ar\"]");
        else
            EXPECT_EQ(row.params, "") << row.name;
        EXPECT_EQ(row.version, row.name == Names::LoyaltyProgram ? 3 : 1) << row.name;
    }
    EXPECT_EQ(names.size(), 263u);
    EXPECT_EQ(enabled, 73);
    EXPECT_EQ(table.front().name, "oneclick-deposit-dialog");
    EXPECT_EQ(table.back().name, "reorder-left-asset-categories");
    for (const char* key : {"use-left-porfolio-for-options", "bdex_allow_only_demo_trading", "promo-centre",
                            "ms-portfolio", "position-details"})
        EXPECT_EQ(names.count(key), 1u) << key;
    EXPECT_STREQ(Names::PromoCenter, "promo-centre");
    EXPECT_STREQ(Names::TICKING_PORTFOLIO, "ms-portfolio");
    EXPECT_STREQ(Names::DealInfoRightPanel, "position-details");
}

TEST(DefaultFeaturesTest, EveryRowNamesOneOfTheKnownNames)
{
    const auto& all = allFeatureNames();
    ASSERT_EQ(all.size(), 295u);
    std::set<std::string> known(all.begin(), all.end());
    EXPECT_EQ(known.size(), 295u);
    for (const Feature& row : getDefaultFeatures())
        EXPECT_EQ(known.count(row.name), 1u) << row.name;
    EXPECT_STREQ(Names::Christmas, "christmas");
    EXPECT_STREQ(Names::SiteHeart, "site-heart");
    EXPECT_STREQ(Names::CeoUserId, "ceo-user-id");
    EXPECT_STREQ(Names::GDPR_PRIVACY, "enabled-privacy");
}

TEST(DefaultFeaturesTest, BuildTableChangesRowsInPlaceAndAppendsSocialLogin)
{
    const auto base = defaultFeatures();
    const auto table = getDefaultFeatures();
    ASSERT_EQ(table.size(), 264u);
    EXPECT_EQ(std::count_if(table.begin(), table.end(), [](const Feature& row) { return row.enabled; }), 76);
    struct Changed {
        const char* name;
        const char* status;
    };
    for (const Changed& changed : {Changed{Names::ForceLoginMode, "email"}, Changed{Names::DefaultTheme, "enabled_blue"},
                                   Changed{Names::HiddenSettingsPagePrivacy, "enabled"}}) {
        const std::size_t place = indexOf(table, changed.name);
        EXPECT_EQ(place, indexOf(base, changed.name)) << changed.name;
        ASSERT_LT(place, table.size());
        EXPECT_TRUE(table[place].enabled);
        EXPECT_EQ(table[place].status, changed.status);
    }
    EXPECT_EQ(table[indexOf(table, Names::ShowSaasLogo)], base[indexOf(base, Names::ShowSaasLogo)]);
    EXPECT_EQ(table.back(), (Feature{"show-social-login", false, "google", "disabled", 1}));
}

TEST(DefaultFeaturesTest, AddOrChangeFeature)
{
    std::vector<Feature> table;
    addOrChangeFeature(table, Feature{"a", true, "", "enabled", 1});
    ASSERT_EQ(table.size(), 1u);
    addOrChangeFeature(table, Feature{"b", false, "", "disabled", 1});
    addOrChangeFeature(table, Feature{"A", false, "", "disabled", 1});
    EXPECT_EQ(table.size(), 3u);
    const auto before = table;
    addOrChangeFeature(table, table[1]);
    EXPECT_EQ(table, before);
    addOrChangeFeature(table, Feature{"b", true, "p", "enabled_x", 2});
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[1], (Feature{"b", true, "p", "enabled_x", 2}));
}
