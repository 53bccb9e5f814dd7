#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "f2/core/http/Request.h"
#include "f2/core/http/curl/IRequestManager.h"

namespace F2::core::http::curl::testing {

// A response the test drives by hand: it delivers body bytes and finishes when told. Callbacks
// run on the thread that calls deliver() or finish().
class FakeResponse : public core::http::IResponse {
public:
    FakeResponse(const core::http::Request& request, bool head) : request(request), head(head) {}

    // Test controls.
    void setStatus(int code, const std::vector<std::pair<std::string, std::string>>& headers);
    void deliver(const std::string& bytes);
    void finish(NetworkError error = NoError, const std::string& errorText = {});

    // IODevice
    bool open(const std::string&, OpenMode, bool) override { return false; }
    bool isOpen() const override { return true; }
    std::int64_t availableBytes() override;

    // IResponse
    bool isFinished() const override;
    NetworkError getError() const override;
    std::string getErrorString() const override;
    int getHTTPCode() const override;
    bool headersReceived() const override { return true; }
    bool hasHeader(const std::string& name) const override;
    std::string getHeader(const std::string& name) const override;
    const core::http::HeaderList& getHeaders() const override { return m_headers; }
    core::http::Request getRequest() const override { return request; }
    core::http::URL getURL() const override { return request.getURL(); }
    void abort() override;
    int addDownloadProgressCallback(ProgressCallback) override { return 0; }
    void removeDownloadProgressCallback(int) override {}
    int addUploadProgressCallback(ProgressCallback) override { return 0; }
    void removeUploadProgressCallback(int) override {}
    int addErrorCallback(ErrorCallback) override { return 0; }
    void removeErrorCallback(int) override {}
    int addFinishedCallback(FinishedCallback callback) override;
    void removeFinishedCallback(int) override {}
    int addReadyReadCallback(ReadyReadCallback callback) override;
    void removeReadyReadCallback(int) override {}
    void removeAllCallbacks() override;

    const core::http::Request request;
    const bool head;
    bool aborted() const;
    // Calls the callbacks while holding the response's own lock, as some transports do.
    std::atomic<bool> callbacksUnderLock{false};
    // Called under that lock just before the callbacks (set before the transfer starts).
    std::function<void()> whileLocked;

protected:
    std::int64_t readData(char* buffer, std::int64_t count) override;
    std::int64_t writeData(const char*, std::int64_t) override { return -1; }
    void closeDevice() override {}

private:
    mutable std::recursive_mutex m_mutex;
    core::http::HeaderList m_headers;
    int m_code = 0;
    std::string m_body;
    NetworkError m_error = NoError;
    std::string m_errorText;
    bool m_finished = false;
    bool m_aborted = false;
    std::vector<FinishedCallback> m_finishedCallbacks;
    std::vector<ReadyReadCallback> m_readyCallbacks;
};

// Hands out FakeResponses and keeps them for the test to drive.
class FakeRequestManager : public core::http::IRequestManager {
public:
    explicit FakeRequestManager(core::http::HTTPCache* cache = nullptr) : m_cache(cache) {}

    core::http::HTTPCache* getHTTPCache() const override { return m_cache; }
    core::http::CookieJar* getCookieJar() const override { return nullptr; }
    std::shared_ptr<core::http::IResponse> getRequest(const core::http::Request& request) override;
    std::shared_ptr<core::http::IResponse> headRequest(const core::http::Request& request) override;
    std::shared_ptr<core::http::IResponse> deleteRequest(const core::http::Request&) override { return {}; }
    std::shared_ptr<core::http::IResponse> postRequest(const core::http::Request&, io::IODevice*) override { return {}; }
    std::shared_ptr<core::http::IResponse> postRequest(const core::http::Request&, const io::ByteArrayImpl<char>&) override { return {}; }
    std::shared_ptr<core::http::IResponse> postRequest(const core::http::Request&, core::http::MultiPartData*) override { return {}; }
    std::shared_ptr<core::http::IResponse> putRequest(const core::http::Request&, io::IODevice*) override { return {}; }
    std::shared_ptr<core::http::IResponse> putRequest(const core::http::Request&, const io::ByteArrayImpl<char>&) override { return {}; }
    std::shared_ptr<core::http::IResponse> putRequest(const core::http::Request&, core::http::MultiPartData*) override { return {}; }
    void isOnline(std::function<void(bool)>&& callback) override { callback(true); }

    std::vector<std::shared_ptr<FakeResponse>> responses();
    std::shared_ptr<FakeResponse> last();

private:
    std::mutex m_mutex;
    core::http::HTTPCache* m_cache;
    std::vector<std::shared_ptr<FakeResponse>> m_responses;
};

} // namespace F2::core::http::curl::testing
