#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "f2/core/model/ModelRoles.h"
#include "f2/core/model/ModelValue.h"

namespace F2 {

class ModelBase;

// One item of a model: row and column under a parent, an opaque pointer or id chosen by the
// model, and the model. Meaningful only until the model changes shape; it does not keep the
// model alive.
class ModelIndex {
public:
    ModelIndex() noexcept = default;
    ModelIndex(int row, int column, std::uint64_t internal, const ModelBase* model) noexcept
        : m_column(column)
        , m_row(row)
        , m_internal(internal)
        , m_model(model)
    {
    }
    ModelIndex(const ModelIndex&) noexcept = default;
    ModelIndex& operator=(const ModelIndex&) noexcept = default;
    ~ModelIndex()
    {
        m_column = -1;
        m_row = -1;
        m_internal = 0;
        m_model = nullptr;
    }

    bool isValid() const noexcept { return m_row >= 0 && m_column >= 0 && m_model != nullptr; }
    int getRow() const noexcept { return m_row; }
    int getColumn() const noexcept { return m_column; }
    void* getInternalPointer() const noexcept
    {
        return reinterpret_cast<void*>(static_cast<std::uintptr_t>(m_internal));
    }
    std::uint64_t getInternalId() const noexcept { return m_internal; }
    const ModelBase* getModel() const noexcept { return m_model; }

    ModelValue getData(std::string_view role) const;
    ModelIndex getParent() const;
    ModelIndex getChild(int row, int column) const;
    ModelIndex getSibling(int row, int column) const;
    bool isSibling(const ModelIndex& other) const;

    std::uint64_t getHash() const noexcept
    {
        std::uint64_t seed = 0;
        const auto mix = [&seed](std::uint64_t v) { seed ^= v + 2654435769ULL + (seed << 24) + (seed >> 2); };
        mix(static_cast<std::uint64_t>(static_cast<std::int64_t>(m_column)));
        mix(static_cast<std::uint64_t>(static_cast<std::int64_t>(m_row)));
        mix(m_internal);
        return seed;
    }

    friend bool operator==(const ModelIndex& a, const ModelIndex& b) noexcept
    {
        return a.m_row == b.m_row && a.m_column == b.m_column && a.m_internal == b.m_internal && a.m_model == b.m_model;
    }
    friend bool operator!=(const ModelIndex& a, const ModelIndex& b) noexcept { return !(a == b); }
    friend bool operator<(const ModelIndex& a, const ModelIndex& b) noexcept
    {
        if (a.m_row != b.m_row)
            return a.m_row < b.m_row;
        if (a.m_column != b.m_column)
            return a.m_column < b.m_column;
        if (a.m_internal != b.m_internal)
            return a.m_internal < b.m_internal;
        return std::less<const ModelBase*>()(a.m_model, b.m_model);
    }

private:
    int m_column = -1;
    int m_row = -1;
    std::uint64_t m_internal = 0;
    const ModelBase* m_model = nullptr;
};

struct ModelIndexHash {
    std::size_t operator()(const ModelIndex& index) const noexcept { return static_cast<std::size_t>(index.getHash()); }
};

// The record shared by the persistent indexes of one item. The model owns it and rewrites
// `index` as the model changes; the invalid index once the item is gone.
struct ModelIndexPersistentData {
    ModelIndex index;
    std::int32_t holderCount = 0;

    explicit ModelIndexPersistentData(const ModelIndex& at) noexcept
        : index(at)
    {
    }
    ModelIndexPersistentData(const ModelIndexPersistentData&) = delete;
    ModelIndexPersistentData& operator=(const ModelIndexPersistentData&) = delete;
    ~ModelIndexPersistentData() { index = ModelIndex(); }

    // The model's record for a valid index, with one more holder; null for an invalid one.
    static std::shared_ptr<ModelIndexPersistentData> create(const ModelIndex& index);
    // Gives one holder back to the record's model while the record still names an item.
    static void destroy(const std::shared_ptr<ModelIndexPersistentData>& record);
};

// An item reference that follows its item through inserts, removals and moves, and dies when
// the item is removed, the model resets or the model is destroyed.
class ModelIndexPersistent {
public:
    ModelIndexPersistent() noexcept = default;
    ModelIndexPersistent(const ModelIndex& index); // NOLINT: implicit like the index itself
    ModelIndexPersistent(const ModelIndexPersistent& other);
    ModelIndexPersistent& operator=(const ModelIndex& index);
    ModelIndexPersistent& operator=(const ModelIndexPersistent& other);
    ~ModelIndexPersistent();

    operator ModelIndex() const; // NOLINT: reads as the current index
    ModelIndex toIndex() const { return *this; }

    std::shared_ptr<ModelIndexPersistentData> getPtr() const { return m_data.lock(); }
    bool hasIndex() const noexcept { return !m_data.expired(); }
    bool isValid() const;

    ModelValue getData(std::string_view role) const;
    int getRow() const;
    int getColumn() const;
    void* getInternalPointer() const;
    std::uint64_t getInternalId() const;
    const ModelBase* getModel() const;
    ModelIndex getParent() const;
    ModelIndex getChild(int row, int column) const;
    ModelIndex getSibling(int row, int column) const;
    std::uint64_t getHash() const;

    bool operator==(const ModelIndex& other) const;
    bool operator!=(const ModelIndex& other) const { return !(*this == other); }
    bool operator==(const ModelIndexPersistent& other) const;
    bool operator!=(const ModelIndexPersistent& other) const { return !(*this == other); }
    bool operator<(const ModelIndex& other) const;
    bool operator<(const ModelIndexPersistent& other) const;

private:
    void release();
    std::weak_ptr<ModelIndexPersistentData> m_data;
};

// Persistent indexes in insertion order, without two equal ones.
class ModelIndexPersistentSet {
public:
    bool insert(const ModelIndexPersistent& index);
    bool erase(const ModelIndexPersistent& index);
    bool contains(const ModelIndexPersistent& index) const;
    bool empty() const noexcept { return m_items.empty(); }
    std::size_t size() const noexcept { return m_items.size(); }
    void clear() { m_items.clear(); }
    auto begin() const noexcept { return m_items.begin(); }
    auto end() const noexcept { return m_items.end(); }

private:
    std::vector<ModelIndexPersistent> m_items;
};

} // namespace F2

#include "f2/core/model/ModelBase.h"
