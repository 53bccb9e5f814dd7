#include "model/DefaultFeatures.h"

#include "model/Features.h"

namespace F2 {

std::vector<Feature> defaultFeatures()
{
    std::vector<Feature> table;
    table.reserve(264);
#define KESTREL_FEATURE_ROW(Constant, key, enabled, params, version)                                                   \
    table.push_back(Feature{Constants::Features::Constant, enabled, params, (enabled) ? "enabled" : "disabled", version});
#define KESTREL_FEATURE_NAME(Constant, key)
#include "model/FeatureList.inc"
#undef KESTREL_FEATURE_ROW
#undef KESTREL_FEATURE_NAME
    return table;
}

void addOrChangeFeature(std::vector<Feature>& table, const Feature& row)
{
    for (Feature& existing : table) {
        if (existing.name == row.name) {
            existing.enabled = row.enabled;
            existing.params = row.params;
            existing.version = row.version;
            existing.status = row.status;
            return;
        }
    }
    table.push_back(row);
}

std::vector<Feature> defaultFeaturesKestrel()
{
    namespace F = Constants::Features;
    std::vector<Feature> table = defaultFeatures();
    addOrChangeFeature(table, Feature{F::ShowSaasLogo, true, "", "enabled", 1});
    addOrChangeFeature(table, Feature{F::ForceLoginMode, true, "", "email", 1});
    addOrChangeFeature(table, Feature{F::DefaultTheme, true, "", "enabled_blue", 1});
    addOrChangeFeature(table, Feature{F::HiddenSettingsPagePrivacy, true, "", "enabled", 1});
    addOrChangeFeature(table, Feature{F::ShowSocialLogin, false, "google", "disabled", 1});
    return table;
}

std::vector<Feature> getDefaultFeatures()
{
    return defaultFeaturesKestrel();
}

const std::vector<const char*>& allFeatureNames()
{
    static const std::vector<const char*> names{
#define KESTREL_FEATURE_ROW(Constant, key, enabled, params, version) Constants::Features::Constant,
#define KESTREL_FEATURE_NAME(Constant, key) Constants::Features::Constant,
#include "model/FeatureList.inc"
#undef KESTREL_FEATURE_ROW
#undef KESTREL_FEATURE_NAME
    };
    return names;
}

} // namespace F2
