#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace F2::testing {

// Reads the bytes as a script of random inserts, removals, moves, sorts, value changes and
// resets on a value list (or a tree), with persistent indexes held all along, and checks every
// step with the model checker and the identity oracle. Returns the faults found (none: empty).
std::vector<std::string> RunListScript(const std::uint8_t* data, std::size_t size);
std::vector<std::string> RunTreeScript(const std::uint8_t* data, std::size_t size);

} // namespace F2::testing
