// The resized-image cache's index file, read from disk at start. Oracle: once read, the records
// survive being written and read again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "f2/core/imageresizing/internal/ImageCache.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exact-size copy, so a read one past the end is caught.
    std::unique_ptr<char[]> buffer(new char[size]);
    if (size > 0)
        std::memcpy(buffer.get(), data, size);
    const std::string_view text(buffer.get(), size);

    using F2::ImageResizing::ImageCache;
    ImageCache::Items first;
    if (!F2::ImageResizing::parseCacheIndex(text, first))
        return 0;

    // The first write settles touch times to whole seconds within the writable range.
    ImageCache::Items second;
    if (!F2::ImageResizing::parseCacheIndex(F2::ImageResizing::writeCacheIndex(first), second))
        std::abort();
    ImageCache::Items third;
    if (!F2::ImageResizing::parseCacheIndex(F2::ImageResizing::writeCacheIndex(second), third))
        std::abort();
    if (!(second == third))
        std::abort();
    return 0;
}
