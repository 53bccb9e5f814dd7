#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace F2 {

// One row of the built-in feature defaults.
struct Feature {
    std::string name;
    bool enabled = false;
    std::string params;
    std::string status;
    std::int32_t version = 1;

    bool operator==(const Feature&) const = default;
};

// The base table, in its order.
std::vector<Feature> defaultFeatures();
// Changes the first row of the same name (case-sensitive) in place, else appends.
void addOrChangeFeature(std::vector<Feature>& table, const Feature& row);
// The base table with this build's changes.
std::vector<Feature> defaultFeaturesKestrel();
// The table this build seeds its feature records from.
std::vector<Feature> getDefaultFeatures();

// Every known feature name, rows and row-less names alike.
const std::vector<const char*>& allFeatureNames();

} // namespace F2
