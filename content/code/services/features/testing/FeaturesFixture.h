#pragma once

#include <memory>
#include <string>
#include <vector>

#include "f2/core/LocalStorage.h"
#include "f2/core/messaging/MVMessageQueueClient.h"
#include "f2/core/messaging/MVMessageQueueImpl.h"
#include "f2/core/testing/FakeAppCore.h"
#include "services/features/FeaturesService.h"

namespace F2::testing {

// A platform core with its own bus, local storage and registry, and a started features
// service; records every EventFeatureChange and CommandFeaturesInitialized.
class FeaturesFixture {
public:
    explicit FeaturesFixture(bool develMode = false, bool startService = true);
    ~FeaturesFixture();

    bool start();
    // Stops and destroys the service, then starts a new one over the same storage.
    bool restart();
    void sendList(const std::string& text);
    void sendUpdate(const std::string& text);
    // Runs the queued bus messages.
    void drain();
    std::vector<std::string> takeChanges();
    // How often a log line containing text is among the last lines logged.
    static int logCount(const std::string& text);

    services::FeaturesService* service = nullptr;
    std::unique_ptr<FakeAppCore> core;
    std::shared_ptr<MVMessageQueueImpl> queue;
    std::unique_ptr<MVMessageQueueClient> observer;
    std::vector<std::string> changes;
    int initializedCount = 0;
    std::string directory;
};

} // namespace F2::testing
