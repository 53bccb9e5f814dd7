#include "f2/core/http/curl/CurlKeepAliveHandlesManager.h"

#include <algorithm>
#include <chrono>

#include <fmt/format.h>

namespace F2::core::http::curl {

CurlKeepAliveHandlesManager::CurlKeepAliveHandlesManager(Clock clock) : m_clock(std::move(clock))
{
    if (!m_clock) {
        m_clock = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
    }
}

CurlKeepAliveHandlesManager::~CurlKeepAliveHandlesManager()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& item : m_items)
        curl_easy_cleanup(item.handle);
    m_items.clear();
}

std::string CurlKeepAliveHandlesManager::makeKey(const std::string& scheme, const std::string& host, int method,
                                                 int bodyKind)
{
    return fmt::format("{} {} {} {}", scheme, host, method, bodyKind);
}

void CurlKeepAliveHandlesManager::checkHandles()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (size_t index = m_items.size(); index-- > 0;) {
        if (m_clock() - m_items[index].returned > kIdleTimeoutMs) {
            curl_easy_cleanup(m_items[index].handle);
            m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
        }
    }
}

CURL* CurlKeepAliveHandlesManager::takeHandle(const std::string& key)
{
    checkHandles();
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = std::find_if(m_items.begin(), m_items.end(), [&](const Item& item) { return item.key == key; });
    if (it == m_items.end())
        return nullptr;
    CURL* handle = it->handle;
    m_items.erase(it);
    return handle;
}

void CurlKeepAliveHandlesManager::returnHandle(const std::string& key, CURL* handle)
{
    checkHandles();
    if (!handle)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (std::any_of(m_items.begin(), m_items.end(), [&](const Item& item) { return item.handle == handle; }))
        return;
    m_items.push_back(Item{key, handle, m_clock()});
}

size_t CurlKeepAliveHandlesManager::idleCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_items.size();
}

CurlKeepAliveHandlesManager& KeepAliveHandlesManager()
{
    // Never destroyed: exchanges may still return handles while statics are torn down.
    static auto* pool = new CurlKeepAliveHandlesManager();
    return *pool;
}

} // namespace F2::core::http::curl
