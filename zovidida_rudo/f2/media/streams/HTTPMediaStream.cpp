#include "f2/media/streams/HTTPMediaStream.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <thread>

#include "f2/core/http/HTTPCache.h"
#include "f2/core/http/Request.h"
#include "f2/core/http/curl/IRequestManager.h"
#include "mv/io/MemoryFileDevice.h"
#include "mv/utils/MVStringUtils.h"
#include "mv/utils/log/Logger.h"

namespace F2::media::streams {

using core::http::IResponse;

namespace {

std::atomic<core::http::IRequestManager*> g_requestManager{nullptr};
std::atomic<std::uint64_t> g_maxSize{1ull << 30};
std::atomic<std::int64_t> g_retryDelayMs{100};
std::atomic<int> g_maxRetries{5};

constexpr std::size_t kJumpTolerance = 65536;

bool containsNoCase(const std::string& text, const std::string& needle)
{
    const auto it = std::search(text.begin(), text.end(), needle.begin(), needle.end(),
                                [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
    return it != text.end();
}

bool parseNumber(const std::string& text, std::size_t& at, std::uint64_t& value)
{
    const std::size_t begin = at;
    value = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
        const std::uint64_t digit = static_cast<std::uint64_t>(text[at] - '0');
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            return false;
        value = value * 10 + digit;
        ++at;
    }
    return at > begin;
}

// "bytes first-last/total" with total possibly "*".
bool parseContentRange(const std::string& text, std::uint64_t& first, std::uint64_t& last, std::uint64_t& total,
                       bool& totalKnown)
{
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ')
        ++at;
    if (text.compare(at, 6, "bytes ") != 0)
        return false;
    at += 6;
    if (!parseNumber(text, at, first) || at >= text.size() || text[at++] != '-' || !parseNumber(text, at, last) ||
        at >= text.size() || text[at++] != '/' || last < first)
        return false;
    if (at < text.size() && text[at] == '*') {
        totalKnown = false;
        return true;
    }
    totalKnown = true;
    return parseNumber(text, at, total) && last < total;
}

} // namespace

// Lets handlers reach the stream only while it lives; the destructor waits out running handlers.
struct HTTPMediaStream::Link {
    explicit Link(HTTPMediaStream* owner) : stream(owner) {}

    template <typename Function>
    void call(Function&& function)
    {
        HTTPMediaStream* target = nullptr;
        {
            std::lock_guard lock(mutex);
            if (!stream)
                return;
            target = stream;
            ++active;
        }
        function(target);
        {
            std::lock_guard lock(mutex);
            --active;
        }
        idle.notify_all();
    }

    void detach()
    {
        std::unique_lock lock(mutex);
        stream = nullptr;
        idle.wait(lock, [this] { return active == 0; });
    }

    std::mutex mutex;
    std::condition_variable idle;
    HTTPMediaStream* stream;
    int active = 0;
};

void HTTPMediaStream::SetDefaultRequestManager(core::http::IRequestManager* manager) { g_requestManager.store(manager); }
void HTTPMediaStream::SetMaxSize(std::uint64_t bytes) { g_maxSize.store(bytes); }
void HTTPMediaStream::SetRetryPolicy(std::chrono::milliseconds firstDelay, int maxRetries)
{
    g_retryDelayMs.store(firstDelay.count());
    g_maxRetries.store(maxRetries);
}

std::string HTTPMediaStream::loggableURI(const core::http::URL& url)
{
    std::string uri = url.getURI();
    const std::size_t cut = uri.find_first_of("?#");
    if (cut != std::string::npos)
        uri.resize(cut);
    return uri;
}

HTTPMediaStream::HTTPMediaStream(const core::http::URL& url) : HTTPMediaStream(url, g_requestManager.load()) {}

HTTPMediaStream::HTTPMediaStream(const core::http::URL& url, core::http::IRequestManager* requestManager)
    : m_requestManager(requestManager), m_url(url), m_logURI(loggableURI(url)), m_link(std::make_shared<Link>(this))
{
    {
        std::lock_guard dataLock(m_dataMutex);
        start();
    }
    runChores();
}

HTTPMediaStream::~HTTPMediaStream()
{
    m_link->detach();
    std::shared_ptr<IResponse> running;
    std::vector<ResponseChore> chores;
    {
        std::lock_guard lock(m_requestMutex);
        running = std::move(m_currentResponse);
        chores = std::move(m_chores);
    }
    // No handler runs any more: nothing is watched, everything still running is stopped.
    for (const ResponseChore& chore : chores) {
        chore.response->removeAllCallbacks();
        if (chore.kind != ResponseChore::Drop)
            chore.response->abort();
    }
    chores.clear();
    if (running) {
        running->removeAllCallbacks();
        running->abort();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!running->isFinished() && running.use_count() > 1 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::lock_guard dataLock(m_dataMutex);
}

void HTTPMediaStream::start()
{
    if (m_url.isEmpty() || !m_requestManager) {
        if (m_url.isEmpty())
            F2::GetLogger()->error("URL is empty!");
        else
            F2::GetLogger()->error("No request manager for '{}'", m_logURI);
        m_finished = true;
        return;
    }
    core::http::HTTPCache* cache = m_requestManager->getHTTPCache();
    if (cache)
        m_cachePath = cache->getPreferredCacheLocation(m_url);
    m_cacheFile = std::make_unique<io::FileDevice>();

    if (cache && !m_cachePath.empty() && cache->hasValidItem(m_url.getURI(), m_cachePath) &&
        m_cacheFile->open(m_cachePath, io::IODevice::Read)) {
        cache->markResourceUsed(core::http::URL(m_url.getURI()), m_cachePath);
        const std::int64_t size = m_cacheFile->availableBytes();
        const std::uint64_t n = size > 0 ? static_cast<std::uint64_t>(size) : 0;
        m_availableSize = m_contentLength = m_cacheFileSize = n;
        m_finished = true;
        m_contentLengthKnown = true;
        m_chunks = {{0, n}};
        return;
    }

    const io::IODevice::OpenMode mode = io::IODevice::OpenMode(io::IODevice::Read) | io::IODevice::Write | io::IODevice::Truncate;
    if (m_cachePath.empty() || !m_cacheFile->open(m_cachePath, mode)) {
        F2::GetLogger()->error("Failed to open '{}' for video cache", m_cachePath);
        m_cacheFile = std::make_unique<io::MemoryFileDevice>();
        if (m_cacheFile->open(m_cachePath, mode)) {
            m_inMemory = true;
        } else {
            F2::GetLogger()->error("Failed to open memory device for video cache");
            m_cacheFile.reset();
            m_finished = true;
            return;
        }
    }
    F2::GetLogger()->trace("Cache path for '{}': {}", m_logURI, m_cachePath);
    retreiveHeaders(true);
}

void HTTPMediaStream::retreiveHeaders(bool withRange)
{
    core::http::Request request(m_url);
    request.setForceDisableCaching(true);
    request.setResponseCompressionAllowed(false);
    if (withRange)
        request.setHeader("Range", "bytes=0-");
    std::lock_guard lock(m_requestMutex);
    m_headWithRange = withRange;
    auto response = m_requestManager->headRequest(request);
    m_currentResponse = response;
    if (!response) {
        F2::GetLogger()->error("Connection failed: no response for '{}'", m_logURI);
        fail();
        return;
    }
    m_chores.push_back({ResponseChore::WatchHead, response});
}

void HTTPMediaStream::runChores()
{
    for (;;) {
        std::vector<ResponseChore> chores;
        {
            std::lock_guard lock(m_requestMutex);
            chores.swap(m_chores);
        }
        if (chores.empty())
            return;
        auto link = m_link;
        for (const ResponseChore& chore : chores) {
            IResponse& response = *chore.response;
            switch (chore.kind) {
            case ResponseChore::Drop:
                response.removeAllCallbacks();
                break;
            case ResponseChore::Abort:
                response.removeAllCallbacks();
                response.abort();
                break;
            case ResponseChore::WatchHead:
                // A response that finished meanwhile calls back at once, on this thread.
                response.addFinishedCallback([link](IResponse* r) {
                    link->call([r](HTTPMediaStream* s) {
                        s->headersReceived(r);
                        s->runChores();
                    });
                });
                break;
            case ResponseChore::WatchBody:
                response.addReadyReadCallback([link](IResponse* r) {
                    link->call([r](HTTPMediaStream* s) {
                        s->dataReceived(r);
                        s->runChores();
                    });
                });
                response.addFinishedCallback([link](IResponse* r) {
                    link->call([r](HTTPMediaStream* s) {
                        s->requestFinished(r);
                        s->runChores();
                    });
                });
                break;
            }
        }
    }
}

void HTTPMediaStream::releaseResponse()
{
    if (m_currentResponse)
        m_chores.push_back({ResponseChore::Drop, std::move(m_currentResponse)});
    m_currentResponse.reset();
}

void HTTPMediaStream::fail()
{
    if (m_currentResponse)
        m_chores.push_back({ResponseChore::Abort, std::move(m_currentResponse)});
    m_currentResponse.reset();
    m_currentChunk = -1;
    m_finished = true;
}

void HTTPMediaStream::scheduleRetry(const char* why)
{
    ++m_retries;
    if (m_retries > g_maxRetries.load()) {
        F2::GetLogger()->error("Giving up on '{}' after {} retries ({})", m_logURI, m_retries - 1, why);
        fail();
        return;
    }
    const std::int64_t delay = g_retryDelayMs.load() << std::min(m_retries - 1, 20);
    m_retryAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(delay);
    m_currentChunk = -1;
}

void HTTPMediaStream::headersReceived(IResponse* response)
{
    std::lock_guard dataLock(m_dataMutex);
    std::lock_guard requestLock(m_requestMutex);
    if (response != m_currentResponse.get() || m_finished)
        return;
    if (response->getError() != IResponse::NoError) {
        if (response->getHTTPCode() == 416 && m_headWithRange) {
            releaseResponse();
            retreiveHeaders(false);
            return;
        }
        F2::GetLogger()->error("Connection failed: {}", response->getErrorString());
        fail();
        return;
    }
    if (m_headWithRange && response->hasHeader("Accept-Ranges") && response->getHeader("Accept-Ranges") == "bytes") {
        m_supportsRanges = true;
        F2::GetLogger()->trace("Server from '{}' supports Ranges", m_logURI);
    }
    if (response->hasHeader("Content-Length")) {
        const long long length = MVStringUtils::toLongLong(response->getHeader("Content-Length"));
        if (length >= 0) {
            m_contentLengthKnown = true;
            m_contentLength = static_cast<std::uint64_t>(length);
            F2::GetLogger()->trace("Content length ({}): {}", m_logURI, m_contentLength);
            if (m_contentLength > g_maxSize.load()) {
                F2::GetLogger()->error("Media at '{}' is too large: {} bytes", m_logURI, m_contentLength);
                fail();
                return;
            }
        }
    }
    releaseResponse();
    requestDataFromOffset(0);
}

std::int64_t HTTPMediaStream::getSatisfyingChunk(std::uint64_t offset, std::size_t tolerance) const
{
    for (std::size_t i = m_chunks.size(); i-- > 0;) {
        const FileChunk& chunk = m_chunks[i];
        if (chunk.offset <= offset)
            return offset < chunk.offset + chunk.size + tolerance ? static_cast<std::int64_t>(i) : -1;
    }
    return -1;
}

std::uint64_t HTTPMediaStream::getUpperBound(std::uint64_t offset) const
{
    const auto next = std::upper_bound(m_chunks.begin(), m_chunks.end(), offset,
                                       [](std::uint64_t value, const FileChunk& c) { return value < c.offset; });
    if (next != m_chunks.end())
        return next->offset - 1;
    return m_contentLengthKnown && m_contentLength > 0 ? m_contentLength - 1 : 0;
}

void HTTPMediaStream::requestDataFromOffset(std::uint64_t offset)
{
    std::lock_guard lock(m_requestMutex);
    if (m_finished || !m_cacheFile || (!m_supportsRanges && m_currentResponse) ||
        (m_contentLengthKnown && offset >= m_contentLength))
        return;
    if (std::chrono::steady_clock::now() < m_retryAt)
        return; // backing off after a failure; a later read asks again

    std::uint64_t start = 0;
    std::uint64_t end = 0;
    if (!m_supportsRanges) {
        if (m_chunks.empty())
            m_chunks.push_back({0, 0});
        // The whole resource comes again from byte 0, so bytes of a failed attempt are not counted twice.
        m_availableSize -= std::min(m_availableSize, m_chunks[0].size);
        m_chunks[0].size = 0;
        m_currentChunk = 0;
    } else {
        const std::int64_t index = getSatisfyingChunk(offset, kJumpTolerance);
        if (index >= 0) {
            if (index == m_currentChunk && m_currentResponse)
                return;
            const FileChunk& chunk = m_chunks[static_cast<std::size_t>(index)];
            start = chunk.offset + chunk.size;
            end = getUpperBound(start);
            if ((end != 0 && end < start) || (m_contentLengthKnown && start >= m_contentLength))
                return; // nothing missing there
            m_currentChunk = index;
        } else {
            start = offset;
            end = getUpperBound(offset);
            const auto at = std::upper_bound(m_chunks.begin(), m_chunks.end(), offset,
                                             [](std::uint64_t value, const FileChunk& c) { return value < c.offset; });
            m_currentChunk = at - m_chunks.begin();
            m_chunks.insert(at, FileChunk{offset, 0});
        }
    }

    core::http::Request request(m_url);
    request.setForceDisableCaching(true);
    request.setResponseCompressionAllowed(false);
    if (m_supportsRanges)
        request.setHeader("Range", end != 0 ? fmt::format("bytes={}-{}", start, end) : fmt::format("bytes={}-", start));
    F2::GetLogger()->trace("Requesting range {}-{}, chunk {}", start, end, m_currentChunk);

    if (m_currentResponse)
        m_chores.push_back({ResponseChore::Abort, std::move(m_currentResponse)});
    m_currentResponse.reset();
    m_requestStart = start;
    m_requestEnd = end;
    m_bodyChecked = false;
    auto response = m_requestManager->getRequest(request);
    m_currentResponse = response;
    if (!response) {
        m_currentChunk = -1;
        return;
    }
    m_chores.push_back({ResponseChore::WatchBody, response});
}

bool HTTPMediaStream::bodyMatchesRequest(IResponse* response)
{
    // The status may read 0 while the transfer runs; the Content-Range header is there already.
    const int code = response->getHTTPCode();
    if (code != 0 && (code < 200 || code >= 300))
        return false;
    if (!m_supportsRanges)
        return code == 0 || code == 200;
    if (!response->hasHeader("Content-Range"))
        return m_requestStart == 0 && (code == 0 || code == 200); // the whole resource from its first byte
    if (code != 0 && code != 206)
        return false;
    std::uint64_t first = 0, last = 0, total = 0;
    bool totalKnown = false;
    if (!parseContentRange(response->getHeader("Content-Range"), first, last, total, totalKnown))
        return false;
    if (first != m_requestStart)
        return false;
    return !(totalKnown && m_contentLengthKnown && total != m_contentLength);
}

void HTTPMediaStream::dataReceived(IResponse* response)
{
    std::lock_guard dataLock(m_dataMutex);
    std::lock_guard requestLock(m_requestMutex);
    if (response != m_currentResponse.get() || !m_cacheFile || m_currentChunk < 0 || m_finished)
        return;
    if (!m_bodyChecked) {
        if (!bodyMatchesRequest(response)) {
            F2::GetLogger()->error("Unexpected answer from '{}': status {}, Content-Range '{}'", m_logURI,
                                   response->getHTTPCode(), response->getHeader("Content-Range"));
            fail();
            return;
        }
        m_bodyChecked = true;
    }

    const std::int64_t available = response->availableBytes();
    if (available <= 0)
        return;
    if (m_receiveBuffer.size() < static_cast<std::size_t>(available))
        m_receiveBuffer.resize(static_cast<std::size_t>(available));
    const std::int64_t got = response->read(reinterpret_cast<char*>(m_receiveBuffer.data()), available);
    if (got <= 0)
        return;

    const auto index = static_cast<std::size_t>(m_currentChunk);
    FileChunk& chunk = m_chunks[index];
    const std::uint64_t writeAt = chunk.offset + chunk.size;
    // Never past the announced size, the size cap, or into the next chunk.
    std::uint64_t limit = m_contentLengthKnown ? m_contentLength : g_maxSize.load();
    if (index + 1 < m_chunks.size())
        limit = std::min(limit, m_chunks[index + 1].offset);
    if (!m_contentLengthKnown && writeAt + static_cast<std::uint64_t>(got) > g_maxSize.load()) {
        F2::GetLogger()->error("Media at '{}' exceeds {} bytes", m_logURI, g_maxSize.load());
        fail();
        return;
    }
    if (writeAt >= limit)
        return;
    const std::uint64_t count = std::min(static_cast<std::uint64_t>(got), limit - writeAt);
    const std::uint64_t end = writeAt + count;
    if (end > m_cacheFileSize) {
        const std::uint64_t newSize = std::max(end, m_contentLengthKnown ? m_contentLength : 0);
        if (!m_cacheFile->resize(static_cast<std::int64_t>(newSize))) {
            F2::GetLogger()->error("HTTPMediaStream: Resize failed");
            fail();
            return;
        }
        m_cacheFileSize = newSize;
    }
    if (!m_cacheFile->seek(static_cast<std::int64_t>(writeAt)) ||
        m_cacheFile->write(reinterpret_cast<const char*>(m_receiveBuffer.data()), static_cast<std::int64_t>(count)) !=
            static_cast<std::int64_t>(count)) {
        F2::GetLogger()->error("HTTPMediaStream: Write failed");
        fail();
        return;
    }
    chunk.size += count;
    m_availableSize += count;
    m_retries = 0;
}

void HTTPMediaStream::requestFinished(IResponse* response)
{
    std::lock_guard dataLock(m_dataMutex);
    std::lock_guard requestLock(m_requestMutex);
    if (response != m_currentResponse.get() || m_finished)
        return;

    if (response->getError() != IResponse::NoError) {
        F2::GetLogger()->error("Request to {} failed: {}", m_logURI, response->getErrorString());
        const IResponse::NetworkError kind = response->getError();
        const int code = response->getHTTPCode();
        releaseResponse();
        if (kind == IResponse::RemoteHostClosed || code == 416)
            scheduleRetry(code == 416 ? "range refused" : "connection lost");
        else if (kind == IResponse::OperationCancelled)
            m_currentChunk = -1;
        else
            fail();
        return;
    }
    if (!bodyMatchesRequest(response)) {
        F2::GetLogger()->error("Unexpected answer from '{}': status {}", m_logURI, response->getHTTPCode());
        fail();
        return;
    }

    const std::int64_t finishedChunk = m_currentChunk;
    if (finishedChunk >= 0 && m_chunks[static_cast<std::size_t>(finishedChunk)].size == 0) {
        // A successful answer without a byte is a short body: asking again at once, without end,
        // would flood the server.
        m_chunks.erase(m_chunks.begin() + static_cast<std::ptrdiff_t>(finishedChunk));
        releaseResponse();
        scheduleRetry("empty body");
        return;
    }
    if (finishedChunk >= 0) {
        const auto index = static_cast<std::size_t>(finishedChunk);
        if (index + 1 < m_chunks.size() && m_chunks[index].offset + m_chunks[index].size == m_chunks[index + 1].offset) {
            m_chunks[index].size += m_chunks[index + 1].size;
            m_chunks.erase(m_chunks.begin() + static_cast<std::ptrdiff_t>(index) + 1);
        }
    }
    m_currentChunk = -1;
    const bool lastChunkFinished = finishedChunk >= 0 && static_cast<std::size_t>(finishedChunk) + 1 >= m_chunks.size();
    // A chunk that got nothing is dropped, so the gap search sees the hole it was meant to fill.
    m_chunks.erase(std::remove_if(m_chunks.begin(), m_chunks.end(), [](const FileChunk& c) { return c.size == 0; }),
                   m_chunks.end());

    releaseResponse();
    for (std::size_t i = 0; i + 1 < m_chunks.size(); ++i) {
        const std::uint64_t end = m_chunks[i].offset + m_chunks[i].size;
        if (end < m_chunks[i + 1].offset) {
            requestDataFromOffset(end);
            return;
        }
    }
    if (m_chunks.empty() || m_chunks.front().offset != 0) {
        requestDataFromOffset(0);
        return;
    }
    const std::uint64_t held = m_chunks.back().offset + m_chunks.back().size;
    if (m_contentLengthKnown && held < m_contentLength) {
        if (lastChunkFinished) {
            // The server ended the body early: never take it as complete.
            scheduleRetry("short body");
            return;
        }
        requestDataFromOffset(held);
        return;
    }

    if (!m_inMemory) {
        m_cacheFile->close();
        if (m_cacheFile->open(m_cachePath, io::IODevice::Read)) {
            const std::string cacheControl = response->getHeader("Cache-Control");
            core::http::HTTPCache* cache = m_requestManager->getHTTPCache();
            if (cache && !containsNoCase(cacheControl, "no-store"))
                cache->addItemToCache(m_url, m_cachePath, response->getHeaders());
        } else {
            F2::GetLogger()->error("Failed to reopen '{}' after download", m_cachePath);
            m_cacheFile.reset();
        }
    }
    m_finished = true;
}

bool HTTPMediaStream::hasMoreData() const
{
    std::lock_guard lock(m_requestMutex);
    return !m_finished;
}

std::uint64_t HTTPMediaStream::getAvailableSize() const
{
    std::lock_guard lock(m_dataMutex);
    return m_availableSize;
}

std::uint64_t HTTPMediaStream::getExpectedSize() const
{
    std::lock_guard lock(m_dataMutex);
    return m_cacheFileSize;
}

std::vector<HTTPMediaStream::FileChunk> HTTPMediaStream::getChunks() const
{
    std::lock_guard lock(m_dataMutex);
    return m_chunks;
}

bool HTTPMediaStream::supportsRanges() const
{
    std::lock_guard lock(m_requestMutex);
    return m_supportsRanges;
}

std::uint64_t HTTPMediaStream::read(std::uint64_t offset, std::uint64_t size, std::uint8_t* buffer) const
{
    // Reads start downloads of what they miss; the state they change is guarded by the locks.
    auto* self = const_cast<HTTPMediaStream*>(this);
    const std::uint64_t got = self->readLocked(offset, size, buffer);
    self->runChores();
    return got;
}

std::uint64_t HTTPMediaStream::readLocked(std::uint64_t offset, std::uint64_t size, std::uint8_t* buffer)
{
    auto* self = this;
    std::lock_guard lock(m_dataMutex);
    if (!m_cacheFile || size == 0)
        return 0;
    const auto after = std::upper_bound(m_chunks.begin(), m_chunks.end(), offset,
                                        [](std::uint64_t value, const FileChunk& c) { return value < c.offset; });
    if (after == m_chunks.begin() || offset >= std::prev(after)->offset + std::prev(after)->size) {
        self->requestDataFromOffset(offset);
        return 0;
    }
    const FileChunk& chunk = *std::prev(after);
    const std::uint64_t present = chunk.offset + chunk.size - offset;
    if (present < size) {
        self->requestDataFromOffset(offset);
        size = present;
    }
    if (!buffer)
        return size;
    if (!m_cacheFile->seek(static_cast<std::int64_t>(offset))) {
        F2::GetLogger()->error("HTTPMediaStream: Seek failed");
        return 0;
    }
    const std::int64_t got = m_cacheFile->read(reinterpret_cast<char*>(buffer), static_cast<std::int64_t>(size));
    if (got < 0) {
        F2::GetLogger()->error("HTTPMediaStream: Read failed");
        return 0;
    }
    return static_cast<std::uint64_t>(got);
}

bool HTTPMediaStream::canSeekToPosition(std::uint64_t position) const
{
    std::lock_guard dataLock(m_dataMutex);
    std::lock_guard requestLock(m_requestMutex);
    if (m_contentLengthKnown && position >= m_contentLength)
        return false;
    if (m_supportsRanges)
        return true;
    return !m_chunks.empty() && m_chunks.front().offset == 0 && position < m_chunks.front().size;
}

} // namespace F2::media::streams
