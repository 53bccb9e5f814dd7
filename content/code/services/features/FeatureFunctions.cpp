#include "services/features/FeatureFunctions.h"

#include <atomic>

#include "f2/core/AppCoreCommon.h"
#include "model/Features.h"
#include "mv/utils/log/Logger.h"
#include "services/features/IFeaturesService.h"
#include "services/registry/ServiceManager.h"

namespace F2 {

namespace {

const std::string& emptyText()
{
    static const std::string empty;
    return empty;
}

services::IFeaturesService* featuresService()
{
    AppCoreCommon* core = AppCoreCommon::instance();
    services::ServiceManager* manager = core ? core->getServiceManager() : nullptr;
    auto* service = manager ? manager->get<services::IFeaturesService>() : nullptr;
    if (!service) {
        static std::atomic<bool> reported{false};
        if (!reported.exchange(true))
            GetLogger()->error("Feature flag asked with no feature service registered");
    }
    return service;
}

} // namespace

bool isFeatureEnabled(std::string_view name)
{
    auto* service = featuresService();
    return service && service->isFeatureEnabled(name);
}

bool isFeatureEnabled(std::string_view name, int version)
{
    auto* service = featuresService();
    return service && service->isFeatureEnabled(name, version);
}

std::string_view featureNameOf(ZrOptionType type)
{
    namespace N = Constants::Features;
    switch (type) {
    case ZrOptionType::BINARY:
    case ZrOptionType::TURBO:
        return N::InstrumentBinary;
    case ZrOptionType::DIGITAL:
        return N::InstrumentDigital;
    case ZrOptionType::CFD:
        return N::InstrumentCFD;
    case ZrOptionType::FOREX:
        return N::InstrumentForex;
    case ZrOptionType::CRYPTO:
        return N::InstrumentCrypto;
    case ZrOptionType::FX:
        return N::InstrumentFX;
    case ZrOptionType::MARGINAL_FOREX:
        return N::InstrumentMarginForex;
    case ZrOptionType::MARGINAL_CFD:
        return N::InstrumentMarginCFD;
    case ZrOptionType::MARGINAL_CRYPTO:
        return N::InstrumentMarginCrypto;
    case ZrOptionType::EXCHANGE:
        return N::InstrumentExchange;
    case ZrOptionType::BLITZ:
        return N::InstrumentBlitz;
    case ZrOptionType::BOOM:
        return N::BoomOptions;
    default:
        return {};
    }
}

bool isFeatureEnabled(ZrOptionType type)
{
    const std::string_view name = featureNameOf(type);
    return !name.empty() && isFeatureEnabled(name);
}

bool isFeatureNotDisabled(std::string_view name)
{
    auto* service = featuresService();
    if (!service || !service->isFeaturesInitialized())
        return false;
    auto record = service->getFeature(name);
    return record && record->status != "disabled";
}

bool isFeaturesInitialized()
{
    auto* service = featuresService();
    return service && service->isFeaturesInitialized();
}

const std::string& getFeatureStatus(std::string_view name)
{
    auto* service = featuresService();
    return service ? service->getFeatureStatusRef(name) : emptyText();
}

std::string getFeatureParams(std::string_view name)
{
    auto* service = featuresService();
    if (!service)
        return {};
    auto record = service->getFeature(name);
    return record ? record->params : std::string();
}

bool isFeatureEnabledOn(std::string_view name)
{
    const std::string& status = getFeatureStatus(name);
    return status == "enabled_on" || status == "enabled-on";
}

bool isFeatureBrandNew(std::string_view name)
{
    return getFeatureStatus(name) == "enabled_new";
}

} // namespace F2
