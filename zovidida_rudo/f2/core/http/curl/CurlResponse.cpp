#include "f2/core/http/curl/CurlResponse.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>

#include <fmt/format.h>

#include "f2/core/http/CookieJar.h"
#include "f2/core/http/HTTPCache.h"
#include "f2/core/http/curl/CurlEnvironment.h"
#include "f2/core/http/curl/CurlKeepAliveHandlesManager.h"
#include "f2/core/http/curl/TrafficSniffer.h"
#include "mv/arch/VSingletonHolder.h"
#include "mv/io/File.h"
#include "mv/io/FileDevice.h"
#include "mv/io/network/LogRequestEvent.h"
#include "mv/io/network/NetworkTrafficMonitor.h"
#include "mv/utils/MVStringUtils.h"
#include "mv/utils/log/Logger.h"

namespace F2::core::http::curl {

namespace {

const char* const kUserAgent = "User-Agent: Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like "
                               "Gecko) Chrome/28.0.1500.71 Safari/537.36";

// However many redirects a request asks for, no exchange follows more than this.
constexpr uint32_t kRedirectCeiling = 30;

const std::map<CURLcode, IResponse::NetworkError>& errorsMap()
{
    static const std::map<CURLcode, IResponse::NetworkError> map = {
        {CURLE_OK, IResponse::NoError},
        {CURLE_URL_MALFORMAT, IResponse::BadURL},
        {CURLE_COULDNT_RESOLVE_PROXY, IResponse::ProxyNotFound},
        {CURLE_COULDNT_RESOLVE_HOST, IResponse::HostNotFound},
        {CURLE_COULDNT_CONNECT, IResponse::ConnectionRefused},
        {CURLE_PARTIAL_FILE, IResponse::RemoteHostClosed},
        {CURLE_HTTP_RETURNED_ERROR, IResponse::HTTPError},
        {CURLE_WRITE_ERROR, IResponse::OperationCancelled},
        {CURLE_READ_ERROR, IResponse::OperationCancelled},
        {CURLE_OPERATION_TIMEDOUT, IResponse::Timeout},
        {CURLE_RANGE_ERROR, IResponse::HTTPError},
        {CURLE_HTTP_POST_ERROR, IResponse::HTTPError},
        {CURLE_SSL_CONNECT_ERROR, IResponse::SSLHandshakeFailed},
        {CURLE_ABORTED_BY_CALLBACK, IResponse::OperationCancelled},
        // Its own error, so the caller hears of it (a cancelled exchange is silent).
        {CURLE_TOO_MANY_REDIRECTS, IResponse::TooManyRedirects},
        {CURLE_GOT_NOTHING, IResponse::RemoteHostClosed},
        {CURLE_SSL_ENGINE_NOTFOUND, IResponse::SSLHandshakeFailed},
        {CURLE_SSL_ENGINE_SETFAILED, IResponse::SSLHandshakeFailed},
        {CURLE_SEND_ERROR, IResponse::RemoteHostClosed},
        {CURLE_RECV_ERROR, IResponse::RemoteHostClosed},
        {CURLE_SSL_CERTPROBLEM, IResponse::SSLHandshakeFailed},
        {CURLE_SSL_CIPHER, IResponse::SSLHandshakeFailed},
        {CURLE_PEER_FAILED_VERIFICATION, IResponse::SSLHandshakeFailed},
        {CURLE_USE_SSL_FAILED, IResponse::SSLHandshakeFailed},
        {CURLE_SSL_ENGINE_INITFAILED, IResponse::SSLHandshakeFailed},
        {CURLE_SSL_CACERT_BADFILE, IResponse::SSLHandshakeFailed},
        {CURLE_SSL_SHUTDOWN_FAILED, IResponse::SSLHandshakeFailed},
        {CURLE_SSL_CRL_BADFILE, IResponse::SSLHandshakeFailed},
        {CURLE_SSL_ISSUER_ERROR, IResponse::SSLHandshakeFailed},
        {CURLE_CHUNK_FAILED, IResponse::HTTPError},
        {CURLE_NO_CONNECTION_AVAILABLE, IResponse::ConnectionFailed},
        {CURLE_SSL_PINNEDPUBKEYNOTMATCH, IResponse::SSLHandshakeFailed},
        {CURLE_SSL_INVALIDCERTSTATUS, IResponse::SSLHandshakeFailed},
    };
    return map;
}

std::string urlWithoutQuery(const URL& url)
{
    const std::string& text = url.getURI();
    return text.substr(0, text.find_first_of("?#"));
}

bool equalsIgnoringCase(std::string_view left, std::string_view right)
{
    return left.size() == right.size() && std::equal(left.begin(), left.end(), right.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

// libcurl calls through void* user pointers; these forward to the typed callbacks.
size_t bufferRead(char* buffer, size_t size, size_t count, void* helper)
{
    return CurlResponse::DataBufferHelper::read_callback(buffer, size, count,
                                                         static_cast<CurlResponse::DataBufferHelper*>(helper));
}
int bufferSeek(void* helper, curl_off_t offset, int origin)
{
    return CurlResponse::DataBufferHelper::seek_callback(static_cast<CurlResponse::DataBufferHelper*>(helper), offset,
                                                         origin);
}
size_t deviceRead(char* buffer, size_t size, size_t count, void* helper)
{
    return CurlResponse::IODeviceHelper::read_callback(buffer, size, count,
                                                       static_cast<CurlResponse::IODeviceHelper*>(helper));
}
int deviceSeek(void* helper, curl_off_t offset, int origin)
{
    return CurlResponse::IODeviceHelper::seek_callback(static_cast<CurlResponse::IODeviceHelper*>(helper), offset,
                                                       origin);
}

} // namespace

// State of one pass of perform(): the handle, what libcurl points at, and whether the
// handle goes back to the pool.
struct CurlResponse::Attempt {
    CURL* handle = nullptr;
    std::string key;
    bool keepKey = true;
    curl_slist* headers = nullptr;
    curl_mime* mime = nullptr;
    std::deque<DataBufferHelper> bufferHelpers;
    std::deque<IODeviceHelper> deviceHelpers;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

CurlResponse::DataBuffer* CurlResponse::DataBuffer::getLastBuffer()
{
    DataBuffer* last = this;
    while (last->next)
        last = last->next;
    return last;
}

CurlResponse::CurlResponse(const Request& request) : m_request(request) {}

CurlResponse::~CurlResponse()
{
    // Waits for a thread that still holds the state lock.
    std::lock_guard<std::recursive_mutex> lock(m_stateMutex);
}

void CurlResponse::setRequestData(const io::ByteArrayImpl<char>& data)
{
    m_bodyKind = BodyBytes;
    m_bodyBytes = data;
}

void CurlResponse::setRequestDevice(io::IODevice* device)
{
    m_bodyKind = BodyDevice;
    m_bodyDevice = device;
}

void CurlResponse::setRequestData(MultiPartData* parts)
{
    m_bodyKind = BodyMultiPart;
    m_multiPart = parts;
}

int64_t CurlResponse::nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

IResponse::NetworkError CurlResponse::mapCurlCode(CURLcode code)
{
    const auto& map = errorsMap();
    auto it = map.find(code);
    return it == map.end() ? UnknownError : it->second;
}

bool CurlResponse::isAborted() const
{
    std::lock_guard<std::recursive_mutex> lock(m_stateMutex);
    return m_aborted;
}

std::string CurlResponse::jarCookieText(CookieJar* jar) const
{
    std::string text;
    for (const auto& cookie : jar->cookiesForURL(m_request.getURL())) {
        text = text.empty() ? fmt::format("{}={}", cookie.getName(), cookie.getValue())
                            : fmt::format("{}; {}={}", text, cookie.getName(), cookie.getValue());
    }
    return text;
}

bool CurlResponse::bodyCanBeReplayed() const
{
    if (m_method == HEAD || m_method == GET)
        return true;
    switch (m_bodyKind) {
    case BodyBytes:
        return true;
    case BodyDevice:
        return m_bodyDevice == nullptr || !m_bodyDevice->isSequential();
    case BodyMultiPart:
        if (!m_multiPart)
            return true;
        return std::none_of(m_multiPart->begin(), m_multiPart->end(), [](const MultiPartData::Part& part) {
            return part.getIODevice() && part.getIODevice()->isSequential();
        });
    }
    return false;
}

void CurlResponse::rewindBody()
{
    if (m_bodyKind == BodyDevice && m_bodyDevice)
        m_bodyDevice->seek(0);
    if (m_bodyKind == BodyMultiPart && m_multiPart) {
        for (const auto& part : *m_multiPart) {
            if (part.getIODevice())
                part.getIODevice()->seek(0);
        }
    }
}

void CurlResponse::dropCacheDevice(bool removeFile)
{
    std::unique_ptr<io::IODevice> device;
    {
        std::lock_guard<std::mutex> lock(m_dataMutex);
        if (m_readingFromCache)
            return;
        device = std::move(m_cacheDevice);
    }
    if (device)
        device->close();
    if (removeFile && !m_cacheTemporaryPath.empty() && io::File::isExists(m_cacheTemporaryPath))
        io::File::remove(m_cacheTemporaryPath);
    if (removeFile)
        m_cacheTemporaryPath.clear();
}

void CurlResponse::perform(Method method, CookieJar* jar, HTTPCache* cache)
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_stateMutex);
        if (m_aborted) {
            m_error = OperationCancelled;
            return;
        }
    }

    const URL url = m_request.getURL();
    const bool recordTraffic = environment::trafficSnifferEnabled() && (method == GET || method == POST);
    const auto recordKind = method == POST ? TrafficSniffer::POST : TrafficSniffer::GET;
    if (recordTraffic) {
        std::map<std::string, std::string> headerMap;
        for (const auto& header : m_request.getHeaders())
            headerMap[header.name] = header.value;
        const std::string body = method == POST && m_bodyKind == BodyBytes ? m_bodyBytes.toStdString() : std::string();
        VSingletonHolder<TrafficSniffer>::Instance().pushSent(urlWithoutQuery(url), jarCookieText(jar), recordKind,
                                                              headerMap, body);
    }

    Attempt attempt;
    {
        std::lock_guard<std::recursive_mutex> lock(m_stateMutex);
        m_method = method;
        m_cache = cache;
    }
    attempt.key = CurlKeepAliveHandlesManager::makeKey(url.getScheme(), url.getHost(), method, m_bodyKind);
    attempt.handle = KeepAliveHandlesManager().takeHandle(attempt.key);
    const bool reused = attempt.handle != nullptr;
    if (!attempt.handle)
        attempt.handle = curl_easy_init();
    if (!attempt.handle) {
        {
            std::lock_guard<std::recursive_mutex> lock(m_stateMutex);
            m_error = UnknownError;
        }
        logNetworkResponseEvent();
        m_errorSignal.invoke(this, UnknownError);
        return;
    }
    CURL* handle = attempt.handle;

    {
        std::lock_guard<std::recursive_mutex> lock(m_stateMutex);
        m_bytesReceived = 0;
        m_bytesSent = 0;
        m_attemptBytesIn = 0;
    }

    const bool countTraffic = NetworkTrafficMonitor::isEnabled() && (method == GET || method == POST);
    if (countTraffic) {
        curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, &CurlResponse::debug_callback);
        curl_easy_setopt(handle, CURLOPT_DEBUGDATA, this);
        curl_easy_setopt(handle, CURLOPT_VERBOSE, 1L);
    } else {
        curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, nullptr);
        curl_easy_setopt(handle, CURLOPT_DEBUGDATA, nullptr);
        curl_easy_setopt(handle, CURLOPT_VERBOSE, 0L);
    }
    const long keepAliveSeconds = CurlKeepAliveHandlesManager::kIdleTimeoutMs / 1000;
    curl_easy_setopt(handle, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(handle, CURLOPT_TCP_KEEPIDLE, keepAliveSeconds);
    curl_easy_setopt(handle, CURLOPT_TCP_KEEPINTVL, keepAliveSeconds);
    curl_easy_setopt(handle, CURLOPT_URL, url.getURI().c_str());
    // Only web protocols, and a redirect never leaves https for plain http.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR,
                     equalsIgnoringCase(url.getScheme(), "https") ? "https" : "http,https");
    // The library's own cookie engine stays off: cookies go out from the jar alone, and
    // every answer's Set-Cookie goes through the jar's rules, redirect hops included.
    curl_easy_setopt(handle, CURLOPT_COOKIEFILE, nullptr);
    curl_easy_setopt(handle, CURLOPT_COOKIE, nullptr);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &CurlResponse::write_callback);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &CurlResponse::progress_callback);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &CurlResponse::header_callback);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    const std::string caInfo = environment::caInfo();
    if (!caInfo.empty())
        curl_easy_setopt(handle, CURLOPT_CAINFO, caInfo.c_str());
    const uint32_t redirects = std::min(m_request.getMaxRedirects(), kRedirectCeiling);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, redirects != 0 ? 1L : 0L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, static_cast<long>(redirects));
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_request.getConnectionTimeout()));
    // A server that stops sending (after its headers, mid-body) ends in a time-out.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, environment::lowSpeedBytesPerSecond());
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, environment::lowSpeedSeconds());
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    if (m_request.getResponseCompressionAllowed())
        curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
    else
        curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, nullptr);
    const unsigned long long maxBody = environment::maxBodySize();
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBody));
    const std::string proxy = environment::proxy();
    if (!proxy.empty()) {
        curl_easy_setopt(handle, CURLOPT_PROXY, proxy.c_str());
        curl_easy_setopt(handle, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
        curl_easy_setopt(handle, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NO_REVOKE));
    }
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, attempt.errorBuffer);

    attempt.headers = curl_slist_append(attempt.headers, kUserAgent);
    for (const auto& header : m_request.getHeaders())
        attempt.headers = curl_slist_append(attempt.headers, fmt::format("{}: {}", header.name, header.value).c_str());
    if (method == GET && !m_request.getForceDisableCaching() && cache && !m_skipValidators) {
        const std::string location = cache->getPreferredCacheLocation(url);
        if (cache->hasCachedItem(url.getURI(), location)) {
            const std::string lastModified = cache->getLastModifiedDate(url.getURI(), location);
            if (!lastModified.empty() && !m_request.hasHeader("If-Modified-Since"))
                attempt.headers = curl_slist_append(attempt.headers, ("If-Modified-Since: " + lastModified).c_str());
            const std::string etag = cache->getItemETag(url.getURI(), location);
            if (!etag.empty() && !m_request.hasHeader("If-None-Match"))
                attempt.headers = curl_slist_append(attempt.headers, ("If-None-Match: " + etag).c_str());
        }
    }
    if (method == POST || method == PUT)
        attempt.headers = curl_slist_append(attempt.headers, "Expect:");

    if (method == HEAD) {
        curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    } else if (method == POST || method == PUT) {
        if (method == POST)
            curl_easy_setopt(handle, CURLOPT_POST, 1L);
        else
            curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
        // A missing device or form goes out as an empty body, never as the library's default
        // source (standard input).
        const bool plainBytes = m_bodyKind == BodyBytes || (m_bodyKind == BodyDevice && !m_bodyDevice) ||
                                (m_bodyKind == BodyMultiPart && !m_multiPart);
        if (plainBytes && m_bodyKind != BodyBytes)
            m_bodyBytes.clear();
        if (plainBytes) {
            attempt.headers = curl_slist_append(attempt.headers, "Transfer-Encoding:");
            attempt.headers =
                curl_slist_append(attempt.headers, fmt::format("Content-Length: {}", m_bodyBytes.size()).c_str());
            auto& helper = attempt.bufferHelpers.emplace_back(DataBufferHelper{this, &m_bodyBytes, 0, method != POST});
            curl_easy_setopt(handle, CURLOPT_READFUNCTION, &bufferRead);
            curl_easy_setopt(handle, CURLOPT_READDATA, &helper);
            curl_easy_setopt(handle, CURLOPT_SEEKFUNCTION, &bufferSeek);
            curl_easy_setopt(handle, CURLOPT_SEEKDATA, &helper);
            curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_bodyBytes.size()));
            curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(m_bodyBytes.size()));
        } else if (m_bodyKind == BodyDevice) {
            curl_off_t size = -1;
            if (m_bodyDevice->isSequential()) {
                attempt.headers = curl_slist_append(attempt.headers, "Transfer-Encoding: chunked");
            } else {
                size = m_bodyDevice->availableBytes();
                attempt.headers = curl_slist_append(attempt.headers, "Transfer-Encoding:");
                attempt.headers =
                    curl_slist_append(attempt.headers, fmt::format("Content-Length: {}", size).c_str());
            }
            // Set in both cases: a handle reused from a sized upload must not keep its size.
            curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, size);
            curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, size);
            auto& helper = attempt.deviceHelpers.emplace_back(IODeviceHelper{this, m_bodyDevice, 0, method != POST});
            curl_easy_setopt(handle, CURLOPT_READFUNCTION, &deviceRead);
            curl_easy_setopt(handle, CURLOPT_READDATA, &helper);
            curl_easy_setopt(handle, CURLOPT_SEEKFUNCTION, &deviceSeek);
            curl_easy_setopt(handle, CURLOPT_SEEKDATA, &helper);
        } else {
            attempt.mime = curl_mime_init(handle);
            for (const auto& part : *m_multiPart) {
                curl_mimepart* mimePart = curl_mime_addpart(attempt.mime);
                if (!part.getHeaderList().empty()) {
                    curl_slist* partHeaders = nullptr;
                    for (const auto& header : part.getHeaderList())
                        partHeaders =
                            curl_slist_append(partHeaders, fmt::format("{}: {}", header.name, header.value).c_str());
                    curl_mime_headers(mimePart, partHeaders, 1);
                }
                if (io::IODevice* device = part.getIODevice()) {
                    auto& helper = attempt.deviceHelpers.emplace_back(IODeviceHelper{this, device, 0, method != POST});
                    const curl_off_t size = device->isSequential() ? -1 : device->availableBytes();
                    curl_mime_data_cb(mimePart, size, &deviceRead, &deviceSeek, nullptr, &helper);
                } else {
                    auto& helper = attempt.bufferHelpers.emplace_back(DataBufferHelper{this, &part.getBodyData(), 0, method != POST});
                    curl_mime_data_cb(mimePart, static_cast<curl_off_t>(part.getBodyData().size()), &bufferRead,
                                      &bufferSeek, nullptr, &helper);
                }
            }
            curl_easy_setopt(handle, CURLOPT_MIMEPOST, attempt.mime);
        }
    }

    // Values go back exactly as they were received. The library drops this header when a
    // redirect leads to another host.
    if (!m_request.getSuppressCredentials()) {
        std::string cookieLine;
        for (const auto& cookie : jar->cookiesForURL(url))
            cookieLine += fmt::format("{}{}={}", cookieLine.empty() ? "Cookie: " : "; ", cookie.getName(),
                                      cookie.getWireValue());
        if (!cookieLine.empty())
            attempt.headers = curl_slist_append(attempt.headers, cookieLine.c_str());
    }
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, attempt.headers);

    {
        std::lock_guard<std::recursive_mutex> lock(m_stateMutex);
        m_startTime = nowMs();
    }
    m_handle = handle;
    const CURLcode result = curl_easy_perform(handle);
    m_handle = nullptr;

    bool retry = false;
    if (result != CURLE_OK && reused) {
        std::lock_guard<std::recursive_mutex> lock(m_stateMutex);
        // A dead kept-alive connection: repeat only what is safe to send twice and only when
        // nothing of an answer arrived, so no byte of this attempt can reach the caller.
        const bool idempotent = method == GET || method == HEAD || method == PUT;
        retry = !m_aborted && !m_bodyTooLarge && idempotent && m_attemptBytesIn == 0 && bodyCanBeReplayed();
    }
    if (retry) {
        attempt.keepKey = false;
        dropCacheDevice(true);
        rewindBody();
        perform(method, jar, cache);
        finish(attempt, false);
        return;
    }

    // A 304 may only serve a stored copy that is still whole; otherwise the body is fetched
    // again, this time without validators.
    long answerCode = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &answerCode);
    if (result == CURLE_OK && answerCode == 304 && method == GET && cache && !m_skipValidators && !isAborted()
        && !cache->hasIntactItem(url.getURI(), cache->getPreferredCacheLocation(url))) {
        F2::GetLogger()->warn("Cached copy of {} is damaged; fetching it again", urlWithoutQuery(url));
        m_skipValidators = true;
        {
            std::lock_guard<std::mutex> headerLock(m_headerMutex);
            m_headers = HeaderList();
            m_setCookies.clear();
        }
        dropCacheDevice(true);
        perform(method, jar, cache);
        finish(attempt, false);
        return;
    }

    // Taken before the state lock: the header lock is never acquired inside it.
    HeaderList responseHeaders;
    {
        std::lock_guard<std::mutex> headerLock(m_headerMutex);
        responseHeaders = m_headers;
    }
    // Signals fire after the state lock is released: a callback may take a lock of its own
    // owner, whose thread may be waiting for this response's lock.
    bool failed = false;
    bool revalidated = false;
    NetworkError error = NoError;
    {
        std::lock_guard<std::recursive_mutex> lock(m_stateMutex);
        m_errorString = attempt.errorBuffer;
        m_error = mapCurlCode(result);
        if (m_bodyTooLarge || result == CURLE_FILESIZE_EXCEEDED) {
            m_error = UnknownError;
            m_errorString = "Response body exceeds the size limit";
        }
        long code = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code);
        if (code >= 400 && m_error == NoError)
            m_error = HTTPError;
        m_httpCode = static_cast<int>(code);

        if (m_error != NoError) {
            dropCacheDevice(true);
            logNetworkResponseEvent();
            failed = true;
            error = m_error;
        } else {
            m_headersReceived = true;
            storeCookies(jar, responseHeaders);
            if (m_httpCode == 200 && !m_cacheTemporaryPath.empty()) {
                dropCacheDevice(false);
                cache->commitDownload(url, m_cacheTemporaryPath, responseHeaders);
                m_cacheTemporaryPath.clear();
            } else if (m_httpCode == 304) {
                dropCacheDevice(true);
                revalidated = true;
            } else {
                dropCacheDevice(true);
            }
        }
    }
    if (failed)
        m_errorSignal.invoke(this, error);
    if (revalidated)
        finalizeFromCache(cache);
    finish(attempt, recordTraffic);
}

void CurlResponse::storeCookies(CookieJar* jar, const HeaderList&)
{
    std::vector<std::pair<std::string, std::string>> setCookies;
    {
        std::lock_guard<std::mutex> headerLock(m_headerMutex);
        setCookies = m_setCookies;
    }
    for (const auto& [answerURL, value] : setCookies) {
        // Each answer's cookies are judged against the URL that answered (Secure over http,
        // Domain against that host).
        const URL url = answerURL.empty() ? m_request.getURL() : URL(answerURL);
        auto cookie = Cookie::Parse(url, value);
        if (!cookie)
            continue;
        if (!cookie->hasExpired() && !jar->hasCookie(*cookie)) {
            m_receivedCookies = m_receivedCookies.empty()
                                    ? fmt::format("{}={}", cookie->getName(), cookie->getValue())
                                    : fmt::format("{}; {}={}", m_receivedCookies, cookie->getName(), cookie->getValue());
        }
        jar->setCookie(*cookie);
    }
}

void CurlResponse::finish(Attempt& attempt, bool recordTraffic)
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_stateMutex);
        m_endTime = nowMs();
    }
    CURL* handle = attempt.handle;
    // An idle handle must not point at this call's buffers or at this response, which may be
    // gone before the pool closes the handle (closing can still log through the debug hook).
    curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, nullptr);
    curl_easy_setopt(handle, CURLOPT_DEBUGDATA, nullptr);
    curl_easy_setopt(handle, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, nullptr);
    if (!attempt.keepKey)
        curl_easy_cleanup(handle);
    curl_slist_free_all(attempt.headers);
    attempt.headers = nullptr;
    if (attempt.mime) {
        if (attempt.keepKey)
            curl_easy_setopt(handle, CURLOPT_MIMEPOST, nullptr);
        curl_mime_free(attempt.mime);
        attempt.mime = nullptr;
    }
    if (attempt.keepKey) {
        curl_easy_setopt(handle, CURLOPT_PROXY, nullptr);
        KeepAliveHandlesManager().returnHandle(attempt.key, handle);
    }
    attempt.handle = nullptr;

    bool report = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_stateMutex);
        report = (m_bytesReceived != 0 || m_bytesSent != 0) && m_error != NoError;
    }
    if (report)
        logNetworkResponseEvent();
    if (recordTraffic) {
        const auto kind = m_method == POST ? TrafficSniffer::POST : TrafficSniffer::GET;
        VSingletonHolder<TrafficSniffer>::Instance().pushReceived(urlWithoutQuery(m_request.getURL()), m_receivedCookies,
                                                                  kind, std::to_string(getHTTPCode()), std::string());
    }

    // Finished is set under the lock, the callbacks run outside it: a callback registered
    // before this point is connected and fired here, one registered after it is replayed at
    // once by registerCallback, and neither waits on this thread while it holds the lock.
    bool cancelled = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_stateMutex);
        m_finished = true;
        m_deliveringThread = std::this_thread::get_id();
        cancelled = m_error == OperationCancelled;
    }
    if (!cancelled)
        m_finishedSignal.invoke(this);
    m_connections.reset();
    std::lock_guard<std::recursive_mutex> lock(m_stateMutex);
    m_reported = true;
}

void CurlResponse::finalizeFromCache(HTTPCache* cache)
{
    const URL url = m_request.getURL();
    const std::string location = cache->getPreferredCacheLocation(url);
    cache->markResourceUsed(url, location);

    bool fromCache = false;
    int64_t available = 0;
    {
        // State before data, the one order in which this response nests the two.
        std::lock_guard<std::recursive_mutex> stateLock(m_stateMutex);
        std::lock_guard<std::mutex> dataLock(m_dataMutex);
        m_finished = true;
        m_deliveringThread = std::this_thread::get_id();
        auto device = std::make_unique<io::FileDevice>();
        fromCache = device->open(location, io::IODevice::Read);
        m_readingFromCache = fromCache;
        if (fromCache) {
            const int64_t size = device->size();
            m_available = size;
            m_downloaded = static_cast<uint64_t>(size);
            m_downloadTotal = static_cast<uint64_t>(size);
            m_cacheDevice = std::move(device);
            available = size;
        }
    }
    if (fromCache) {
        if (available > 0)
            m_readyRead.invoke(this);
        m_downloadProgress.invoke(this, m_downloadTotal, m_downloaded);
    }
    m_finishedSignal.invoke(this);
    m_connections.reset();
}

size_t CurlResponse::header_callback(char* buffer, size_t size, size_t count, CurlResponse* response)
{
    const size_t length = size * count;
    if (response->isAborted() || length == 0)
        return 0;
    {
        std::lock_guard<std::recursive_mutex> lock(response->m_stateMutex);
        response->m_attemptBytesIn += length;
    }
    // A status line starts each answer, the redirect hops' included: note which URL answers.
    if (length >= 5 && std::string_view(buffer, 5) == "HTTP/" && response->m_handle) {
        const char* answerURL = nullptr;
        curl_easy_getinfo(response->m_handle, CURLINFO_EFFECTIVE_URL, &answerURL);
        std::lock_guard<std::mutex> lock(response->m_headerMutex);
        response->m_answerURL = answerURL ? answerURL : std::string();
    }
    std::string name;
    std::string value;
    if (!parseHeaderLine(buffer, length, name, value))
        return length;
    {
        std::lock_guard<std::mutex> lock(response->m_headerMutex);
        response->m_headers.addHeader(name, value);
        if (equalsIgnoringCase(name, "Set-Cookie"))
            response->m_setCookies.emplace_back(response->m_answerURL, value);
    }
    if (equalsIgnoringCase(name, "content-length")) {
        std::lock_guard<std::recursive_mutex> stateLock(response->m_stateMutex);
        response->m_downloadTotal = MVStringUtils::toULong(value);
    }
    return length;
}

bool CurlResponse::parseHeaderLine(const char* line, size_t length, std::string& name, std::string& value)
{
    if (!line)
        return false;
    const std::string_view text(line, length);
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return false;
    const std::string_view rawName = text.substr(0, colon);
    // A name with blanks or control bytes is not a header field (a status line that holds a
    // colon, a folded continuation line).
    if (std::any_of(rawName.begin(), rawName.end(),
                    [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7f; }))
        return false;
    std::string_view rawValue = text.substr(colon + 1);
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!rawValue.empty() && isBlank(rawValue.front()))
        rawValue.remove_prefix(1);
    while (!rawValue.empty() && isBlank(rawValue.back()))
        rawValue.remove_suffix(1);
    if (rawValue.empty())
        return false;
    name.assign(rawName);
    value.assign(rawValue);
    return true;
}

size_t CurlResponse::write_callback(char* buffer, size_t size, size_t count, CurlResponse* response)
{
    const size_t length = size * count;
    HeaderList headers;
    {
        std::lock_guard<std::mutex> lock(response->m_headerMutex);
        headers = response->m_headers;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(response->m_stateMutex);
        const bool wantCache = !response->m_headersReceived && response->m_method == GET &&
                               !response->m_request.getForceDisableCaching() && response->m_cache;
        response->m_headersReceived = true;
        if (response->m_aborted)
            return 0;
        response->m_attemptBytesIn += length;
        const unsigned long long limit = environment::maxBodySize();
        if (limit != 0 && response->m_bodyReceived + length > limit) {
            response->m_bodyTooLarge = true;
            return 0;
        }
        response->m_bodyReceived += length;
        long code = 0;
        if (response->m_handle)
            curl_easy_getinfo(response->m_handle, CURLINFO_RESPONSE_CODE, &code);
        // Only a 200 body may replace a cached copy; it goes to a fresh file that takes the
        // cached one's place after the whole answer has arrived.
        if (wantCache && code == 200 && HTTPCache::requestCanBeCached(headers)) {
            const std::string path = response->m_cache->getTemporaryCacheLocation(response->m_request.getURL());
            auto device = std::make_unique<io::FileDevice>();
            if (device->open(path, io::IODevice::Write | io::IODevice::Truncate)) {
                std::lock_guard<std::mutex> dataLock(response->m_dataMutex);
                response->m_cacheDevice = std::move(device);
                response->m_cacheTemporaryPath = path;
            }
        }
    }
    return static_cast<size_t>(response->writeData(buffer, static_cast<int64_t>(length)));
}

int CurlResponse::progress_callback(CurlResponse* response, curl_off_t downloadTotal, curl_off_t downloaded,
                                    curl_off_t uploadTotal, curl_off_t uploaded)
{
    {
        std::lock_guard<std::recursive_mutex> lock(response->m_stateMutex);
        if (response->m_aborted)
            return 1;
        if (downloadTotal > 0) {
            response->m_downloaded = static_cast<uint64_t>(downloaded);
            response->m_downloadTotal = static_cast<uint64_t>(downloadTotal);
        }
    }
    if (downloadTotal > 0)
        response->m_downloadProgress.invoke(response, static_cast<uint64_t>(downloaded),
                                            static_cast<uint64_t>(downloadTotal));
    else
        response->m_uploadProgress.invoke(response, static_cast<uint64_t>(uploaded), static_cast<uint64_t>(uploadTotal));
    return 0;
}

int CurlResponse::debug_callback(CURL*, curl_infotype type, char*, size_t size, CurlResponse* response)
{
    if (!response)
        return 0;
    std::lock_guard<std::recursive_mutex> lock(response->m_stateMutex);
    if (response->m_aborted)
        return 0;
    switch (type) {
    case CURLINFO_HEADER_IN:
    case CURLINFO_DATA_IN:
    case CURLINFO_SSL_DATA_IN:
        response->m_bytesReceived += size;
        break;
    case CURLINFO_HEADER_OUT:
    case CURLINFO_DATA_OUT:
    case CURLINFO_SSL_DATA_OUT:
        response->m_bytesSent += size;
        break;
    default:
        break;
    }
    return 0;
}

size_t CurlResponse::DataBufferHelper::read_callback(char* buffer, size_t size, size_t count,
                                                     DataBufferHelper* helper)
{
    if (helper->response->isAborted())
        return CURL_READFUNC_ABORT;
    const int64_t length = static_cast<int64_t>(helper->bytes->size());
    const int64_t take = std::min<int64_t>(static_cast<int64_t>(size * count), length - helper->position);
    if (take <= 0)
        return 0;
    std::memcpy(buffer, helper->bytes->data() + helper->position, static_cast<size_t>(take));
    helper->position += take;
    return static_cast<size_t>(take);
}

int CurlResponse::DataBufferHelper::seek_callback(DataBufferHelper* helper, curl_off_t offset, int origin)
{
    const int64_t length = static_cast<int64_t>(helper->bytes->size());
    int64_t position = 0;
    switch (origin) {
    case SEEK_SET:
        position = offset;
        break;
    case SEEK_CUR:
        position = helper->position + offset;
        break;
    case SEEK_END:
        position = length + offset;
        break;
    default:
        return CURL_SEEKFUNC_FAIL;
    }
    if (position < 0 || position > length || (!helper->rewindable && position != helper->position))
        return CURL_SEEKFUNC_FAIL;
    helper->position = position;
    return CURL_SEEKFUNC_OK;
}

size_t CurlResponse::IODeviceHelper::read_callback(char* buffer, size_t size, size_t count, IODeviceHelper* helper)
{
    if (helper->response->isAborted())
        return CURL_READFUNC_ABORT;
    int64_t want = static_cast<int64_t>(size * count);
    if (!helper->device->isSequential())
        want = std::min<int64_t>(want, helper->device->availableBytes() - helper->position);
    if (want <= 0)
        return 0;
    const int64_t got = helper->device->read(buffer, want);
    if (got < 0)
        return CURL_READFUNC_ABORT;
    helper->position += got;
    return static_cast<size_t>(got);
}

int CurlResponse::IODeviceHelper::seek_callback(IODeviceHelper* helper, curl_off_t offset, int origin)
{
    if (helper->device->isSequential())
        return CURL_SEEKFUNC_FAIL;
    const int64_t length = helper->device->availableBytes();
    int64_t position = 0;
    switch (origin) {
    case SEEK_SET:
        position = offset;
        break;
    case SEEK_CUR:
        position = helper->position + offset;
        break;
    case SEEK_END:
        position = length + offset;
        break;
    default:
        return CURL_SEEKFUNC_FAIL;
    }
    if (position < 0 || position > length || (!helper->rewindable && position != helper->position) ||
        !helper->device->seek(position))
        return CURL_SEEKFUNC_FAIL;
    helper->position = position;
    return CURL_SEEKFUNC_OK;
}

void CurlResponse::logNetworkResponseEvent() const
{
    if (!NetworkTrafficMonitor::isEnabled())
        return;
    int64_t start = 0;
    int64_t end = 0;
    uint64_t sent = 0;
    uint64_t received = 0;
    NetworkError error = NoError;
    {
        std::lock_guard<std::recursive_mutex> lock(m_stateMutex);
        start = m_startTime;
        end = m_endTime != 0 ? m_endTime : nowMs();
        sent = m_bytesSent;
        received = m_bytesReceived;
        error = m_error;
    }
    auto event = std::make_shared<NetworkTrafficEvent>("", NetworkTrafficProtocol::HTTP, m_request.getURL().getHost(),
                                                       getRequestName(), start, end, sent, received);
    LogRequestEvent log;
    log << LogRequestEvent::SetResponseEvent(event) << LogRequestEvent::SetStatus(error == NoError);
    if (error != NoError)
        log << LogRequestEvent::SetNetworkError(error);
}

std::string CurlResponse::getRequestName() const
{
    Method method = HEAD;
    {
        std::lock_guard<std::recursive_mutex> lock(m_stateMutex);
        method = m_method;
    }
    return (method == GET ? "GET " : "POST ") + m_request.getURL().getPath();
}

// --- IResponse ------------------------------------------------------------------------

bool CurlResponse::isFinished() const
{
    std::lock_guard<std::recursive_mutex> lock(m_stateMutex);
    return m_reported || (m_finished && m_deliveringThread == std::this_thread::get_id());
}

IResponse::NetworkError CurlResponse::getError() const
{
    std::lock_guard<std::recursive_mutex> lock(m_stateMutex);
    return m_error;
}

std::string CurlResponse::getErrorString() const
{
    std::lock_guard<std::recursive_mutex> lock(m_stateMutex);
    return m_errorString;
}

int CurlResponse::getHTTPCode() const
{
    std::lock_guard<std::recursive_mutex> lock(m_stateMutex);
    return m_httpCode;
}

bool CurlResponse::headersReceived() const
{
    std::lock_guard<std::recursive_mutex> lock(m_stateMutex);
    return m_headersReceived;
}

bool CurlResponse::hasHeader(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(m_headerMutex);
    return m_headers.hasHeader(name);
}

std::string CurlResponse::getHeader(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(m_headerMutex);
    return m_headers.getHeaderValue(name);
}

const HeaderList& CurlResponse::getHeaders() const
{
    return m_headers;
}

Request CurlResponse::getRequest() const
{
    return m_request;
}

URL CurlResponse::getURL() const
{
    return m_request.getURL();
}

void CurlResponse::abort()
{
    std::lock_guard<std::recursive_mutex> lock(m_stateMutex);
    m_aborted = true;
}

template <typename Signal, typename Callback>
int CurlResponse::registerCallback(Signal& target, Callback&& callback, const std::function<void()>& replay)
{
    if (!callback)
        return 0;
    {
        std::lock_guard<std::recursive_mutex> lock(m_stateMutex);
        if (!m_finished)
            return m_connections.connect(target, std::forward<Callback>(callback));
    }
    // Replayed outside the lock, like the live signals.
    replay();
    return 0;
}

int CurlResponse::addDownloadProgressCallback(ProgressCallback callback)
{
    return registerCallback(m_downloadProgress, callback,
                            [&] { callback(this, m_downloaded, std::max(m_downloaded, m_downloadTotal)); });
}

int CurlResponse::addUploadProgressCallback(ProgressCallback callback)
{
    return registerCallback(m_uploadProgress, callback,
                            [&] { callback(this, m_downloaded, std::max(m_downloaded, m_downloadTotal)); });
}

int CurlResponse::addErrorCallback(ErrorCallback callback)
{
    return registerCallback(m_errorSignal, callback, [&] {
        if (m_error != NoError)
            callback(this, m_error);
    });
}

int CurlResponse::addFinishedCallback(FinishedCallback callback)
{
return registerCallback(m_finishedSignal, callback, [&] { callback(this); });
}

int CurlResponse::addReadyReadCallback(ReadyReadCallback callback)
{
    return registerCallback(m_readyRead, callback, [&] {
        if (availableBytes() > 0)
            callback(this);
    });
}

void CurlResponse::removeDownloadProgressCallback(int id)
{
    m_connections.disconnect(id);
}

void CurlResponse::removeUploadProgressCallback(int id)
{
    m_connections.disconnect(id);
}

void CurlResponse::removeErrorCallback(int id)
{
    m_connections.disconnect(id);
}

void CurlResponse::removeFinishedCallback(int id)
{
    m_connections.disconnect(id);
}

void CurlResponse::removeReadyReadCallback(int id)
{
    m_connections.disconnect(id);
}

void CurlResponse::removeAllCallbacks()
{
    m_connections.reset();
}

// --- Body buffer ----------------------------------------------------------------------

bool CurlResponse::open(const std::string&, OpenMode, bool)
{
    return false;
}

std::int64_t CurlResponse::write(const io::ByteArray&)
{
    return 0;
}

std::int64_t CurlResponse::write(const char*, std::int64_t)
{
    return 0;
}

bool CurlResponse::isOpen() const
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    if (m_head)
        return true;
    return m_readingFromCache && m_cacheDevice && m_cacheDevice->isOpen();
}

std::int64_t CurlResponse::availableBytes()
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    return m_available;
}

size_t CurlResponse::blockCount() const
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    return m_blocks.size();
}

std::int64_t CurlResponse::writeData(const char* data, std::int64_t count)
{
    if (!data || count <= 0)
        return 0;
    int64_t taken = 0;
    {
        std::lock_guard<std::mutex> lock(m_dataMutex);
        while (taken < count) {
            if (!m_tail) {
                DataBuffer* block = nullptr;
                if (!m_freeBlocks.empty()) {
                    block = m_freeBlocks.back();
                    m_freeBlocks.pop_back();
                } else {
                    block = &m_blocks.emplace_back();
                    std::memset(block->data, 0, sizeof(block->data));
                }
                if (m_head)
                    m_head->getLastBuffer()->next = block;
                else
                    m_head = block;
                m_tail = block;
            }
            const int64_t room = kBlockSize - m_tail->filled;
            const int64_t part = std::min(room, count - taken);
            std::memcpy(m_tail->data + m_tail->filled, data + taken, static_cast<size_t>(part));
            m_tail->filled += part;
            taken += part;
            if (m_tail->filled == kBlockSize)
                m_tail = nullptr;
        }
        m_available += taken;
        if (m_cacheDevice && !m_readingFromCache) {
            if (m_cacheDevice->write(data, taken) != taken) {
                m_cacheDevice->close();
                m_cacheDevice.reset();
                if (!m_cacheTemporaryPath.empty())
                    io::File::remove(m_cacheTemporaryPath);
                m_cacheTemporaryPath.clear();
            }
        }
    }
    if (taken > 0)
        m_readyRead.invoke(this);
    return taken;
}

std::int64_t CurlResponse::readData(char* buffer, std::int64_t count)
{
    if (!buffer)
        return 0;
    std::lock_guard<std::mutex> lock(m_dataMutex);
    if (m_cacheDevice && m_readingFromCache)
        return m_cacheDevice->read(buffer, count);
    int64_t done = 0;
    while (done < count && m_head) {
        const int64_t part = std::min(m_head->filled - m_head->readPosition, count - done);
        if (part <= 0)
            break;
        std::memcpy(buffer + done, m_head->data + m_head->readPosition, static_cast<size_t>(part));
        m_head->readPosition += part;
        done += part;
        if (m_head->readPosition == kBlockSize) {
            DataBuffer* used = m_head;
            m_head = used->next;
            if (m_tail == used)
                m_tail = nullptr;
            used->next = nullptr;
            used->readPosition = 0;
            used->filled = 0;
            m_freeBlocks.push_back(used);
        }
    }
    m_available -= done;
    return done;
}

std::int64_t CurlResponse::peekData(char* buffer, std::int64_t count)
{
    if (!buffer)
        return 0;
    std::lock_guard<std::mutex> lock(m_dataMutex);
    if (m_cacheDevice && m_readingFromCache)
        return m_cacheDevice->peek(buffer, count);
    int64_t done = 0;
    for (DataBuffer* block = m_head; block && done < count; block = block->next) {
        const int64_t part = std::min(block->filled - block->readPosition, count - done);
        if (part <= 0)
            break;
        std::memcpy(buffer + done, block->data + block->readPosition, static_cast<size_t>(part));
        done += part;
        if (block->filled != kBlockSize)
            break;
    }
    return done;
}

void CurlResponse::closeDevice()
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    m_head = nullptr;
    m_tail = nullptr;
}

} // namespace F2::core::http::curl
