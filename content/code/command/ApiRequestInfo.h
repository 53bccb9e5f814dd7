#pragma once

#include <string>

namespace F2::apiInfo {

// How the command layer describes one request of the server API.
struct ApiRequestInfo {
    std::string name;
    std::string responseName;
    std::string microserviceName;
    std::string version;
};

// How the command layer describes one pushed event of the server API.
struct EventInfo {
    std::string name;
    std::string microserviceName;
};

} // namespace F2::apiInfo
