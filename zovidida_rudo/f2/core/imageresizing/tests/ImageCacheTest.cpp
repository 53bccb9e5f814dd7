#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <lodepng.h>

#include "f2/core/imageresizing/RasterImage.h"
#include "f2/core/imageresizing/internal/HTTPCacheLookup.h"
#include "f2/core/imageresizing/internal/ImageCache.h"
#include "mv/io/Directory.h"
#include "mv/io/File.h"
#include "mv/io/Path.h"

namespace F2::ImageResizing {
namespace {

using namespace std::chrono_literals;
using TimePoint = ImageCache::TimePoint;

// 2024-01-01 00:00:00 UTC, a Monday.
const TimePoint kStart{std::chrono::seconds{1704067200}};

class FakeHTTPCache : public IHTTPCacheLookup {
public:
    bool hasValidItem(const std::string& url, const std::string& filePath) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        return valid.count({url, filePath}) != 0;
    }
    void setValid(const std::string& url, const std::string& filePath, bool isValid)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (isValid)
            valid.insert({url, filePath});
        else
            valid.erase({url, filePath});
    }

    std::mutex mutex;
    std::set<std::pair<std::string, std::string>> valid;
};

class FailingImage : public EncodableImage {
public:
    int width() const override { return 4; }
    int height() const override { return 4; }
    std::vector<unsigned char> encodePNG() const override { return {}; }
};

class ImageCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = io::Path::temporaryPath() + "/imagecache-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        if (const char* old = std::getenv("XDG_CACHE_HOME"))
            m_oldCacheHome = old;
        setenv("XDG_CACHE_HOME", m_root.c_str(), 1);
        m_http = std::make_shared<FakeHTTPCache>();
        SetHTTPCacheLookup(m_http);
        m_cacheDir = m_root + "/Kestrel/";
        ASSERT_TRUE(io::Directory::make(m_root + "/images"));
    }

    void TearDown() override
    {
        SetHTTPCacheLookup(nullptr);
        if (m_oldCacheHome)
            setenv("XDG_CACHE_HOME", m_oldCacheHome->c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
        io::Directory::deleteIfExists(m_root);
    }

    std::unique_ptr<ImageCache> open()
    {
        return std::make_unique<ImageCache>([this] { return m_now; });
    }

    // A source image file under the test folder.
    std::string source(const std::string& relative)
    {
        const std::string path = m_root + "/images/" + relative;
        io::Directory::createDirectories(io::Path::parentPath(path));
        EXPECT_TRUE(io::File::save(path, std::string("source").data(), 6));
        return path;
    }

    void writeIndex(const std::string& text)
    {
        io::Directory::createDirectories(m_cacheDir);
        ASSERT_TRUE(io::File::save(ImageCache::getStorageDB(), text.data(), static_cast<std::int64_t>(text.size())));
    }

    std::string readIndex() const
    {
        const auto bytes = io::File::load(ImageCache::getStorageDB());
        return std::string(bytes.begin(), bytes.end());
    }

    std::string m_root;
    std::string m_cacheDir;
    std::optional<std::string> m_oldCacheHome;
    std::shared_ptr<FakeHTTPCache> m_http;
    TimePoint m_now = kStart;
};

TEST_F(ImageCacheTest, KeysLocationsAndLocality)
{
    EXPECT_EQ(ImageCache::hash(0, 0), "");
    EXPECT_EQ(ImageCache::hash(120, 80), "120x80");
    EXPECT_EQ(ImageCache::hash(0, 80), "0x80");
    EXPECT_EQ(ImageCache::hash(64, 0), "64x0");

    const std::pair<const char*, bool> urls[] = {
        {"/home/user/picture.png", true},       {"icons/flag.png", true}, {"https://host/a.png", false},
        {"http://host/a.png", false},           {"cdn?u=https://host/a.png", false},
        {"file:///home/user/a.png", true}};
    for (auto [url, local] : urls)
        EXPECT_EQ(ImageCache::isLocal(url), local) << url;

    EXPECT_EQ(ImageCache::getStorageDB(), m_cacheDir + "thumbnailscache.json");
    EXPECT_EQ(ImageCache::getStorageLocation(), m_cacheDir + "thumbnails");
    const std::string one = ImageCache::getCacheItemPath("/a/x.png");
    EXPECT_EQ(one, ImageCache::getCacheItemPath("/a/x.png"));
    EXPECT_NE(one, ImageCache::getCacheItemPath("/b/x.png"));
    EXPECT_EQ(io::Path::parentPath(one), m_cacheDir + "thumbnails/");
}

TEST_F(ImageCacheTest, LocalRootServesItselfAndItsCopies)
{
    auto cache = open();
    EXPECT_TRUE(io::Directory::isExists(ImageCache::getStorageLocation()));
    const std::string root = source("a.png");
    EXPECT_TRUE(cache->putRootFile(root, root, 400, 200));

    EXPECT_EQ(cache->getFile(root, 0, 0), root);
    EXPECT_EQ(cache->getFile(root, 400, 200), root);
    EXPECT_EQ(cache->getFile(root, 100, 50), "");
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    EXPECT_TRUE(cache->getDimensions(root, width, height));
    EXPECT_EQ(width, 400u);
    EXPECT_EQ(height, 200u);

    // A copy asked for by width alone is keyed by its width and 0.
    RasterImage copy(200, 100, RasterImage::RGBA);
    copy.pixels()[0] = 77;
    EXPECT_TRUE(cache->putImage(root, copy, true));
    const std::string copyPath = cache->getFile(root, 200, 0);
    ASSERT_EQ(copyPath, io::Path::makePath(ImageCache::getCacheItemPath(root), "200x0"));
    EXPECT_EQ(cache->getFile(root, 200, 100), "");
    std::vector<unsigned char> decoded;
    unsigned decodedWidth = 0;
    unsigned decodedHeight = 0;
    ASSERT_EQ(lodepng::decode(decoded, decodedWidth, decodedHeight, copyPath), 0u);
    EXPECT_EQ(decodedWidth, 200u);
    EXPECT_EQ(decodedHeight, 100u);
    EXPECT_EQ(decoded, copy.pixels());

    EXPECT_TRUE(cache->isRootAvailable(root, root));
    EXPECT_FALSE(cache->isRootAvailable(root, root + ".other"));
    EXPECT_FALSE(cache->isRootAvailable("/not/recorded.png", root));
    EXPECT_TRUE(cache->isAvailable(root, root, 400, 200));
    EXPECT_TRUE(cache->isAvailable(root, root, 200, 0));
    EXPECT_FALSE(cache->isAvailable(root, root, 300, 300));

    // putFile names the place for a copy the caller writes itself; until then nothing is served.
    const std::string planned = cache->putFile(root, 64, 48);
    EXPECT_EQ(planned, io::Path::makePath(ImageCache::getCacheItemPath(root), "64x48"));
    EXPECT_EQ(cache->getFile(root, 64, 48), "");
    ASSERT_TRUE(io::File::save(planned, "x", 1));
    EXPECT_EQ(cache->getFile(root, 64, 48), planned);
    EXPECT_EQ(cache->putFile("/no/root.png", 1, 1), "");
    EXPECT_FALSE(cache->putImage("/no/root.png", copy, false));
}

// Replacing a root deletes its copies, and nothing else: not through a storage folder or an
// item folder that is a link to elsewhere, and no file of a name the cache does not write.
TEST_F(ImageCacheTest, CleanupDeletesOnlyItsOwnCopies)
{
    const std::string outside = m_root + "/outside";
    enum Layout { StorageLinkedOut, ItemFolderLinkedOut, ForeignFileInItemFolder };
    const struct {
        const char* name;
        Layout layout;
    } cases[] = {
        {"storage linked out", StorageLinkedOut},
        {"item folder linked out", ItemFolderLinkedOut},
        {"foreign file in the item folder", ForeignFileInItemFolder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        io::Directory::deleteIfExists(m_cacheDir);
        io::Directory::deleteIfExists(outside);
        ASSERT_TRUE(io::Directory::createDirectories(outside));
        const std::string root = source("a.png");
        const std::string itemName = io::Path::fileName(ImageCache::getCacheItemPath(root));
        // What the outside folder holds: a copy-like file, and the same under an item folder.
        ASSERT_TRUE(io::Directory::createDirectories(outside + "/" + itemName));
        for (const std::string& file : {outside + "/10x10", outside + "/" + itemName + "/10x10"})
            ASSERT_TRUE(io::File::save(file, "keep", 4));

        ASSERT_TRUE(io::Directory::createDirectories(m_cacheDir));
        if (c.layout == StorageLinkedOut) {
            ASSERT_EQ(::symlink(outside.c_str(), ImageCache::getStorageLocation().c_str()), 0);
        }
        auto cache = open();
        ASSERT_TRUE(cache->putRootFile(root, root, 400, 200));
        std::string copyPath;
        if (c.layout == ItemFolderLinkedOut) {
            ASSERT_EQ(::symlink(outside.c_str(), ImageCache::getCacheItemPath(root).c_str()), 0);
        } else if (c.layout == ForeignFileInItemFolder) {
            RasterImage copy(20, 10, RasterImage::RGBA);
            ASSERT_TRUE(cache->putImage(root, copy, false));
            copyPath = cache->getFile(root, 20, 10);
            ASSERT_FALSE(copyPath.empty());
            ASSERT_TRUE(io::File::save(io::Path::makePath(ImageCache::getCacheItemPath(root), "notes.txt"), "n", 1));
        }
        // Replacing the root cleans up its item folder.
        ASSERT_TRUE(cache->putRootFile(root, root, 400, 200));
        cache.reset();

        EXPECT_TRUE(io::File::isExists(outside + "/10x10"));
        EXPECT_TRUE(io::File::isExists(outside + "/" + itemName + "/10x10"));
        if (c.layout == ItemFolderLinkedOut) {
            EXPECT_FALSE(io::File::isSymLink(ImageCache::getCacheItemPath(root)));
        }
        if (c.layout == ForeignFileInItemFolder) {
            EXPECT_FALSE(io::File::isExists(copyPath));
            EXPECT_TRUE(io::File::isExists(io::Path::makePath(ImageCache::getCacheItemPath(root), "notes.txt")));
        }
        if (c.layout == StorageLinkedOut) {
            ::unlink(ImageCache::getStorageLocation().c_str());
        }
    }
}

// Two images with the same file name in different folders get folders of copies of their
// own: replacing one root deletes only its own copies.
TEST_F(ImageCacheTest, SameFileNameInDifferentFoldersKeepsCopiesApart)
{
    auto cache = open();
    const std::string first = source("one/x.png");
    const std::string second = source("two/x.png");
    cache->putRootFile(first, first, 50, 50);
    cache->putRootFile(second, second, 50, 50);
    RasterImage firstCopy(10, 10, RasterImage::RGB);
    RasterImage secondCopy(10, 10, RasterImage::RGB);
    secondCopy.pixels().assign(secondCopy.pixels().size(), 200);
    ASSERT_TRUE(cache->putImage(first, firstCopy, false));
    ASSERT_TRUE(cache->putImage(second, secondCopy, false));
    const std::string firstPath = cache->getFile(first, 10, 10);
    const std::string secondPath = cache->getFile(second, 10, 10);
    ASSERT_FALSE(firstPath.empty());
    ASSERT_FALSE(secondPath.empty());
    EXPECT_NE(firstPath, secondPath);

    cache->putRootFile(first, first, 60, 60);
    EXPECT_EQ(cache->getFile(first, 10, 10), "");
    EXPECT_FALSE(io::File::isExists(firstPath));
    EXPECT_EQ(cache->getFile(second, 10, 10), secondPath);
    std::vector<unsigned char> decoded;
    unsigned w = 0;
    unsigned h = 0;
    ASSERT_EQ(lodepng::decode(decoded, w, h, secondPath, LCT_RGB), 0u);
    EXPECT_EQ(decoded, secondCopy.pixels());
}

TEST_F(ImageCacheTest, IndexTextIsExactAndNothingIsLeftBeside)
{
    {
        auto cache = open();
        cache->putRootFile("/img/a.png", "/img/a.png", 640, 480);
        cache->putFile("/img/a.png", 64, 48);
    }
    const std::string copies = ImageCache::getCacheItemPath("/img/a.png");
    EXPECT_EQ(readIndex(), R"([{"URL":"/img/a.png","Version":"3440.4.0774.dezovoz","path":"/img/a.png",)"
                           R"("width":"640","height":"480","lastActivation":"Mon, 01 Jan 2024 00:00:00 GMT",)"
                           R"("children":[{"hash":"64x48","path":")"
                               + copies + R"(/64x48","width":64,"height":48}]}])");
    std::set<std::string> entries;
    for (const auto& name : io::Directory::list(m_cacheDir))
        entries.insert(name);
    EXPECT_EQ(entries, (std::set<std::string>{".", "..", "thumbnails", "thumbnailscache.json"}));
}

TEST_F(ImageCacheTest, RootsAreCurrentOnlyWhileTheirSourceIs)
{
    const std::string url = "https://images.example/flag.png";
    const std::string downloaded = source("httpcache/flag");
    m_http->setValid(url, downloaded, true);
    {
        auto cache = open();
        EXPECT_FALSE(cache->isRootAvailable(url, downloaded));
        cache->putRootFile(url, downloaded, 32, 32);
        EXPECT_TRUE(cache->putImage(url, RasterImage(16, 16, RasterImage::RGBA), false));
    }
    auto cache = open();
    EXPECT_EQ(cache->getFile(url, 0, 0), downloaded);
    EXPECT_FALSE(cache->getFile(url, 16, 16).empty());
    EXPECT_TRUE(cache->isRootAvailable(url, downloaded));

    // The HTTP cache dropped or replaced its copy: the root is no longer current.
    m_http->setValid(url, downloaded, false);
    std::uint32_t width = 7;
    std::uint32_t height = 7;
    EXPECT_EQ(cache->getFile(url, 0, 0), "");
    EXPECT_EQ(cache->getFile(url, 16, 16), "");
    EXPECT_FALSE(cache->getDimensions(url, width, height));
    EXPECT_EQ(width, 7u);
    EXPECT_FALSE(cache->isRootAvailable(url, downloaded));
    EXPECT_FALSE(cache->isAvailable(url, downloaded, 0, 0));
}

TEST_F(ImageCacheTest, LocalRootOfAnotherBuildIsNotCurrent)
{
    const std::string root = source("local.png");
    writeIndex(R"([{"URL":")" + root + R"(","Version":"3440.4.0773.older","path":")" + root
               + R"(","width":"10","height":"10","lastActivation":"Mon, 01 Jan 2024 00:00:00 GMT","children":[]}])");
    auto cache = open();
    EXPECT_EQ(cache->getFile(root, 0, 0), "");
    EXPECT_FALSE(cache->isRootAvailable(root, root));
    cache->putRootFile(root, root, 10, 10);
    EXPECT_EQ(cache->getFile(root, 0, 0), root);
}

// A root exactly three days idle survives the start-up pass; one microsecond more and it goes,
// together with its folder of copies. A touch time that is no date never expires.
TEST_F(ImageCacheTest, ExpiryBoundaryIsThreeDays)
{
    const std::pair<std::chrono::microseconds, bool> cases[] = {
        {0us, true}, {259'200'000'000us, true}, {259'200'000'001us, false}, {400h, false}};
    for (auto [idle, survives] : cases) {
        SCOPED_TRACE(idle.count());
        const std::string root = "/img/old.png";
        writeIndex(R"([{"URL":"/img/old.png","Version":"3440.4.0774.dezovoz","path":"/img/old.png","width":"8",)"
                   R"("height":"8","lastActivation":"Mon, 01 Jan 2024 00:00:00 GMT","children":[]},)"
                   R"({"URL":"/img/undated.png","Version":"3440.4.0774.dezovoz","path":"/img/undated.png",)"
                   R"("width":"8","height":"8","lastActivation":"yesterday","children":[]}])");
        const std::string copies = ImageCache::getCacheItemPath(root);
        io::Directory::createDirectories(copies);
        ASSERT_TRUE(io::File::save(copies + "/4x4", "png", 3));

        m_now = kStart + idle;
        auto cache = open();
        std::uint32_t w = 0;
        std::uint32_t h = 0;
        EXPECT_EQ(cache->getDimensions(root, w, h), survives);
        EXPECT_EQ(io::File::isExists(copies + "/4x4"), survives);
        EXPECT_EQ(readIndex().find("/img/old.png") != std::string::npos, survives);
        EXPECT_TRUE(cache->getDimensions("/img/undated.png", w, h));
        cache.reset();
        io::Directory::deleteIfExists(ImageCache::getStorageLocation());
    }
}

TEST(ImageCacheIndexTest, ReadingIsTolerant)
{
    ImageCache::Items items;
    // A byte-order mark, a repeated URL (the first wins), a non-object element, a record with
    // members missing or of the wrong type, and children of both kinds.
    ASSERT_TRUE(parseCacheIndex("\xEF\xBB\xBF"
                                R"([{"URL":"a","path":"/first","width":"12abc","height":"-1",)"
                                R"("children":[{"hash":"4x4","path":"/c","width":4,"height":-2},)"
                                R"({"hash":"4x4","path":"/dup"},7,{"hash":"8x8","width":"8"}]},)"
                                R"({"URL":"a","path":"/second"},42,{"URL":"b","width":5,"children":{}}])",
                                items));
    ASSERT_EQ(items.size(), 2u);
    const ImageCacheItem& a = items.at("a");
    EXPECT_EQ(a.path, "/first");
    EXPECT_EQ(a.width, 12u);
    EXPECT_EQ(a.height, 4294967295u);
    EXPECT_EQ(a.lastActivation, DateUtils::InvalidTimePoint);
    ASSERT_EQ(a.children.size(), 2u);
    EXPECT_EQ(a.children.at("4x4").path, "/c");
    EXPECT_EQ(a.children.at("4x4").height, 4294967294u);
    EXPECT_EQ(a.children.at("8x8").width, 0u);
    const ImageCacheItem& b = items.at("b");
    EXPECT_EQ(b.width, 0u);
    EXPECT_TRUE(b.children.empty());

    for (const char* bad : {"", "{}", R"({"URL":"a"})", "[{", "null"}) {
        ImageCache::Items untouched = items;
        EXPECT_FALSE(parseCacheIndex(bad, untouched)) << bad;
        EXPECT_EQ(untouched, items);
    }

    // Written and read again, the records come back the same.
    ImageCache::Items again;
    ASSERT_TRUE(parseCacheIndex(writeCacheIndex(items), again));
    for (auto& [url, item] : items)
        item.lastActivation = again.at(url).lastActivation;
    EXPECT_EQ(again, items);
}

TEST_F(ImageCacheTest, UnreadableIndexLeavesTheCacheEmpty)
{
    writeIndex(R"({"URL":"/img/a.png"})");
    auto cache = open();
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    EXPECT_FALSE(cache->getDimensions("/img/a.png", w, h));
}

TEST_F(ImageCacheTest, EmptyAndUnencodableCopies)
{
    auto cache = open();
    const std::string root = source("b.png");
    cache->putRootFile(root, root, 20, 20);

    EXPECT_TRUE(cache->putImage(root, RasterImage(0, 5, RasterImage::RGBA), false));
    const std::string empty = io::Path::makePath(ImageCache::getCacheItemPath(root), "0x5");
    EXPECT_TRUE(io::File::isExists(empty));
    EXPECT_EQ(io::File::size(empty), 0);

    // The record stays although the file could not be written.
    EXPECT_FALSE(cache->putImage(root, FailingImage(), false));
    EXPECT_NE(readIndex().find("\"4x4\""), std::string::npos);
    EXPECT_EQ(cache->getFile(root, 4, 4), "");
}

TEST_F(ImageCacheTest, ConcurrentWritersKeepEveryRecord)
{
    auto cache = open();
    std::vector<std::string> roots;
    for (int i = 0; i < 4; ++i)
        roots.push_back(source("c" + std::to_string(i) + ".png"));
    std::vector<std::thread> threads;
    for (const auto& root : roots)
        threads.emplace_back([&cache, root] {
            cache->putRootFile(root, root, 30, 30);
            for (std::int16_t size = 1; size <= 5; ++size)
                cache->putImage(root, RasterImage(size, size, RasterImage::RGBA), false);
        });
    for (auto& thread : threads)
        thread.join();
    cache.reset();

    auto reopened = open();
    for (const auto& root : roots)
        for (std::uint32_t size = 1; size <= 5; ++size)
            EXPECT_FALSE(reopened->getFile(root, size, size).empty()) << root << " " << size;
}

} // namespace
} // namespace F2::ImageResizing
