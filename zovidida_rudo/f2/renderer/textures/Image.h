#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "f2/core/imageresizing/RasterImage.h"
#include "f2/core/imageresizing/internal/ImageResizing.h"
#include "f2/renderer/textures/ImageFormat.h"

namespace F2 {
namespace io {
class IODevice;
}
namespace renderer::api {
class ITexture2D;
}
} // namespace F2

namespace F2::renderer {

// Limits every decoder checks against the header before it allocates pixels.
struct ImageLimits {
    static constexpr std::uint32_t MaxSide = 16384;
    static constexpr std::uint64_t MaxPixels = 64ull * 1024 * 1024;
    static constexpr std::uint64_t MaxInputBytes = 128ull * 1024 * 1024;
};

// A decoded picture: 8-bit pixels, a size and a format. Decodes PNG, JPEG, ICO and WebP.
class Image : public ImageResizing::EncodableImage {
public:
    Image() = default;
    // Decodes the resource-archive item or permitted local file of that name at once.
    explicit Image(const std::string& path);
    // Decodes everything the device yields at once.
    explicit Image(io::IODevice* device);

    void decode();
    bool loadPNG(const std::uint8_t* data, std::size_t size);
    bool loadJPEG(const std::uint8_t* data, std::size_t size);
    bool loadICO(const std::uint8_t* data, std::size_t size);
    bool loadWebP(const std::uint8_t* data, std::size_t size);
    void promoteRGBToRGBA();
    bool getWebData(std::vector<std::uint8_t>&) const { return false; }
    bool updateTextureRegion(api::ITexture2D* texture, short x, short y) const;
    bool resize(unsigned width, unsigned height, ImageResizing::FilterType filter);
    std::vector<unsigned char> encodePNG() const override;

    // 1..16384 on both sides and a known format.
    bool isUsable() const;

    int width() const override { return m_width; }
    int height() const override { return m_height; }
    ImageFormat getFormat() const { return m_format; }
    const std::vector<std::uint8_t>& getPixels() const { return m_pixels; }
    std::vector<std::uint8_t>& getPixels() { return m_pixels; }
    const std::string& getPath() const { return m_path; }
    // Sets size, format and pixels at once (tests and generated images); false when they disagree.
    bool assign(std::uint32_t width, std::uint32_t height, ImageFormat format, std::vector<std::uint8_t> pixels);

    // Whole content of a resource or permitted local file; false when there is none.
    static bool readSource(const std::string& path, std::vector<std::uint8_t>& bytes);

private:
    bool acceptSize(std::uint64_t width, std::uint64_t height) const;
    void clear();

    ImageFormat m_format = RGBA;
    std::vector<std::uint8_t> m_pixels;
    std::int16_t m_width = 0;
    std::int16_t m_height = 0;
    std::string m_path;
    io::IODevice* m_source = nullptr;
};

// Which local names may be read: resource-archive items, and regular files inside the
// application's own data and cache folders. Anything else reads as missing, so text from a
// server cannot make the client read or probe other files.
class LocalFileAccess {
public:
    static constexpr std::uint64_t MaxFileBytes = ImageLimits::MaxInputBytes;
    // Default: $XDG_DATA_HOME/Kestrel and $XDG_CACHE_HOME/Kestrel (with the usual fallbacks).
    static std::vector<std::string> allowedFolders();
    static void setAllowedFolders(std::vector<std::string> folders);
    // Back to the default folders.
    static void resetAllowedFolders();
    // The canonical path when path names a permitted regular file; empty otherwise.
    static std::string resolve(const std::string& path);
    static bool exists(const std::string& path) { return !resolve(path).empty(); }
    // Whether Image(path) may read it: a name that is a file on disk only through resolve, any
    // other name only from the resource loader (whose image fallback to disk is not used).
    static bool isReadable(const std::string& path);
};

} // namespace F2::renderer
