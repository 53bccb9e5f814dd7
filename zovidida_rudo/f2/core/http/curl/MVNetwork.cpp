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

} // namespace

void MVNetwork::getRequest(std::string url, std::function<void(std::string)> callback,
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
    // The callback keeps the response alive until it has run; the response drops it then.
    response->addFinishedCallback([callback = std::move(callback), response](core::http::IResponse* finished) {
        std::string text = bodyText(finished);
        if (callback)
            callback(std::move(text));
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
        fmt::format("form-data; name=\"file\"; filename=\"{}\"", io::File::completeBaseName(filePath)));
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
        [response, done = std::move(done), parts, device](core::http::IResponse* finished) {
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
