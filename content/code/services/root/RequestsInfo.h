#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/ZrOptionType.h"
#include "services/registry/IService.h"
#include "zrplot/ZrClock.h"

namespace F2::services {

// Facts about requests on their way to the server, by request id, for whoever handles the
// answer. Every read creates a zero entry for an unknown id; a read with remove erases it.
class IRequestsInfo : public IService {
public:
    using TimePoint = zrplot::ZrClock::time_point;

    virtual bool isRequestTimstampExist(const std::string& id) const = 0;
    virtual void addRequestTimestamp(const std::string& id, TimePoint time) = 0;
    virtual void addRequestActiveId(const std::string& id, int activeId) = 0;
    virtual void addRequestInstrumentType(const std::string& id, ZrOptionType type) = 0;
    virtual void addRequestPositionIds(const std::string& id, const std::vector<std::int64_t>& positionIds) = 0;
    virtual void addRequestPositionIds(const std::string& id, std::int64_t positionId) = 0;
    virtual void addRequestStatus(const std::string& id, const std::string& status) = 0;
    virtual void addRequestPeriod(const std::string& id, int period) = 0;
    virtual void addRequestExternalId(const std::string& id, const std::string& externalId) = 0;
    virtual TimePoint getRequestTimestamp(const std::string& id, bool remove) = 0;
    virtual std::chrono::milliseconds getRequestDuration(const std::string& id, bool remove) = 0;
    virtual int getRequestActiveId(const std::string& id, bool remove) = 0;
    virtual ZrOptionType getRequestInstrumentType(const std::string& id, bool remove) = 0;
    virtual std::vector<std::int64_t> getRequestPosionIds(const std::string& id, bool remove) = 0;
    virtual std::string getRequestStatus(const std::string& id, bool remove) = 0;
    virtual int getRequestPeriod(const std::string& id, bool remove) = 0;
    virtual std::string getRequestExternalId(const std::string& id, bool remove) = 0;
};

// Threads: no lock of its own; used from the frame thread.
class RequestsInfo : public IRequestsInfo {
public:
    const std::vector<ServiceContract>& getContracts() const override;
    const char* getServiceName() const override { return "RequestsInfo"; }
    bool start(ServiceManager*) override { return true; }
    void stop() override {}
    void* getContractPointer(const ServiceContract& contract) override;

    bool isRequestTimstampExist(const std::string& id) const override { return m_sendTimes.count(id) != 0; }
    void addRequestTimestamp(const std::string& id, TimePoint time) override { m_sendTimes[id] = time; }
    void addRequestActiveId(const std::string& id, int activeId) override { m_assetIds[id] = activeId; }
    void addRequestInstrumentType(const std::string& id, ZrOptionType type) override { m_instrumentTypes[id] = type; }
    void addRequestPositionIds(const std::string& id, const std::vector<std::int64_t>& positionIds) override
    {
        m_positionIds[id] = positionIds;
    }
    void addRequestPositionIds(const std::string& id, std::int64_t positionId) override
    {
        m_positionIds[id] = {positionId};
    }
    void addRequestStatus(const std::string& id, const std::string& status) override { m_statuses[id] = status; }
    void addRequestPeriod(const std::string& id, int period) override { m_periods[id] = period; }
    void addRequestExternalId(const std::string& id, const std::string& externalId) override
    {
        m_externalIds[id] = externalId;
    }
    TimePoint getRequestTimestamp(const std::string& id, bool remove) override { return take(m_sendTimes, id, remove); }
    std::chrono::milliseconds getRequestDuration(const std::string& id, bool remove) override;
    int getRequestActiveId(const std::string& id, bool remove) override { return take(m_assetIds, id, remove); }
    ZrOptionType getRequestInstrumentType(const std::string& id, bool remove) override
    {
        return take(m_instrumentTypes, id, remove);
    }
    std::vector<std::int64_t> getRequestPosionIds(const std::string& id, bool remove) override
    {
        return take(m_positionIds, id, remove);
    }
    std::string getRequestStatus(const std::string& id, bool remove) override { return take(m_statuses, id, remove); }
    int getRequestPeriod(const std::string& id, bool remove) override { return take(m_periods, id, remove); }
    std::string getRequestExternalId(const std::string& id, bool remove) override
    {
        return take(m_externalIds, id, remove);
    }

private:
    // Reads (creating a zero entry when absent) and erases the entry when remove is set.
    template <typename Value>
    static Value take(std::unordered_map<std::string, Value>& table, const std::string& id, bool remove)
    {
        auto [it, inserted] = table.try_emplace(id);
        Value value = remove ? std::move(it->second) : it->second;
        if (remove)
            table.erase(it);
        return value;
    }

    std::unordered_map<std::string, TimePoint> m_sendTimes;
    std::unordered_map<std::string, int> m_assetIds;
    std::unordered_map<std::string, ZrOptionType> m_instrumentTypes;
    std::unordered_map<std::string, std::vector<std::int64_t>> m_positionIds;
    std::unordered_map<std::string, std::string> m_statuses;
    std::unordered_map<std::string, std::string> m_externalIds;
    std::unordered_map<std::string, int> m_periods;
};

} // namespace F2::services
