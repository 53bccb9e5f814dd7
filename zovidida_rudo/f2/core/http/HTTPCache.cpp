#include "f2/core/http/HTTPCache.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <regex>

#include <rapidjson/error/en.h>

#include "mv/io/Directory.h"
#include "mv/io/File.h"
#include "mv/io/Path.h"
#include "mv/utils/DateUtils.h"
#include "mv/utils/MVJSONHelpers.h"
#include "mv/utils/encrypt/Crc32.h"
#include "mv/utils/encrypt/MD5.h"
#include "mv/utils/log/Logger.h"

namespace F2::core::http {

namespace {

using TimePoint = HTTPCache::TimePoint;
constexpr TimePoint kLatest{std::chrono::microseconds(std::numeric_limits<int64_t>::max())};
constexpr unsigned kIndexPermissions = 0600;

// The names the cache gives files in its folder: a body ("<digest>") or a download in
// progress ("<digest>.part<n>"), the digest being 32 letters of the MD5-to-letters form.
bool isCacheFileName(const std::string& name)
{
    constexpr std::size_t kDigestLength = 32;
    if (name.size() < kDigestLength)
        return false;
    for (std::size_t i = 0; i < kDigestLength; ++i) {
        if (std::string_view("abcdefjklnrtvwyz").find(name[i]) == std::string_view::npos)
            return false;
    }
    if (name.size() == kDigestLength)
        return true;
    const std::string_view rest(name.data() + kDigestLength, name.size() - kDigestLength);
    if (rest.size() <= 5 || rest.substr(0, 5) != ".part")
        return false;
    return std::all_of(rest.begin() + 5, rest.end(), [](char c) { return c >= '0' && c <= '9'; });
}

TimePoint nowMicros()
{
    return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}

TimePoint addSaturated(TimePoint base, unsigned long long seconds)
{
    const long long room = (kLatest - base).count() / 1'000'000;
    if (seconds > static_cast<unsigned long long>(room))
        return kLatest;
    return base + std::chrono::seconds(static_cast<long long>(seconds));
}

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return text;
}

// Digits of a regex capture, saturating instead of wrapping.
unsigned long long readSeconds(const std::string& digits)
{
    unsigned long long value = 0;
    for (char c : digits) {
        const unsigned digit = static_cast<unsigned>(c - '0');
        if (value > (std::numeric_limits<unsigned long long>::max() - digit) / 10)
            return std::numeric_limits<unsigned long long>::max();
        value = value * 10 + digit;
    }
    return value;
}

std::string formatDate(TimePoint time)
{
    return DateUtils::Format(time, DateUtils::RFC1123);
}

std::atomic<unsigned long> g_temporaryCounter{0};

} // namespace

rapidjson::Value HTTPCache::CacheItem::serialize(rapidjson::Document::AllocatorType& allocator) const
{
    rapidjson::Value object(rapidjson::kObjectType);
    auto add = [&](const char* name, const std::string& text) {
        object.AddMember(rapidjson::StringRef(name), rapidjson::Value(text.c_str(), static_cast<rapidjson::SizeType>(text.size()), allocator),
                         allocator);
    };
    add("url", url);
    add("file", file);
    add("crc", std::to_string(crc));
    add("size", std::to_string(size));
    add("etag", etag);
    add("last_modified", formatDate(lastModified));
    add("expires", formatDate(expires));
    add("last_access", formatDate(lastAccess));
    return object;
}

bool HTTPCache::CacheItem::deserialize(const rapidjson::Value& value)
{
    static const char* const kMembers[] = {"url", "file", "crc", "size", "etag", "last_modified", "expires", "last_access"};
    if (!value.IsObject())
        return false;
    for (const char* member : kMembers) {
        auto it = value.FindMember(member);
        if (it == value.MemberEnd() || !it->value.IsString())
            return false;
    }
    auto text = [&value](const char* name) {
        const rapidjson::Value& v = value[name];
        return std::string(v.GetString(), v.GetStringLength());
    };
    url = text("url");
    file = text("file");
    crc = static_cast<uint32_t>(std::strtoul(text("crc").c_str(), nullptr, 10));
    size = std::strtoull(text("size").c_str(), nullptr, 10);
    etag = text("etag");
    lastModified = DateUtils::ParseHTTPDate(text("last_modified"));
    expires = DateUtils::ParseHTTPDate(text("expires"));
    lastAccess = DateUtils::ParseHTTPDate(text("last_access"));
    return true;
}

std::string HTTPCache::GetAppTempPath()
{
    const char* cacheHome = std::getenv("XDG_CACHE_HOME");
    if (cacheHome && cacheHome[0] == '/')
        return io::Path::makePath(std::string(cacheHome), std::string("Kestrel/"));
    const char* home = std::getenv("HOME");
    return io::Path::makePath(std::string(home && home[0] == '/' ? home : "/tmp"), std::string(".cache/Kestrel/"));
}

std::string HTTPCache::GetCacheDBPath()
{
    return GetAppTempPath() + "HTTPCacheControl.json";
}

HTTPCache::HTTPCache() : HTTPCache(GetAppTempPath()) {}

HTTPCache::HTTPCache(std::string rootPath)
    : m_root(std::move(rootPath))
    , m_storage(io::Path::makePath(m_root, std::string("httpcache")))
    , m_indexPath(m_root + "HTTPCacheControl.json")
{
    std::lock_guard lock(m_mutex);
    // A folder that is a link, or not ours, may lead anywhere: the cache stays off rather
    // than list or delete files there.
    m_usable = io::Directory::makePrivate(m_storage);
    if (!m_usable) {
        F2::GetLogger()->error("HTTP cache is off: its folder '{}' is refused", m_storage);
        return;
    }
    load();
    purgeInvalid();
    save();
}

std::string HTTPCache::getPreferredCacheLocation(const URL& url) const
{
    return io::Path::makePath(m_storage, MD5::md5ToSafeLetters(MD5::md5(url.getURI())));
}

std::string HTTPCache::getTemporaryCacheLocation(const URL& url) const
{
    return getPreferredCacheLocation(url) + ".part" + std::to_string(++g_temporaryCounter);
}

bool HTTPCache::isOwnFile(const CacheItem& item) const
{
    return item.file == io::Path::makePath(m_storage, MD5::md5ToSafeLetters(MD5::md5(item.url)));
}

void HTTPCache::resetDirectory()
{
    // Only an empty folder goes (rmdir), so nothing is deleted here.
    if (io::Directory::remove(m_storage))
        io::Directory::make(m_storage);
}

void HTTPCache::load()
{
    if (!io::File::isExists(m_indexPath)) {
        resetDirectory();
        return;
    }
    m_items.clear();
    const std::string content = io::File::load(m_indexPath).toStdString();
    if (content.empty()) {
        resetDirectory();
        return;
    }
    const size_t skip = content.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    rapidjson::Document document;
    document.Parse(content.c_str() + skip, content.size() - skip);
    if (document.HasParseError() || !document.IsArray()) {
        F2::GetLogger()->warn("Discarding unreadable HTTP cache index '{}'", m_indexPath);
        resetDirectory();
        return;
    }
    for (const rapidjson::Value& element : document.GetArray()) {
        CacheItem item;
        // A damaged element, or one naming a file the cache would not have chosen, is not trusted.
        if (item.deserialize(element) && isOwnFile(item))
            m_items.push_back(std::move(item));
    }
}

void HTTPCache::purgeInvalid()
{
    const TimePoint now = nowMicros();
    for (const CacheItem& item : m_items) {
        if (item.expires < now && item.lastAccess < now - MAX_STORE_AGE && io::File::isExists(item.file))
            io::File::remove(item.file);
    }
    std::erase_if(m_items, [](const CacheItem& item) {
        return !io::File::isExists(item.file) || static_cast<uint64_t>(io::File::size(item.file)) != item.size;
    });
    for (const std::string& name : io::Directory::list(m_storage)) {
        // Files of any other name are not the cache's to delete.
        if (!isCacheFileName(name))
            continue;
        const bool named = std::any_of(m_items.begin(), m_items.end(),
                                       [&name](const CacheItem& item) { return io::Path::fileName(item.file) == name; });
        if (!named)
            io::File::remove(io::Path::makePath(m_storage, name));
    }
}

void HTTPCache::save()
{
    if (!io::Directory::isExists(m_root))
        io::Directory::createDirectories(m_root);
    rapidjson::Document document(rapidjson::kArrayType);
    for (const CacheItem& item : m_items)
        document.PushBack(item.serialize(document.GetAllocator()), document.GetAllocator());
    const std::string text = MVJSONHelpers::toString(document);
    // File::save writes a temporary file and renames it, so a crash never leaves half an index.
    io::File::save(m_indexPath, text.data(), static_cast<int64_t>(text.size()), false, kIndexPermissions);
}

template <typename Visit>
static bool forMatching(std::vector<HTTPCache::CacheItem>& items, const std::string& url, const std::string& file,
                        Visit visit)
{
    for (HTTPCache::CacheItem& item : items) {
        if (item.url == url && item.file == file && visit(item))
            return true;
    }
    return false;
}

bool HTTPCache::hasCachedItem(const std::string& url, const std::string& filePath)
{
    std::lock_guard lock(m_mutex);
    return forMatching(m_items, url, filePath, [](CacheItem&) { return true; });
}

bool HTTPCache::hasValidItem(const std::string& url, const std::string& filePath)
{
    std::lock_guard lock(m_mutex);
    const TimePoint now = nowMicros();
    return forMatching(m_items, url, filePath, [now](CacheItem& item) {
        return item.expires > now && static_cast<uint64_t>(io::File::size(item.file)) == item.size
            && crc32(item.file) == item.crc;
    });
}

bool HTTPCache::hasIntactItem(const std::string& url, const std::string& filePath)
{
    std::lock_guard lock(m_mutex);
    return forMatching(m_items, url, filePath, [](CacheItem& item) {
        return io::File::isExists(item.file) && static_cast<uint64_t>(io::File::size(item.file)) == item.size
            && crc32(item.file) == item.crc;
    });
}

std::string HTTPCache::getItemETag(const std::string& url, const std::string& filePath)
{
    std::lock_guard lock(m_mutex);
    std::string etag;
    forMatching(m_items, url, filePath, [&etag](CacheItem& item) {
        etag = item.etag;
        return true;
    });
    return etag;
}

std::string HTTPCache::getLastModifiedDate(const std::string& url, const std::string& filePath)
{
    std::lock_guard lock(m_mutex);
    std::string date;
    forMatching(m_items, url, filePath, [&date](CacheItem& item) {
        date = formatDate(item.lastModified);
        return true;
    });
    return date;
}

void HTTPCache::markResourceUsed(const URL& url, const std::string& filePath)
{
    std::lock_guard lock(m_mutex);
    const TimePoint now = nowMicros();
    forMatching(m_items, url.getURI(), filePath, [now](CacheItem& item) {
        item.lastAccess = now;
        return false;
    });
}

bool HTTPCache::requestCanBeCached(const HeaderList& headers)
{
    return headers.getHeaderValue("cache-control") != "no-store";
}

bool HTTPCache::readFreshness(const HeaderList& headers, TimePoint now, CacheItem& item)
{
    static const std::regex maxAge("max-age=(\\d+)", std::regex::ECMAScript);
    item.expires = now;
    item.lastModified = now;
    item.etag.clear();
    bool expiryKnown = false;
    for (const Header& header : headers) {
        if (header.hasSameName("cache-control")) {
            const std::string value = lowered(header.value);
            std::smatch match;
            if (value.find("no-store") != std::string::npos)
                return false;
            if (value.find("no-cache") != std::string::npos) {
                item.expires -= std::chrono::seconds(1);
                expiryKnown = true;
            } else if (std::regex_search(value, match, maxAge)) {
                item.expires = addSaturated(now, readSeconds(match[1].str()));
                expiryKnown = true;
            }
        } else if (header.hasSameName("expires")) {
            if (!expiryKnown) {
                bool ok = false;
                const TimePoint date = DateUtils::ParseHTTPDate(header.value, &ok);
                item.expires = ok ? date : now;
                expiryKnown = true;
            }
        } else if (header.hasSameName("etag")) {
            item.etag = header.value;
        } else if (header.hasSameName("last-modified")) {
            item.lastModified = DateUtils::ParseHTTPDate(header.value);
        }
    }
    if (!expiryKnown) {
        if (item.lastModified == now || item.lastModified == kLatest)
            return false;
        item.expires = now + (now - item.lastModified) / 10;
    }
    return true;
}

void HTTPCache::addItemToCache(const URL& url, const std::string& filePath, const HeaderList& responseHeaders)
{
    if (!m_usable || !io::File::isExists(filePath))
        return;
    CacheItem fresh;
    fresh.url = url.getURI();
    fresh.file = filePath;
    // Only files the cache named itself are recorded, so the index never points elsewhere.
    if (!isOwnFile(fresh)) {
        F2::GetLogger()->debug("Not caching '{}': not a cache file", filePath);
        return;
    }
    const TimePoint now = nowMicros();
    if (!readFreshness(responseHeaders, now, fresh))
        return;
    fresh.size = static_cast<uint64_t>(io::File::size(filePath));
    fresh.crc = crc32(filePath);

    std::lock_guard lock(m_mutex);
    auto existing = std::find_if(m_items.begin(), m_items.end(), [&fresh](const CacheItem& item) {
        return item.url == fresh.url && item.file == fresh.file;
    });
    CacheItem& item = existing != m_items.end() ? *existing : m_items.emplace_back();
    fresh.lastAccess = nowMicros();
    item = std::move(fresh);
    save();
}

bool HTTPCache::commitDownload(const URL& url, const std::string& temporaryPath, const HeaderList& responseHeaders)
{
    CacheItem probe;
    const bool storable = m_usable && readFreshness(responseHeaders, nowMicros(), probe);
    const std::string target = getPreferredCacheLocation(url);
    if (!storable || !io::File::rename(temporaryPath, target)) {
        io::File::remove(temporaryPath);
        return false;
    }
    addItemToCache(url, target, responseHeaders);
    return hasCachedItem(url.getURI(), target);
}

std::vector<HTTPCache::CacheItem> HTTPCache::items()
{
    std::lock_guard lock(m_mutex);
    return m_items;
}

} // namespace F2::core::http
