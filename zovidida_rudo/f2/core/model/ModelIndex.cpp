#include "f2/core/model/ModelIndex.h"

#include <algorithm>

namespace F2 {

ModelIndex ModelIndex::getSibling(int row, int column) const
{
    return m_model ? m_model->index(row, column) : ModelIndex();
}

ModelValue ModelIndex::getData(std::string_view role) const
{
    return isValid() ? m_model->getData(*this, role) : ModelValue();
}

ModelIndexPersistent& ModelIndexPersistent::operator=(const ModelIndex& index)
{
    if (!index.isValid()) {
        m_data.reset();
        return *this;
    }
    m_data = std::make_shared<Data>(Data{index.getRow(), index.getColumn(), index.getModel()});
    index.getModel()->registerPersistent(m_data);
    return *this;
}

bool ModelIndexPersistent::isValid() const noexcept
{
    return m_data && m_data->model && m_data->row >= 0;
}

int ModelIndexPersistent::getRow() const noexcept
{
    return isValid() ? m_data->row : -1;
}

int ModelIndexPersistent::getColumn() const noexcept
{
    return isValid() ? m_data->column : -1;
}

const ModelBase* ModelIndexPersistent::getModel() const noexcept
{
    return isValid() ? m_data->model : nullptr;
}

ModelIndex ModelIndexPersistent::toIndex() const
{
    return isValid() ? m_data->model->index(m_data->row, m_data->column) : ModelIndex();
}

ModelIndex ModelIndexPersistent::getSibling(int row, int column) const
{
    return isValid() ? m_data->model->index(row, column) : ModelIndex();
}

ModelValue ModelIndexPersistent::getData(std::string_view role) const
{
    return toIndex().getData(role);
}

ModelBase::~ModelBase()
{
    for (auto& weak : m_persistent)
        if (auto data = weak.lock())
            data->model = nullptr;
}

int ModelBase::getColumnIndexByName(const std::string&) const
{
    return -1;
}

ModelIndex ModelBase::index(int row, int column) const
{
    if (row < 0 || column < 0 || row >= getRowCount() || column >= getColumnCount())
        return {};
    return ModelIndex(row, column, this);
}

void ModelBase::registerPersistent(const std::shared_ptr<ModelIndexPersistent::Data>& data) const
{
    std::erase_if(m_persistent, [](const auto& weak) { return weak.expired(); });
    m_persistent.push_back(data);
}

void ModelBase::rowsInserted(int first, int count)
{
    for (auto& weak : m_persistent)
        if (auto data = weak.lock(); data && data->row >= first)
            data->row += count;
}

void ModelBase::rowsRemoved(int first, int count)
{
    for (auto& weak : m_persistent) {
        auto data = weak.lock();
        if (!data || data->row < first)
            continue;
        if (data->row < first + count)
            data->row = -1;
        else
            data->row -= count;
    }
}

} // namespace F2
