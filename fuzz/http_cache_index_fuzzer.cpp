// The HTTP cache's index file, read from the per-user cache folder at start.
// Oracles: an element once read survives being written and read again unchanged; and the
// cache built from the file only ever names body files inside its own folder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <rapidjson/document.h>

#include "f2/core/http/HTTPCache.h"

namespace {

using Item = F2::core::http::HTTPCache::CacheItem;

bool same(const Item& a, const Item& b)
{
    return a.url == b.url && a.file == b.file && a.crc == b.crc && a.size == b.size && a.etag == b.etag &&
           a.lastModified == b.lastModified && a.expires == b.expires && a.lastAccess == b.lastAccess;
}

bool reread(const Item& item, Item& out)
{
    rapidjson::Document document;
    const rapidjson::Value value = item.serialize(document.GetAllocator());
    return out.deserialize(value);
}

const std::string& root()
{
    static const std::string path = [] {
        char folder[] = "/tmp/http-cache-index-fuzz-XXXXXX";
        if (!::mkdtemp(folder))
            std::abort();
        return std::string(folder) + "/";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    if (!document.HasParseError() && document.IsArray()) {
        for (const rapidjson::Value& element : document.GetArray()) {
            Item first;
            if (!first.deserialize(element))
                continue;
            // The first write may settle times to what the file format holds.
            Item second;
            Item third;
            if (!reread(first, second) || !reread(second, third) || !same(second, third))
                std::abort();
        }
    }

    // The whole path: the file on disk, read by a new cache.
    const std::string& folder = root();
    if (std::FILE* file = std::fopen((folder + "HTTPCacheControl.json").c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    F2::core::http::HTTPCache cache(folder);
    const std::string storage = cache.getCacheStorageLocation();
    for (const Item& item : cache.items()) {
        if (item.file.rfind(storage, 0) != 0 || item.file.find("..") != std::string::npos)
            std::abort();
    }
    return 0;
}
