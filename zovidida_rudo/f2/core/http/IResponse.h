#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "f2/core/http/HeaderList.h"
#include "f2/core/http/URL.h"
#include "mv/io/IODevice.h"

namespace F2::core::http {

class Request;

// The handle of one HTTP request: callbacks report progress, errors, body data and the end;
// the body is read through the device operations. Writing and opening from outside fail.
//
// Threads: callbacks run on the thread that drives the transfer (or, for a late registration
// on a finished response, on the registering thread); everything else may be called from any
// thread.
class IResponse : public io::IODevice {
public:
    // Why a finished request failed at the network level; values are stable.
    enum NetworkError {
        NoError = 0,
        BadURL = 1,
        ConnectionFailed = 2,
        ConnectionRefused = 3,
        RemoteHostClosed = 4,
        HostNotFound = 5,
        Timeout = 6,
        OperationCancelled = 7,
        SSLHandshakeFailed = 8,
        TooManyRedirects = 9,
        ProxyConnectionFailed = 10,
        ProxyNotFound = 11,
        UnknownError = 12,
        HTTPError = 13,
    };

    using ProgressCallback = std::function<void(IResponse*, std::uint64_t done, std::uint64_t total)>;
    using ErrorCallback = std::function<void(IResponse*, NetworkError)>;
    using FinishedCallback = std::function<void(IResponse*)>;
    using ReadyReadCallback = std::function<void(IResponse*)>;

    ~IResponse() override = default;

    virtual bool isFinished() const = 0;
    virtual NetworkError getError() const = 0;
    virtual std::string getErrorString() const = 0;
    virtual int getHTTPCode() const = 0;
    virtual bool headersReceived() const = 0;
    virtual bool hasHeader(const std::string& name) const = 0;
    virtual std::string getHeader(const std::string& name) const = 0;
    // The live list; read it only once the response has finished.
    virtual const HeaderList& getHeaders() const = 0;
    virtual Request getRequest() const = 0;
    virtual URL getURL() const = 0;
    virtual void abort() = 0;

    // Each add returns a registration id (never 0), or 0 when the function was empty or the
    // response had already finished (the function is then called at once when it applies).
    virtual int addDownloadProgressCallback(ProgressCallback callback) = 0;
    virtual void removeDownloadProgressCallback(int id) = 0;
    virtual int addUploadProgressCallback(ProgressCallback callback) = 0;
    virtual void removeUploadProgressCallback(int id) = 0;
    virtual int addErrorCallback(ErrorCallback callback) = 0;
    virtual void removeErrorCallback(int id) = 0;
    virtual int addFinishedCallback(FinishedCallback callback) = 0;
    virtual void removeFinishedCallback(int id) = 0;
    virtual int addReadyReadCallback(ReadyReadCallback callback) = 0;
    virtual void removeReadyReadCallback(int id) = 0;
    virtual void removeAllCallbacks() = 0;
};

} // namespace F2::core::http
