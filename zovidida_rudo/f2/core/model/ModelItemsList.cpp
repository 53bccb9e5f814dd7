#include "f2/core/model/ModelItemsList.h"

#include <iterator>

#include "f2/core/model/StableSort.h"

namespace F2 {

ModelItemsList::ModelItemsList()
    : m_sortRole(Role::intern(Role::Display))
{
}

ModelItemsList::ModelItemsList(const std::vector<ModelValue>& values, std::string_view role)
    : ModelItemsList()
{
    setValuesList(values, role);
}

ModelItemsList::ModelItemsList(const std::vector<std::string>& strings, std::string_view role)
    : ModelItemsList()
{
    setStringList(strings, role);
}

ModelItemsList::~ModelItemsList() = default;

void ModelItemsList::setValuesList(const std::vector<ModelValue>& values, std::string_view role)
{
    const std::string_view key = Role::intern(role);
    onBeginReset();
    m_rows.clear();
    m_rows.resize(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        m_rows[i].values[key] = values[i];
    onEndReset();
}

void ModelItemsList::setStringList(const std::vector<std::string>& strings, std::string_view role)
{
    const std::string_view key = Role::intern(role);
    onBeginReset();
    m_rows.clear();
    m_rows.resize(strings.size());
    for (std::size_t i = 0; i < strings.size(); ++i)
        m_rows[i].values[key] = strings[i];
    onEndReset();
}

std::vector<ModelValue> ModelItemsList::getValues(std::string_view role) const
{
    std::vector<ModelValue> result;
    for (const RowData& row : m_rows)
        if (auto it = row.values.find(role); it != row.values.end())
            result.push_back(it->second);
    return result;
}

std::vector<std::string> ModelItemsList::getStrings(std::string_view role) const
{
    std::vector<std::string> result;
    for (const RowData& row : m_rows)
        if (auto it = row.values.find(role); it != row.values.end())
            result.push_back(it->second.getAsString(std::string()));
    return result;
}

void ModelItemsList::setSortRole(std::string_view role)
{
    m_sortRole = Role::intern(role);
}

bool ModelItemsList::rowInRange(const ModelIndex& index) const
{
    // An index kept from before a removal may name a row that is gone.
    return index.isValid() && isIndexValid(index) && index.getRow() < static_cast<int>(m_rows.size());
}

ModelValue ModelItemsList::getData(const ModelIndex& index, std::string_view role) const
{
    if (!rowInRange(index))
        return {};
    const RowData& row = m_rows[static_cast<std::size_t>(index.getRow())];
    auto it = row.values.find(role);
    return it != row.values.end() ? it->second : ModelValue();
}

std::int32_t ModelItemsList::getRowCount(const ModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<std::int32_t>(m_rows.size());
}

bool ModelItemsList::setData(const ModelIndex& index, const ModelValue& value, std::string_view role)
{
    if (!rowInRange(index))
        return false;
    m_rows[static_cast<std::size_t>(index.getRow())].values[Role::intern(role)] = value;
    onDataChanged(index, index);
    return true;
}

bool ModelItemsList::insertRows(int row, int count, const ModelIndex& parent)
{
    if (count < 1 || row < 0 || row > getRowCount(parent) || (parent.isValid() && parent.getModel() != this))
        return false;
    onBeginInsertRows(parent, row, row + count - 1);
    m_rows.insert(m_rows.begin() + row, static_cast<std::size_t>(count), RowData());
    onEndInsertRows(parent, row, row + count - 1);
    return true;
}

bool ModelItemsList::removeRows(int row, int count, const ModelIndex& parent)
{
    if (count < 1 || row < 0 || static_cast<long long>(row) + count > getRowCount(parent)
        || (parent.isValid() && parent.getModel() != this))
        return false;
    onBeginRemoveRows(parent, row, row + count - 1);
    m_rows.erase(m_rows.begin() + row, m_rows.begin() + row + count);
    onEndRemoveRows(parent, row, row + count - 1);
    return true;
}

bool ModelItemsList::moveRows(const ModelIndex& sourceParent, int row, int count, const ModelIndex& destinationParent,
                              int destinationRow)
{
    const long long rowCount = static_cast<long long>(m_rows.size());
    if (count < 1 || row < 0 || destinationRow < 0 || sourceParent.isValid() || sourceParent != destinationParent
        || destinationRow == row || static_cast<long long>(row) + count > rowCount || destinationRow > rowCount)
        return false;
    if (!onBeginMoveRows(sourceParent, row, row + count - 1, destinationParent, destinationRow))
        return false;
    std::vector<RowData> moved(std::make_move_iterator(m_rows.begin() + row),
                               std::make_move_iterator(m_rows.begin() + row + count));
    m_rows.erase(m_rows.begin() + row, m_rows.begin() + row + count);
    const int at = destinationRow < row ? destinationRow : destinationRow - count;
    m_rows.insert(m_rows.begin() + at, std::make_move_iterator(moved.begin()), std::make_move_iterator(moved.end()));
    onEndMoveRows(sourceParent, row, row + count - 1, destinationParent, destinationRow);
    return true;
}

void ModelItemsList::reset()
{
    onBeginReset();
    m_rows.clear();
    onEndReset();
}

void ModelItemsList::sort(int column, SortOrder order)
{
    if (column != 0 || m_rows.size() < 2)
        return;
    onBeforeLayoutChanged({});
    saveIndices();
    const std::string_view role = m_sortRole;
    const auto key = [role](const RowData& row) -> const ModelValue* {
        auto it = row.values.find(role);
        return it != row.values.end() ? &it->second : nullptr;
    };
    if (order == Descending) {
        stableMergeSort(m_rows, [&](const RowData& a, const RowData& b) {
            const ModelValue* ka = key(a);
            const ModelValue* kb = key(b);
            return ka && (!kb || *ka > *kb);
        });
    } else {
        stableMergeSort(m_rows, [&](const RowData& a, const RowData& b) {
            const ModelValue* ka = key(a);
            const ModelValue* kb = key(b);
            return kb && (!ka || *ka < *kb);
        });
    }
    restoreIndices();
    onAfterLayoutChanged({});
}

int ModelItemsList::getRowBeforeLayoutChanged(int row, const ModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= static_cast<int>(m_layoutRowMap.size()))
        return -1;
    return m_layoutRowMap[static_cast<std::size_t>(row)];
}

void ModelItemsList::saveIndices()
{
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i].savedIndex = static_cast<std::int32_t>(i);
}

void ModelItemsList::restoreIndices()
{
    m_layoutRowMap.assign(m_rows.size(), -1);
    for (std::size_t p = 0; p < m_rows.size(); ++p) {
        const std::int32_t saved = m_rows[p].savedIndex;
        // Rows added since saveIndices have no old place.
        if (saved >= 0 && static_cast<std::size_t>(saved) < m_layoutRowMap.size())
            m_layoutRowMap[static_cast<std::size_t>(saved)] = static_cast<std::int32_t>(p);
    }
}

} // namespace F2
