#pragma once

#include <string>
#include <string_view>

#include "model/ZrOptionType.h"

namespace F2 {

// The flags as any component asks them; each finds the feature service through the
// registry. Without a registry or service they answer false or the empty text and write
// one error line per process.
bool isFeatureEnabled(std::string_view name);
bool isFeatureEnabled(std::string_view name, int version);
bool isFeatureEnabled(ZrOptionType type);
// True only once a list is applied, for a known name whose status is not "disabled".
bool isFeatureNotDisabled(std::string_view name);
bool isFeaturesInitialized();
const std::string& getFeatureStatus(std::string_view name);
std::string getFeatureParams(std::string_view name);
bool isFeatureEnabledOn(std::string_view name);
bool isFeatureBrandNew(std::string_view name);

// The flag name of an instrument type; empty for a type without one.
std::string_view featureNameOf(ZrOptionType type);

} // namespace F2
