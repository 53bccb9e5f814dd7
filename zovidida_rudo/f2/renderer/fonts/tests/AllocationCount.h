#pragma once

#include <cstddef>

namespace F2::testing {

// Counts the heap allocations this thread makes between construction and count().
class AllocationScope {
public:
    AllocationScope();
    ~AllocationScope();
    std::size_t count() const;

private:
    std::size_t m_start;
};

} // namespace F2::testing
