#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "f2/core/http/IResponse.h"
#include "f2/core/http/URL.h"
#include "f2/media/IMediaStream.h"
#include "mv/io/FileDevice.h"

namespace F2::core::http {
class IRequestManager;
}

namespace F2::media::streams {

// A remote file fetched with HEAD and ranged GET requests into a cache file, so playback can
// start and jump long before the download is complete. Reads never wait for the network: a read
// of missing bytes starts their download and returns what is there now.
//
// Threads: reads come from the media components; the request handlers run on the HTTP layer's
// worker threads. The data lock is always taken before the request lock.
class HTTPMediaStream : public IMediaStream {
public:
    struct FileChunk {
        std::uint64_t offset = 0;
        std::uint64_t size = 0;
    };

    // Uses the request manager installed with SetDefaultRequestManager.
    explicit HTTPMediaStream(const core::http::URL& url);
    HTTPMediaStream(const core::http::URL& url, core::http::IRequestManager* requestManager);
    ~HTTPMediaStream() override;

    HTTPMediaStream(const HTTPMediaStream&) = delete;
    HTTPMediaStream& operator=(const HTTPMediaStream&) = delete;

    bool hasMoreData() const override;
    std::uint64_t getAvailableSize() const override;
    std::uint64_t getExpectedSize() const override;
    std::uint64_t read(std::uint64_t offset, std::uint64_t size, std::uint8_t* buffer) const override;
    bool canSeekToPosition(std::uint64_t position) const override;

    // The application installs its request manager here at start-up.
    static void SetDefaultRequestManager(core::http::IRequestManager* manager);
    // Resources larger than this are refused (1 GiB unless changed).
    static void SetMaxSize(std::uint64_t bytes);
    // Restarts after a lost connection or a short body are spaced from this delay, doubling,
    // and given up after the limit (100 ms and 5 unless changed).
    static void SetRetryPolicy(std::chrono::milliseconds firstDelay, int maxRetries);

    // Inspection for tests and diagnostics.
    std::vector<FileChunk> getChunks() const;
    bool supportsRanges() const;
    bool isInMemory() const { return m_inMemory; }

    // The URI without its query and fragment, safe to log.
    static std::string loggableURI(const core::http::URL& url);

private:
    struct Link;

    // Work on a response that waits until the stream's locks are released: a response may hold
    // its own lock while it calls back into the stream, so the stream never calls into a response
    // while it holds its locks.
    struct ResponseChore {
        enum Kind { Drop, Abort, WatchHead, WatchBody } kind;
        std::shared_ptr<core::http::IResponse> response;
    };
    // Runs the chores queued so far; called with neither lock held.
    void runChores();
    std::uint64_t readLocked(std::uint64_t offset, std::uint64_t size, std::uint8_t* buffer);

    void start();
    void retreiveHeaders(bool withRange);
    void requestDataFromOffset(std::uint64_t offset);
    void headersReceived(core::http::IResponse* response);
    void dataReceived(core::http::IResponse* response);
    void requestFinished(core::http::IResponse* response);
    std::int64_t getSatisfyingChunk(std::uint64_t offset, std::size_t tolerance) const;
    std::uint64_t getUpperBound(std::uint64_t offset) const;
    void releaseResponse();
    void scheduleRetry(const char* why);
    void fail();
    bool bodyMatchesRequest(core::http::IResponse* response);

    core::http::IRequestManager* m_requestManager = nullptr;
    std::shared_ptr<core::http::IResponse> m_currentResponse;
    mutable std::recursive_mutex m_requestMutex;
    std::unique_ptr<io::FileDevice> m_cacheFile;
    core::http::URL m_url;
    std::string m_logURI;
    std::string m_cachePath;
    std::uint64_t m_availableSize = 0;
    std::uint64_t m_contentLength = 0;
    std::uint64_t m_cacheFileSize = 0;
    std::vector<FileChunk> m_chunks;
    std::int64_t m_currentChunk = -1;
    mutable std::recursive_mutex m_dataMutex;
    std::vector<std::uint8_t> m_receiveBuffer;
    bool m_finished = false;
    bool m_supportsRanges = false;
    bool m_contentLengthKnown = false;
    bool m_inMemory = false;

    // The running GET: where its bytes start, the last byte asked for (0 = open end), and whether
    // its status and Content-Range have been checked.
    std::uint64_t m_requestStart = 0;
    std::uint64_t m_requestEnd = 0;
    bool m_headWithRange = false;
    bool m_bodyChecked = false;
    int m_retries = 0;
    std::chrono::steady_clock::time_point m_retryAt{};

    std::shared_ptr<Link> m_link;
    std::vector<ResponseChore> m_chores; // guarded by m_requestMutex
};

} // namespace F2::media::streams
