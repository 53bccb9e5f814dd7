#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "services/registry/IService.h"
#include "services/registry/ServiceContract.h"

namespace F2::services::testing {

// Shared by the recording services of one test: every start, stop and destruction in order.
class ServiceJournal {
public:
    void add(std::string line);
    std::vector<std::string> lines() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// A service with the contracts and start result a test gives it. It serves every declared
// contract with itself and notes what it saw of the registry while starting.
class RecordingService : public IService {
public:
    RecordingService(ServiceJournal* journal, std::string name, std::vector<ServiceContract> contracts,
                     bool startResult = true);
    ~RecordingService() override;

    const std::vector<ServiceContract>& getContracts() const override { return m_contracts; }
    const char* getServiceName() const override { return m_name.c_str(); }
    bool start(ServiceManager* manager) override;
    void stop() override;
    void* getContractPointer(const ServiceContract& contract) override;

    // Contracts a test wants looked up during start, and what the lookups returned.
    std::vector<ServiceContract> lookupsAtStart;
    std::vector<void*> seenAtStart;
    std::atomic<int> stops{0};

private:
    ServiceJournal* m_journal;
    std::string m_name;
    std::vector<ServiceContract> m_contracts;
    bool m_startResult;
};

} // namespace F2::services::testing
