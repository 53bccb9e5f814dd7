#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace F2::testing {

// Reads the bytes as a script of selects, unselects, clears and row or column inserts, removals
// and moves on a table, with and without keeping the selection, and checks after every step that
// the selection holds exactly the cells of a plain grid of flags changed the same way, and that
// its signals name the caller's corners. Returns the faults found (none: empty).
std::vector<std::string> RunSelectionScript(const std::uint8_t* data, std::size_t size);

} // namespace F2::testing
