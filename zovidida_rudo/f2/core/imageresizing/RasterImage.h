#pragma once

#include <cstdint>
#include <vector>

namespace F2::ImageResizing {

// What the resized-image cache needs of a decoded image: its size and its PNG form. The
// renderer's image type answers these for its own pixels.
class EncodableImage {
public:
    virtual ~EncodableImage() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Empty when the image cannot be encoded.
    virtual std::vector<unsigned char> encodePNG() const = 0;
};

// A decoded 8-bit image that owns its pixels: rows top to bottom without gaps.
class RasterImage : public EncodableImage {
public:
    enum PixelType : int { Grey = 0, GreyAlpha = 1, RGB = 2, RGBA = 3 };

    RasterImage() = default;
    // The pixels are zeroed; an unknown type holds none.
    RasterImage(std::int16_t width, std::int16_t height, PixelType type);

    int width() const override { return width_; }
    int height() const override { return height_; }
    PixelType pixelType() const { return type_; }
    // 0 for an unknown type.
    static int bytesPerPixel(PixelType type);

    std::vector<unsigned char>& pixels() { return pixels_; }
    const std::vector<unsigned char>& pixels() const { return pixels_; }

    // PNG in the colour type of the pixel type; empty for an unknown type, a size of zero, a
    // pixel buffer of the wrong length or a failed encoding.
    std::vector<unsigned char> encodePNG() const override;

private:
    std::int16_t width_ = 0;
    std::int16_t height_ = 0;
    PixelType type_ = RGBA;
    std::vector<unsigned char> pixels_;
};

} // namespace F2::ImageResizing
