#include "f2/core/model/ModelHeader.h"

#include "f2/core/model/ModelRoles.h"

namespace F2 {

namespace {

constexpr std::string_view kAscendingVisible = "sorting_asc_visible";
constexpr std::string_view kDescendingVisible = "sorting_dsc_visible";

} // namespace

ModelHeader::ModelHeader(ModelBase* sourceModel)
    : m_sourceModel(sourceModel)
{
    m_connections.connect(m_sourceModel->headerDataChangedSignal, [this](std::int32_t first, std::int32_t last) {
        onDataChanged(createIndex(0, first, static_cast<const void*>(nullptr)),
            createIndex(0, last, static_cast<const void*>(nullptr)));
    });
}

ModelHeader::~ModelHeader()
{
    m_connections.reset();
}

// The header is one flat row: a cell has no rows under it, so that nothing walking the model
// descends into an endless chain of header rows.
ModelIndex ModelHeader::getIndex(int row, int column, const ModelIndex& parent) const
{
    if (parent.isValid() || row != 0 || column >= m_sourceModel->getColumnCount({}))
        return {};
    return createIndex(0, column, static_cast<const void*>(nullptr));
}

ModelValue ModelHeader::getData(const ModelIndex& index, std::string_view role) const
{
    if (!index.isValid())
        return {};
    // Kept for the life of the process; answers are copies.
    static const ModelValue sortingVisibilityName[2]
        = { ModelValue(static_cast<const char*>("false")), ModelValue(static_cast<const char*>("true")) };
    const bool thisColumn = index.getColumn() == m_sortColumn;
    if (role == kAscendingVisible)
        return sortingVisibilityName[thisColumn && m_sortOrder == Ascending ? 1 : 0];
    if (role == kDescendingVisible)
        return sortingVisibilityName[thisColumn && m_sortOrder == Descending ? 1 : 0];
    return m_sourceModel->getHeaderData(index.getColumn(), role);
}

ModelIndex ModelHeader::getParent(const ModelIndex&) const
{
    return {};
}

std::int32_t ModelHeader::getRowCount(const ModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

std::int32_t ModelHeader::getColumnCount(const ModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_sourceModel->getColumnCount({});
}

void ModelHeader::setSortColumn(int column, SortOrder order)
{
    if (column == m_sortColumn && order == m_sortOrder)
        return;
    if (!m_sourceModel->getHeaderData(column, Role::Header::ColumnSortable).getBoolean(true))
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    m_sourceModel->sort(column, order);
    sortChangedSignal(m_sortColumn, m_sortOrder);
    const int last = m_sourceModel->getColumnCount({}) - 1;
    onDataChanged(
        createIndex(0, 0, static_cast<const void*>(nullptr)), createIndex(0, last, static_cast<const void*>(nullptr)));
}

void ModelHeader::setSortColumn(int column)
{
    if (column == m_sortColumn)
        setSortColumn(column, m_sortOrder == Ascending ? Descending : Ascending);
    else
        setSortColumn(column, m_defaultSortOrder);
}

} // namespace F2
