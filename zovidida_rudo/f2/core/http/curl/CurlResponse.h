#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <string>

#include <curl/curl.h>

#include "f2/core/Signal.h"
#include "f2/core/http/IResponse.h"
#include "f2/core/http/MultiPartData.h"
#include "f2/core/http/Request.h"
#include "mv/io/ByteArray.h"

namespace F2::core::http {
class CookieJar;
class HTTPCache;
} // namespace F2::core::http

namespace F2::core::http::curl {

// One HTTP exchange over a libcurl easy handle, and the response handle that reports it.
// The request manager builds it, attaches the body and runs perform() on a worker thread.
//
// Threads: perform() and every libcurl callback run on one worker; accessors, abort() and
// registrations may run on any thread. Locks: the state lock (recursive) guards flags,
// codes, counters and registrations; the header lock the response headers; the data lock
// the body chain. The only nesting is state→data; the header lock is never held with another.
class CurlResponse : public IResponse {
public:
    enum Method : int { HEAD = 0, GET = 1, POST = 2, PUT = 3 };
    enum BodyKind : int { BodyBytes = 0, BodyDevice = 1, BodyMultiPart = 2 };

    static constexpr int64_t kBlockSize = 16384;

    // One block of the body chain.
    struct DataBuffer {
        DataBuffer* next = nullptr;
        char data[kBlockSize];
        int64_t readPosition = 0;
        int64_t filled = 0;

        DataBuffer* getLastBuffer();
    };

    explicit CurlResponse(const Request& request);
    ~CurlResponse() override;

    void setRequestData(const io::ByteArrayImpl<char>& data);
    void setRequestDevice(io::IODevice* device);
    void setRequestData(MultiPartData* parts);

    // Runs the whole exchange on the calling thread; the outcome is read through IResponse.
    void perform(Method method, CookieJar* jar, HTTPCache* cache);
    // Completes the response from the cached body of its URL.
    void finalizeFromCache(HTTPCache* cache);

    void logNetworkResponseEvent() const;
    // "GET /path" or "POST /path"; the query is left out, it may carry secrets.
    std::string getRequestName() const;

    // Splits one raw header line ("Name: value\r\n"). False for lines that carry no header:
    // the status line, the blank line, and lines without a name or a value.
    static bool parseHeaderLine(const char* line, size_t length, std::string& name, std::string& value);
    // The error a libcurl result stands for.
    static NetworkError mapCurlCode(CURLcode code);

    // IResponse
    bool isFinished() const override;
    NetworkError getError() const override;
    std::string getErrorString() const override;
    int getHTTPCode() const override;
    bool headersReceived() const override;
    bool hasHeader(const std::string& name) const override;
    std::string getHeader(const std::string& name) const override;
    const HeaderList& getHeaders() const override;
    Request getRequest() const override;
    URL getURL() const override;
    void abort() override;

    int addDownloadProgressCallback(ProgressCallback callback) override;
    void removeDownloadProgressCallback(int id) override;
    int addUploadProgressCallback(ProgressCallback callback) override;
    void removeUploadProgressCallback(int id) override;
    int addErrorCallback(ErrorCallback callback) override;
    void removeErrorCallback(int id) override;
    int addFinishedCallback(FinishedCallback callback) override;
    void removeFinishedCallback(int id) override;
    int addReadyReadCallback(ReadyReadCallback callback) override;
    void removeReadyReadCallback(int id) override;
    void removeAllCallbacks() override;

    // IODevice: readable only.
    bool open(const std::string& name, OpenMode mode, bool flag = false) override;
    bool isOpen() const override;
    std::int64_t write(const io::ByteArray& bytes) override;
    std::int64_t write(const char* data, std::int64_t length) override;
    std::int64_t availableBytes() override;

    // For tests of the body chain: appends as the transfer does.
    std::int64_t appendBody(const char* data, std::int64_t length) { return writeData(data, length); }
    size_t blockCount() const;

    struct DataBufferHelper {
        CurlResponse* response = nullptr;
        const io::ByteArrayImpl<char>* bytes = nullptr;
        int64_t position = 0;
        // False for a method that must not be sent twice: libcurl rewinds the body to repeat
        // a request on a dead kept-alive connection, and that repetition is refused.
        bool rewindable = true;

        static size_t read_callback(char* buffer, size_t size, size_t count, DataBufferHelper* helper);
        static int seek_callback(DataBufferHelper* helper, curl_off_t offset, int origin);
    };

    struct IODeviceHelper {
        CurlResponse* response = nullptr;
        io::IODevice* device = nullptr;
        int64_t position = 0;
        bool rewindable = true;

        static size_t read_callback(char* buffer, size_t size, size_t count, IODeviceHelper* helper);
        static int seek_callback(IODeviceHelper* helper, curl_off_t offset, int origin);
    };

protected:
    std::int64_t readData(char* buffer, std::int64_t count) override;
    std::int64_t writeData(const char* data, std::int64_t count) override;
    std::int64_t peekData(char* buffer, std::int64_t count) override;
    void closeDevice() override;

private:
    struct Attempt;

    static size_t header_callback(char* buffer, size_t size, size_t count, CurlResponse* response);
    static size_t write_callback(char* buffer, size_t size, size_t count, CurlResponse* response);
    static int progress_callback(CurlResponse* response, curl_off_t downloadTotal, curl_off_t downloaded,
                                 curl_off_t uploadTotal, curl_off_t uploaded);
    static int debug_callback(CURL* handle, curl_infotype type, char* data, size_t size, CurlResponse* response);

    bool isAborted() const;
    static int64_t nowMs();
    bool bodyCanBeReplayed() const;
    void rewindBody();
    void dropCacheDevice(bool removeFile);
    std::string jarCookieText(CookieJar* jar) const;
    void storeCookies(CookieJar* jar, const HeaderList& headers);
    void finish(Attempt& attempt, bool recordTraffic);
    template <typename Signal, typename Callback>
    int registerCallback(Signal& target, Callback&& callback, const std::function<void()>& replay);

    Request m_request;
    int64_t m_startTime = 0;
    int64_t m_endTime = 0;

    std::deque<DataBuffer> m_blocks;
    std::deque<DataBuffer*> m_freeBlocks;
    DataBuffer* m_head = nullptr;
    DataBuffer* m_tail = nullptr;
    int64_t m_available = 0;

    uint64_t m_downloaded = 0;
    uint64_t m_downloadTotal = 0;

    mutable std::mutex m_dataMutex;
    HeaderList m_headers;
    mutable std::mutex m_headerMutex;
    mutable std::recursive_mutex m_stateMutex;

    NetworkError m_error = NoError;
    int m_httpCode = 0;
    Method m_method = HEAD;
    HTTPCache* m_cache = nullptr;

    std::unique_ptr<io::IODevice> m_cacheDevice;
    std::string m_cacheTemporaryPath;
    bool m_readingFromCache = false;

    bool m_headersReceived = false;
    bool m_finished = false;
    // Set once the finished callbacks have run. Until then only the delivering thread (whose
    // callbacks may ask) sees the response as finished, so another thread that sees it
    // finished also sees every callback's effect.
    bool m_reported = false;
    std::thread::id m_deliveringThread;
    bool m_aborted = false;
    bool m_bodyTooLarge = false;

    signal<void(IResponse*, uint64_t, uint64_t)> m_downloadProgress;
    signal<void(IResponse*, uint64_t, uint64_t)> m_uploadProgress;
    signal<void(IResponse*, NetworkError)> m_errorSignal;
    signal<void(IResponse*)> m_finishedSignal;
    signal<void(IResponse*)> m_readyRead;
    connection_manager m_connections;

    std::string m_errorString;

    BodyKind m_bodyKind = BodyBytes;
    io::ByteArrayImpl<char> m_bodyBytes;
    io::IODevice* m_bodyDevice = nullptr;
    MultiPartData* m_multiPart = nullptr;

    uint64_t m_bytesReceived = 0;
    uint64_t m_bytesSent = 0;
    // Bytes of the current attempt's answer (header lines and body), to tell whether a
    // failed attempt on a reused connection may be repeated.
    uint64_t m_attemptBytesIn = 0;
    uint64_t m_bodyReceived = 0;
    // The handle of the running transfer; touched only by the transfer thread.
    CURL* m_handle = nullptr;

    std::string m_receivedCookies;
    // "Set-Cookie" values of every answer in the exchange, redirect hops included, each with
    // the URL that answer came from (guarded by the header lock).
    std::vector<std::pair<std::string, std::string>> m_setCookies;
    std::string m_answerURL;
    // A 304 found the stored copy damaged: the next attempt asks without validators.
    bool m_skipValidators = false;
};

} // namespace F2::core::http::curl
