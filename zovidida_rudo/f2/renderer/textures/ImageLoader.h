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
