#pragma once

#include <cstddef>
#include <deque>
#include <new>
#include <vector>

#include "f2/renderer/api/TemporaryMemoryAllocator.h"

namespace F2::renderer::canvas::path {

// The canvas's per-frame scratch memory: everything of path geometry lives here and is
// dropped in one go when the canvas rewinds it.
using Arena = shared::TemporaryMemoryAllocatorBase<4194304>;

// A standard allocator over the arena. Deallocation does nothing; a request the arena refuses
// (larger than one block) throws std::bad_alloc, which the path entry points catch and turn
// into "nothing drawn".
template <typename T>
class ArenaAllocator {
public:
    using value_type = T;

    explicit ArenaAllocator(Arena* arena) noexcept : m_arena(arena) {}
    template <typename U>
    ArenaAllocator(const ArenaAllocator<U>& other) noexcept : m_arena(other.arena())
    {
    }

    T* allocate(std::size_t n)
    {
        if (n > Arena::blockSize / sizeof(T))
            throw std::bad_alloc();
        void* p = m_arena->allocate(n * sizeof(T), alignof(T) < 4 ? 4 : alignof(T));
        if (!p)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T*, std::size_t) noexcept {}

    Arena* arena() const noexcept { return m_arena; }

    template <typename U>
    friend bool operator==(const ArenaAllocator& a, const ArenaAllocator<U>& b) noexcept
    {
        return a.arena() == b.arena();
    }

private:
    Arena* m_arena;
};

template <typename T>
using ArenaVector = std::vector<T, ArenaAllocator<T>>;
template <typename T>
using ArenaDeque = std::deque<T, ArenaAllocator<T>>;

// Places one object on the arena; its destructor is the caller's business (usually never run).
template <typename T, typename... Args>
T* arenaNew(Arena* arena, Args&&... args)
{
    void* p = arena->allocate(sizeof(T), alignof(T) < 8 ? 8 : alignof(T));
    if (!p)
        throw std::bad_alloc();
    return new (p) T(std::forward<Args>(args)...);
}

} // namespace F2::renderer::canvas::path
