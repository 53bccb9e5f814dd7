#pragma once

#include <cstdint>
#include <string>

#include "services/registry/IService.h"

namespace F2::services {

// Collects analytics records from the bus and posts them in numbered batches.
class IAnalyticsService : public IService {
public:
    virtual void setUrl(const std::string& url) = 0;
    // Posts what is pending (the application calls it every 30 s).
    virtual void sendToServer() = 0;
    virtual void setUserId(std::int64_t userId) = 0;
    virtual std::int64_t getUserId() const = 0;
    virtual void setUserGroupId(std::int64_t groupId) = 0;
};

// Counts how often each notification was shown.
class IApplicationStatisticsService : public IService {
public:
    virtual void logNotificationShown(const std::string& name) = 0;
    virtual std::uint64_t getNotificationShowCount(const std::string& name) const = 0;
};

// Product analytics.
class IAmplitudeService : public IService {
public:
    virtual std::string platform() const = 0;
    virtual std::string appName() const = 0;
    virtual std::string osName() const = 0;
    virtual void sendEvents() = 0;
};

} // namespace F2::services
