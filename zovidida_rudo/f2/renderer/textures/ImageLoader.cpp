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
