#pragma once

#include <cstddef>

// Every benchmark program links the counting replacements of the global allocation
// functions in AllocationCounter.cpp, so all of them count heap allocations the same way.
namespace kestrel::bench {

// Heap allocations made through operator new (any form) since the program started.
std::size_t allocationCount();

} // namespace kestrel::bench
