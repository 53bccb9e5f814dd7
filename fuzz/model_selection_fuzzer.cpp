// Item selection: the bytes are a script of selects, unselects, clears and row or column
// inserts, removals and moves on a table, with and without keeping the selection. Oracle: a
// grid of flags changed the same way; a select never loses cells, clearing ends, moves keep
// exactly the selected cells.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "f2/core/model/testing/SelectionScript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[size ? size : 1]);
    if (size)
        std::memcpy(bytes.get(), data, size);
    const auto errors = F2::testing::RunSelectionScript(bytes.get(), size);
    if (!errors.empty()) {
        std::fprintf(stderr, "%s\n", errors.front().c_str());
        std::abort();
    }
    return 0;
}
