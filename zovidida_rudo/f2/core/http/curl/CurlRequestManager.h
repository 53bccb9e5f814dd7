#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "f2/core/http/curl/CurlResponse.h"
#include "f2/core/http/curl/IRequestManager.h"
#include "mv/utils/MVThreadManager.h"

namespace F2::core::http::curl {

// Rewrites a request's URL to the currently chosen fallback endpoints.
void convertRequest(Request& request);

// The request manager over libcurl: a worker pool that performs the exchanges, answers from
// the disk cache for GETs it holds fresh, and a connectivity probe.
//
// Threads: operations may be called from any thread. The manager's lock guards only the
// probe state and is never held while callbacks run.
class CurlRequestManager : public IRequestManager {
public:
    static const std::array<std::string, 4> PingURLs;

    // Null jar or cache: the process-wide ones. Null probe addresses: PingURLs.
    CurlRequestManager();
    CurlRequestManager(CookieJar* jar, HTTPCache* cache, std::vector<std::string> pingURLs = {},
                       unsigned long workers = 0);
    // Stops the workers (queued jobs are dropped), then drops pending probe callbacks.
    ~CurlRequestManager() override;

    // At least 4 workers, more on machines with more hardware threads.
    static unsigned long workerCount(unsigned hardwareThreads);

    HTTPCache* getHTTPCache() const override;
    CookieJar* getCookieJar() const override;

    std::shared_ptr<IResponse> getRequest(const Request& request) override;
    std::shared_ptr<IResponse> headRequest(const Request& request) override;
    std::shared_ptr<IResponse> deleteRequest(const Request& request) override;
    std::shared_ptr<IResponse> postRequest(const Request& request, io::IODevice* device) override;
    std::shared_ptr<IResponse> postRequest(const Request& request, const io::ByteArrayImpl<char>& data) override;
    std::shared_ptr<IResponse> postRequest(const Request& request, MultiPartData* parts) override;
    std::shared_ptr<IResponse> putRequest(const Request& request, io::IODevice* device) override;
    std::shared_ptr<IResponse> putRequest(const Request& request, const io::ByteArrayImpl<char>& data) override;
    std::shared_ptr<IResponse> putRequest(const Request& request, MultiPartData* parts) override;

    void isOnline(std::function<void(bool)>&& callback) override;

    size_t threadCount() const { return m_pool.threadCount(); }

private:
    std::shared_ptr<CurlResponse> makeResponse(const Request& request);
    std::shared_ptr<IResponse> queue(std::shared_ptr<CurlResponse> response, CurlResponse::Method method);
    void ping(unsigned index);
    void deliver(bool online);

    MVThreadManager m_pool;
    CookieJar* m_jar = nullptr;
    HTTPCache* m_cache = nullptr;
    std::vector<std::string> m_pingURLs;
    std::mutex m_mutex;
    std::vector<std::function<void(bool)>> m_pending;
    std::weak_ptr<IResponse> m_currentProbe;
    bool m_probeStarting = false;
};

} // namespace F2::core::http::curl
