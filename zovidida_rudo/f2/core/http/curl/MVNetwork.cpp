#include "f2/core/http/curl/MVNetwork.h"

#include <memory>

#include <fmt/format.h>

#include "f2/core/http/CookieJar.h"
#include "f2/core/http/curl/CurlEnvironment.h"
#include "f2/core/http/curl/IRequestManager.h"
#include "mv/io/File.h"
#include "mv/io/FileDevice.h"

namespace F2 {

namespace {

core::http::IRequestManager* manager()
{
    return core::http::curl::environment::requestManager();
}

core::http::URL mainHostRoot()
{
    return core::http::URL(core::http::curl::environment::mainHostProtocol() + "//" +
                           core::http::curl::environment::mainHostName() + "/");
}

std::string bodyText(core::http::IResponse* response)
{
    const io::ByteArray bytes = response->readAll();
    return std::string(bytes.data(), bytes.size());
}

// A file name inside the quoted filename parameter: quotes and line breaks are
// percent-escaped as browsers do, so a name cannot end the parameter or the part's headers.
std::string escapeFileName(const std::string& name)
{
    std::string escaped;
    escaped.reserve(name.size());
    for (char c : name) {
        if (c == '"')
            escaped += "%22";
        else if (c == '\r')
            escaped += "%0D";
        else if (c == '\n')
            escaped += "%0A";
        else
            escaped += c;
    }
    return escaped;
}

} // namespace

void MVNetwork::getRequest(std::string url, std::function<void(std::string)> callback,
                           const std::map<std::string, std::string>& headers, bool suppressCredentials,
                           bool forceDisableCaching)
{
    getRequestWithStatus(
        std::move(url),
        [callback = std::move(callback)](int status, std::string text) {
            if (!callback)
                return;
            // Only a successful answer is content.
            callback(status >= 200 && status < 400 ? std::move(text) : std::string());
        },
        headers, suppressCredentials, forceDisableCaching);
}

void MVNetwork::getRequestWithStatus(std::string url, std::function<void(int, std::string)> callback,
                                     const std::map<std::string, std::string>& headers, bool suppressCredentials,
                                     bool forceDisableCaching)
{
    core::http::Request request{core::http::URL(url)};
    request.setSuppressCredentials(suppressCredentials);
    request.setForceDisableCaching(forceDisableCaching);
    for (const auto& [name, value] : headers)
        request.setHeader(name, value);
    auto* requestManager = manager();
    if (!requestManager)
        return;
    std::shared_ptr<core::http::IResponse> response = requestManager->getRequest(request);
    if (!response)
        return;
    // The callback does not hold the response: the running exchange does, and a job that
    // never runs (the pool stopped) then frees the response and its callbacks with it.
    response->addFinishedCallback([callback = std::move(callback)](core::http::IResponse* finished) {
        std::string text = bodyText(finished);
        if (!callback)
            return;
        // A transfer that failed without an HTTP answer has no status; one served from the
        // disk cache counts as 200.
        int status = finished->getHTTPCode();
        if (finished->getError() != core::http::IResponse::NoError && finished->getError() != core::http::IResponse::HTTPError)
            status = 0;
        else if (status == 0 || status == 304)
            status = 200;
        callback(status, std::move(text));
    });
}

void MVNetwork::postFile(const std::string& url, const std::string& filePath,
                         std::function<void(int, std::string)> done, std::function<void(long long, long long)> progress)
{
    auto device = std::make_shared<io::FileDevice>();
    auto* requestManager = manager();
    if (!device->open(filePath, io::IODevice::Read) || !requestManager) {
        if (done)
            done(0, std::string());
        return;
    }
    core::http::MultiPartData::Part part;
    part.setContentType("application/octet-stream");
    part.setContentDisposition(
        fmt::format("form-data; name=\"file\"; filename=\"{}\"", escapeFileName(io::File::completeBaseName(filePath))));
    part.setBody(device.get());
    auto parts = std::make_shared<core::http::MultiPartData>();
    parts->append(std::move(part));

    std::shared_ptr<core::http::IResponse> response =
        requestManager->postRequest(core::http::Request{core::http::URL(url)}, parts.get());
    if (!response) {
        if (done)
            done(0, std::string());
        return;
    }
    response->addFinishedCallback(
        [done = std::move(done), parts, device](core::http::IResponse* finished) {
            if (done)
                done(finished->getHTTPCode(), bodyText(finished));
        });
    response->addUploadProgressCallback(
        [progress = std::move(progress)](core::http::IResponse*, uint64_t sent, uint64_t total) {
            if (progress && total != 0)
                progress(static_cast<long long>(sent), static_cast<long long>(total));
        });
}

void MVNetwork::setCookie(std::string name, std::string value, bool)
{
    core::http::Cookie cookie(std::move(name), std::move(value));
    const std::string host = mainHostRoot().getHost();
    std::string domain = host;
    if (host.size() >= 3 && host.compare(0, 3, "eu.") == 0)
        domain = host.substr(3);
    else if (host.compare(0, 3, "km.") == 0 && cookie.getName() == "lang")
        domain = host.substr(3);
    cookie.setDomain("." + domain);
    if (auto* requestManager = manager())
        requestManager->getCookieJar()->setCookie(cookie);
}

std::string MVNetwork::getCookie(std::string name)
{
    auto* requestManager = manager();
    if (!requestManager)
        return {};
    for (const auto& cookie : requestManager->getCookieJar()->cookiesForURL(mainHostRoot())) {
        if (cookie.getName() == name)
            return cookie.getValue();
    }
    return {};
}

} // namespace F2
