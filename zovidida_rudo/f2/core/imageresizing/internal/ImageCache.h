#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include <rapidjson/document.h>

#include "mv/utils/DateUtils.h"

namespace F2::ImageResizing {

class EncodableImage;

// Keys of the index file.
inline constexpr const char* URLTag = "URL";
inline constexpr const char* VersionTag = "Version";
inline constexpr const char* PathTag = "path";
inline constexpr const char* WidthTag = "width";
inline constexpr const char* HeightTag = "height";
inline constexpr const char* LastTouchTimeTag = "lastActivation";
inline constexpr const char* HashTag = "hash";
inline constexpr const char* ChildrenTag = "children";

// One record: a source image (root) or one resized copy of it (child).
struct ImageCacheItem {
    using TimePoint = DateUtils::TimePoint;

    std::string path;    // root: the full-size image; child: its PNG copy
    std::string version; // root of a local image: the build that recorded it; else empty
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::unordered_map<std::string, ImageCacheItem> children; // by size key; empty in a child
    TimePoint lastActivation{};                               // children keep the epoch

    bool operator==(const ImageCacheItem& other) const;
};

// Resized copies of displayed images kept on disk: the index "thumbnailscache.json" and one
// folder of PNG copies per source image under "thumbnails", both in the application's cache
// folder. Roots of remote images stay current while the HTTP disk cache holds a valid copy in
// the same file; roots of local images only for the build that recorded them. Roots untouched
// for more than three days are dropped when the cache starts.
//
// Threads: every operation may be called from any thread; the records are guarded by one
// mutex. PNG copies of different images are written in parallel; index writes are serialised.
class ImageCache {
public:
    using TimePoint = DateUtils::TimePoint;
    using Clock = std::function<TimePoint()>;
    using Items = std::unordered_map<std::string, ImageCacheItem>;

    static constexpr std::chrono::microseconds MaxIdleAge{259'200'000'000}; // three days

    // Creates the copies' folder, loads the index and drops expired roots, blocking until done.
    ImageCache();
    // The same with the time source of the tests.
    explicit ImageCache(Clock clock);
    ~ImageCache();
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    // False when url contains "http://" or "https://" anywhere.
    static bool isLocal(const std::string& url);
    // "" for 0, 0; else "<width>x<height>".
    static std::string hash(std::uint32_t width, std::uint32_t height);
    // The folder of a root's copies, named by a digest of the whole root path, so that two
    // images with the same file name never share copies.
    static std::string getCacheItemPath(const std::string& rootPath);
    static std::string getStorageLocation();
    static std::string getStorageDB();
    // The application's cache folder, ending with "/": $XDG_CACHE_HOME/Kestrel/, else
    // ~/.cache/Kestrel/.
    static std::string getCacheDirectory();
    // The version that local roots are recorded with.
    static const std::string& buildVersion();
    // Deletes the root's folder of copies; nothing for an empty path.
    static void cleanupCacheItem(const std::string& rootPath);
    static bool saveImage(const EncodableImage& image, const std::string& path);

    // A ready file for the image at that size, or "".
    std::string getFile(const std::string& url, std::uint32_t width, std::uint32_t height) const;
    bool getDimensions(const std::string& url, std::uint32_t& width, std::uint32_t& height) const;
    bool isRootAvailable(const std::string& url, const std::string& path) const;
    bool isAvailable(const std::string& url, const std::string& path, std::uint32_t width,
                     std::uint32_t height) const;
    bool putRootFile(const std::string& url, const std::string& path, std::uint32_t width, std::uint32_t height);
    // Records a child of that size and returns where its file belongs; "" without a root.
    std::string putFile(const std::string& url, std::uint32_t width, std::uint32_t height);
    // Records and writes an already resized copy. With sizeFromOneSide the copy is keyed by its
    // width alone, as asked for by a caller that left the height to the aspect ratio.
    bool putImage(const std::string& url, const EncodableImage& image, bool sizeFromOneSide);

    // Writes the index; callers hold the mutex.
    void save() const;
    void load();
    void cleanOldItems();

private:
    bool isCurrent(const std::string& url, const ImageCacheItem& root) const;
    TimePoint now() const;

    Clock m_clock;
    mutable std::mutex m_mutex;
    // The touch times change in lookups that are const to their callers.
    mutable Items m_items;
};

rapidjson::Value serializeCaheItem(const ImageCacheItem& item, const std::string& url,
                                   rapidjson::Document::AllocatorType& allocator);
// Fills item from one index object and returns its URL. Missing members or members of another
// type read as "", 0 or no children.
std::string deserializeCacheItem(const rapidjson::Value& value, ImageCacheItem& item);

// The records of an index text (a UTF-8 byte-order mark is skipped); the first of two records
// with the same URL wins and elements that are not objects are skipped. False, with items
// untouched, when the text is no JSON array.
bool parseCacheIndex(std::string_view text, ImageCache::Items& items);
// The compact index text of the records.
std::string writeCacheIndex(const ImageCache::Items& items);

} // namespace F2::ImageResizing
