#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "f2/core/Signal.h"
#include "f2/core/model/ModelIndex.h"
#include "f2/core/model/ModelValue.h"

namespace F2 {

struct ModelBasePending;

// The base of every item model: the read interface views use, the optional write and
// restructuring interface, and the change protocol. A model announces each structural change
// with a begin notification before it touches its data and an end notification after; the base
// turns each pair into signals and keeps the persistent indexes on their items. Frame thread only.
class ModelBase {
public:
    enum SortOrder : std::int32_t { Ascending = 0, Descending = 1 };

    // One open side of a move.
    struct Change {
        bool needsAdjust = false;
        std::int32_t first = -1;
        std::int32_t last = -1;
        ModelIndex parent;

        Change() = default;
        Change(const ModelIndex& parentIndex, std::int32_t firstItem, std::int32_t lastItem, bool adjust)
            : needsAdjust(adjust)
            , first(firstItem)
            , last(lastItem)
            , parent(parentIndex)
        {
        }
        bool isValid() const noexcept { return first >= 0 && last >= 0; }
    };

    using PersistentList = std::vector<ModelIndexPersistent>;

    signal<void(const ModelIndex&, int, int)> beginInsertRowsSignal;
    signal<void(const ModelIndex&, int, int)> endInsertRowsSignal;
    signal<void(const ModelIndex&, int, int)> beginRemoveRowsSignal;
    signal<void(const ModelIndex&, int, int)> endRemoveRowsSignal;
    signal<void(const ModelIndex&, int, int)> beginInsertColumnsSignal;
    signal<void(const ModelIndex&, int, int)> endInsertColumnsSignal;
    signal<void(const ModelIndex&, int, int)> beginRemoveColumnsSignal;
    signal<void(const ModelIndex&, int, int)> endRemoveColumnsSignal;
    signal<void(const ModelIndex&, int, int, const ModelIndex&, int)> beginMoveRowsSignal;
    signal<void(const ModelIndex&, int, int, const ModelIndex&, int)> endMoveRowsSignal;
    signal<void(const ModelIndex&, int, int, const ModelIndex&, int)> beginMoveColumnsSignal;
    signal<void(const ModelIndex&, int, int, const ModelIndex&, int)> endMoveColumnsSignal;
    signal<void()> beginResetSignal;
    signal<void()> endResetSignal;
    signal<void(const PersistentList&)> beforeLayoutChangedSignal;
    signal<void(const PersistentList&)> afterLayoutChangedSignal;
    signal<void(const ModelIndex&, const ModelIndex&)> dataChangedSignal;
    signal<void(std::int32_t, std::int32_t)> headerDataChangedSignal;

    ModelBase();
    ModelBase(const ModelBase&) = delete;
    ModelBase& operator=(const ModelBase&) = delete;
    ModelBase(ModelBase&&) = delete;
    ModelBase& operator=(ModelBase&&) = delete;
    virtual ~ModelBase();

    virtual ModelIndex getIndex(int row, int column, const ModelIndex& parent) const = 0;
    virtual ModelValue getData(const ModelIndex& index, std::string_view role) const = 0;
    virtual ModelValue getHeaderData(std::int32_t section, std::string_view role) const;
    virtual ModelIndex getParent(const ModelIndex& index) const = 0;
    virtual ModelIndex getSibling(int row, int column, const ModelIndex& index) const;
    virtual std::int32_t getRowCount(const ModelIndex& parent) const = 0;
    virtual std::int32_t getColumnCount(const ModelIndex& parent) const = 0;
    virtual bool hasChildren(const ModelIndex& parent) const;
    virtual bool setData(const ModelIndex& index, const ModelValue& value, std::string_view role);
    virtual bool insertRows(int row, int count, const ModelIndex& parent);
    virtual bool removeRows(int row, int count, const ModelIndex& parent);
    virtual bool insertColumns(int column, int count, const ModelIndex& parent);
    virtual bool removeColumns(int column, int count, const ModelIndex& parent);
    virtual bool moveRows(const ModelIndex& sourceParent, int sourceRow, int count, const ModelIndex& destinationParent,
                          int destinationRow);
    virtual bool moveColumns(const ModelIndex& sourceParent, int sourceColumn, int count,
                             const ModelIndex& destinationParent, int destinationColumn);
    virtual void reset();
    virtual bool canFetchData(const ModelIndex& parent) const;
    virtual void fetchData(const ModelIndex& parent);
    virtual void sort(int column, SortOrder order);
    virtual int getRowBeforeLayoutChanged(int row, const ModelIndex& parent) const;
    virtual int getColumnBeforeLayoutChanged(int column, const ModelIndex& parent) const;
    virtual int getColumnIndexByName(const std::string& name) const;
    virtual std::shared_ptr<ModelIndexPersistentData> createIndexPersistentData(const ModelIndex& index) const;

    bool insertRow(int row, const ModelIndex& parent) { return insertRows(row, 1, parent); }
    bool removeRow(int row, const ModelIndex& parent) { return removeRows(row, 1, parent); }
    bool insertColumn(int column, const ModelIndex& parent) { return insertColumns(column, 1, parent); }
    bool removeColumn(int column, const ModelIndex& parent) { return removeColumns(column, 1, parent); }
    bool moveRow(const ModelIndex& sourceParent, int sourceRow, const ModelIndex& destinationParent, int destinationRow)
    {
        return moveRows(sourceParent, sourceRow, 1, destinationParent, destinationRow);
    }
    bool moveColumn(const ModelIndex& sourceParent, int sourceColumn, const ModelIndex& destinationParent,
                    int destinationColumn)
    {
        return moveColumns(sourceParent, sourceColumn, 1, destinationParent, destinationColumn);
    }
    bool hasIndex(int row, int column, const ModelIndex& parent) const;
    bool isIndexValid(const ModelIndex& index) const noexcept;

    // Persistent-index registry.
    std::shared_ptr<ModelIndexPersistentData> getIndexPersistentData(const ModelIndex& index) const;
    void reliefIndexPersistentData(const std::shared_ptr<ModelIndexPersistentData>& record) const;
    void invalidatePersistentIndex(const ModelIndex& index) const;
    void invalidatePersistentIndices() const;
    void clearPersistentIndexData(const std::shared_ptr<ModelIndexPersistentData>& record) const;
    void changePersistentIndices(const std::vector<ModelIndex>& from, const std::vector<ModelIndex>& to);
    bool comparePersistentIndices(const std::vector<ModelIndex>& indexes) const;
    std::size_t persistentIndexCount() const noexcept { return m_persistent.size(); }
    // The indexes the registry holds, in its own order.
    std::vector<ModelIndex> getPersistentIndexes() const;

    bool isMoveAllowed(const ModelIndex& sourceParent, int first, int last, const ModelIndex& destinationParent,
                       int destination, bool rows) const;

protected:
    ModelIndex createIndex(int row, int column, const void* pointer) const noexcept
    {
        return ModelIndex(row, column, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pointer)), this);
    }
    ModelIndex createIndex(int row, int column, std::uint32_t id) const noexcept
    {
        return ModelIndex(row, column, static_cast<std::uint64_t>(id), this);
    }

    void onBeginInsertRows(const ModelIndex& parent, int first, int last);
    void onEndInsertRows(const ModelIndex& parent, int first, int last);
    void onBeginRemoveRows(const ModelIndex& parent, int first, int last);
    void onEndRemoveRows(const ModelIndex& parent, int first, int last);
    void onBeginInsertColumns(const ModelIndex& parent, int first, int last);
    void onEndInsertColumns(const ModelIndex& parent, int first, int last);
    void onBeginRemoveColumns(const ModelIndex& parent, int first, int last);
    void onEndRemoveColumns(const ModelIndex& parent, int first, int last);
    bool onBeginMoveRows(const ModelIndex& sourceParent, int first, int last, const ModelIndex& destinationParent,
                         int destination);
    void onEndMoveRows(const ModelIndex& sourceParent, int first, int last, const ModelIndex& destinationParent,
                       int destination);
    bool onBeginMoveColumns(const ModelIndex& sourceParent, int first, int last, const ModelIndex& destinationParent,
                            int destination);
    void onEndMoveColumns(const ModelIndex& sourceParent, int first, int last, const ModelIndex& destinationParent,
                          int destination);
    void onBeginReset();
    void onEndReset();
    void onBeforeLayoutChanged(const PersistentList& parents);
    void onAfterLayoutChanged(const PersistentList& parents);
    void onDataChanged(const ModelIndex& topLeft, const ModelIndex& bottomRight);
    void dataReset();

private:
    using Record = std::shared_ptr<ModelIndexPersistentData>;
    using Collection = std::vector<Record>;
    enum class Open : std::uint8_t { InsertRows, RemoveRows, InsertColumns, RemoveColumns, MoveRows, MoveColumns, Reset };

    void beginInsert(const ModelIndex& parent, int first, bool rows);
    void endInsert(const ModelIndex& parent, int first, int last, bool rows);
    void beginRemove(const ModelIndex& parent, int first, int last, bool rows);
    void endRemove(const ModelIndex& parent, int first, int last, bool rows);
    void beginMove(const ModelIndex& sourceParent, int first, int last, const ModelIndex& destinationParent,
                   int destination, bool rows);
    void endMove(bool rows);
    bool closePair(Open kind, const char* what);
    void applyPending(std::vector<ModelBasePending>& pending, const Collection* invalidate);
    void registerRecord(const Record& record);

    mutable std::unordered_map<ModelIndex, Record, ModelIndexHash> m_persistent;
    std::vector<Collection> m_pendingShift;
    std::vector<Collection> m_pendingInvalidation;
    std::vector<Change> m_moves;
    std::vector<Open> m_open;
};

} // namespace F2
