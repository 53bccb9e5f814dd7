#pragma once

#include <string>

class BlockingProtection {
public:
    // Server-relative paths under "/storage/public" go to the configured resources endpoint;
    // the result is then rewritten to the currently chosen fallback endpoints.
    static std::string normalizeURL(const std::string& path);
};
