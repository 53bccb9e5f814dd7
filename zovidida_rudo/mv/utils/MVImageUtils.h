#pragma once

// Helpers for raw 32-bit pixel buffers (4 bytes per pixel: three colour bytes, then alpha;
// rows top to bottom without padding) and for recognising image files.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace F2 {

namespace io {
class IODevice;
}

enum MVImageFileFormat {
    IMAGE_FORMAT_PNG = 0,
    IMAGE_FORMAT_ICO = 1,
    IMAGE_FORMAT_JPEG = 2,
    IMAGE_FORMAT_WEBP = 3,
    IMAGE_FORMAT_UNKNOWN = 4,
};

// Multiply and shift that divide a stack blur sum of radius r by (r + 1)^2.
extern const std::array<uint16_t, 255> stackblur_mul;
extern const std::array<uint8_t, 255> stackblur_shr;

class MVImageUtils {
public:
    // Answers whether `name` is an item of the built-in resources and, when it is, fills
    // `head` with up to `count` of its first bytes. The platform core installs one at
    // start-up; without one, names are only looked for on disk.
    using ResourcePeeker = std::function<bool(const std::string& name, size_t count, std::string& head)>;
    static void setResourcePeeker(ResourcePeeker peeker);

    virtual ~MVImageUtils() = default;

    static MVImageFileFormat GetImageFormatFromName(const std::string& name);
    // From the first 12 bytes of the named resource or file.
    static MVImageFileFormat GetImageFormat(const std::string& name);
    // From the first 12 bytes peeked (not consumed) from the device.
    static MVImageFileFormat GetImageFormat(io::IODevice* device);
    static MVImageFileFormat GetImageFormatFromHeader(const unsigned char* head, size_t length);

    // Area-averaging resize (bilinear when enlarging both ways); the output is opaque.
    // Nothing happens when any size is below 1. Safe to call from several threads at once.
    static void resize(const unsigned char* src, int srcWidth, int srcHeight, unsigned char* dst, int dstWidth,
                       int dstHeight);
    // Null when a size is below 1.
    static std::unique_ptr<unsigned char[]> copy(const unsigned char* src, int width, int height);
    static std::unique_ptr<unsigned char[]> flipVertical(const unsigned char* src, int width, int height);
    static void setTransparentColor(unsigned char* pixels, size_t count, unsigned char c0, unsigned char c1,
                                    unsigned char c2);
    // Opaque grey pixels become black with the darkness of their grey as opacity.
    static void convertGrayscaleToAlpha(unsigned char* pixels, size_t count);

    // Kept for callers of the whole-image blur; the work is done by stackblurJob.
    static void stackblur(unsigned char* pixels, unsigned int width, unsigned int height, unsigned int radius,
                          int cores);
};

// One pass of the stack blur over one share of the image, in place. step 1 blurs the rows
// [core*height/cores, (core+1)*height/cores) horizontally, step 2 the columns of the same
// share of the width vertically. `stack` holds (2*radius+1)*4 bytes (may be null: then a
// buffer of its own is used). Radii above 254 blur as 254.
void stackblurJob(unsigned char* pixels, unsigned int width, unsigned int height, unsigned int radius, int cores,
                  int core, int step, unsigned char* stack);

} // namespace F2
