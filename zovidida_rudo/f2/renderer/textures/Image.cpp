#include "f2/renderer/textures/Image.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

#include <jpeglib.h>
#include <lodepng.h>
#include <webp/decode.h>

#include "f2/core/ResourceLoader.h"
#include "f2/renderer/api/Resources.h"
#include "mv/io/IODevice.h"
#include "mv/utils/IcoDecoder.h"
#include "mv/utils/MVImageUtils.h"
#include "mv/utils/log/Logger.h"

namespace F2::renderer {

namespace {

std::mutex g_foldersMutex;
std::vector<std::string> g_folders;
bool g_foldersSet = false;

std::string envOr(const char* name, const std::string& fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::string(value) : fallback;
}

// Reads blocks until a read gives nothing, so a short block in the middle loses nothing.
template <typename ReadBlock>
bool readBlocks(ReadBlock&& readBlock, std::vector<std::uint8_t>& bytes)
{
    constexpr std::size_t Block = 4096;
    bytes.clear();
    for (;;) {
        const std::size_t before = bytes.size();
        if (before + Block > ImageLimits::MaxInputBytes + Block)
            return false;
        bytes.resize(before + Block);
        const std::int64_t got = readBlock(bytes.data() + before, Block);
        if (got <= 0) {
            bytes.resize(before);
            return got == 0;
        }
        bytes.resize(before + static_cast<std::size_t>(got));
    }
}

struct JpegErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void jpegFatal(j_common_ptr info)
{
    auto* manager = reinterpret_cast<JpegErrorManager*>(info->err);
    char message[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, message);
    GetLogger()->error("JPEG error: {}", message);
    std::longjmp(manager->jump, 1);
}

void jpegSilent(j_common_ptr, int) {}

} // namespace

std::vector<std::string> LocalFileAccess::allowedFolders()
{
    std::lock_guard lock(g_foldersMutex);
    if (g_foldersSet)
        return g_folders;
    const std::string home = envOr("HOME", "/nonexistent");
    return {envOr("XDG_DATA_HOME", home + "/.local/share") + "/Kestrel",
            envOr("XDG_CACHE_HOME", home + "/.cache") + "/Kestrel"};
}

void LocalFileAccess::setAllowedFolders(std::vector<std::string> folders)
{
    std::lock_guard lock(g_foldersMutex);
    g_folders = std::move(folders);
    g_foldersSet = true;
}

void LocalFileAccess::resetAllowedFolders()
{
    std::lock_guard lock(g_foldersMutex);
    g_folders.clear();
    g_foldersSet = false;
}

std::string LocalFileAccess::resolve(const std::string& path)
{
    namespace fs = std::filesystem;
    if (path.empty() || path.find('\0') != std::string::npos)
        return {};
    std::error_code error;
    const fs::path candidate(path);
    for (const auto& part : candidate)
        if (part == "..")
            return {};
    const fs::path canonical = fs::canonical(candidate, error);
    if (error)
        return {};
    const auto status = fs::status(canonical, error);
    if (error || !fs::is_regular_file(status))
        return {};
    const auto size = fs::file_size(canonical, error);
    if (error || size > MaxFileBytes)
        return {};
    for (const auto& folder : allowedFolders()) {
        const fs::path root = fs::weakly_canonical(fs::path(folder), error);
        if (error || root.empty())
            continue;
        const auto relative = canonical.lexically_relative(root);
        if (!relative.empty() && *relative.begin() != ".." && relative != ".")
            return canonical.string();
    }
    return {};
}

Image::Image(const std::string& path) : m_path(path) { decode(); }

Image::Image(io::IODevice* device) : m_source(device) { decode(); }

void Image::clear()
{
    m_pixels.clear();
    m_pixels.shrink_to_fit();
    m_width = 0;
    m_height = 0;
    m_format = RGBA;
}

bool Image::acceptSize(std::uint64_t width, std::uint64_t height) const
{
    return width >= 1 && height >= 1 && width <= ImageLimits::MaxSide && height <= ImageLimits::MaxSide &&
           width * height <= ImageLimits::MaxPixels;
}

bool Image::isUsable() const
{
    return m_width >= 1 && m_width <= 16384 && m_height >= 1 && m_height <= 16384 && isKnownImageFormat(m_format);
}

bool Image::assign(std::uint32_t width, std::uint32_t height, ImageFormat format, std::vector<std::uint8_t> pixels)
{
    if (!isKnownImageFormat(format) || width > ImageLimits::MaxSide || height > ImageLimits::MaxSide ||
        pixels.size() != static_cast<std::size_t>(width) * height * bytesPerPixel(format))
        return false;
    m_width = static_cast<std::int16_t>(width);
    m_height = static_cast<std::int16_t>(height);
    m_format = format;
    m_pixels = std::move(pixels);
    return true;
}

namespace {
bool onDisk(const std::string& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::exists(std::filesystem::path(path), error);
}
} // namespace

bool LocalFileAccess::isReadable(const std::string& path)
{
    if (onDisk(path))
        return exists(path);
    auto* loader = GetResourceLoader();
    return loader != nullptr && loader->hasResource(path);
}

bool Image::readSource(const std::string& path, std::vector<std::uint8_t>& bytes)
{
    if (auto* loader = GetResourceLoader(); !onDisk(path) && loader != nullptr && loader->hasResource(path)) {
        const auto stream = loader->loadResource(path);
        if (!stream)
            return false;
        return readBlocks([&](std::uint8_t* to, std::size_t n) {
            return static_cast<std::int64_t>(stream->read(to, n));
        }, bytes);
    }
    const std::string file = LocalFileAccess::resolve(path);
    if (file.empty())
        return false;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    return readBlocks([&](std::uint8_t* to, std::size_t n) {
        in.read(reinterpret_cast<char*>(to), static_cast<std::streamsize>(n));
        return static_cast<std::int64_t>(in.gcount());
    }, bytes);
}

void Image::decode()
{
    clear();
    std::vector<std::uint8_t> bytes;
    if (m_source != nullptr) {
        if (!readBlocks([&](std::uint8_t* to, std::size_t n) {
                return m_source->read(reinterpret_cast<char*>(to), static_cast<std::int64_t>(n));
            }, bytes))
            return;
    } else if (!readSource(m_path, bytes)) {
        return;
    }
    const auto format = MVImageUtils::GetImageFormatFromHeader(bytes.data(), bytes.size());
    switch (format) {
    case IMAGE_FORMAT_PNG: loadPNG(bytes.data(), bytes.size()); break;
    case IMAGE_FORMAT_ICO: loadICO(bytes.data(), bytes.size()); break;
    case IMAGE_FORMAT_JPEG: loadJPEG(bytes.data(), bytes.size()); break;
    case IMAGE_FORMAT_WEBP: loadWebP(bytes.data(), bytes.size()); break;
    default: break;
    }
}

bool Image::loadPNG(const std::uint8_t* data, std::size_t size)
{
    clear();
    unsigned width = 0;
    unsigned height = 0;
    lodepng::State state;
    unsigned error = lodepng_inspect(&width, &height, &state, data, size);
    if (error == 0 && !acceptSize(width, height))
        error = 93; // lodepng's "zero width or height / too large" family
    std::vector<unsigned char> pixels;
    if (error == 0)
        error = lodepng::decode(pixels, width, height, data, size, LCT_RGBA, 8);
    if (error != 0) {
        GetLogger()->error("Failed to decode {}: {}", m_path, lodepng_error_text(error));
        return false;
    }
    return assign(width, height, RGBA, std::move(pixels));
}

bool Image::loadJPEG(const std::uint8_t* data, std::size_t size)
{
    clear();
    jpeg_decompress_struct info{};
    JpegErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = jpegFatal;
    errors.base.emit_message = jpegSilent;
    std::vector<std::uint8_t> pixels;
    // Everything the jump may skip over lives outside this block.
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_decompress(&info);
        clear();
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        GetLogger()->error("JPEG header is invalid: {}", m_path);
        jpeg_destroy_decompress(&info);
        return false;
    }
    if (!acceptSize(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    if (!acceptSize(info.output_width, info.output_height) || info.output_components != 4) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    const std::size_t stride = static_cast<std::size_t>(info.output_width) * 4;
    pixels.resize(stride * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.data() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    const auto width = info.output_width;
    const auto height = info.output_height;
    jpeg_destroy_decompress(&info);
    return assign(width, height, RGBA, std::move(pixels));
}

bool Image::loadICO(const std::uint8_t* data, std::size_t size)
{
    clear();
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;
    if (!IcoDecoder::decode(data, size, width, height, pixels) || !acceptSize(width, height) ||
        !assign(width, height, RGBA, std::move(pixels))) {
        GetLogger()->error("Failed to decode ICO {}", m_path);
        clear();
        return false;
    }
    return true;
}

bool Image::loadWebP(const std::uint8_t* data, std::size_t size)
{
    clear();
    int width = 0;
    int height = 0;
    if (WebPGetInfo(data, size, &width, &height) == 0 || !acceptSize(width, height))
        return false;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    if (WebPDecodeRGBAInto(data, size, pixels.data(), pixels.size(), width * 4) == nullptr)
        return false;
    return assign(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), RGBA, std::move(pixels));
}

void Image::promoteRGBToRGBA()
{
    if (m_format != RGB)
        return;
    const std::size_t count = m_pixels.size() / 3;
    std::vector<std::uint8_t> out(count * 4);
    for (std::size_t i = 0; i < count; ++i) {
        out[i * 4] = m_pixels[i * 3];
        out[i * 4 + 1] = m_pixels[i * 3 + 1];
        out[i * 4 + 2] = m_pixels[i * 3 + 2];
        out[i * 4 + 3] = 255;
    }
    m_pixels = std::move(out);
    m_format = RGBA;
}

bool Image::updateTextureRegion(api::ITexture2D* texture, short x, short y) const
{
    if (!isUsable() || texture == nullptr || x < 0 || y < 0)
        return false;
    return texture->update(0, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                           static_cast<std::uint32_t>(m_width), static_cast<std::uint32_t>(m_height), m_pixels.data(),
                           0);
}

bool Image::resize(unsigned width, unsigned height, ImageResizing::FilterType filter)
{
    if (m_width == 0 || m_height == 0)
        return false;
    if (height == 0 && width != 0)
        height = std::max(1u, static_cast<unsigned>(width * (static_cast<double>(m_height) / m_width) + 0.5));
    else if (width == 0 && height != 0)
        width = std::max(1u, static_cast<unsigned>(height * (static_cast<double>(m_width) / m_height) + 0.5));
    if (m_format != RGBA && m_format != RGB)
        return false;
    if (width > ImageLimits::MaxSide || height > ImageLimits::MaxSide)
        return false;
    if (static_cast<std::uint64_t>(width) * height == 0) {
        m_width = static_cast<std::int16_t>(width);
        m_height = static_cast<std::int16_t>(height);
        m_pixels.clear();
        return true;
    }
    const auto pixelFormat = m_format == RGBA ? ImageResizing::RGBA : ImageResizing::RGB;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * bytesPerPixel(m_format), 0);
    const ImageResizing::Image source(m_pixels.data(), static_cast<std::uint32_t>(m_width),
                                      static_cast<std::uint32_t>(m_height), pixelFormat);
    const ImageResizing::Image target(out.data(), width, height, pixelFormat);
    source.resize(target, filter);
    m_pixels = std::move(out);
    m_width = static_cast<std::int16_t>(width);
    m_height = static_cast<std::int16_t>(height);
    return true;
}

std::vector<unsigned char> Image::encodePNG() const
{
    static const LodePNGColorType types[ImageFormatCount] = {LCT_GREY, LCT_GREY_ALPHA, LCT_RGB, LCT_RGBA};
    std::vector<unsigned char> out;
    if (!isUsable() || m_pixels.size() != static_cast<std::size_t>(m_width) * m_height * bytesPerPixel(m_format))
        return out;
    if (lodepng::encode(out, m_pixels, static_cast<unsigned>(m_width), static_cast<unsigned>(m_height),
                        types[m_format], 8) != 0)
        out.clear();
    return out;
}

} // namespace F2::renderer
