#include "AllocationCount.h"

#include <cstdlib>
#include <new>

namespace {
thread_local std::size_t t_allocations = 0;
}

void* operator new(std::size_t size)
{
    ++t_allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace F2::testing {

AllocationScope::AllocationScope() : m_start(t_allocations) {}
AllocationScope::~AllocationScope() = default;
std::size_t AllocationScope::count() const
{
    return t_allocations - m_start;
}

} // namespace F2::testing
