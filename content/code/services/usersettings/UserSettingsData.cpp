#include "services/usersettings/UserSettingsData.h"

#include <algorithm>

#include "views/ZrViewWidgetHintPanel.h"

namespace F2 {

namespace {
bool enabledWithoutEntry(ZrWidgetType widget, ZrOptionType type)
{
    // The traders' mood is on by default wherever there is an instrument.
    return widget == ZrWidgetType::Wt_TradersMood && type != ZrOptionType::UNKNOWN;
}

bool isBinaryOrTurbo(ZrOptionType type)
{
    return type == ZrOptionType::BINARY || type == ZrOptionType::TURBO;
}
} // namespace

bool UserTradingSettingsData::isWidgetEnabled(ZrWidgetType widget) const
{
    const auto found = widgetsEnable.find(widget);
    return found != widgetsEnable.end() && found->second;
}

bool UserTradingSettingsData::isWidgetEnabledForType(ZrWidgetType widget, ZrOptionType type) const
{
    const auto found = widgetsEnable.find(widget);
    if (found == widgetsEnable.end())
        return enabledWithoutEntry(widget, type);
    if (!found->second)
        return false;
    const auto info = ZrViewWidgetHintPanel::getWidgetInfo(widget, true);
    if (!info)
        return enabledWithoutEntry(widget, type);
    // Descriptions list binary for both binary and turbo.
    const ZrOptionType wanted = type == ZrOptionType::TURBO ? ZrOptionType::BINARY : type;
    return std::find(info->optionTypes.begin(), info->optionTypes.end(), wanted) != info->optionTypes.end();
}

bool UserFavAssetsSettingsData::isOptionFavorite(std::int32_t assetId, ZrOptionType type) const
{
    for (const auto& favorite : favoriteAssets) {
        if (!favorite || favorite->activeId != assetId)
            continue;
        if (favorite->optionType == type || (isBinaryOrTurbo(type) && isBinaryOrTurbo(favorite->optionType)))
            return true;
    }
    return false;
}

bool ZrConfigurationData::hasFlag(ZrConfigFlags flag) const
{
    return std::find(alreadySettedFlags.begin(), alreadySettedFlags.end(), flag) != alreadySettedFlags.end();
}

} // namespace F2
