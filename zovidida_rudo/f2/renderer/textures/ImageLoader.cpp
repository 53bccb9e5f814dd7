#include "f2/renderer/textures/ImageLoader.h"

#include "f2/renderer/textures/Image.h"
#include "services/blocking/BlockingProtection.h"

namespace F2::renderer {

std::string ImageLoader::hash(std::uint32_t width, std::uint32_t height, std::uint32_t options)
{
    if (width == 0 && height == 0)
        return {};
    std::string key = std::to_string(width) + "x" + std::to_string(height);
    if (options != 0)
        key += "x" + std::to_string(options);
    return key;
}

bool ImageLoader::isAllowScale(std::uint32_t imageWidth, std::uint32_t imageHeight, std::uint32_t width,
                               std::uint32_t height)
{
    const auto half = [](std::uint32_t n) { return static_cast<std::uint32_t>(n * 0.5 + 0.5); };
    const auto big = [](std::uint32_t n) { return static_cast<std::uint32_t>(n * 1.5 + 0.5); };
    const auto outside = [&](std::uint32_t requested, std::uint32_t natural) {
        return requested < half(natural) || requested > big(natural);
    };
    if (width == 0 && height == 0)
        return false;
    if (height == 0)
        return outside(width, imageWidth);
    if (width == 0)
        return outside(height, imageHeight);
    return outside(width, imageWidth) || outside(height, imageHeight);
}

bool ImageLoader::isAllowScale(const Image& image, std::uint32_t width, std::uint32_t height)
{
    if (!image.isUsable())
        return false;
    return isAllowScale(static_cast<std::uint32_t>(image.width()), static_cast<std::uint32_t>(image.height()), width,
                        height);
}

bool ImageLoader::isLocalImage(const std::string& path)
{
    const std::string url = BlockingProtection::normalizeURL(path);
    return url.find("https://") == std::string::npos && url.find("http://") == std::string::npos;
}

} // namespace F2::renderer

#include <mutex>
#include <unordered_map>

#include "f2/core/AppCoreCommon.h"
#include "f2/core/http/IResponse.h"
#include "f2/core/http/Request.h"
#include "f2/core/http/URL.h"
#include "f2/core/http/curl/IRequestManager.h"
#include "mv/utils/log/Logger.h"
#include "mv/utils/MVThreadManager.h"

namespace F2::renderer {

namespace {

std::mutex g_posterMutex;
AsyncImageLoader::FramePoster g_poster;
core::http::IRequestManager* g_requestManager = nullptr;
// Responses in flight, kept alive until their finished callback has run.
std::mutex g_inFlightMutex;
std::unordered_map<const core::http::IResponse*, std::shared_ptr<core::http::IResponse>> g_inFlight;

MVThreadManager& pool()
{
    static MVThreadManager manager(0);
    return manager;
}

void postToFrame(std::function<void()> work)
{
    AsyncImageLoader::FramePoster poster;
    {
        std::lock_guard lock(g_posterMutex);
        poster = g_poster;
    }
    if (poster) {
        poster(std::move(work));
        return;
    }
    AppCoreCommon* core = AppCoreCommon::instance();
    if (core == nullptr) {
        work();
        return;
    }
    auto id = std::make_shared<int>(0);
    auto once = std::make_shared<std::once_flag>();
    *id = core->frameStartConnections.connect(core->frameStartSignal, [core, id, once, work = std::move(work)] {
        std::call_once(*once, [&] {
            work();
            // Leaves the signal from outside its own call.
            core->addBeforeDrawHandler({[core, id] { core->frameStartConnections.disconnect(*id); }, 0});
        });
    });
}

} // namespace

void AsyncImageLoader::setFramePoster(FramePoster poster)
{
    std::lock_guard lock(g_posterMutex);
    g_poster = std::move(poster);
}

void AsyncImageLoader::setRequestManager(core::http::IRequestManager* manager)
{
    std::lock_guard lock(g_posterMutex);
    g_requestManager = manager;
}

void AsyncImageLoader::loadRemote(const std::string& url, Callback callback)
{
    core::http::IRequestManager* manager = nullptr;
    {
        std::lock_guard lock(g_posterMutex);
        manager = g_requestManager;
    }
    if (manager == nullptr) {
        callback(nullptr, true);
        return;
    }
    core::http::Request request{core::http::URL(url)};
    request.setMaxRedirects(10);
    auto response = manager->getRequest(request);
    if (!response) {
        callback(nullptr, true);
        return;
    }
    {
        std::lock_guard lock(g_inFlightMutex);
        g_inFlight[response.get()] = response;
    }
    auto once = std::make_shared<std::once_flag>();
    auto shared = std::make_shared<Callback>(std::move(callback));
    const auto onFinished = [shared, once, url](core::http::IResponse* finished) {
        std::call_once(*once, [&] {
            auto image = std::make_unique<Image>(static_cast<io::IODevice*>(finished));
            const bool present = finished->getError() != core::http::IResponse::HTTPError;
            if (!image->isUsable() || finished->getError() != core::http::IResponse::NoError) {
                GetLogger()->error("Failed to load {} ({}, code: {})", url, finished->getErrorString(),
                                   static_cast<int>(finished->getError()));
                image.reset();
            }
            (*shared)(std::move(image), present);
            // Released later, outside the response's own callback.
            postToFrame([finished] {
                std::lock_guard lock(g_inFlightMutex);
                g_inFlight.erase(finished);
            });
        });
    };
    response->addFinishedCallback(onFinished);
    // A transfer that ended before the callback was attached is handled here; the flag keeps
    // the callback to one call either way.
    if (response->isFinished())
        onFinished(response.get());
}

void AsyncImageLoader::loadImageAsync(const std::string& path, Callback callback, std::uint32_t width,
                                      std::uint32_t height, std::uint32_t options)
{
    const std::string normalized = BlockingProtection::normalizeURL(path);
    auto shared = std::make_shared<Callback>(std::move(callback));
    if (!ImageLoader::isLocalImage(normalized)) {
        loadRemote(normalized, [shared, width, height, options](std::unique_ptr<Image> image, bool present) {
            if (image && (width != 0 || height != 0)) {
                const bool smaller = (width != 0 && static_cast<std::uint32_t>(image->width()) < width) ||
                                     (height != 0 && static_cast<std::uint32_t>(image->height()) < height);
                const bool larger = (width != 0 && static_cast<std::uint32_t>(image->width()) > width) ||
                                    (height != 0 && static_cast<std::uint32_t>(image->height()) > height);
                if (!(((options & ImageLoader::KeepSmaller) != 0 && smaller) ||
                      ((options & ImageLoader::KeepLarger) != 0 && larger)))
                    image->resize(width, height, ImageResizing::Lanczos3);
            }
            auto holder = std::make_shared<std::unique_ptr<Image>>(std::move(image));
            postToFrame([shared, holder, present] { (*shared)(std::move(*holder), present); });
        });
        return;
    }
    pool().start([normalized, shared, width, height, options] {
        auto image = std::make_unique<Image>(normalized);
        const bool present = LocalFileAccess::exists(normalized);
        if (image->isUsable() && (width != 0 || height != 0)) {
            const bool smaller = (width != 0 && static_cast<std::uint32_t>(image->width()) < width) ||
                                 (height != 0 && static_cast<std::uint32_t>(image->height()) < height);
            const bool larger = (width != 0 && static_cast<std::uint32_t>(image->width()) > width) ||
                                (height != 0 && static_cast<std::uint32_t>(image->height()) > height);
            const bool keep = ((options & ImageLoader::KeepSmaller) != 0 && smaller) ||
                              ((options & ImageLoader::KeepLarger) != 0 && larger);
            if (!keep)
                image->resize(width, height, ImageResizing::Lanczos3);
        }
        auto holder = std::make_shared<std::unique_ptr<Image>>(std::move(image));
        postToFrame([shared, holder, present] { (*shared)(std::move(*holder), present); });
    });
}

} // namespace F2::renderer
