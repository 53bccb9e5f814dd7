#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "f2/core/model/ModelProxyBase.h"

namespace F2 {

// Presents a source model with rows and columns hidden by a filter and the rows of every parent
// sorted by one column. Per source parent it keeps a mapping between source and proxy positions,
// made on first use, and turns every change of the source into its own notifications. Derived
// proxies override filterAcceptsRow and isLeftLess. Frame thread only.
class ModelSortFilterProxy : public ModelProxyBase {
public:
    struct Mapping {
        std::vector<std::int32_t> sourceRows;
        std::vector<std::int32_t> sourceColumns;
        std::vector<std::int32_t> proxyRows;
        std::vector<std::int32_t> proxyColumns;
        std::vector<ModelIndex> mappedChildren;
        ModelIndex sourceParent;
        // What proxy indexes carry instead of the mapping's address: a dropped mapping's serial
        // is never found again.
        std::uint32_t serial = 0;
    };
    using MappingPtr = std::shared_ptr<Mapping>;

    struct SourceInfo {
        bool notify = true;
        bool rows = true;
        ModelIndex parent;
    };
    struct ProxyParentInfo {
        bool notify = true;
        bool rows = true;
        ModelIndex parent;
        std::int32_t first = -1;
        std::int32_t last = -1;
    };
    struct MappingInfo {
        bool rows = true;
        bool removal = false;
        ModelIndex sourceParent;
        MappingPtr mapping;
        std::int32_t first = -1;
        std::int32_t last = -1;
        std::int32_t delta = 0;
    };
    struct RowsRemoval {
        ModelIndex parent;
        std::int32_t first = -1;
        std::int32_t last = -1;
    };

    ModelSortFilterProxy();
    explicit ModelSortFilterProxy(ModelBase* model);
    ~ModelSortFilterProxy() override;

    ModelIndex getIndex(int row, int column, const ModelIndex& parent) const override;
    ModelValue getData(const ModelIndex& index, std::string_view role) const override;
    ModelIndex getParent(const ModelIndex& index) const override;
    ModelIndex getSibling(int row, int column, const ModelIndex& index) const override;
    std::int32_t getRowCount(const ModelIndex& parent) const override;
    std::int32_t getColumnCount(const ModelIndex& parent) const override;
    bool hasChildren(const ModelIndex& parent) const override;
    bool setData(const ModelIndex& index, const ModelValue& value, std::string_view role) override;
    bool insertRows(int row, int count, const ModelIndex& parent) override;
    bool removeRows(int row, int count, const ModelIndex& parent) override;
    bool insertColumns(int column, int count, const ModelIndex& parent) override;
    bool removeColumns(int column, int count, const ModelIndex& parent) override;
    void reset() override;
    bool canFetchData(const ModelIndex& parent) const override;
    void fetchData(const ModelIndex& parent) override;
    void sort(int column, SortOrder order) override;
    ModelIndex mapFromSource(const ModelIndex& index) const override;
    ModelIndex mapToSource(const ModelIndex& index) const override;
    void setSourceModel(ModelBase* model) override;

    virtual void setDynamicSortFilter(bool dynamic);
    virtual bool isDynamicSortFilter() const { return m_dynamicSortFilter; }
    virtual void setRecursiveFiltering(bool recursive);
    virtual bool isRecursiveFiltering() const { return m_recursiveFiltering; }
    virtual void invalidate();
    virtual bool filterAcceptsRow(int sourceRow, const ModelIndex& sourceParent) const;
    virtual bool filterAcceptsColumn(int sourceColumn, const ModelIndex& sourceParent) const;
    virtual bool isLeftLess(const ModelIndex& left, const ModelIndex& right) const;
    virtual void invalidateFilter();

    int getSortColumn() const noexcept { return m_sortColumn; }
    SortOrder getSortOrder() const noexcept { return m_sortOrder; }
    int getSourceSortColumn() const noexcept { return m_sourceSortColumn; }

protected:
    MappingPtr createMapping(const ModelIndex& sourceParent) const;
    bool canCreateMapping(const ModelIndex& sourceIndex) const;
    void removeFromMapping(const ModelIndex& sourceParent) const;
    void clearMapping();
    void sortSourceRows(std::vector<std::int32_t>& rows, const ModelIndex& sourceParent) const;
    bool filterAcceptsRowInternal(int row, const ModelIndex& sourceParent) const;
    std::vector<std::pair<ModelIndex, ModelIndexPersistent>> getPersistentIndices() const;
    void updatePersistentIndices(const std::vector<std::pair<ModelIndex, ModelIndexPersistent>>& pairs);
    bool updateSourceSortColumn();
    void sortProxy();

private:
    // Where an insertion at a proxy position lands in the source, rows or columns alike.
    bool sourceInsertPosition(
        bool rows, int position, int count, const ModelIndex& parent, int& at, ModelIndex& sourceParent) const;
    using Pairs = std::vector<std::pair<ModelIndex, ModelIndexPersistent>>;

    MappingPtr findMapping(const ModelIndex& sourceParent) const;
    MappingPtr mappingOf(const ModelIndex& proxyIndex) const;
    void dropSubtree(const ModelIndex& sourceParent) const;
    int sourceSortColumnFor(int column) const;
    // The sort order of two source rows under one parent; rows of equal keys keep source order.
    bool rowLess(int a, int b, const ModelIndex& sourceParent) const;
    bool proxyParentOf(const ModelIndex& sourceParent, ModelIndex& proxyParent) const;

    void subscribe();
    void sourceBeginInsertRows(const ModelIndex& parent);
    void sourceEndInsertRows(const ModelIndex& parent, int first, int last);
    void sourceBeginRemoveRows(const ModelIndex& parent, int first, int last);
    void sourceEndRemoveRows(const ModelIndex& parent, int first, int last);
    void sourceBeginInsertColumns(const ModelIndex& parent);
    void sourceEndInsertColumns(const ModelIndex& parent, int first, int last);
    void sourceBeginRemoveColumns(const ModelIndex& parent, int first, int last);
    void sourceEndRemoveColumns(const ModelIndex& parent, int first, int last);
    void sourceBeginMove(const ModelIndex& sourceParent, const ModelIndex& destinationParent);
    void sourceEndMove();
    void sourceEndReset();
    void sourceBeforeLayoutChanged(const PersistentList& parents);
    void sourceAfterLayoutChanged(const PersistentList& parents);
    void sourceDataChanged(const ModelIndex& topLeft, const ModelIndex& bottomRight);

    void sourceItemsInserted(const ModelIndex& parent, int first, int last, bool rows);
    void sourceBeginRemoveItems(const ModelIndex& parent, int first, int last, bool rows);
    void sourceEndRemoveItems(const ModelIndex& parent, int first, int last, bool rows);
    void insertSourceItems(const MappingPtr& mapping, const std::vector<std::int32_t>& items, const SourceInfo& info);
    void removeSourceItems(const MappingPtr& mapping, const std::vector<std::int32_t>& items, const SourceInfo& info);
    std::vector<std::pair<int, std::vector<std::int32_t>>> getProxyIntervalsForSourceToAdd(
        const std::vector<std::int32_t>& sourceOf, const std::vector<std::int32_t>& items, const ModelIndex& parent,
        bool rows) const;
    static std::vector<std::pair<int, int>> getProxyIntervalsForSource(
        const std::vector<std::int32_t>& proxyOf, const std::vector<std::int32_t>& items);
    void removeProxyInterval(const MappingPtr& mapping, const ProxyParentInfo& info);
    void updateChildrenMapping(const MappingInfo& info);
    void rebuildColumnsForRows(const MappingPtr& mapping, const ModelIndex& parent);
    void updateSortColumnAfterColumns();

    bool inPendingRemoval(int row, const ModelIndex& parent) const;
    void removeSourceRowsDataChange(
        const MappingPtr& mapping, const std::vector<std::int32_t>& rows, const SourceInfo& info);
    bool resortSourceRowsDataChange(
        const MappingPtr& mapping, const std::vector<std::int32_t>& rows, const ModelIndex& sourceParent);
    void moveToSortedPlace(const MappingPtr& mapping, std::int32_t row, const ModelIndex& sourceParent);
    bool needsReorder(const std::vector<std::int32_t>& rows, const ModelIndex& sourceParent) const;
    void changeSourceRowsDataChange(const MappingPtr& mapping, const std::vector<std::int32_t>& rows,
        const ModelIndex& topLeft, const ModelIndex& bottomRight);
    void filterChanged(const ModelIndex& sourceParent);
    std::set<std::int32_t> handleFilterChanged(const MappingPtr& mapping, const ModelIndex& sourceParent, bool rows);

    bool m_recursiveFiltering = false;
    bool m_insertParentAccepted = false;
    bool m_dynamicSortFilter = true;
    SortOrder m_sortOrder = Ascending;
    std::int32_t m_sourceSortColumn = -1;
    std::int32_t m_sortColumn = -1;
    ModelIndex m_pendingInsertAncestor;
    RowsRemoval m_pendingRemoval;
    Pairs m_savedPersistentIndexes;
    PersistentList m_savedProxyParents;
    PersistentList m_moveParents;
    bool m_layoutConcernsProxy = false;
    std::vector<connection> m_connections;
    mutable std::unordered_map<ModelIndex, MappingPtr, ModelIndexHash> m_mappings;
    mutable std::unordered_map<std::uint32_t, MappingPtr> m_bySerial;
    mutable std::uint32_t m_nextSerial = 1;
};

} // namespace F2
