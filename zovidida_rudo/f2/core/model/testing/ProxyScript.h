#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace F2::testing {

// Reads the bytes as a script of source inserts, removals, moves, sorts, resets and value
// changes under a sort-filter proxy, with filter and sort flips and edits through the proxy.
// After every step the proxy must list exactly the source rows that pass the filter, in stable
// sorted order; a mirror rebuilt from the proxy's notifications alone must equal it; the model
// checker must find nothing; and persistent proxy indexes must stay on their items, dying only
// with items the proxy no longer shows. Returns the faults found (none: empty).
std::vector<std::string> RunProxyScript(const std::uint8_t* data, std::size_t size);

// The same over a two-level tree, with recursive filtering switched on and off: under every
// shown parent the proxy lists the rows that pass (or, recursively, have a passing child) in
// stable sorted order.
std::vector<std::string> RunProxyTreeScript(const std::uint8_t* data, std::size_t size);

} // namespace F2::testing
