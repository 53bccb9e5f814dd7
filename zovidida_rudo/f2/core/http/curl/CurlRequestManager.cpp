#include "f2/core/http/curl/CurlRequestManager.h"

#include <algorithm>
#include <thread>

#include "f2/core/http/CookieJar.h"
#include "f2/core/http/HTTPCache.h"
#include "f2/core/http/curl/CurlEnvironment.h"
#include "mv/arch/VSingletonHolder.h"

namespace F2::core::http::curl {

const std::array<std::string, 4> CurlRequestManager::PingURLs = {
    "https://www.google.com/",
    "https://www.microsoft.com/",
    "http://www.baidu.com/",
    "https://www.cloudflare.com/",
};

void convertRequest(Request& request)
{
    request.setURL(URL(environment::resolveURL(request.getURL().getURI())));
}

unsigned long CurlRequestManager::workerCount(unsigned hardwareThreads)
{
    return std::max<unsigned long>(hardwareThreads, 4);
}

CurlRequestManager::CurlRequestManager() : CurlRequestManager(nullptr, nullptr) {}

CurlRequestManager::CurlRequestManager(CookieJar* jar, HTTPCache* cache, std::vector<std::string> pingURLs,
                                       unsigned long workers)
    : m_pool(workers != 0 ? workers : workerCount(std::thread::hardware_concurrency()))
    , m_jar(jar)
    , m_cache(cache)
    , m_pingURLs(std::move(pingURLs))
{
    if (m_pingURLs.empty())
        m_pingURLs.assign(PingURLs.begin(), PingURLs.end());
}

CurlRequestManager::~CurlRequestManager()
{
    m_pool.stop();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pending.clear();
}

HTTPCache* CurlRequestManager::getHTTPCache() const
{
    return m_cache ? m_cache : &VSingletonHolder<HTTPCache>::Instance();
}

CookieJar* CurlRequestManager::getCookieJar() const
{
    return m_jar ? m_jar : &VSingletonHolder<CookieJar>::Instance();
}

std::shared_ptr<CurlResponse> CurlRequestManager::makeResponse(const Request& request)
{
    Request copy = request;
    convertRequest(copy);
    return std::make_shared<CurlResponse>(copy);
}

std::shared_ptr<IResponse> CurlRequestManager::queue(std::shared_ptr<CurlResponse> response,
                                                     CurlResponse::Method method)
{
    (void)m_pool.start([this, response, method] { response->perform(method, getCookieJar(), getHTTPCache()); });
    return response;
}

std::shared_ptr<IResponse> CurlRequestManager::getRequest(const Request& request)
{
    auto response = makeResponse(request);
    HTTPCache* cache = getHTTPCache();
    const URL url = response->getURL();
    const std::string location = cache->getPreferredCacheLocation(url);
    // A request that forbids caching always goes to the wire.
    if (!request.getForceDisableCaching() && cache->hasValidItem(url.getURI(), location)) {
        response->finalizeFromCache(cache);
        return response;
    }
    return queue(std::move(response), CurlResponse::GET);
}

std::shared_ptr<IResponse> CurlRequestManager::headRequest(const Request& request)
{
    return queue(makeResponse(request), CurlResponse::HEAD);
}

std::shared_ptr<IResponse> CurlRequestManager::deleteRequest(const Request&)
{
    return {};
}

std::shared_ptr<IResponse> CurlRequestManager::postRequest(const Request& request, io::IODevice* device)
{
    auto response = makeResponse(request);
    response->setRequestDevice(device);
    return queue(std::move(response), CurlResponse::POST);
}

std::shared_ptr<IResponse> CurlRequestManager::postRequest(const Request& request,
                                                           const io::ByteArrayImpl<char>& data)
{
    auto response = makeResponse(request);
    response->setRequestData(data);
    return queue(std::move(response), CurlResponse::POST);
}

std::shared_ptr<IResponse> CurlRequestManager::postRequest(const Request& request, MultiPartData* parts)
{
    auto response = makeResponse(request);
    response->setRequestData(parts);
    return queue(std::move(response), CurlResponse::POST);
}

std::shared_ptr<IResponse> CurlRequestManager::putRequest(const Request& request, io::IODevice* device)
{
    auto response = makeResponse(request);
    response->setRequestDevice(device);
    return queue(std::move(response), CurlResponse::PUT);
}

std::shared_ptr<IResponse> CurlRequestManager::putRequest(const Request& request, const io::ByteArrayImpl<char>& data)
{
    auto response = makeResponse(request);
    response->setRequestData(data);
    return queue(std::move(response), CurlResponse::PUT);
}

std::shared_ptr<IResponse> CurlRequestManager::putRequest(const Request& request, MultiPartData* parts)
{
    auto response = makeResponse(request);
    response->setRequestData(parts);
    return queue(std::move(response), CurlResponse::PUT);
}

void CurlRequestManager::isOnline(std::function<void(bool)>&& callback)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pending.push_back(std::move(callback));
        if (m_probeStarting || !m_currentProbe.expired())
            return;
        m_probeStarting = true;
    }
    ping(0);
}

void CurlRequestManager::ping(unsigned index)
{
    Request request{URL(m_pingURLs[index])};
    request.setConnectionTimeout(1000);
    std::shared_ptr<IResponse> response = headRequest(request);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_currentProbe = response;
        m_probeStarting = false;
    }
    // Registered without the lock: a response that has already finished calls back at once.
    response->addFinishedCallback([this, index](IResponse* finished) {
        bool next = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_currentProbe.reset();
            if (finished->getError() != IResponse::NoError && index + 1 < m_pingURLs.size()) {
                next = true;
                m_probeStarting = true;
            }
        }
        if (next)
            ping(index + 1);
        else
            deliver(finished->getError() == IResponse::NoError);
    });
}

void CurlRequestManager::deliver(bool online)
{
    std::vector<std::function<void(bool)>> callbacks;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        callbacks.swap(m_pending);
    }
    for (auto& callback : callbacks) {
        if (callback)
            callback(online);
    }
}

} // namespace F2::core::http::curl
