#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <curl/curl.h>

namespace F2::core::http::curl {

// Idle libcurl easy handles, kept so that a later exchange of the same kind to the same
// server reuses the open connection. Handles idle longer than the timeout are closed.
//
// Threads: every operation runs under the pool's one mutex; no other lock is taken inside.
class CurlKeepAliveHandlesManager {
public:
    static constexpr int64_t kIdleTimeoutMs = 90000;

    using Clock = std::function<int64_t()>;

    // The clock answers milliseconds; the default one is monotonic.
    explicit CurlKeepAliveHandlesManager(Clock clock = {});
    // Closes the idle handles.
    ~CurlKeepAliveHandlesManager();
    CurlKeepAliveHandlesManager(const CurlKeepAliveHandlesManager&) = delete;
    CurlKeepAliveHandlesManager& operator=(const CurlKeepAliveHandlesManager&) = delete;

    // "scheme host method bodyKind"
    static std::string makeKey(const std::string& scheme, const std::string& host, int method, int bodyKind);

    void checkHandles();
    // The oldest idle handle of the key, or null.
    CURL* takeHandle(const std::string& key);
    void returnHandle(const std::string& key, CURL* handle);

    size_t idleCount();

private:
    struct Item {
        std::string key;
        CURL* handle = nullptr;
        int64_t returned = 0;
    };

    Clock m_clock;
    std::mutex m_mutex;
    std::vector<Item> m_items;
};

// The process-wide pool, created on first use and never destroyed.
CurlKeepAliveHandlesManager& KeepAliveHandlesManager();

} // namespace F2::core::http::curl
