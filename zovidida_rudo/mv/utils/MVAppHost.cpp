#include "mv/utils/MVAppHost.h"

#include <mutex>

#include "mv/arch/VSingletonHolder.h"

namespace F2 {

namespace {

class EmptyAppHost : public IAppHost {
public:
    std::string loadTextFromDisk(const std::string&) override { return {}; }
    bool saveTextToDisk(const std::string&, const std::string&) override { return false; }
    std::string loadResourceText(const std::string&) override { return {}; }
    std::vector<LangInfo> getLangsList() override { return {}; }
    std::unique_ptr<IThaiWordCutter> createThaiWordCutter() override { return nullptr; }
};

struct HostSlot {
    std::mutex mutex;
    std::shared_ptr<IAppHost> host = std::make_shared<EmptyAppHost>();
};

// Never destroyed: stores may ask for the host from other statics' destructors.
HostSlot& slot()
{
    return VSingletonHolder<HostSlot>::Instance();
}

} // namespace

void SetAppHost(std::shared_ptr<IAppHost> host)
{
    if (!host)
        host = std::make_shared<EmptyAppHost>();
    std::lock_guard<std::mutex> lock(slot().mutex);
    slot().host = std::move(host);
}

std::shared_ptr<IAppHost> GetAppHost()
{
    std::lock_guard<std::mutex> lock(slot().mutex);
    return slot().host;
}

} // namespace F2
