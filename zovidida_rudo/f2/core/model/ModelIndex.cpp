#include "f2/core/model/ModelIndex.h"

#include <algorithm>

namespace F2 {

ModelValue ModelIndex::getData(std::string_view role) const
{
    return m_model ? m_model->getData(*this, role) : ModelValue();
}

ModelIndex ModelIndex::getParent() const
{
    return m_model ? m_model->getParent(*this) : ModelIndex();
}

ModelIndex ModelIndex::getChild(int row, int column) const
{
    return m_model ? m_model->getIndex(row, column, *this) : ModelIndex();
}

ModelIndex ModelIndex::getSibling(int row, int column) const
{
    if (!m_model)
        return {};
    if (row == m_row && column == m_column)
        return *this;
    return m_model->getSibling(row, column, *this);
}

bool ModelIndex::isSibling(const ModelIndex& other) const
{
    if (m_model != other.m_model || !m_model)
        return false;
    return m_model->getParent(*this) == m_model->getParent(other);
}

std::shared_ptr<ModelIndexPersistentData> ModelIndexPersistentData::create(const ModelIndex& index)
{
    if (!index.isValid())
        return nullptr;
    return index.getModel()->createIndexPersistentData(index);
}

void ModelIndexPersistentData::destroy(const std::shared_ptr<ModelIndexPersistentData>& record)
{
    if (record && record->index.isValid())
        record->index.getModel()->reliefIndexPersistentData(record);
}

ModelIndexPersistent::ModelIndexPersistent(const ModelIndex& index)
    : m_data(ModelIndexPersistentData::create(index))
{
}

ModelIndexPersistent::ModelIndexPersistent(const ModelIndexPersistent& other)
    : m_data(ModelIndexPersistentData::create(other.toIndex()))
{
}

ModelIndexPersistent::~ModelIndexPersistent()
{
    release();
}

void ModelIndexPersistent::release()
{
    if (auto record = m_data.lock())
        ModelIndexPersistentData::destroy(record);
    m_data.reset();
}

ModelIndexPersistent& ModelIndexPersistent::operator=(const ModelIndex& index)
{
    if (auto record = m_data.lock(); record && record->index == index)
        return *this;
    release();
    m_data = ModelIndexPersistentData::create(index);
    return *this;
}

ModelIndexPersistent& ModelIndexPersistent::operator=(const ModelIndexPersistent& other)
{
    auto mine = m_data.lock();
    auto theirs = other.m_data.lock();
    if (mine && mine == theirs)
        return *this;
    const ModelIndex target = theirs ? theirs->index : ModelIndex();
    release();
    if (theirs)
        m_data = ModelIndexPersistentData::create(target);
    return *this;
}

ModelIndexPersistent::operator ModelIndex() const
{
    if (auto record = m_data.lock())
        return record->index;
    return {};
}

bool ModelIndexPersistent::isValid() const
{
    auto record = m_data.lock();
    return record && record->index.isValid();
}

ModelValue ModelIndexPersistent::getData(std::string_view role) const
{
    auto record = m_data.lock();
    return record ? record->index.getData(role) : ModelValue();
}

int ModelIndexPersistent::getRow() const
{
    auto record = m_data.lock();
    return record ? record->index.getRow() : -1;
}

int ModelIndexPersistent::getColumn() const
{
    auto record = m_data.lock();
    return record ? record->index.getColumn() : -1;
}

void* ModelIndexPersistent::getInternalPointer() const
{
    auto record = m_data.lock();
    return record ? record->index.getInternalPointer() : nullptr;
}

std::uint64_t ModelIndexPersistent::getInternalId() const
{
    auto record = m_data.lock();
    return record ? record->index.getInternalId() : 0;
}

const ModelBase* ModelIndexPersistent::getModel() const
{
    auto record = m_data.lock();
    return record ? record->index.getModel() : nullptr;
}

ModelIndex ModelIndexPersistent::getParent() const
{
    auto record = m_data.lock();
    return record ? record->index.getParent() : ModelIndex();
}

ModelIndex ModelIndexPersistent::getChild(int row, int column) const
{
    auto record = m_data.lock();
    return record ? record->index.getChild(row, column) : ModelIndex();
}

ModelIndex ModelIndexPersistent::getSibling(int row, int column) const
{
    auto record = m_data.lock();
    return record ? record->index.getSibling(row, column) : ModelIndex();
}

std::uint64_t ModelIndexPersistent::getHash() const
{
    auto record = m_data.lock();
    return record ? record->index.getHash() : 0;
}

bool ModelIndexPersistent::operator==(const ModelIndex& other) const
{
    if (auto record = m_data.lock())
        return record->index == other;
    return !other.isValid();
}

bool ModelIndexPersistent::operator==(const ModelIndexPersistent& other) const
{
    auto mine = m_data.lock();
    auto theirs = other.m_data.lock();
    if (mine && theirs)
        return mine->index == theirs->index;
    if (mine)
        return !mine->index.isValid();
    if (theirs)
        return !theirs->index.isValid();
    return true;
}

bool ModelIndexPersistent::operator<(const ModelIndex& other) const
{
    auto record = m_data.lock();
    return record && record->index < other;
}

bool ModelIndexPersistent::operator<(const ModelIndexPersistent& other) const
{
    auto mine = m_data.lock();
    auto theirs = other.m_data.lock();
    if (!theirs)
        return false;
    if (!mine)
        return true;
    return mine->index < theirs->index;
}

bool ModelIndexPersistentSet::insert(const ModelIndexPersistent& index)
{
    if (contains(index))
        return false;
    m_items.push_back(index);
    return true;
}

bool ModelIndexPersistentSet::erase(const ModelIndexPersistent& index)
{
    const auto it = std::find_if(m_items.begin(), m_items.end(), [&](const auto& item) { return !(item != index); });
    if (it == m_items.end())
        return false;
    m_items.erase(it);
    return true;
}

bool ModelIndexPersistentSet::contains(const ModelIndexPersistent& index) const
{
    return std::any_of(m_items.begin(), m_items.end(), [&](const auto& item) { return !(item != index); });
}

} // namespace F2
