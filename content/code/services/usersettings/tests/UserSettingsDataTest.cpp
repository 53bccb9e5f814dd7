#include <gtest/gtest.h>

#include "services/usersettings/UserSettingsData.h"
#include "views/ZrViewWidgetHintPanel.h"

using namespace F2;

namespace {
class UserSettingsDataTest : public ::testing::Test {
protected:
    void SetUp() override { ZrViewWidgetHintPanel::clear(); }
    void TearDown() override { ZrViewWidgetHintPanel::clear(); }
};

UserTradingSettingsData trading(ZrWidgetEnableMap widgets)
{
    return UserTradingSettingsData(std::move(widgets), IImmutableFinisherField{});
}
} // namespace

TEST_F(UserSettingsDataTest, WidgetsWithoutAnEntry)
{
    const auto settings = trading({});
    for (int type : {1, 3, 7, 8, 9, 999, 2})
        EXPECT_TRUE(settings.isWidgetEnabledForType(ZrWidgetType::Wt_TradersMood, static_cast<ZrOptionType>(type))) << type;
    EXPECT_FALSE(settings.isWidgetEnabledForType(ZrWidgetType::Wt_TradersMood, ZrOptionType::UNKNOWN));
    EXPECT_FALSE(settings.isWidgetEnabledForType(ZrWidgetType::Wt_Volume, ZrOptionType::BINARY));
    EXPECT_FALSE(settings.isWidgetEnabled(ZrWidgetType::Wt_TradersMood));
}

TEST_F(UserSettingsDataTest, WidgetsSwitchedOnFollowTheirDescriptions)
{
    const auto settings = trading({{ZrWidgetType::Wt_HLValues, true}, {ZrWidgetType::Wt_Volume, false},
                                   {ZrWidgetType::Wt_TradersMood, true}});
    EXPECT_TRUE(settings.isWidgetEnabled(ZrWidgetType::Wt_HLValues));
    EXPECT_FALSE(settings.isWidgetEnabled(ZrWidgetType::Wt_Volume));
    ZrViewWidgetHintPanel::setWidgetInfo(ZrWidgetType::Wt_HLValues, true,
                                         std::make_shared<const ZrWidgetInfo>(ZrWidgetInfo{"hl", {ZrOptionType::BINARY, ZrOptionType::CFD}}));
    ZrViewWidgetHintPanel::setWidgetInfo(ZrWidgetType::Wt_Volume, true,
                                         std::make_shared<const ZrWidgetInfo>(ZrWidgetInfo{"v", {ZrOptionType::CFD}}));
    EXPECT_TRUE(settings.isWidgetEnabledForType(ZrWidgetType::Wt_HLValues, ZrOptionType::TURBO));
    EXPECT_TRUE(settings.isWidgetEnabledForType(ZrWidgetType::Wt_HLValues, ZrOptionType::CFD));
    EXPECT_FALSE(settings.isWidgetEnabledForType(ZrWidgetType::Wt_HLValues, ZrOptionType::DIGITAL));
    EXPECT_FALSE(settings.isWidgetEnabledForType(ZrWidgetType::Wt_Volume, ZrOptionType::CFD)) << "switched off";
    // On but without a description: the default rule.
    EXPECT_TRUE(settings.isWidgetEnabledForType(ZrWidgetType::Wt_TradersMood, ZrOptionType::DIGITAL));
    EXPECT_FALSE(settings.isWidgetEnabledForType(ZrWidgetType::Wt_TradersMood, ZrOptionType::UNKNOWN));
}

TEST_F(UserSettingsDataTest, FavouritesFlagsAndPlotterLimits)
{
    const UserFavAssetsSettingsData favourites(
        {std::make_shared<const ZrFavoritOptionData>(5, ZrOptionType::BINARY, IImmutableFinisherField{}),
         std::make_shared<const ZrFavoritOptionData>(6, ZrOptionType::DIGITAL, IImmutableFinisherField{})},
        IImmutableFinisherField{});
    EXPECT_TRUE(favourites.isOptionFavorite(5, ZrOptionType::TURBO));
    EXPECT_TRUE(favourites.isOptionFavorite(5, ZrOptionType::BINARY));
    EXPECT_FALSE(favourites.isOptionFavorite(5, ZrOptionType::DIGITAL));
    EXPECT_TRUE(favourites.isOptionFavorite(6, ZrOptionType::DIGITAL));
    EXPECT_FALSE(favourites.isOptionFavorite(6, ZrOptionType::BINARY));
    EXPECT_FALSE(favourites.isOptionFavorite(7, ZrOptionType::BINARY));

    for (int fixed : {0, -1})
        EXPECT_EQ(ZrConfigurationGridSchemeData(fixed, IImmutableFinisherField{}).getOpenPlottersLimit(), 999);
    EXPECT_EQ(ZrConfigurationGridSchemeData(4, IImmutableFinisherField{}).getOpenPlottersLimit(), 4);

    const auto flag7 = enumFromString<ZrConfigFlags>("is_active_selector_sorting_done");
    const UserCommonSettingsData common({enumFromString<ZrConfigFlags>("is_sort_droped_by_popularity_as")},
                                        IImmutableFinisherField{});
    EXPECT_TRUE(common.hasFlag(flag7));
    EXPECT_FALSE(common.hasFlag(ZrConfigFlags::AUTO_MARGIN));
    const ZrConfigurationData older({ZrConfigFlags::AUTO_MARGIN, flag7}, IImmutableFinisherField{});
    EXPECT_TRUE(older.hasFlag(ZrConfigFlags{7}));
    EXPECT_FALSE(older.hasFlag(ZrConfigFlags::TRAILING_STOP));
}
