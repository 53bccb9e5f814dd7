#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace F2 {

// An asset's configuration as the assets service keeps it.
struct ZrActiveConfData {
    std::int32_t id = 0;
    std::string image;

    // The image address; the placeholder is replaced by the resources host where it is fetched.
    std::string getImageUrl() const { return "[resources_endpoint]" + image; }
};

} // namespace F2
