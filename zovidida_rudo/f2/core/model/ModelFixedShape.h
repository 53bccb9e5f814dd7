#pragma once

#include "f2/core/model/ModelBase.h"

namespace F2 {

// One column, no hierarchy: concrete lists supply getData and getRowCount.
class ModelList : public ModelBase {
public:
    ModelIndex getIndex(int row, int column, const ModelIndex& parent) const override;
    ModelIndex getParent(const ModelIndex& index) const override;
    std::int32_t getColumnCount(const ModelIndex& parent) const override;
    bool hasChildren(const ModelIndex& parent) const override;
};

// Rows and columns, no hierarchy: concrete tables supply getData, getRowCount and getColumnCount.
class ModelTable : public ModelBase {
public:
    ModelIndex getIndex(int row, int column, const ModelIndex& parent) const override;
    ModelIndex getParent(const ModelIndex& index) const override;
    bool hasChildren(const ModelIndex& parent) const override;
};

// No rows at all; one shared instance stands in for a missing model.
class ModelEmpty final : public ModelBase {
public:
    static ModelBase* instance();

    ModelIndex getIndex(int row, int column, const ModelIndex& parent) const override;
    ModelValue getData(const ModelIndex& index, std::string_view role) const override;
    ModelIndex getParent(const ModelIndex& index) const override;
    std::int32_t getRowCount(const ModelIndex& parent) const override;
    std::int32_t getColumnCount(const ModelIndex& parent) const override;
};

} // namespace F2
