#pragma once

#include <utility>
#include <vector>

#include "f2/core/model/ModelBase.h"

namespace F2 {

// The base of models that present another model (the source) in another shape. It holds the
// source (never null: the shared empty model stands for none), forwards data, editing and
// fetching through the two mappings a derived proxy supplies, and carries the proxy's persistent
// indexes across a layout change of the source.
class ModelProxyBase : public ModelBase {
public:
    signal<void()> sourceModelChangedSignal;

    ModelProxyBase();
    explicit ModelProxyBase(ModelBase* model);
    ~ModelProxyBase() override;

    ModelValue getData(const ModelIndex& index, std::string_view role) const override;
    ModelValue getHeaderData(std::int32_t section, std::string_view role) const override;
    ModelIndex getSibling(int row, int column, const ModelIndex& index) const override;
    bool hasChildren(const ModelIndex& parent) const override;
    bool setData(const ModelIndex& index, const ModelValue& value, std::string_view role) override;
    bool canFetchData(const ModelIndex& parent) const override;
    void fetchData(const ModelIndex& parent) override;
    void sort(int column, SortOrder order) override;

    virtual ModelIndex mapFromSource(const ModelIndex& index) const = 0;
    virtual ModelIndex mapToSource(const ModelIndex& index) const = 0;
    virtual void setSourceModel(ModelBase* model);

    ModelBase* getSourceModel() const;
    bool isSameModel(const ModelBase* model) const;
    void onSourceModelChanged();

protected:
    ModelBase* source() const noexcept { return m_source; }
    void beforeSourceLayoutChanded();
    void afterSourceLayoutChanged();

private:
    ModelBase* m_source;
    std::vector<std::pair<ModelIndexPersistent, ModelIndex>> m_layoutSnapshot;
    std::vector<ModelIndex> m_fromList;
    std::vector<ModelIndex> m_toList;
};

} // namespace F2
