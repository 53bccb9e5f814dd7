#include "model/display/InstrumentDisplay.h"

#include <algorithm>
#include <array>
#include <fmt/format.h>

#include "controllers/grid/ChartTabs.h"
#include "custom_elements/ZrActiveCategory.h"
#include "f2/l10n/FormatString.h"
#include "model/Features.h"
#include "model/NumericCast.h"
#include "mv/utils/MVStringUtils.h"
#include "services/features/FeatureFunctions.h"
#include "utils/platform/PlatformUtils.h"
#include "views/ViewMain.h"
#include "views/ZrViewManager.h"

namespace F2 {

namespace {

std::string cfdCategoryKey(ZrOptionType type, std::int32_t assetId)
{
    const auto record = ZrActiveCategory::getActiveCategory(assetId, type);
    const std::string category = record ? record->getCategory() : std::string();
    if (category.empty() || category == Constants::CFD::defaultCFDCategory)
        return "desktop.choose.cat_stock_single";
    return "desktop.choose.cat_" + MVStringUtils::toLowerCase(category) + "_single";
}

constexpr std::array<const char*, 20> PositionPrefixes{"U", "B",  "U", "B",   "U", "U",  "U",  "D",  "C",  "F",
                                                       "CR", "E", "FX", "CRF", "M", "F",  "C",  "CR", "EO", "BL"};

constexpr unsigned kMaxTabs = 9;

} // namespace

std::string getInstrumentTypeDisplayData(ZrOptionType type, std::int32_t assetId)
{
    std::string key;
    switch (type) {
    case ZrOptionType::BINARY:
    case ZrOptionType::TURBO:
    case ZrOptionType::EXCHANGE:
        key = "desktop.binary";
        break;
    case ZrOptionType::DIGITAL:
        key = "desktop.categories_digital";
        break;
    case ZrOptionType::CFD:
    case ZrOptionType::MARGINAL_CFD:
        key = cfdCategoryKey(type, assetId);
        break;
    case ZrOptionType::FOREX:
        key = "desktop.forex";
        break;
    case ZrOptionType::CRYPTO:
    case ZrOptionType::MARGINAL_CRYPTO:
        key = "desktop.platform.choose.crypto";
        break;
    case ZrOptionType::FX:
        key = "desktop.choose.fx_single";
        break;
    case ZrOptionType::MARGINAL_FOREX:
        key = "desktop.platform.choose.forex";
        break;
    case ZrOptionType::BLITZ:
        key = "desktop.blitz";
        break;
    case ZrOptionType::BOOM:
        key = "desktop.choose.boom_options";
        break;
    default:
        return {};
    }
    return LOC(key);
}

std::string getPositionIdDisplayData(ZrOptionType type, std::uint64_t positionId)
{
    // Types past the table (boom options among them) and negative values show "U".
    const auto value = static_cast<std::int64_t>(static_cast<std::int32_t>(type));
    const char* prefix =
        value >= 0 && value < static_cast<std::int64_t>(PositionPrefixes.size()) ? PositionPrefixes[static_cast<std::size_t>(value)] : "U";
    return fmt::format("{}{}", prefix, positionId);
}

bool isShortTabsSupported()
{
    return isFeatureEnabled(Constants::Features::ShortTabs);
}

bool isShortTabsMode()
{
    return isShortTabsSupported() && isWebMobile();
}

unsigned getMaxTabsCount()
{
    TabsBarLayout layout;
    layout.webMobile = isWebMobile();
    // Only web mobile reads the rest.
    if (layout.webMobile) {
        layout.shortTabs = isShortTabsSupported();
        if (const auto view = ZrViewManager::instance().getViewMain()) {
            layout.topScrollWidth = view->getTopScrollWidth();
            layout.addPlotWidth = view->getAddPlotWidth();
        }
    }
    return getMaxTabsCount(layout);
}

unsigned getMaxTabsCount(const TabsBarLayout& layout)
{
    if (!layout.webMobile)
        return kMaxTabs;
    float available = layout.topScrollWidth - layout.addPlotWidth;
    float perTab = getTabWidth() + getTabMargin(false);
    if (layout.shortTabs) {
        available -= getTabMargin(false) + getShortTabsWidth(true, false);
        perTab = getShortTabsWidth(false, false) + getTabMargin(true);
    }
    // Room for no tab at all when the fixed parts do not fit; huge or NaN widths saturate.
    std::int64_t fitting = available > 0 ? saturatingCast<std::int64_t>(static_cast<double>(available / perTab)) : 0;
    fitting = std::min<std::int64_t>(fitting, kMaxTabs);
    const std::int64_t count = layout.shortTabs ? fitting + 1 : fitting;
    if (count < 1)
        return 1;
    return count > static_cast<std::int64_t>(kMaxTabs) ? kMaxTabs : static_cast<unsigned>(count);
}

} // namespace F2
