#pragma once

#include <memory>
#include <string>

namespace F2::ImageResizing {

// The one question the resized-image cache asks of the HTTP disk cache: whether it still holds
// an unexpired, undamaged copy of url in exactly filePath. The HTTP disk cache installs itself
// here; until it does, no remote image counts as current, so remote roots are never served
// from stale downloads.
class IHTTPCacheLookup {
public:
    virtual ~IHTTPCacheLookup() = default;
    virtual bool hasValidItem(const std::string& url, const std::string& filePath) = 0;
};

// Installs the process's lookup; null restores the one that answers false. Any thread.
void SetHTTPCacheLookup(std::shared_ptr<IHTTPCacheLookup> lookup);
// Never null.
std::shared_ptr<IHTTPCacheLookup> GetHTTPCacheLookup();

} // namespace F2::ImageResizing
