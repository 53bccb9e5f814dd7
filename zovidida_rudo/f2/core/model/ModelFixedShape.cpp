#include "f2/core/model/ModelFixedShape.h"

namespace F2 {

ModelIndex ModelList::getIndex(int row, int column, const ModelIndex& parent) const
{
    return hasIndex(row, column, parent) ? createIndex(row, column, static_cast<const void*>(nullptr)) : ModelIndex();
}

ModelIndex ModelList::getParent(const ModelIndex&) const
{
    return {};
}

std::int32_t ModelList::getColumnCount(const ModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

bool ModelList::hasChildren(const ModelIndex& parent) const
{
    return !parent.isValid() && getRowCount(parent) > 0;
}

ModelIndex ModelTable::getIndex(int row, int column, const ModelIndex& parent) const
{
    return hasIndex(row, column, parent) ? createIndex(row, column, static_cast<const void*>(nullptr)) : ModelIndex();
}

ModelIndex ModelTable::getParent(const ModelIndex&) const
{
    return {};
}

bool ModelTable::hasChildren(const ModelIndex& parent) const
{
    if (parent.isValid() && parent.getModel() != this)
        return false;
    return getRowCount(parent) > 0 && getColumnCount(parent) > 0;
}

ModelBase* ModelEmpty::instance()
{
    static ModelEmpty shared;
    return &shared;
}

ModelIndex ModelEmpty::getIndex(int, int, const ModelIndex&) const
{
    return {};
}

ModelValue ModelEmpty::getData(const ModelIndex&, std::string_view) const
{
    return {};
}

ModelIndex ModelEmpty::getParent(const ModelIndex&) const
{
    return {};
}

std::int32_t ModelEmpty::getRowCount(const ModelIndex&) const
{
    return 0;
}

std::int32_t ModelEmpty::getColumnCount(const ModelIndex&) const
{
    return 0;
}

} // namespace F2
