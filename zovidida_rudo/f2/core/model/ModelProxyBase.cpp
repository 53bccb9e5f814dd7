#include "f2/core/model/ModelProxyBase.h"

#include "f2/core/model/ModelFixedShape.h"

namespace F2 {

ModelProxyBase::ModelProxyBase()
    : m_source(ModelEmpty::instance())
{
}

ModelProxyBase::ModelProxyBase(ModelBase* model)
    : ModelProxyBase()
{
    ModelProxyBase::setSourceModel(model);
}

ModelProxyBase::~ModelProxyBase()
{
    m_fromList.clear();
    m_toList.clear();
    m_layoutSnapshot.clear();
}

void ModelProxyBase::setSourceModel(ModelBase* model)
{
    if (isSameModel(model))
        return;
    m_source = model ? model : ModelEmpty::instance();
    sourceModelChangedSignal();
}

ModelBase* ModelProxyBase::getSourceModel() const
{
    return m_source == ModelEmpty::instance() ? nullptr : m_source;
}

bool ModelProxyBase::isSameModel(const ModelBase* model) const
{
    return model == m_source || (model == nullptr && m_source == ModelEmpty::instance());
}

void ModelProxyBase::onSourceModelChanged()
{
    sourceModelChangedSignal();
}

ModelValue ModelProxyBase::getData(const ModelIndex& index, std::string_view role) const
{
    return m_source->getData(mapToSource(index), role);
}

ModelValue ModelProxyBase::getHeaderData(std::int32_t section, std::string_view role) const
{
    return m_source->getHeaderData(section, role);
}

ModelIndex ModelProxyBase::getSibling(int row, int column, const ModelIndex& index) const
{
    return getIndex(row, column, getParent(index));
}

bool ModelProxyBase::hasChildren(const ModelIndex& parent) const
{
    return m_source->hasChildren(mapToSource(parent));
}

bool ModelProxyBase::setData(const ModelIndex& index, const ModelValue& value, std::string_view role)
{
    return m_source->setData(mapToSource(index), value, role);
}

bool ModelProxyBase::canFetchData(const ModelIndex& parent) const
{
    return m_source->canFetchData(mapToSource(parent));
}

void ModelProxyBase::fetchData(const ModelIndex& parent)
{
    m_source->fetchData(mapToSource(parent));
}

void ModelProxyBase::sort(int column, SortOrder order)
{
    m_source->sort(column, order);
}

void ModelProxyBase::beforeSourceLayoutChanded()
{
    if (persistentIndexCount() == 0)
        return;
    const std::vector<ModelIndex> registered = getPersistentIndexes();
    m_layoutSnapshot.reserve(registered.size());
    for (const ModelIndex& index : registered)
        m_layoutSnapshot.emplace_back(ModelIndexPersistent(mapToSource(index)), index);
}

void ModelProxyBase::afterSourceLayoutChanged()
{
    if (m_layoutSnapshot.empty())
        return;
    m_fromList.reserve(m_layoutSnapshot.size());
    m_toList.reserve(m_layoutSnapshot.size());
    for (const auto& [sourceIndex, proxyIndex] : m_layoutSnapshot) {
        // An item that is gone, or no longer shown, loses its persistent index rather than
        // keeping a position another item now holds.
        m_fromList.push_back(proxyIndex);
        m_toList.push_back(sourceIndex.isValid() ? mapFromSource(sourceIndex.toIndex()) : ModelIndex());
    }
    changePersistentIndices(m_fromList, m_toList);
    m_fromList.clear();
    m_toList.clear();
    m_layoutSnapshot.clear();
}

} // namespace F2
