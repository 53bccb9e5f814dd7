#pragma once

#include <cstdint>
#include <string>

namespace F2::renderer {

class Image;

// Size keys and the scaling policy of loaded pictures.
class ImageLoader {
public:
    enum Options : std::uint32_t { KeepSmaller = 1, KeepLarger = 2 };

    // "" for 0 x 0; "WxH", with "xO" appended for non-zero options.
    static std::string hash(std::uint32_t width, std::uint32_t height, std::uint32_t options);
    // True when a separately resized copy is wanted (the request lies outside half to one and a
    // half times the natural size).
    static bool isAllowScale(std::uint32_t imageWidth, std::uint32_t imageHeight, std::uint32_t width,
                             std::uint32_t height);
    static bool isAllowScale(const Image& image, std::uint32_t width, std::uint32_t height);
    // Neither "https://" nor "http://" in the normalised name.
    static bool isLocalImage(const std::string& path);
};

} // namespace F2::renderer

#include <functional>
#include <memory>

namespace F2::core::http {
class IRequestManager;
}

namespace F2::renderer {

// Asynchronous loads of local pictures: decoded (and resized when a size is asked) on the
// shared worker pool, delivered on the frame thread at the next frame's start.
class AsyncImageLoader {
public:
    using Callback = std::function<void(std::unique_ptr<Image>, bool present)>;
    // Posts work to the frame thread; the default connects a one-shot handler to the
    // application core's frame-start signal (or runs at once when there is no core).
    using FramePoster = std::function<void(std::function<void()>)>;

    static void loadImageAsync(const std::string& path, Callback callback, std::uint32_t width, std::uint32_t height,
                               std::uint32_t options);
    static void setFramePoster(FramePoster poster);
    // The request manager remote pictures are fetched through (not owned); null: none.
    static void setRequestManager(core::http::IRequestManager* manager);
    // Fetches url (at most 10 redirects) and decodes the body on the HTTP thread; the callback
    // gets null for an unusable picture, and present = false only for an HTTP error status.
    static void loadRemote(const std::string& url, Callback callback);
};

} // namespace F2::renderer
