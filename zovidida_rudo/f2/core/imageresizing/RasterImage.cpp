#include "f2/core/imageresizing/RasterImage.h"

#include <lodepng.h>

namespace F2::ImageResizing {

RasterImage::RasterImage(std::int16_t width, std::int16_t height, PixelType type)
    : width_(width), height_(height), type_(type)
{
    if (width > 0 && height > 0)
        pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)
                           * static_cast<std::size_t>(bytesPerPixel(type)),
                       0);
}

int RasterImage::bytesPerPixel(PixelType type)
{
    switch (type) {
    case Grey:
        return 1;
    case GreyAlpha:
        return 2;
    case RGB:
        return 3;
    case RGBA:
        return 4;
    }
    return 0;
}

std::vector<unsigned char> RasterImage::encodePNG() const
{
    LodePNGColorType colourType = LCT_RGBA;
    switch (type_) {
    case Grey:
        colourType = LCT_GREY;
        break;
    case GreyAlpha:
        colourType = LCT_GREY_ALPHA;
        break;
    case RGB:
        colourType = LCT_RGB;
        break;
    case RGBA:
        colourType = LCT_RGBA;
        break;
    default:
        return {};
    }
    if (width_ <= 0 || height_ <= 0)
        return {};
    const std::size_t expected = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)
                                 * static_cast<std::size_t>(bytesPerPixel(type_));
    if (pixels_.size() != expected)
        return {};

    std::vector<unsigned char> png;
    if (lodepng::encode(png, pixels_.data(), static_cast<unsigned>(width_), static_cast<unsigned>(height_),
                        colourType, 8)
        != 0)
        return {};
    return png;
}

} // namespace F2::ImageResizing
