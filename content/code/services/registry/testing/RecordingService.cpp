#include "services/registry/testing/RecordingService.h"

#include <algorithm>

#include "services/registry/ServiceManager.h"

namespace F2::services::testing {

void ServiceJournal::add(std::string line)
{
    std::lock_guard lock(m_mutex);
    m_lines.push_back(std::move(line));
}

std::vector<std::string> ServiceJournal::lines() const
{
    std::lock_guard lock(m_mutex);
    return m_lines;
}

void ServiceJournal::clear()
{
    std::lock_guard lock(m_mutex);
    m_lines.clear();
}

RecordingService::RecordingService(ServiceJournal* journal, std::string name, std::vector<ServiceContract> contracts,
                                   bool startResult)
    : m_journal(journal), m_name(std::move(name)), m_contracts(std::move(contracts)), m_startResult(startResult)
{
}

RecordingService::~RecordingService()
{
    if (m_journal)
        m_journal->add("destroy " + m_name);
}

bool RecordingService::start(ServiceManager* manager)
{
    if (m_journal)
        m_journal->add("start " + m_name);
    for (const auto& contract : lookupsAtStart)
        seenAtStart.push_back(manager->getContractPointer(contract));
    return m_startResult;
}

void RecordingService::stop()
{
    ++stops;
    if (m_journal)
        m_journal->add("stop " + m_name);
}

void* RecordingService::getContractPointer(const ServiceContract& contract)
{
    if (std::find(m_contracts.begin(), m_contracts.end(), contract) == m_contracts.end())
        return nullptr;
    return static_cast<IService*>(this);
}

} // namespace F2::services::testing
