#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "model/IImmutable.h"
#include "model/ZrConfiguration.h"
#include "model/ZrEnums.h"

namespace F2 {

using ZrWidgetEnableMap = std::map<ZrWidgetType, bool>;

// The chart widgets switched on or off ("widgetsEnable").
#define ZR_FIELDS_UserTradingSettingsData(F) F(ZrWidgetEnableMap, widgetsEnable)
struct UserTradingSettingsData : IImmutable {
    F2_IMMUTABLE_RECORD(UserTradingSettingsData, ZR_FIELDS_UserTradingSettingsData)

    // The widget's stored switch; false without one.
    bool isWidgetEnabled(ZrWidgetType widget) const;
    // Whether the widget shows for the instrument type.
    bool isWidgetEnabledForType(ZrWidgetType widget, ZrOptionType type) const;
};

// One favourite: an asset under an instrument type.
#define ZR_FIELDS_ZrFavoritOptionData(F) F(std::int32_t, activeId) F(ZrOptionType, optionType)
struct ZrFavoritOptionData : IImmutable {
    F2_IMMUTABLE_RECORD(ZrFavoritOptionData, ZR_FIELDS_ZrFavoritOptionData)
};
using ZrFavoritOptionList = std::vector<std::shared_ptr<const ZrFavoritOptionData>>;

#define ZR_FIELDS_UserFavAssetsSettingsData(F) F(ZrFavoritOptionList, favoriteAssets)
struct UserFavAssetsSettingsData : IImmutable {
    F2_IMMUTABLE_RECORD(UserFavAssetsSettingsData, ZR_FIELDS_UserFavAssetsSettingsData)

    // Binary and turbo count as one: a favourite of either is a favourite of both.
    bool isOptionFavorite(std::int32_t assetId, ZrOptionType type) const;
};

using ZrConfigFlagSet = std::set<ZrConfigFlags>;
#define ZR_FIELDS_UserCommonSettingsData(F) F(ZrConfigFlagSet, alreadySettedFlags)
struct UserCommonSettingsData : IImmutable {
    F2_IMMUTABLE_RECORD(UserCommonSettingsData, ZR_FIELDS_UserCommonSettingsData)

    bool hasFlag(ZrConfigFlags flag) const { return alreadySettedFlags.count(flag) != 0; }
};

// The older configuration record.
#define ZR_FIELDS_ZrConfigurationData(F) F(std::vector<ZrConfigFlags>, alreadySettedFlags)
struct ZrConfigurationData : IImmutable {
    F2_IMMUTABLE_RECORD(ZrConfigurationData, ZR_FIELDS_ZrConfigurationData)

    bool hasFlag(ZrConfigFlags flag) const;
};

#define ZR_FIELDS_ZrConfigurationGridSchemeData(F) F(std::int32_t, fixedNumberOfPlotters)
struct ZrConfigurationGridSchemeData : IImmutable {
    F2_IMMUTABLE_RECORD(ZrConfigurationGridSchemeData, ZR_FIELDS_ZrConfigurationGridSchemeData)

    // The scheme's fixed number of charts; 999 when it fixes none.
    std::int32_t getOpenPlottersLimit() const { return fixedNumberOfPlotters > 0 ? fixedNumberOfPlotters : 999; }
};

} // namespace F2
