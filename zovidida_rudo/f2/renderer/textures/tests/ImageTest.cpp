#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <jpeglib.h>
#include <lodepng.h>
#include <webp/encode.h>

#include "f2/renderer/textures/Image.h"
#include "f2/renderer/textures/ImageLoader.h"
#include "f2/renderer/textures/testing/FakeTextureDevice.h"

using namespace F2::renderer;
namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> greyPng(unsigned width, unsigned height)
{
    std::vector<std::uint8_t> grey(width * height);
    for (std::size_t i = 0; i < grey.size(); ++i)
        grey[i] = static_cast<std::uint8_t>(i * 7);
    std::vector<std::uint8_t> png;
    lodepng::encode(png, grey, width, height, LCT_GREY, 8);
    return png;
}

std::vector<std::uint8_t> jpeg(unsigned width, unsigned height)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> row(width * 3, 128);
    while (info.next_scanline < info.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<std::uint8_t> bytes(out, out + size);
    jpeg_destroy_compress(&info);
    std::free(out);
    return bytes;
}

std::vector<std::uint8_t> webp(int width, int height)
{
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, 200);
    std::uint8_t* out = nullptr;
    const std::size_t size = WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &out);
    std::vector<std::uint8_t> bytes(out, out + size);
    WebPFree(out);
    return bytes;
}

// A PNG whose header claims a huge size but carries only a few bytes of data.
std::vector<std::uint8_t> hugeHeaderPng(std::uint32_t width, std::uint32_t height)
{
    auto png = greyPng(4, 4);
    auto put = [&](std::size_t at, std::uint32_t v) {
        png[at] = static_cast<std::uint8_t>(v >> 24);
        png[at + 1] = static_cast<std::uint8_t>(v >> 16);
        png[at + 2] = static_cast<std::uint8_t>(v >> 8);
        png[at + 3] = static_cast<std::uint8_t>(v);
    };
    put(16, width);
    put(20, height);
    const unsigned crc = lodepng_crc32(&png[12], 17);
    put(29, crc);
    return png;
}

} // namespace

TEST(ImageLoader, Hash)
{
    struct Case {
        std::uint32_t w, h, o;
        const char* key;
    } cases[] = {{0, 0, 1, ""}, {64, 32, 0, "64x32"}, {0, 48, 2, "0x48x2"}, {64, 32, 1, "64x32x1"}, {64, 0, 0, "64x0"}};
    for (const auto& c : cases)
        EXPECT_EQ(ImageLoader::hash(c.w, c.h, c.o), c.key);
}

TEST(ImageLoader, IsAllowScale)
{
    struct Case {
        std::uint32_t iw, ih, w, h;
        bool scale;
    } cases[] = {
        {100, 40, 0, 0, false},  {100, 40, 49, 0, true},  {100, 40, 50, 0, false}, {100, 40, 150, 0, false},
        {100, 40, 151, 0, true}, {1, 1, 1, 1, false},     {100, 40, 140, 30, false}, {100, 40, 160, 30, true},
        {100, 40, 0, 19, true},  {100, 40, 0, 60, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageLoader::isAllowScale(c.iw, c.ih, c.w, c.h), c.scale) << c.iw << " " << c.ih << " " << c.w << " " << c.h;
    EXPECT_FALSE(ImageLoader::isAllowScale(Image(), 10, 10));
}

TEST(Image, DecodesEachFormatToRGBA)
{
    Image png;
    const auto grey = greyPng(5, 3);
    ASSERT_TRUE(png.loadPNG(grey.data(), grey.size()));
    EXPECT_EQ(png.getFormat(), RGBA);
    ASSERT_EQ(png.getPixels().size(), 5u * 3 * 4);
    for (std::size_t i = 0; i < 15; ++i) {
        const auto* p = &png.getPixels()[i * 4];
        EXPECT_EQ(p[0], static_cast<std::uint8_t>(i * 7));
        EXPECT_EQ(p[1], p[0]);
        EXPECT_EQ(p[2], p[0]);
        EXPECT_EQ(p[3], 255);
    }

    Image jpg;
    const auto j = jpeg(16, 8);
    ASSERT_TRUE(jpg.loadJPEG(j.data(), j.size()));
    EXPECT_EQ(jpg.width(), 16);
    EXPECT_EQ(jpg.height(), 8);
    EXPECT_EQ(jpg.getPixels()[3], 255);

    Image wp;
    const auto w = webp(7, 9);
    ASSERT_TRUE(wp.loadWebP(w.data(), w.size()));
    EXPECT_EQ(wp.width(), 7);
    EXPECT_EQ(wp.getPixels()[0], 200);
}

TEST(Image, OversizedOrBrokenInputGivesAnEmptyImage)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool (Image::*load)(const std::uint8_t*, std::size_t);
    } cases[] = {
        {"20000 x 10 JPEG", jpeg(20000, 10), &Image::loadJPEG},
        {"PNG header of 16385 x 1", hugeHeaderPng(16385, 1), &Image::loadPNG},
        {"PNG header of 16384 x 16384", hugeHeaderPng(16384, 16384), &Image::loadPNG},
        {"PNG header of 65535 x 65535", hugeHeaderPng(65535, 65535), &Image::loadPNG},
        {"truncated JPEG", std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF}, &Image::loadJPEG},
        {"garbage WebP", std::vector<std::uint8_t>(64, 0x52), &Image::loadWebP},
        {"garbage ICO", std::vector<std::uint8_t>{0, 0, 1, 0, 1, 0}, &Image::loadICO},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Image image;
        EXPECT_FALSE((image.*c.load)(c.bytes.data(), c.bytes.size()));
        EXPECT_EQ(image.width(), 0);
        EXPECT_EQ(image.height(), 0);
        EXPECT_TRUE(image.getPixels().empty());
        EXPECT_FALSE(image.isUsable());
    }
}

TEST(Image, LocalFilesOnlyFromOwnFolders)
{
    const fs::path root = fs::temp_directory_path() / ("kestrel-image-test-" + std::to_string(::getpid()));
    const fs::path own = root / "own";
    const fs::path other = root / "other";
    fs::create_directories(own);
    fs::create_directories(other);
    const auto png = greyPng(2, 2);
    for (const auto& dir : {own, other}) {
        std::ofstream out(dir / "a.png", std::ios::binary);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    LocalFileAccess::setAllowedFolders({own.string()});

    EXPECT_EQ(Image((own / "a.png").string()).width(), 2);
    for (const auto& refused : {(other / "a.png").string(), (own / ".." / "other" / "a.png").string(),
                                std::string("/dev/zero"), std::string("/etc/passwd"), own.string()}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(Image(refused).width(), 0);
        EXPECT_FALSE(LocalFileAccess::exists(refused));
        EXPECT_FALSE(LocalFileAccess::isReadable(refused));
    }
    fs::create_symlink(other / "a.png", own / "link.png");
    EXPECT_EQ(Image((own / "link.png").string()).width(), 0) << "a link out of the folder is refused";

    LocalFileAccess::resetAllowedFolders();
    fs::remove_all(root);
}

TEST(Image, ResizeAndUpload)
{
    Image image;
    ASSERT_TRUE(image.assign(4, 2, RGBA, std::vector<std::uint8_t>(32, 77)));
    EXPECT_TRUE(image.resize(8, 0, F2::ImageResizing::Lanczos3));
    EXPECT_EQ(image.width(), 8);
    EXPECT_EQ(image.height(), 4);
    EXPECT_EQ(image.getPixels().size(), 8u * 4 * 4);

    F2::renderer::testing::FakeTextureDevice device;
    F2::renderer::api::Texture2DDescription description;
    description.width = 16;
    description.height = 16;
    description.format = F2::renderer::api::TextureFormatRGBA8;
    auto* texture = static_cast<F2::renderer::testing::FakeTexture*>(device.createTexture2D(description));
    EXPECT_TRUE(image.updateTextureRegion(texture, 8, 12));
    EXPECT_NEAR(texture->texel(8, 12)[0], 77, 1);
    EXPECT_FALSE(image.updateTextureRegion(texture, 9, 13)) << "out of the texture";
    EXPECT_FALSE(image.updateTextureRegion(nullptr, 0, 0));

    EXPECT_TRUE(image.resize(0, 0, F2::ImageResizing::Lanczos3));
    EXPECT_EQ(image.width(), 0);
    EXPECT_EQ(image.height(), 0);
    EXPECT_TRUE(image.getPixels().empty());
    Image empty;
    EXPECT_FALSE(empty.resize(4, 4, F2::ImageResizing::Lanczos3));
}

TEST(Image, EncodesPngAndHasNoWebData)
{
    Image image;
    ASSERT_TRUE(image.assign(3, 2, RGBA, std::vector<std::uint8_t>(24, 9)));
    const auto png = image.encodePNG();
    Image back;
    ASSERT_TRUE(back.loadPNG(png.data(), png.size()));
    EXPECT_EQ(back.getPixels(), image.getPixels());
    std::vector<std::uint8_t> web{1};
    EXPECT_FALSE(image.getWebData(web));
    EXPECT_EQ(web.size(), 1u);
}

#include "f2/core/http/curl/testing/FakeRequestManager.h"
#include "f2/renderer/textures/ImageLoader.h"

TEST(ImageLoader, RemoteLoadsReportPresence)
{
    using F2::core::http::IResponse;
    F2::core::http::curl::testing::FakeRequestManager manager;
    AsyncImageLoader::setRequestManager(&manager);
    AsyncImageLoader::setFramePoster([](std::function<void()> work) { work(); });
    const auto png = greyPng(3, 2);
    struct Case {
        const char* what;
        int status;
        IResponse::NetworkError error;
        bool image, present;
    } cases[] = {
        {"picture", 200, IResponse::NoError, true, true},
        {"server error", 404, IResponse::HTTPError, false, false},
        {"connection failed", 0, IResponse::ConnectionFailed, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int calls = 0;
        bool gotImage = false;
        bool present = false;
        AsyncImageLoader::loadRemote("https://img.test/a.png", [&](std::unique_ptr<Image> image, bool p) {
            ++calls;
            gotImage = image != nullptr && image->width() == 3;
            present = p;
        });
        auto response = manager.last();
        ASSERT_NE(response, nullptr);
        EXPECT_EQ(response->request.getMaxRedirects(), 10u);
        response->setStatus(c.status, {});
        if (c.image)
            response->deliver(std::string(png.begin(), png.end()));
        response->finish(c.error);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(gotImage, c.image);
        EXPECT_EQ(present, c.present);
    }
    AsyncImageLoader::setRequestManager(nullptr);
    AsyncImageLoader::setFramePoster(nullptr);
}

#include <condition_variable>
#include <mutex>

// Decodes on the real worker pool; the frame thread's part runs here once posted.
TEST(ImageLoader, LocalLoadOnTheWorkerPool)
{
    const fs::path root = fs::temp_directory_path() / ("kestrel-pool-test-" + std::to_string(::getpid()));
    fs::create_directories(root);
    const auto bytes = greyPng(6, 4);
    std::ofstream(root / "p.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    LocalFileAccess::setAllowedFolders({root.string()});

    std::mutex mutex;
    std::condition_variable posted;
    std::vector<std::function<void()>> frameWork;
    AsyncImageLoader::setFramePoster([&](std::function<void()> work) {
        std::lock_guard lock(mutex);
        frameWork.push_back(std::move(work));
        posted.notify_all();
    });
    struct Result {
        int width = -1;
        bool present = false;
    };
    Result natural;
    Result scaled;
    AsyncImageLoader::loadImageAsync((root / "p.png").string(), [&](std::unique_ptr<Image> image, bool present) {
        natural = {image ? image->width() : -1, present};
    }, 0, 0, 0);
    AsyncImageLoader::loadImageAsync((root / "p.png").string(), [&](std::unique_ptr<Image> image, bool present) {
        scaled = {image ? image->width() : -1, present};
    }, 12, 0, 0);
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(posted.wait_for(lock, std::chrono::seconds(60), [&] { return frameWork.size() == 2; }));
    }
    for (auto& work : frameWork)
        work();
    EXPECT_EQ(natural.width, 6);
    EXPECT_TRUE(natural.present);
    EXPECT_EQ(scaled.width, 12);
    AsyncImageLoader::setFramePoster(nullptr);
    LocalFileAccess::resetAllowedFolders();
    fs::remove_all(root);
}
