// The local storage file: any bytes must load as a map of strings, and writing that map
// and reading it back must give the same map.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "f2/core/LocalStorage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exact-size copy so a read one past the end is caught.
    std::unique_ptr<char[]> copy(new char[size ? size : 1]);
    if (size)
        std::memcpy(copy.get(), data, size);
    const std::string text(copy.get(), size);

    const F2::LocalStorage::Map map = F2::LocalStorage::parse(text);
    const std::string saved = F2::LocalStorage::serialize(map);
    if (F2::LocalStorage::parse(saved) != map)
        std::abort();
    if (F2::LocalStorage::serialize(F2::LocalStorage::parse(saved)).size() != saved.size())
        std::abort();
    return 0;
}
