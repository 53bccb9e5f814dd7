#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "f2/core/http/HeaderList.h"
#include "f2/core/http/URL.h"

namespace F2::core::http {

// Response bodies of GET requests kept as files in one directory, with an index remembering
// for each file its URL, freshness and validators. One instance per process through
// VSingletonHolder<HTTPCache>.
//
// Body files are named by a digest of the URL and live directly in the cache directory; an
// index element naming any other file is dropped when the index is read, so a damaged index
// can never make the cache read or delete files elsewhere. A storage folder that is a symbolic
// link or not the user's own turns the cache off, and only files of the cache's own name
// form are ever deleted from it.
class HTTPCache {
public:
    using TimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;
    static constexpr std::chrono::microseconds MAX_STORE_AGE{86'400'000'000LL};

    struct CacheItem {
        std::string url;
        std::string file;
        uint32_t crc = 0;
        uint64_t size = 0;
        std::string etag;
        TimePoint lastModified{};
        TimePoint expires{};
        TimePoint lastAccess{};

        rapidjson::Value serialize(rapidjson::Document::AllocatorType& allocator) const;
        // False when the element is not an object with the eight string members.
        bool deserialize(const rapidjson::Value& value);
    };

    // The application's per-user cache folder.
    HTTPCache();
    // rootPath is the folder that holds "httpcache" and the index; it ends with "/".
    explicit HTTPCache(std::string rootPath);
    ~HTTPCache() = default;

    HTTPCache(const HTTPCache&) = delete;
    HTTPCache& operator=(const HTTPCache&) = delete;

    // The per-user cache folder, ending with "/": $XDG_CACHE_HOME/Kestrel/, else
    // ~/.cache/Kestrel/.
    static std::string GetAppTempPath();
    // The index path of the per-user cache.
    static std::string GetCacheDBPath();

    std::string getCacheStorageLocation() const { return m_storage; }
    std::string getCacheDBPath() const { return m_indexPath; }

    // The body file for url; no lock, no disk access.
    std::string getPreferredCacheLocation(const URL& url) const;
    // A fresh name beside the body file for downloading into; hand it to commitDownload.
    std::string getTemporaryCacheLocation(const URL& url) const;

    bool hasCachedItem(const std::string& url, const std::string& filePath);
    // Known, unexpired and its file's CRC-32 still matches.
    bool hasValidItem(const std::string& url, const std::string& filePath);
    // Known and its file's CRC-32 still matches, fresh or not (what a 304 answer may serve).
    bool hasIntactItem(const std::string& url, const std::string& filePath);
    std::string getItemETag(const std::string& url, const std::string& filePath);
    // An HTTP date, or empty text.
    std::string getLastModifiedDate(const std::string& url, const std::string& filePath);
    void markResourceUsed(const URL& url, const std::string& filePath);

    // False only for a "cache-control" value of exactly "no-store".
    static bool requestCanBeCached(const HeaderList& headers);
    // Records the response stored in filePath (which must be getPreferredCacheLocation(url)'s
    // directory); nothing is stored when the headers forbid it or give no freshness.
    void addItemToCache(const URL& url, const std::string& filePath, const HeaderList& responseHeaders);
    // Renames a finished download over the body file of url and records it; a download the
    // headers forbid to store is removed. Returns whether the item was stored.
    bool commitDownload(const URL& url, const std::string& temporaryPath, const HeaderList& responseHeaders);

    // Copies of the items, for inspection.
    std::vector<CacheItem> items();

private:
    // Called with the mutex held.
    void load();
    void purgeInvalid();
    void save();
    void resetDirectory();
    bool isOwnFile(const CacheItem& item) const;
    // Fills expires, lastModified and etag; false when the response must not be stored.
    static bool readFreshness(const HeaderList& headers, TimePoint now, CacheItem& item);

    std::string m_root;
    std::string m_storage;
    std::string m_indexPath;
    std::mutex m_mutex;
    std::vector<CacheItem> m_items;
    // False when the storage folder was refused (a link, or not this user's): nothing is
    // read, stored or deleted then.
    bool m_usable = false;
};

} // namespace F2::core::http
