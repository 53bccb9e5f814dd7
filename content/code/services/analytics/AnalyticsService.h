#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "f2/core/messaging/MVMessageQueueClient.h"
#include "services/analytics/IAnalyticsService.h"
#include "f2/json/JsonStreamWriter.h"
#include "services/analytics/ZrAnalyticEvent.h"

namespace F2 {
class ISentry;
class MVMessageQueueImpl;
class MVMessageQueueClient;
namespace core::http {
class IRequestManager;
}
} // namespace F2

namespace F2::services {

// Frame thread: appends records from the bus and posts batches; the post runs on the request
// manager's workers and its outcome comes back through the bus. One batch is in flight at a
// time; a failed batch keeps its records and uuids, and the next attempt waits 30 s, doubling
// up to 5 min. Only absolute https addresses (http to a loopback host) are posted to.
class AnalyticsService final : public IAnalyticsService {
public:
    static constexpr std::size_t MaxPending = 1000;
    static constexpr std::int64_t PlatformId = 351;
    using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

    AnalyticsService();
    ~AnalyticsService() override;

    const std::vector<ServiceContract>& getContracts() const override;
    const char* getServiceName() const override { return "AnalyticsService"; }
    bool start(ServiceManager* manager) override;
    void stop() override;
    void* getContractPointer(const ServiceContract& contract) override;

    void setUrl(const std::string& url) override { m_url = url; }
    void sendToServer() override;
    void setUserId(std::int64_t userId) override { m_userId = userId; }
    std::int64_t getUserId() const override { return m_userId; }
    void setUserGroupId(std::int64_t groupId) override { m_groupId = groupId; }

    // Before start (tests and start-up).
    void setMessageQueue(std::shared_ptr<MVMessageQueueImpl> queue) { m_queue = std::move(queue); }
    void setRequestManager(std::shared_ptr<core::http::IRequestManager> manager) { m_requests = std::move(manager); }
    void setSentry(ISentry* sentry) { m_sentry = sentry; }
    void setClock(SteadyClock clock) { m_clock = std::move(clock); }
    void setDeviceId(std::string id) { m_deviceId = std::move(id); }
    void setAppVersion(std::string version) { m_appVersion = std::move(version); }

    std::size_t pendingCount() const { return m_pending.size(); }
    bool isPostInFlight() const { return m_inFlight; }
    static bool isPostableUrl(const std::string& url);
    // One batch element: the record's own form plus the members of the batch form.
    json::JsonValue batchElement(const ZrAnalyticEvent& record, const std::string& uuid, std::uint32_t batchId) const;
    // The same element streamed straight into a writer (how batches are written).
    void writeElement(json::JsonStreamWriter& writer, const ZrAnalyticEvent& record, const std::string& uuid,
                      std::uint32_t batchId) const;

private:
    struct Pending {
        ZrAnalyticEvent record;
        std::string uuid;
        bool unique = false;
    };

    void append(const ZrAnalyticEvent& record, bool unique = false);
    void post();
    // While the traffic monitor collects, its finished records become "request" events.
    void collectTraffic();
    void finished(std::uint64_t serial, bool delivered);
    void sendTechLog(const ZrAnalyticEvent& record);
    std::chrono::steady_clock::time_point now() const;

    std::shared_ptr<MVMessageQueueImpl> m_queue;
    std::unique_ptr<MVMessageQueueClient> m_client;
    std::shared_ptr<core::http::IRequestManager> m_requests;
    ISentry* m_sentry = nullptr;
    SteadyClock m_clock;
    std::string m_url;
    std::int64_t m_userId = 0;
    std::int64_t m_groupId = 0;
    std::string m_deviceId;
    std::string m_appVersion;

    std::deque<Pending> m_pending;
    std::vector<Pending> m_sending;
    bool m_inFlight = false;
    bool m_flushWanted = false;
    bool m_droppingReported = false;
    std::uint64_t m_serial = 0;
    std::chrono::seconds m_backoff{0};
    std::chrono::steady_clock::time_point m_nextAttempt{};
};

// Counts how often each notification was shown; frame thread.
class ApplicationStatisticsService final : public IApplicationStatisticsService {
public:
    const std::vector<ServiceContract>& getContracts() const override;
    const char* getServiceName() const override { return "ApplicationStatisticsService"; }
    bool start(ServiceManager*) override { return true; }
    void stop() override {}
    void* getContractPointer(const ServiceContract& contract) override;
    void logNotificationShown(const std::string& name) override;
    std::uint64_t getNotificationShowCount(const std::string& name) const override;

private:
    mutable std::mutex m_lock;
    std::unordered_map<std::string, std::uint64_t> m_counts;
};

// Product analytics. This build has no application key, so nothing starts it; the class and
// its contract exist for the code that looks it up.
class AmplitudeService final : public IAmplitudeService {
public:
    const std::vector<ServiceContract>& getContracts() const override;
    const char* getServiceName() const override { return "AmplitudeService"; }
    bool start(ServiceManager* manager) override;
    void stop() override;
    void* getContractPointer(const ServiceContract& contract) override;
    std::string platform() const override { return "kestrel.macgl"; }
    std::string appName() const override { return "Kestrel"; }
    std::string osName() const override;
    // Without an application key there is no sender: pending events are dropped.
    void sendEvents() override { m_pending.clear(); }

    void setMessageQueue(std::shared_ptr<MVMessageQueueImpl> queue) { m_queue = std::move(queue); }
    std::size_t pendingCount() const { return m_pending.size(); }
    int sendEventsCalls() const { return m_sendCalls; }

private:
    std::shared_ptr<MVMessageQueueImpl> m_queue;
    std::unique_ptr<MVMessageQueueClient> m_client;
    std::vector<json::JsonValue> m_pending;
    int m_sendCalls = 0;
};

} // namespace F2::services
