// Sort-filter proxy: the bytes are a script of source inserts, removals, moves, sorts, resets and
// value changes on a list and on a tree, filter, recursion and sort flips and edits through the proxy. Oracle: filter
// plus a stable sort recomputed from scratch, a mirror rebuilt from the proxy's notifications alone, the model checker,
// and persistent proxy indexes that stay on their items.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "f2/core/model/testing/ProxyScript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[size ? size : 1]);
    if (size)
        std::memcpy(bytes.get(), data, size);
    for (const auto& errors :
        { F2::testing::RunProxyScript(bytes.get(), size), F2::testing::RunProxyTreeScript(bytes.get(), size) }) {
        if (!errors.empty()) {
            std::fprintf(stderr, "%s\n", errors.front().c_str());
            std::abort();
        }
    }
    return 0;
}
