#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/features/ZrFeatureData.h"
#include "services/registry/IService.h"

namespace F2::services {

// The feature flags: built-in defaults, replaced by the server's list, with developer
// overrides on top.
//
// Threads: every query may run on any thread and never waits longer than one lookup;
// lists, records and overrides are applied on the frame thread.
class IFeaturesService : public IService {
public:
    // The record in force (an override first); null for an unknown name.
    virtual std::shared_ptr<const ZrFeatureData> getFeature(std::string_view name) const = 0;
    virtual std::shared_ptr<const ZrFeatureData> getFeature(std::string_view name, int version) const = 0;
    virtual std::vector<std::shared_ptr<const ZrFeatureData>> getFeatureList() const = 0;
    virtual bool isFeatureLocal(std::string_view name) const = 0;
    virtual bool isFeatureLocal(std::string_view name, int version) const = 0;
    // The default table's version of the name, or 1.
    virtual int getDefaultFeatureVersion(std::string_view name) const = 0;
    virtual bool isFeatureEnabled(std::string_view name) const = 0;
    virtual bool isFeatureEnabled(std::string_view name, int version) const = 0;
    virtual bool isFeaturesInitialized() const = 0;
    // The status text in force, from a set of texts that lives as long as the process; the
    // empty text for an unknown name.
    virtual const std::string& getFeatureStatusRef(std::string_view name) const = 0;
    virtual std::string getIdentity() const = 0;
    virtual std::optional<bool> isRegulatedState() const = 0;
};

} // namespace F2::services
