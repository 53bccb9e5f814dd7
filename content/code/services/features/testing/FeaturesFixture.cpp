#include "services/features/testing/FeaturesFixture.h"

#include <cstdlib>
#include <filesystem>

#include "mv/utils/log/Logger.h"
#include "services/features/FeatureEvents.h"

namespace F2::testing {

FeaturesFixture::FeaturesFixture(bool develMode, bool startService)
{
    CoreConfig::develPanel = develMode;
    std::string pattern = (std::filesystem::temp_directory_path() / "features-XXXXXX").string();
    if (::mkdtemp(pattern.data()))
        directory = pattern;
    core = std::make_unique<FakeAppCore>();
    core->setLocalStorage(LocalStorage::CreateLocalStorage(directory + "/local.json"));
    queue = std::make_shared<MVMessageQueueImpl>("features-test");
    observer = std::make_unique<MVMessageQueueClient>(queue, "observer");
    observer->subscribe<EventFeatureChange>(
        [this](const std::string& name, int version) { changes.push_back(name + "@" + std::to_string(version)); });
    observer->handle<CommandFeaturesInitialized>([this]() { ++initializedCount; });
    if (startService)
        start();
}

FeaturesFixture::~FeaturesFixture()
{
    observer.reset();
    core.reset();
    queue.reset();
    CoreConfig::develPanel = false;
    std::error_code ignored;
    if (!directory.empty())
        std::filesystem::remove_all(directory, ignored);
}

bool FeaturesFixture::start()
{
    auto made = std::make_unique<services::FeaturesService>();
    made->setMessageQueue(queue);
    services::FeaturesService* raw = made.get();
    if (!core->getServiceManager()->startServiceImpl(std::move(made)))
        return false;
    service = raw;
    return true;
}

bool FeaturesFixture::restart()
{
    if (service)
        core->getServiceManager()->stopService(service);
    service = nullptr;
    drain();
    changes.clear();
    return start();
}

void FeaturesFixture::sendList(const std::string& text)
{
    auto data = std::make_shared<MVMessageData>("SOCKET features");
    data->content = text;
    queue->addMessage(data);
    queue->execute();
}

void FeaturesFixture::sendUpdate(const std::string& text)
{
    auto data = std::make_shared<MVMessageData>("SOCKET feature-updated");
    data->content = text;
    queue->addMessage(data);
    queue->execute();
}

void FeaturesFixture::drain()
{
    queue->execute();
}

std::vector<std::string> FeaturesFixture::takeChanges()
{
    drain();
    auto taken = std::move(changes);
    changes.clear();
    return taken;
}

int FeaturesFixture::logCount(const std::string& text)
{
    const std::string lines = GetLastLoggedMessages();
    int count = 0;
    for (std::size_t at = lines.find(text); at != std::string::npos; at = lines.find(text, at + 1))
        ++count;
    return count;
}

} // namespace F2::testing
