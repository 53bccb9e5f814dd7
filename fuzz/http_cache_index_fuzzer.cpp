// The HTTP disk cache's index file, read from disk at start. Oracles: an element that reads
// back is written and read again unchanged; a cache started over any index in a folder
// without body files trusts none of its elements and writes an empty index.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include <rapidjson/document.h>
#include <unistd.h>

#include "f2/core/http/HTTPCache.h"

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool sameItem(const F2::core::http::HTTPCache::CacheItem& a, const F2::core::http::HTTPCache::CacheItem& b)
{
    return a.url == b.url && a.file == b.file && a.crc == b.crc && a.size == b.size && a.etag == b.etag
        && a.lastModified == b.lastModified && a.expires == b.expires && a.lastAccess == b.lastAccess;
}

const std::string& root()
{
    static const std::string path = [] {
        char pattern[] = "/tmp/http-cache-fuzz-XXXXXX";
        check(::mkdtemp(pattern) != nullptr);
        return std::string(pattern) + "/";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using F2::core::http::HTTPCache;
    const std::string text(reinterpret_cast<const char*>(data), size);

    // The cache skips a leading byte-order mark; so does this reading.
    const std::size_t skip = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    rapidjson::Document document;
    document.Parse(text.data() + skip, text.size() - skip);
    if (!document.HasParseError() && document.IsArray()) {
        for (const auto& element : document.GetArray()) {
            HTTPCache::CacheItem first;
            if (!first.deserialize(element))
                continue;
            // Dates settle to whole seconds within the writable range on the first write.
            rapidjson::Document out;
            HTTPCache::CacheItem second;
            check(second.deserialize(first.serialize(out.GetAllocator())));
            HTTPCache::CacheItem third;
            check(third.deserialize(second.serialize(out.GetAllocator())));
            check(sameItem(second, third));
        }
    }

    // The whole start: load, purge and save over this index.
    {
        std::ofstream(root() + "HTTPCacheControl.json", std::ios::binary | std::ios::trunc) << text;
    }
    HTTPCache cache(root());
    std::ifstream in(root() + "HTTPCacheControl.json", std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // No body file exists in this folder, so whatever the index claimed is dropped and the
    // folder is emptied: the cache starts empty and writes an empty index.
    check(written == "[]");
    return 0;
}
