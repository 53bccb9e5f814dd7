#pragma once

#include <functional>
#include <memory>

#include "f2/core/http/IResponse.h"
#include "f2/core/http/MultiPartData.h"
#include "f2/core/http/Request.h"
#include "mv/io/ByteArray.h"

namespace F2::core::http {

class CookieJar;
class HTTPCache;

// The one entry point for HTTP requests. Each operation returns at once a shared response;
// the exchange runs later on a worker thread. A body passed by pointer stays the caller's and
// must outlive the response's completion.
class IRequestManager {
public:
    virtual ~IRequestManager() = default;

    virtual HTTPCache* getHTTPCache() const = 0;
    virtual CookieJar* getCookieJar() const = 0;

    virtual std::shared_ptr<IResponse> getRequest(const Request& request) = 0;
    virtual std::shared_ptr<IResponse> headRequest(const Request& request) = 0;
    // Performs nothing; returns an empty handle.
    virtual std::shared_ptr<IResponse> deleteRequest(const Request& request) = 0;
    virtual std::shared_ptr<IResponse> postRequest(const Request& request, io::IODevice* device) = 0;
    virtual std::shared_ptr<IResponse> postRequest(const Request& request, const io::ByteArrayImpl<char>& data) = 0;
    virtual std::shared_ptr<IResponse> postRequest(const Request& request, MultiPartData* parts) = 0;
    virtual std::shared_ptr<IResponse> putRequest(const Request& request, io::IODevice* device) = 0;
    virtual std::shared_ptr<IResponse> putRequest(const Request& request, const io::ByteArrayImpl<char>& data) = 0;
    virtual std::shared_ptr<IResponse> putRequest(const Request& request, MultiPartData* parts) = 0;

    // Calls back once with whether the internet is reachable.
    virtual void isOnline(std::function<void(bool)>&& callback) = 0;
};

} // namespace F2::core::http
