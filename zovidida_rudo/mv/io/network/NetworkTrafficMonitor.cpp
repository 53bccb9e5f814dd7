#include "mv/io/network/NetworkTrafficMonitor.h"

#include <fmt/format.h>

#include <vector>

#include "mv/io/File.h"
#include "mv/utils/Timer.h"

namespace F2 {

std::atomic<bool> NetworkTrafficMonitor::m_bFileMode{false};
std::atomic<bool> NetworkTrafficMonitor::m_bFeatureSetted{false};
std::atomic<bool> NetworkTrafficMonitor::m_bFeatureEnabled{false};

NetworkTrafficMonitor::NetworkTrafficMonitor() = default;
NetworkTrafficMonitor::~NetworkTrafficMonitor() = default;

NetworkTrafficMonitor& NetworkTrafficMonitor::getInstance()
{
    // Never destroyed: reporters on other threads may still log during process exit.
    static NetworkTrafficMonitor* instance = new NetworkTrafficMonitor();
    return *instance;
}

bool NetworkTrafficMonitor::isEnabled()
{
    return m_bFileMode || !m_bFeatureSetted || m_bFeatureEnabled;
}

bool NetworkTrafficMonitor::setFeature(bool enabled)
{
    std::lock_guard lock(m_mutex);
    if (m_bFileMode || (m_bFeatureSetted && m_bFeatureEnabled == enabled))
        return false;
    m_bFeatureSetted = true;
    m_bFeatureEnabled = enabled;
    if (!enabled) {
        m_pending.clear();
        m_completed.clear();
    }
    return true;
}

void NetworkTrafficMonitor::setFileMode(const std::string& path)
{
    std::unique_ptr<Timer> retired;
    {
        std::lock_guard lock(m_mutex);
        retired = std::move(m_fileTimer);
        if (path.empty()) {
            m_bFileMode = false;
            m_filePath.clear();
        } else {
            m_bFileMode = true;
            m_filePath = path.find('.') == std::string::npos ? path + ".csv" : path;
            m_fileTimer = std::make_unique<Timer>([this] { writeToFile(); },
                                                  Timer::milliseconds(kFileIntervalMs), true, Timer::StartFrame);
            m_fileTimer->start();
        }
    }
    // Freed outside the lock: destroying a timer waits for a running callback, and the
    // callback takes this lock.
    retired.reset();
}

std::string NetworkTrafficMonitor::getFilePath()
{
    std::lock_guard lock(m_mutex);
    return m_filePath;
}

void NetworkTrafficMonitor::pushCompleted(NetworkTrafficEvent record)
{
    if (m_completed.size() >= kMaxCompleted)
        m_completed.pop_front();
    m_completed.push_back(std::move(record));
}

void NetworkTrafficMonitor::addRequest(const NetworkTrafficEvent& record)
{
    std::lock_guard lock(m_mutex);
    if (!record.id.empty())
        m_pending.emplace(record.id, record);
    else
        pushCompleted(record);
    updateRequests(record.t0);
}

void NetworkTrafficMonitor::addResponse(const NetworkTrafficEvent& record)
{
    std::lock_guard lock(m_mutex);
    auto match = record.id.empty() ? m_pending.end() : m_pending.find(record.id);
    if (match != m_pending.end()) {
        NetworkTrafficEvent paired = std::move(match->second);
        m_pending.erase(match);
        paired.t1 = record.t1;
        paired.receive += record.receive;
        // The request record carries no error of its own; without this a failure reported
        // on the response would vanish in the pairing.
        if (paired.error.empty())
            paired.error = record.error;
        pushCompleted(std::move(paired));
    } else {
        pushCompleted(record);
    }
    updateRequests(record.t1);
}

void NetworkTrafficMonitor::updateRequests(int64_t now)
{
    std::vector<std::string> expired;
    for (const auto& [id, record] : m_pending) {
        if (record.t0 + kRequestExpiryMs < now)
            expired.push_back(id);
    }
    for (const std::string& id : expired) {
        auto it = m_pending.find(id);
        if (it == m_pending.end())
            continue;
        NetworkTrafficEvent record = std::move(it->second);
        m_pending.erase(it);
        pushCompleted(std::move(record));
    }
}

size_t NetworkTrafficMonitor::getDataCount()
{
    std::lock_guard lock(m_mutex);
    if (m_bFileMode || !m_bFeatureEnabled)
        return 0;
    return m_completed.size();
}

std::queue<NetworkTrafficEvent> NetworkTrafficMonitor::getData()
{
    std::lock_guard lock(m_mutex);
    if (m_bFileMode || !m_bFeatureEnabled)
        return {};
    std::queue<NetworkTrafficEvent> out(std::move(m_completed));
    m_completed.clear();
    return out;
}

void NetworkTrafficMonitor::writeToFile()
{
    std::lock_guard lock(m_mutex);
    if (m_completed.empty() || m_filePath.empty())
        return;
    std::string text;
    if (!io::File::isExists(m_filePath))
        text = "proto\thost\tname\tt0\tt1\tsend\treceive\r\n";
    for (const NetworkTrafficEvent& record : m_completed) {
        fmt::format_to(std::back_inserter(text), "{}\t{}\t{}\t{}\t{}\t{}\t{}\r\n",
                       record.protocol != NetworkTrafficProtocol::HTTP ? "ws" : "http", record.host, record.name,
                       record.t0, record.t1, record.send, record.receive);
    }
    io::File::append(m_filePath, text.data(), static_cast<int64_t>(text.size()));
    m_completed.clear();
}

void NetworkTrafficMonitor::resetForTesting()
{
    NetworkTrafficMonitor& monitor = getInstance();
    monitor.setFileMode(std::string());
    std::lock_guard lock(monitor.m_mutex);
    monitor.m_pending.clear();
    monitor.m_completed.clear();
    m_bFileMode = false;
    m_bFeatureSetted = false;
    m_bFeatureEnabled = false;
}

} // namespace F2
