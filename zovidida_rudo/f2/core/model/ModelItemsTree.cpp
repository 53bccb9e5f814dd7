#include "f2/core/model/ModelItemsTree.h"

#include <cassert>

namespace F2 {

ModelItemsTree::ModelItemsTree()
    : m_root(makeRoot(0, 0))
{
}

ModelItemsTree::ModelItemsTree(int rows, int columns)
    : m_root(makeRoot(rows, columns))
{
}

ModelItemsTree::~ModelItemsTree()
{
    // Persistent indexes die before the items their indexes point to.
    invalidatePersistentIndices();
}

ModelTreeItemBase::Ptr ModelItemsTree::makeRoot(int rows, int columns)
{
    ModelTreeItemBase::Ptr root = std::make_shared<ModelTreeItem>(nullptr);
    if (rows > 0) {
        root->insertRows(0, rows);
        if (columns > 0)
            root->insertColumns(0, columns);
    }
    return root;
}

ModelTreeItemBase* ModelItemsTree::getItem(const ModelIndex& index) const
{
    if (index.isValid() && isIndexValid(index) && index.getInternalPointer()) {
        auto* item = static_cast<ModelTreeItemBase*>(index.getInternalPointer());
        assert(ModelTreeItemBase::isAlive(item) && "an index of a removed tree item");
        return item;
    }
    return m_root.get();
}

std::int32_t ModelItemsTree::getRowCount(const ModelIndex& parent) const
{
    return ofOtherModel(parent) ? 0 : getItem(parent)->getRowCount();
}

std::int32_t ModelItemsTree::getColumnCount(const ModelIndex& parent) const
{
    return ofOtherModel(parent) ? 0 : getItem(parent)->getColumnCount();
}

ModelIndex ModelItemsTree::getIndex(int row, int column, const ModelIndex& parent) const
{
    if (row < 0 || row >= getRowCount(parent))
        return {};
    const ModelTreeItemBase::Ptr child = getItem(parent)->getChild(row, column);
    if (!child || column >= getColumnCount(parent))
        return {};
    return createIndex(row, column, static_cast<const void*>(child.get()));
}

ModelIndex ModelItemsTree::getParent(const ModelIndex& index) const
{
    if (!index.isValid() || !isIndexValid(index) || !index.getInternalPointer())
        return {};
    const ModelTreeItemBase::Ptr parent = getItem(index)->getParent();
    // An item whose parent is gone has no parent to name.
    if (!parent || parent == m_root)
        return {};
    const auto [row, column] = parent->getIndex();
    return createIndex(row, column, static_cast<const void*>(parent.get()));
}

ModelValue ModelItemsTree::getData(const ModelIndex& index, std::string_view role) const
{
    if (!index.isValid() || !isIndexValid(index) || !index.getInternalPointer())
        return {};
    return getItem(index)->getData(role);
}

bool ModelItemsTree::setData(const ModelIndex& index, const ModelValue& value, std::string_view role)
{
    if (!index.isValid() || !isIndexValid(index) || !index.getInternalPointer())
        return false;
    ModelTreeItemBase* item = getItem(index);
    if (item == m_root.get() || !item->setData(value, role))
        return false;
    onDataChanged(index, index);
    return true;
}

bool ModelItemsTree::insertRows(int row, int count, const ModelIndex& parent)
{
    if (count < 1 || row < 0 || ofOtherModel(parent) || row > getRowCount(parent))
        return false;
    onBeginInsertRows(parent, row, row + count - 1);
    const bool done = getItem(parent)->insertRows(row, count);
    onEndInsertRows(parent, row, row + count - 1);
    return done;
}

bool ModelItemsTree::removeRows(int row, int count, const ModelIndex& parent)
{
    if (count < 1 || row < 0 || ofOtherModel(parent) || static_cast<long long>(row) + count > getRowCount(parent))
        return false;
    onBeginRemoveRows(parent, row, row + count - 1);
    const bool done = getItem(parent)->removeRows(row, count);
    onEndRemoveRows(parent, row, row + count - 1);
    return done;
}

bool ModelItemsTree::insertColumns(int column, int count, const ModelIndex& parent)
{
    if (ofOtherModel(parent) || getRowCount(parent) < 1 || count < 1 || column < 0 || column > getColumnCount(parent))
        return false;
    onBeginInsertColumns(parent, column, column + count - 1);
    const bool done = getItem(parent)->insertColumns(column, count);
    onEndInsertColumns(parent, column, column + count - 1);
    return done;
}

bool ModelItemsTree::removeColumns(int column, int count, const ModelIndex& parent)
{
    if (ofOtherModel(parent) || getRowCount(parent) < 1 || count < 1 || column < 0
        || static_cast<long long>(column) + count > getColumnCount(parent))
        return false;
    onBeginRemoveColumns(parent, column, column + count - 1);
    const bool done = getItem(parent)->removeColumns(column, count);
    onEndRemoveColumns(parent, column, column + count - 1);
    return done;
}

bool ModelItemsTree::moveRows(const ModelIndex& sourceParent, int row, int count, const ModelIndex& destinationParent,
                              int destinationRow)
{
    if (count < 1 || row < 0 || destinationRow < 0 || ofOtherModel(sourceParent) || ofOtherModel(destinationParent))
        return false;
    ModelTreeItemBase* source = getItem(sourceParent);
    const int columns = source->getColumnCount();
    if (columns == 0 || source->getRowCount() < static_cast<long long>(row) + count)
        return false;
    ModelTreeItemBase* destination = getItem(destinationParent);
    if (destination->getRowCount() < destinationRow)
        return false;
    // The destination must take rows of this length; checked before anything is announced.
    if (destination != source && destination->getRowCount() > 0 && destination->getColumnCount() != columns)
        return false;
    if (!onBeginMoveRows(sourceParent, row, row + count - 1, destinationParent, destinationRow))
        return false;

    ModelTreeItemBase::Grid moved(static_cast<std::size_t>(count));
    for (int p = 0; p < count; ++p)
        for (int k = 0; k < columns; ++k)
            moved[static_cast<std::size_t>(p)].push_back(source->getChild(row + p, k));
    const bool removed = source->removeRows(row, count);
    const int at = (sourceParent == destinationParent && destinationRow >= row) ? destinationRow - count
                                                                                : destinationRow;
    const bool inserted = destination->insertRows(at, count, moved);
    if (inserted) {
        const ModelTreeItemBase::Ptr newParent = destination->shared_from_this();
        for (const auto& movedRow : moved)
            for (const auto& item : movedRow)
                item->setParent(newParent);
    }
    onEndMoveRows(sourceParent, row, row + count - 1, destinationParent, destinationRow);
    return removed && inserted;
}

bool ModelItemsTree::moveColumns(const ModelIndex& sourceParent, int column, int count,
                                 const ModelIndex& destinationParent, int destinationColumn)
{
    if (count < 1 || column < 0 || destinationColumn < 0 || ofOtherModel(sourceParent)
        || ofOtherModel(destinationParent))
        return false;
    ModelTreeItemBase* source = getItem(sourceParent);
    const int rows = source->getRowCount();
    if (rows == 0 || source->getColumnCount() < static_cast<long long>(column) + count)
        return false;
    ModelTreeItemBase* destination = getItem(destinationParent);
    if (destination->getColumnCount() < destinationColumn)
        return false;
    // The destination must take columns of this height; checked before anything is announced.
    if (destination != source
        && (destination->getRowCount() > 0 ? destination->getRowCount() != rows : destinationColumn > 0))
        return false;
    if (!onBeginMoveColumns(sourceParent, column, column + count - 1, destinationParent, destinationColumn))
        return false;

    ModelTreeItemBase::Grid moved(static_cast<std::size_t>(rows));
    for (int p = 0; p < rows; ++p)
        for (int k = 0; k < count; ++k)
            moved[static_cast<std::size_t>(p)].push_back(source->getChild(p, column + k));
    const bool removed = source->removeColumns(column, count);
    const int at = (sourceParent == destinationParent && destinationColumn >= column) ? destinationColumn - count
                                                                                      : destinationColumn;
    const bool inserted = destination->insertColumns(at, count, moved);
    if (inserted) {
        const ModelTreeItemBase::Ptr newParent = destination->shared_from_this();
        for (const auto& movedRow : moved)
            for (const auto& item : movedRow)
                item->setParent(newParent);
    }
    onEndMoveColumns(sourceParent, column, column + count - 1, destinationParent, destinationColumn);
    return removed && inserted;
}

void ModelItemsTree::reset()
{
    onBeginReset();
    ModelTreeItemBase::Ptr old = std::exchange(m_root, makeRoot(0, 0));
    old.reset();
    onEndReset();
}

} // namespace F2
