// Item models: the bytes are a script of inserts, removals, moves, sorts and resets on a value
// list and on a tree, with persistent indexes held. Oracle: the model checker and the identity
// oracle find nothing, and the sanitizers see no read outside any model's storage.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "f2/core/model/testing/ModelScript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exact-size copy, so that a read one past the end is seen.
    std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[size ? size : 1]);
    if (size)
        std::memcpy(bytes.get(), data, size);
    for (const auto& errors : {F2::testing::RunListScript(bytes.get(), size), F2::testing::RunTreeScript(bytes.get(), size)}) {
        if (!errors.empty()) {
            std::fprintf(stderr, "%s\n", errors.front().c_str());
            std::abort();
        }
    }
    return 0;
}
