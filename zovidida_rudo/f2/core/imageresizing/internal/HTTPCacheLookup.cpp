#include "f2/core/imageresizing/internal/HTTPCacheLookup.h"

#include <mutex>

#include "mv/arch/VSingletonHolder.h"

namespace F2::ImageResizing {

namespace {

class NoHTTPCache : public IHTTPCacheLookup {
public:
    bool hasValidItem(const std::string&, const std::string&) override { return false; }
};

struct LookupSlot {
    std::mutex mutex;
    std::shared_ptr<IHTTPCacheLookup> lookup = std::make_shared<NoHTTPCache>();
};

LookupSlot& slot()
{
    return VSingletonHolder<LookupSlot>::Instance();
}

} // namespace

void SetHTTPCacheLookup(std::shared_ptr<IHTTPCacheLookup> lookup)
{
    if (!lookup)
        lookup = std::make_shared<NoHTTPCache>();
    std::lock_guard<std::mutex> lock(slot().mutex);
    slot().lookup = std::move(lookup);
}

std::shared_ptr<IHTTPCacheLookup> GetHTTPCacheLookup()
{
    std::lock_guard<std::mutex> lock(slot().mutex);
    return slot().lookup;
}

} // namespace F2::ImageResizing
