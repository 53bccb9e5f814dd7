#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

namespace F2 {

// Per-glyph records of fonts and faces, keyed by a font height and then a 32-bit key (a code
// point or a glyph index). A stored record never moves until the whole cache is emptied, so
// callers keep plain pointers to records between frames. Lookups are two binary searches over
// contiguous arrays and allocate nothing; the first chunk of each level is inline, so the first
// 32 heights and the first 64 records of each height cost no element allocation.
//
// Threads: one thread at a time (the frame thread).
template <typename T>
class MVFontDataCache {
public:
    // One chunk of element storage, filled from the front; further chunks hang off `next`.
    template <typename E, std::size_t N>
    struct ArrayList {
        E elements[N]{};
        std::uint64_t count = 0;
        std::unique_ptr<ArrayList> next;

        // Stores value in the first chunk with room; a full list grows by a chunk.
        E* store(E&& value)
        {
            ArrayList* chunk = this;
            for (;;) {
                if (chunk->count < N) {
                    E* slot = &chunk->elements[chunk->count++];
                    *slot = std::move(value);
                    return slot;
                }
                if (!chunk->next)
                    chunk->next = std::make_unique<ArrayList>();
                chunk = chunk->next.get();
            }
        }

        // Every used slot back to the empty value, counts to 0; heap chunks are kept.
        void resetSlots()
        {
            for (ArrayList* chunk = this; chunk != nullptr; chunk = chunk->next.get()) {
                for (std::uint64_t i = 0; i < chunk->count; ++i)
                    chunk->elements[i] = E{};
                chunk->count = 0;
            }
        }

        // Every slot exchanged for a fresh value and every heap chunk freed.
        void clear()
        {
            for (std::uint64_t i = 0; i < count; ++i)
                elements[i] = E{};
            count = 0;
            next.reset();
        }
    };

    // A sorted map from K to stored V; equal keys lie adjacent, newest first.
    template <typename K, typename V, std::size_t N>
    struct ValueTypeSortedArray {
        struct Entry {
            K key;
            V* value;
        };

        MVFontDataCache* owner = nullptr;
        ArrayList<V, N> storage;
        Entry* index = nullptr;
        std::uint64_t length = 0;
        std::uint64_t capacity = 0;

        ValueTypeSortedArray() = default;
        ~ValueTypeSortedArray() { delete[] index; }
        ValueTypeSortedArray(const ValueTypeSortedArray&) = delete;
        ValueTypeSortedArray& operator=(const ValueTypeSortedArray&) = delete;
        // Only ever moved into an empty slot, or a slot reset with an empty array; the records
        // themselves move only when the array is not yet handed out.
        ValueTypeSortedArray(ValueTypeSortedArray&& other) noexcept { *this = std::move(other); }
        ValueTypeSortedArray& operator=(ValueTypeSortedArray&& other) noexcept
        {
            if (this != &other) {
                delete[] index;
                owner = other.owner;
                storage.count = other.storage.count;
                for (std::uint64_t i = 0; i < other.storage.count; ++i)
                    storage.elements[i] = std::move(other.storage.elements[i]);
                storage.next = std::move(other.storage.next);
                index = std::exchange(other.index, nullptr);
                length = std::exchange(other.length, 0);
                capacity = std::exchange(other.capacity, 0);
                other.storage.count = 0;
                other.owner = nullptr;
            }
            return *this;
        }

        std::uint64_t lowerBound(K key) const
        {
            std::uint64_t first = 0;
            std::uint64_t count = length;
            while (count > 0) {
                const std::uint64_t step = count / 2;
                if (index[first + step].key < key) {
                    first += step + 1;
                    count -= step + 1;
                } else {
                    count = step;
                }
            }
            return first;
        }

        V* find(K key) const
        {
            if (length == 0)
                return nullptr;
            const std::uint64_t at = lowerBound(key);
            return at < length && index[at].key == key ? index[at].value : nullptr;
        }

        void insert(K key, V* value)
        {
            const std::uint64_t at = lowerBound(key);
            if (length < capacity) {
                std::memmove(index + at + 1, index + at, (length - at) * sizeof(Entry));
                index[at] = Entry{key, value};
            } else {
                auto* grown = new Entry[capacity + N];
                std::copy(index, index + at, grown);
                grown[at] = Entry{key, value};
                std::copy(index + at, index + length, grown + at + 1);
                delete[] index;
                index = grown;
                capacity += N;
            }
            ++length;
        }

        V* add(K key, V&& value)
        {
            V* stored = storage.store(std::move(value));
            insert(key, stored);
            return stored;
        }

        // Records reset in place and the index freed; chunks kept for reuse.
        void empty()
        {
            storage.resetSlots();
            delete[] index;
            index = nullptr;
            length = 0;
            capacity = 0;
        }
    };

    using Inner = ValueTypeSortedArray<std::uint32_t, T, 64>;
    using Outer = ValueTypeSortedArray<std::uint64_t, Inner, 32>;

    MVFontDataCache() { m_outer.owner = this; }
    MVFontDataCache(const MVFontDataCache&) = delete;
    MVFontDataCache& operator=(const MVFontDataCache&) = delete;

    // Stores value at (height, key); a repeated key is stored again and found first.
    T* add(std::uint64_t height, std::uint32_t key, T&& value)
    {
        Inner* inner = m_outer.find(height);
        if (inner == nullptr) {
            Inner fresh;
            fresh.owner = this;
            inner = m_outer.storage.store(std::move(fresh));
            m_outer.insert(height, inner);
        }
        return inner->add(key, std::move(value));
    }
    T* add(std::uint64_t height, std::uint32_t key, const T& value)
    {
        T copy = value;
        return add(height, key, std::move(copy));
    }

    // The newest record at (height, key), or null; never allocates.
    T* find(std::uint64_t height, std::uint32_t key) const
    {
        const Inner* inner = m_outer.find(height);
        return inner != nullptr ? inner->find(key) : nullptr;
    }

    // Drops every record; every address handed out before becomes invalid.
    void clear()
    {
        for (std::uint64_t i = 0; i < m_outer.length; ++i)
            if (m_outer.index[i].value != nullptr)
                m_outer.index[i].value->empty();
        m_outer.length = 0;
        m_outer.storage.clear();
    }

    bool empty() const { return m_outer.length == 0; }

private:
    Outer m_outer;
};

} // namespace F2
