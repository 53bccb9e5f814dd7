#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace F2::parsing {

// Memory of the generated text parsers. Two arena pools with different lifetimes:
//  - parser objects (scanner state, parser stack, tokens) live for one parse and are
//    released together by parsingFinished();
//  - message objects (the parse result) live as long as the Allocator.
// Nothing is freed one by one and no destructor is ever run, so whatever lives in the
// message pool keeps all of its own storage there too.
class Allocator {
public:
    // Bump allocator over a first block held inline and further blocks from the heap. The
    // inline block plus the bookkeeping fields make the whole object BlockSize bytes.
    // With WithSize every object is preceded by an 8-byte word holding the bytes taken for
    // it (rounded size + 8), which lets reAllocate know how much it may keep.
    template <std::size_t BlockSize, bool WithSize>
    class MemoryBufferAllocator {
    public:
        static constexpr std::size_t kInlineSize = BlockSize - 32;

        MemoryBufferAllocator() noexcept
            : m_current(m_first)
            , m_capacity(static_cast<std::int64_t>(kInlineSize))
        {
        }
        MemoryBufferAllocator(const MemoryBufferAllocator&) = delete;
        MemoryBufferAllocator& operator=(const MemoryBufferAllocator&) = delete;
        ~MemoryBufferAllocator() { release(); }

        void* allocate(std::size_t size)
        {
            // Rounding, the size word and the signed bookkeeping must not wrap a huge request
            // into a small one.
            constexpr std::size_t kLargest = static_cast<std::size_t>(INT64_MAX) - 16;
            if (size > kLargest)
                throw std::bad_alloc();
            const std::size_t rounded = (size + 7) & ~std::size_t(7);
            const std::size_t n = WithSize ? rounded + 8 : rounded;
            std::byte* place;
            if (static_cast<std::int64_t>(n) <= m_capacity - m_used) {
                place = m_current + m_used;
                m_used += static_cast<std::int64_t>(n);
            } else {
                const std::size_t blockSize = n > BlockSize ? n : BlockSize;
                auto* node = new ChainNode{nullptr, m_chain};
                try {
                    node->block = static_cast<std::byte*>(::operator new(blockSize));
                } catch (...) {
                    delete node;
                    throw;
                }
                m_chain = node;
                m_current = node->block;
                m_capacity = static_cast<std::int64_t>(blockSize);
                m_used = static_cast<std::int64_t>(n);
                place = m_current;
            }
            if constexpr (WithSize) {
                const std::uint64_t word = n;
                *reinterpret_cast<std::uint64_t*>(place) = word;
                return place + 8;
            } else {
                return place;
            }
        }

        // Usable bytes of an object handed out by a WithSize pool.
        static std::size_t usableSize(const void* object) noexcept
        {
            static_assert(WithSize);
            const auto* word = reinterpret_cast<const std::uint64_t*>(static_cast<const std::byte*>(object) - 8);
            return static_cast<std::size_t>(*word) - 8;
        }

        void release() noexcept
        {
            while (m_chain) {
                ChainNode* next = m_chain->next;
                ::operator delete(m_chain->block);
                delete m_chain;
                m_chain = next;
            }
            m_current = m_first;
            m_used = 0;
            m_capacity = static_cast<std::int64_t>(kInlineSize);
        }

        std::int64_t used() const noexcept { return m_used; }
        std::int64_t capacity() const noexcept { return m_capacity; }
        bool usesInlineBlock() const noexcept { return m_current == m_first; }

    private:
        struct ChainNode {
            std::byte* block;
            ChainNode* next;
        };

        alignas(8) std::byte m_first[kInlineSize];
        std::byte* m_current;
        std::int64_t m_used = 0;
        std::int64_t m_capacity;
        ChainNode* m_chain = nullptr;
    };

    using ParserPool = MemoryBufferAllocator<4096, true>;
    using MessagePool = MemoryBufferAllocator<240, false>;

    Allocator() = default;
    Allocator(const Allocator&) = delete;
    Allocator& operator=(const Allocator&) = delete;
    ~Allocator();

    void* allocateParserObject(std::size_t size);
    void* reAllocateParserObject(void* pointer, std::size_t size);
    void freeParserObject(void* pointer) noexcept;
    void parsingFinished() noexcept;

    void* allocateMessageObject(std::size_t size) { return m_messagePool.allocate(size); }

    template <typename T, typename... Args>
    T* createMessageObject(Args&&... args)
    {
        static_assert(alignof(T) <= 8, "message objects are aligned to 8 bytes");
        return ::new (allocateMessageObject(sizeof(T))) T(std::forward<Args>(args)...);
    }

    // Same as createMessageObject, in the parser-object pool: gone at parsingFinished().
    template <typename T, typename... Args>
    T* createParserObject(Args&&... args)
    {
        static_assert(alignof(T) <= 8, "parser objects are aligned to 8 bytes");
        static_assert(std::is_trivially_destructible_v<T>, "parser objects are never destroyed");
        return ::new (allocateParserObject(sizeof(T))) T(std::forward<Args>(args)...);
    }

    // Copies `length` bytes plus a terminating NUL into the message pool.
    char* copyString(const char* text, std::size_t length);
    char* copyString(const char* text);

    const ParserPool* parserPool() const noexcept { return m_parserPool; }
    const MessagePool& messagePool() const noexcept { return m_messagePool; }

    // Standard-library allocator over the message pool; deallocate does nothing.
    template <typename T>
    class allocator {
    public:
        using value_type = T;

        explicit allocator(Allocator* owner) noexcept : m_owner(owner) {}
        template <typename U>
        allocator(const allocator<U>& other) noexcept : m_owner(other.owner()) {}

        T* allocate(std::size_t n) { return static_cast<T*>(m_owner->allocateMessageObject(n * sizeof(T))); }
        void deallocate(T*, std::size_t) noexcept {}

        Allocator* owner() const noexcept { return m_owner; }
        template <typename U>
        bool operator==(const allocator<U>& other) const noexcept { return m_owner == other.owner(); }

    private:
        Allocator* m_owner;
    };

    // Standard-library allocator over the parser pool.
    template <typename T>
    class parser_allocator {
    public:
        using value_type = T;

        explicit parser_allocator(Allocator* owner) noexcept : m_owner(owner) {}
        template <typename U>
        parser_allocator(const parser_allocator<U>& other) noexcept : m_owner(other.owner()) {}

        T* allocate(std::size_t n) { return static_cast<T*>(m_owner->allocateParserObject(n * sizeof(T))); }
        void deallocate(T* p, std::size_t) noexcept { m_owner->freeParserObject(p); }

        Allocator* owner() const noexcept { return m_owner; }
        template <typename U>
        bool operator==(const parser_allocator<U>& other) const noexcept { return m_owner == other.owner(); }

    private:
        Allocator* m_owner;
    };

private:
    ParserPool* m_parserPool = nullptr;
    MessagePool m_messagePool;
};

} // namespace F2::parsing
