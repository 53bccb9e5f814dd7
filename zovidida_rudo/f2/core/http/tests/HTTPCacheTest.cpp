#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/stat.h>

#include "f2/core/http/HTTPCache.h"
#include "mv/utils/DateUtils.h"

namespace F2::core::http {
namespace {

using namespace std::chrono;

class HTTPCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "httpcacheXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern + "/";
        m_cache = std::make_unique<HTTPCache>(m_root);
    }
    void TearDown() override
    {
        m_cache.reset();
        std::filesystem::remove_all(m_root);
    }

    std::string writeBody(const URL& url, const std::string& body)
    {
        const std::string path = m_cache->getPreferredCacheLocation(url);
        std::ofstream(path, std::ios::binary) << body;
        return path;
    }

    static HeaderList headers(std::initializer_list<Header> list)
    {
        HeaderList result;
        for (const Header& h : list)
            result.addHeader(h);
        return result;
    }

    std::string m_root;
    std::unique_ptr<HTTPCache> m_cache;
};

TEST_F(HTTPCacheTest, StoresValidatorsAndServesWhileFresh)
{
    const URL url("https://example.com/data.json?v=1");
    const std::string path = writeBody(url, "{\"a\":1}");
    EXPECT_EQ(path.rfind(m_cache->getCacheStorageLocation(), 0), 0u);
    EXPECT_EQ(path.find("example"), std::string::npos);

    m_cache->addItemToCache(url, path,
                            headers({{"Cache-Control", "max-age=60"}, {"ETag", "\"abc\""},
                                     {"Last-Modified", "Wed, 21 Oct 2015 07:28:00 GMT"}}));
    EXPECT_TRUE(m_cache->hasCachedItem(url.getURI(), path));
    EXPECT_TRUE(m_cache->hasValidItem(url.getURI(), path));
    EXPECT_EQ(m_cache->getItemETag(url.getURI(), path), "\"abc\"");
    EXPECT_EQ(m_cache->getLastModifiedDate(url.getURI(), path), "Wed, 21 Oct 2015 07:28:00 GMT");
    const auto items = m_cache->items();
    ASSERT_EQ(items.size(), 1u);
    const auto left = items[0].expires - time_point_cast<microseconds>(system_clock::now());
    EXPECT_GT(left, seconds(58));
    EXPECT_LE(left, seconds(60));

    // Same size, other content: the checksum refuses it.
    std::ofstream(path, std::ios::binary) << "{\"a\":2}";
    EXPECT_FALSE(m_cache->hasValidItem(url.getURI(), path));
    EXPECT_FALSE(m_cache->hasIntactItem(url.getURI(), path));
    EXPECT_TRUE(m_cache->hasCachedItem(url.getURI(), path));

    // Storing again keeps one item.
    m_cache->addItemToCache(url, path, headers({{"cache-control", "max-age=10"}}));
    EXPECT_EQ(m_cache->items().size(), 1u);
    EXPECT_TRUE(m_cache->hasValidItem(url.getURI(), path));
    EXPECT_EQ(m_cache->getItemETag(url.getURI(), path), "");

    // The index survives a restart.
    m_cache = std::make_unique<HTTPCache>(m_root);
    EXPECT_TRUE(m_cache->hasValidItem(url.getURI(), path));
    struct stat info {};
    ASSERT_EQ(stat(m_cache->getCacheDBPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

struct FreshnessCase {
    const char* name;
    std::vector<Header> headers;
    bool stored;
    // Expected expiry relative to the time of storing, in seconds (checked within 2 s).
    long long expiresIn;
};

TEST_F(HTTPCacheTest, FreshnessTable)
{
    const std::string tenDaysAgo = DateUtils::Format(
        time_point_cast<microseconds>(system_clock::now() - hours(240)), DateUtils::RFC1123);
    const std::string inAnHour = DateUtils::Format(
        time_point_cast<microseconds>(system_clock::now() + hours(1)), DateUtils::RFC1123);
    const FreshnessCase cases[] = {
        {"max-age", {{"Cache-Control", "public, max-age=60"}}, true, 60},
        {"no-cache", {{"Cache-Control", "no-cache, max-age=600"}}, true, -1},
        {"no-store", {{"Cache-Control", "Private, No-Store"}}, false, 0},
        {"nothing", {{"Content-Type", "text/plain"}}, false, 0},
        {"empty", {}, false, 0},
        {"last-modified", {{"Last-Modified", tenDaysAgo}}, true, 86400},
        {"bad last-modified", {{"Last-Modified", "yesterday"}}, false, 0},
        {"bad expires", {{"Expires", "never"}}, true, 0},
        {"expires", {{"Expires", inAnHour}}, true, 3600},
        {"expires after max-age", {{"Cache-Control", "max-age=60"}, {"Expires", inAnHour}}, true, 60},
        {"max-age after expires", {{"Expires", inAnHour}, {"Cache-Control", "max-age=60"}}, true, 60},
    };
    int n = 0;
    for (const FreshnessCase& c : cases) {
        SCOPED_TRACE(c.name);
        const URL url("https://example.com/f" + std::to_string(n++));
        const std::string path = writeBody(url, c.name);
        HeaderList list;
        for (const Header& h : c.headers)
            list.addHeader(h);
        const auto before = time_point_cast<microseconds>(system_clock::now());
        m_cache->addItemToCache(url, path, list);
        EXPECT_EQ(m_cache->hasCachedItem(url.getURI(), path), c.stored);
        if (!c.stored)
            continue;
        for (const auto& item : m_cache->items()) {
            if (item.url == url.getURI()) {
                EXPECT_NEAR(duration_cast<seconds>(item.expires - before).count(), c.expiresIn, 2);
            }
        }
        EXPECT_EQ(m_cache->hasValidItem(url.getURI(), path), c.expiresIn > 2);
    }
    EXPECT_TRUE(HTTPCache::requestCanBeCached(headers({{"Cache-Control", "private, no-store"}})));
    EXPECT_FALSE(HTTPCache::requestCanBeCached(headers({{"cache-control", "no-store"}})));
    EXPECT_TRUE(HTTPCache::requestCanBeCached(HeaderList()));
}

TEST_F(HTTPCacheTest, RefusesForeignPathsAndDamagedIndexes)
{
    // A file outside the cache's own naming is never recorded.
    const URL url("https://example.com/a");
    const std::string foreign = m_root + "elsewhere";
    std::ofstream(foreign) << "x";
    m_cache->addItemToCache(url, foreign, headers({{"Cache-Control", "max-age=60"}}));
    EXPECT_TRUE(m_cache->items().empty());

    // An index naming files elsewhere, or malformed elements, is not trusted.
    const std::string kept = writeBody(url, "body");
    m_cache->addItemToCache(url, kept, headers({{"Cache-Control", "max-age=60"}}));
    m_cache.reset();
    std::string index;
    {
        std::ifstream in(m_root + "HTTPCacheControl.json");
        index.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_EQ(index.front(), '[');
    const std::string hostile = "{\"url\":\"x\",\"file\":\"" + foreign
        + "\",\"crc\":\"0\",\"size\":\"1\",\"etag\":\"\",\"last_modified\":\"Wed, 21 Oct 2015 07:28:00 GMT\","
          "\"expires\":\"Wed, 21 Oct 2015 07:28:00 GMT\",\"last_access\":\"Wed, 21 Oct 2015 07:28:00 GMT\"},"
          "{\"url\":5},";
    std::ofstream(m_root + "HTTPCacheControl.json", std::ios::trunc) << "[" << hostile << index.substr(1);
    // A body the index does not name goes; a file of another name form is not the cache's.
    const std::string stray = m_root + "httpcache/" + std::string(32, 'a');
    std::ofstream(stray) << "junk";
    const std::string notOurs = m_root + "httpcache/notes.txt";
    std::ofstream(notOurs) << "mine";
    m_cache = std::make_unique<HTTPCache>(m_root);
    ASSERT_EQ(m_cache->items().size(), 1u);
    EXPECT_TRUE(m_cache->hasValidItem(url.getURI(), kept));
    EXPECT_TRUE(std::filesystem::exists(foreign));
    EXPECT_FALSE(std::filesystem::exists(stray));
    EXPECT_TRUE(std::filesystem::exists(notOurs));

    // A truncated index leaves an empty cache with an empty directory.
    m_cache.reset();
    std::ofstream(m_root + "HTTPCacheControl.json", std::ios::trunc) << index.substr(0, index.size() / 2);
    m_cache = std::make_unique<HTTPCache>(m_root);
    EXPECT_TRUE(m_cache->items().empty());
    EXPECT_FALSE(std::filesystem::exists(kept));

    // An object instead of an array, likewise.
    m_cache.reset();
    std::ofstream(m_root + "HTTPCacheControl.json", std::ios::trunc) << "{}";
    m_cache = std::make_unique<HTTPCache>(m_root);
    EXPECT_TRUE(m_cache->items().empty());
}

// A storage folder that leads elsewhere, or holds files the cache did not name, never costs
// those files.
TEST_F(HTTPCacheTest, DeletesNothingOutsideItsOwnFiles)
{
    const URL url("https://example.com/a");
    const std::string bodyName = std::filesystem::path(m_cache->getPreferredCacheLocation(url)).filename().string();
    m_cache.reset();
    const std::string outside = m_root + "outside/";
    std::filesystem::create_directories(outside);
    std::filesystem::remove_all(m_root + "httpcache");

    struct Case {
        const char* name;
        bool linkStorage;   // the storage folder is a link to the outside folder
        bool damagedIndex;  // the index is unreadable, so the cache starts afresh
    } cases[] = {
        {"storage linked out", true, false},
        {"storage linked out, damaged index", true, true},
        {"foreign file in storage", false, false},
        {"foreign file in storage, damaged index", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(m_root + "httpcache");
        std::filesystem::remove(m_root + "HTTPCacheControl.json");
        const std::string folder = c.linkStorage ? outside : m_root + "httpcache/";
        if (c.linkStorage) {
            std::filesystem::create_directory_symlink(outside, m_root + "httpcache");
        } else {
            std::filesystem::create_directories(folder);
        }
        std::ofstream(folder + "precious.txt") << "keep";
        if (c.linkStorage)
            std::ofstream(folder + bodyName) << "looks like ours";
        if (c.damagedIndex)
            std::ofstream(m_root + "HTTPCacheControl.json") << "[{";

        auto cache = std::make_unique<HTTPCache>(m_root);
        const std::string temporary = cache->getTemporaryCacheLocation(url);
        std::ofstream(temporary) << "download";
        const bool stored = cache->commitDownload(url, temporary, headers({{"Cache-Control", "max-age=60"}}));
        EXPECT_EQ(stored, !c.linkStorage);
        cache.reset();
        cache = std::make_unique<HTTPCache>(m_root);
        cache.reset();

        EXPECT_EQ(std::filesystem::exists(folder + "precious.txt"), true);
        if (c.linkStorage) {
            EXPECT_TRUE(std::filesystem::exists(folder + bodyName));
            EXPECT_TRUE(std::filesystem::is_symlink(m_root + "httpcache"));
        }
        std::filesystem::remove(folder + "precious.txt");
    }
}

TEST_F(HTTPCacheTest, CommitsDownloadsAtomically)
{
    const URL url("https://example.com/img.png");
    const std::string temp = m_cache->getTemporaryCacheLocation(url);
    EXPECT_NE(temp, m_cache->getTemporaryCacheLocation(url));
    std::ofstream(temp, std::ios::binary) << "png";
    EXPECT_TRUE(m_cache->commitDownload(url, temp, headers({{"Cache-Control", "max-age=60"}})));
    const std::string path = m_cache->getPreferredCacheLocation(url);
    EXPECT_FALSE(std::filesystem::exists(temp));
    EXPECT_TRUE(m_cache->hasValidItem(url.getURI(), path));

    // A refused download leaves the stored copy alone.
    const std::string second = m_cache->getTemporaryCacheLocation(url);
    std::ofstream(second, std::ios::binary) << "other";
    EXPECT_FALSE(m_cache->commitDownload(url, second, headers({{"Cache-Control", "no-store"}})));
    EXPECT_FALSE(std::filesystem::exists(second));
    EXPECT_TRUE(m_cache->hasValidItem(url.getURI(), path));
}

} // namespace
} // namespace F2::core::http
