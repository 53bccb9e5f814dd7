#include "f2/core/imageresizing/internal/ImageCache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>


#include "f2/core/imageresizing/RasterImage.h"
#include "f2/core/imageresizing/internal/HTTPCacheLookup.h"
#include "mv/io/Directory.h"
#include "mv/io/File.h"
#include "mv/io/Path.h"
#include "mv/utils/MVJSONHelpers.h"
#include "mv/utils/MVStringUtils.h"
#include "mv/utils/encrypt/MD5.h"
#include "mv/utils/log/Logger.h"

namespace F2::ImageResizing {

namespace {

using TimePoint = ImageCache::TimePoint;

TimePoint systemNow()
{
    return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}

std::string stringMember(const rapidjson::Value& object, const char* key)
{
    const auto found = object.FindMember(key);
    if (found == object.MemberEnd() || !found->value.IsString())
        return {};
    return std::string(found->value.GetString(), found->value.GetStringLength());
}

std::uint32_t integerMember(const rapidjson::Value& object, const char* key)
{
    const auto found = object.FindMember(key);
    if (found == object.MemberEnd())
        return 0;
    // Children's sizes are written as signed 32-bit numbers; read them back bit for bit.
    if (found->value.IsInt())
        return static_cast<std::uint32_t>(found->value.GetInt());
    if (found->value.IsUint())
        return found->value.GetUint();
    return 0;
}

rapidjson::Value textValue(const std::string& text, rapidjson::Document::AllocatorType& allocator)
{
    return rapidjson::Value(text.data(), static_cast<rapidjson::SizeType>(text.size()), allocator);
}

// The names of resized copies inside an item folder: "<width>x<height>".
bool isCopyName(const std::string& name)
{
    const auto x = name.find('x');
    auto digits = [](std::string_view text) {
        return !text.empty() && text.size() <= 10
               && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return x != std::string::npos && digits(std::string_view(name).substr(0, x))
           && digits(std::string_view(name).substr(x + 1));
}

bool isExpired(TimePoint lastActivation, TimePoint now)
{
    return lastActivation < now - ImageCache::MaxIdleAge;
}

// Runs work on a short-lived thread of its own and waits for it; when no thread can be
// started the work is skipped.
template <typename Work>
void runOnOwnThread(Work&& work)
{
    try {
        std::thread worker(std::forward<Work>(work));
        worker.join();
    } catch (const std::system_error&) {
    }
}

} // namespace

bool ImageCacheItem::operator==(const ImageCacheItem& other) const
{
    return path == other.path && version == other.version && width == other.width && height == other.height
           && lastActivation == other.lastActivation && children == other.children;
}

ImageCache::ImageCache() : ImageCache(Clock{}) {}

ImageCache::ImageCache(Clock clock) : m_clock(std::move(clock))
{
    // With parents: on a fresh account the application's cache folder does not exist yet. A
    // folder that is a link or not ours is refused (and logged); clean-up then deletes nothing.
    io::Directory::makePrivate(getStorageLocation());
    load();
    cleanOldItems();
}

ImageCache::~ImageCache()
{
    save();
}

bool ImageCache::isLocal(const std::string& url)
{
    return url.find("https://") == std::string::npos && url.find("http://") == std::string::npos;
}

std::string ImageCache::hash(std::uint32_t width, std::uint32_t height)
{
    if (width == 0 && height == 0)
        return {};
    return std::to_string(width) + "x" + std::to_string(height);
}

std::string ImageCache::getCacheDirectory()
{
    return io::Path::makePath(io::osxCacheDirectory(), "Kestrel") + "/";
}

std::string ImageCache::getStorageLocation()
{
    return io::Path::makePath(getCacheDirectory(), "thumbnails");
}

std::string ImageCache::getStorageDB()
{
    return getCacheDirectory() + "thumbnailscache.json";
}

std::string ImageCache::getCacheItemPath(const std::string& rootPath)
{
    return io::Path::makePath(getStorageLocation(), MD5::md5(rootPath));
}

const std::string& ImageCache::buildVersion()
{
    static const std::string version = "3440.4.0774.dezovoz";
    return version;
}

void ImageCache::cleanupCacheItem(const std::string& rootPath)
{
    if (rootPath.empty())
        return;
    // Checked at every clean-up: the folder may have been replaced since the cache started.
    const std::string storage = getStorageLocation();
    struct stat info {};
    if (::lstat(storage.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return;
    const std::string folder = getCacheItemPath(rootPath);
    if (::lstat(folder.c_str(), &info) != 0)
        return;
    // A link in the item's place goes as a link; what it leads to is not entered.
    if (S_ISLNK(info.st_mode)) {
        ::unlink(folder.c_str());
        return;
    }
    if (!S_ISDIR(info.st_mode))
        return;
    // Only the copies this cache wrote are deleted; a folder holding anything else stays.
    for (const std::string& name : io::Directory::list(folder)) {
        if (isCopyName(name))
            ::unlink(io::Path::makePath(folder, name).c_str());
    }
    ::rmdir(folder.c_str());
}

bool ImageCache::saveImage(const EncodableImage& image, const std::string& path)
{
    if (!io::File::isExists(path)) {
        const std::string parent = io::Path::parentPath(path);
        if (!parent.empty() && !io::Directory::isExists(parent))
            io::Directory::make(parent);
    }
    const std::vector<unsigned char> png = image.encodePNG();
    if (png.empty() && image.width() != 0 && image.height() != 0) {
        GetLogger()->warn("Encode a non empty image as empty one {}", path);
        return false;
    }
    return io::File::save(path, reinterpret_cast<const char*>(png.data()), static_cast<std::int64_t>(png.size()),
                          false);
}

TimePoint ImageCache::now() const
{
    return m_clock ? m_clock() : systemNow();
}

bool ImageCache::isCurrent(const std::string& url, const ImageCacheItem& root) const
{
    if (isLocal(url))
        return root.version == buildVersion();
    return GetHTTPCacheLookup()->hasValidItem(url, root.path);
}

std::string ImageCache::getFile(const std::string& url, std::uint32_t width, std::uint32_t height) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_items.find(url);
    if (found == m_items.end() || !isCurrent(url, found->second))
        return {};
    const ImageCacheItem& root = found->second;

    const bool wholeImage = (width == 0 && height == 0)
                            || (width != 0 && height != 0 && width == root.width && height == root.height);
    if (wholeImage)
        return io::File::isExists(root.path) ? root.path : std::string();

    const auto child = root.children.find(hash(width, height));
    if (child == root.children.end())
        return {};
    if (io::File::isExists(child->second.path))
        return child->second.path;
    GetLogger()->trace("The element has not found {}", child->second.path);
    return {};
}

bool ImageCache::getDimensions(const std::string& url, std::uint32_t& width, std::uint32_t& height) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_items.find(url);
    if (found == m_items.end() || !isCurrent(url, found->second))
        return false;
    width = found->second.width;
    height = found->second.height;
    return true;
}

bool ImageCache::isRootAvailable(const std::string& url, const std::string& path) const
{
    const bool local = isLocal(url);
    // The HTTP cache has its own lock; it is asked before this one is taken.
    if (!local && !GetHTTPCacheLookup()->hasValidItem(url, path))
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_items.find(url);
    if (found == m_items.end())
        return false;
    ImageCacheItem& root = found->second;
    if (local && root.version != buildVersion())
        return false;
    root.lastActivation = now();
    return root.path == path;
}

bool ImageCache::isAvailable(const std::string& url, const std::string& path, std::uint32_t width,
                             std::uint32_t height) const
{
    if (!isLocal(url) && !GetHTTPCacheLookup()->hasValidItem(url, path))
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_items.find(url);
    if (found == m_items.end())
        return false;
    ImageCacheItem& root = found->second;
    if (root.path != path)
        return false;
    root.lastActivation = now();
    if (width != 0 && height != 0 && (width != root.width || height != root.height))
        return root.children.count(hash(width, height)) != 0;
    return true;
}

bool ImageCache::putRootFile(const std::string& url, const std::string& path, std::uint32_t width,
                             std::uint32_t height)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_items.find(url);
    if (found != m_items.end()) {
        cleanupCacheItem(found->second.path);
        m_items.erase(found);
    }
    ImageCacheItem root;
    root.path = path;
    root.version = isLocal(url) ? buildVersion() : std::string();
    root.width = width;
    root.height = height;
    root.lastActivation = now();
    m_items.emplace(url, std::move(root));
    save();
    return true;
}

std::string ImageCache::putFile(const std::string& url, std::uint32_t width, std::uint32_t height)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_items.find(url);
    if (found == m_items.end())
        return {};
    ImageCacheItem& root = found->second;
    root.lastActivation = now();
    const std::string key = hash(width, height);

    const auto child = root.children.find(key);
    if (child != root.children.end()) {
        if (child->second.width != width || child->second.height != height) {
            child->second.width = width;
            child->second.height = height;
            save();
        }
        return child->second.path;
    }
    ImageCacheItem item;
    item.path = io::Path::makePath(getCacheItemPath(root.path), key);
    item.width = width;
    item.height = height;
    const std::string path = item.path;
    root.children.emplace(key, std::move(item));
    save();
    return path;
}

bool ImageCache::putImage(const std::string& url, const EncodableImage& image, bool sizeFromOneSide)
{
    std::string path;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_items.find(url);
        if (found == m_items.end())
            return false;
        ImageCacheItem& root = found->second;
        root.lastActivation = now();
        const auto width = static_cast<std::uint32_t>(std::max(0, image.width()));
        const auto height = static_cast<std::uint32_t>(std::max(0, image.height()));
        const std::string key = hash(width, sizeFromOneSide ? 0 : height);
        // A 0x0 image has no size key: its path would be the folder of copies itself.
        if (key.empty())
            return false;

        ImageCacheItem item;
        item.path = io::Path::makePath(getCacheItemPath(root.path), key);
        item.width = width;
        item.height = height;
        path = item.path;
        root.children[key] = std::move(item);
        save();
    }
    // Encoding and writing run without the lock, so copies of different images go in parallel.
    return saveImage(image, path);
}

void ImageCache::save() const
{
    Items copy = m_items;
    runOnOwnThread([copy = std::move(copy)] {
        // One writer at a time across every instance: the index is one file.
        static std::mutex writeMutex;
        std::lock_guard<std::mutex> lock(writeMutex);
        io::Directory::createDirectories(getCacheDirectory());
        const std::string text = writeCacheIndex(copy);
        // File::save writes a temporary file in the same folder, syncs it and renames it over the
        // index, so a crash mid-write leaves the previous index whole.
        io::File::save(getStorageDB(), text.data(), static_cast<std::int64_t>(text.size()), true);
    });
}

void ImageCache::load()
{
    const std::string db = getStorageDB();
    if (!io::File::isExists(db))
        return;
    const io::ByteArray bytes = io::File::load(db);
    if (bytes.empty())
        return;
    Items loaded;
    if (!parseCacheIndex(std::string_view(bytes.data(), bytes.size()), loaded))
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_items = std::move(loaded);
}

void ImageCache::cleanOldItems()
{
    runOnOwnThread([this] {
        Items copy;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            copy = m_items;
        }
        const TimePoint current = now();
        bool removed = false;
        for (const auto& [url, root] : copy) {
            if (!isExpired(root.lastActivation, current))
                continue;
            std::string path;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                const auto found = m_items.find(url);
                if (found != m_items.end() && isExpired(found->second.lastActivation, current)) {
                    path = found->second.path;
                    m_items.erase(found);
                    removed = true;
                }
            }
            cleanupCacheItem(path);
        }
        if (removed) {
            std::lock_guard<std::mutex> lock(m_mutex);
            save();
        }
    });
}

rapidjson::Value serializeCaheItem(const ImageCacheItem& item, const std::string& url,
                                   rapidjson::Document::AllocatorType& allocator)
{
    rapidjson::Value object(rapidjson::kObjectType);
    object.AddMember(rapidjson::StringRef(URLTag), textValue(url, allocator), allocator);
    object.AddMember(rapidjson::StringRef(VersionTag), textValue(item.version, allocator), allocator);
    object.AddMember(rapidjson::StringRef(PathTag), textValue(item.path, allocator), allocator);
    object.AddMember(rapidjson::StringRef(WidthTag), textValue(std::to_string(item.width), allocator), allocator);
    object.AddMember(rapidjson::StringRef(HeightTag), textValue(std::to_string(item.height), allocator), allocator);
    object.AddMember(rapidjson::StringRef(LastTouchTimeTag),
                     textValue(DateUtils::Format(item.lastActivation, DateUtils::RFC1123), allocator), allocator);

    rapidjson::Value children(rapidjson::kArrayType);
    for (const auto& [key, child] : item.children) {
        rapidjson::Value childObject(rapidjson::kObjectType);
        childObject.AddMember(rapidjson::StringRef(HashTag), textValue(key, allocator), allocator);
        childObject.AddMember(rapidjson::StringRef(PathTag), textValue(child.path, allocator), allocator);
        childObject.AddMember(rapidjson::StringRef(WidthTag), static_cast<std::int32_t>(child.width), allocator);
        childObject.AddMember(rapidjson::StringRef(HeightTag), static_cast<std::int32_t>(child.height), allocator);
        children.PushBack(childObject, allocator);
    }
    object.AddMember(rapidjson::StringRef(ChildrenTag), children, allocator);
    return object;
}

std::string deserializeCacheItem(const rapidjson::Value& value, ImageCacheItem& item)
{
    item.children.clear();
    if (!value.IsObject()) {
        item = ImageCacheItem{};
        return {};
    }
    item.version = stringMember(value, VersionTag);
    item.path = stringMember(value, PathTag);
    item.width = MVStringUtils::toUInt(stringMember(value, WidthTag));
    item.height = MVStringUtils::toUInt(stringMember(value, HeightTag));
    // A text that is no date reads as the greatest time point: that root never expires.
    item.lastActivation = DateUtils::ParseHTTPDate(stringMember(value, LastTouchTimeTag));

    const auto children = value.FindMember(ChildrenTag);
    if (children != value.MemberEnd() && children->value.IsArray()) {
        for (const rapidjson::Value& element : children->value.GetArray()) {
            if (!element.IsObject())
                continue;
            ImageCacheItem child;
            child.path = stringMember(element, PathTag);
            child.width = integerMember(element, WidthTag);
            child.height = integerMember(element, HeightTag);
            item.children.emplace(stringMember(element, HashTag), std::move(child));
        }
    }
    return stringMember(value, URLTag);
}

bool parseCacheIndex(std::string_view text, ImageCache::Items& items)
{
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    rapidjson::Document document;
    document.Parse(text.data(), text.size());
    if (document.HasParseError() || !document.IsArray())
        return false;

    ImageCache::Items parsed;
    for (const rapidjson::Value& element : document.GetArray()) {
        if (!element.IsObject())
            continue;
        ImageCacheItem item;
        std::string url = deserializeCacheItem(element, item);
        parsed.emplace(std::move(url), std::move(item));
    }
    items = std::move(parsed);
    return true;
}

std::string writeCacheIndex(const ImageCache::Items& items)
{
    rapidjson::Document document(rapidjson::kArrayType);
    auto& allocator = document.GetAllocator();
    for (const auto& [url, root] : items)
        document.PushBack(serializeCaheItem(root, url, allocator), allocator);
    return MVJSONHelpers::toString(document);
}

} // namespace F2::ImageResizing
