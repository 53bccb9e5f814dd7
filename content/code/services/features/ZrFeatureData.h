#pragma once

#include <cstdint>
#include <string>

namespace F2 {

// The service's record of one feature flag.
struct ZrFeatureData {
    std::string name;
    bool enabled = false;
    std::string status;
    std::string params;
    std::string category;
    std::int32_t version = 1;

    bool operator==(const ZrFeatureData&) const = default;
};

} // namespace F2
