#pragma once

#include "f2/core/Signal.h"
#include "f2/core/model/ModelBase.h"

namespace F2 {

// The one-row model behind a table's header: cell (0, c) answers the source model's header data
// of column c, except the two roles of the sort indicator. It also keeps the table's sort state
// and asks the source to sort. Does not own its source, which must outlive it.
class ModelHeader : public ModelBase {
public:
    signal<void(int, ModelBase::SortOrder)> sortChangedSignal;

    explicit ModelHeader(ModelBase* sourceModel);
    ModelHeader(const ModelHeader&) = delete;
    ModelHeader& operator=(const ModelHeader&) = delete;
    ~ModelHeader() override;

    ModelIndex getIndex(int row, int column, const ModelIndex& parent) const override;
    ModelValue getData(const ModelIndex& index, std::string_view role) const override;
    ModelIndex getParent(const ModelIndex& index) const override;
    std::int32_t getRowCount(const ModelIndex& parent) const override;
    std::int32_t getColumnCount(const ModelIndex& parent) const override;

    void setSortColumn(int column, SortOrder order);
    // The same column again toggles the order; another column starts with the default order.
    void setSortColumn(int column);
    int getSortColumn() const noexcept { return m_sortColumn; }
    SortOrder getSortOrder() const noexcept { return m_sortOrder; }

private:
    ModelBase* m_sourceModel;
    int m_sortColumn = -1;
    SortOrder m_sortOrder = Ascending;
    SortOrder m_defaultSortOrder = Descending;
    connection_manager m_connections;
};

} // namespace F2
