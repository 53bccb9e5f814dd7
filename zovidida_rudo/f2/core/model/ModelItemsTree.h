#pragma once

#include "f2/core/model/ModelBase.h"
#include "f2/core/model/ModelTreeItem.h"

namespace F2 {

// A ready-made tree model over ModelTreeItems: every node holds values by role and a grid of
// children. An index carries the address of its item; the invalid index stands for the root.
class ModelItemsTree : public ModelBase {
public:
    ModelItemsTree();
    ModelItemsTree(int rows, int columns);
    ~ModelItemsTree() override;

    ModelIndex getIndex(int row, int column, const ModelIndex& parent) const override;
    ModelValue getData(const ModelIndex& index, std::string_view role) const override;
    ModelIndex getParent(const ModelIndex& index) const override;
    std::int32_t getRowCount(const ModelIndex& parent) const override;
    std::int32_t getColumnCount(const ModelIndex& parent) const override;
    bool setData(const ModelIndex& index, const ModelValue& value, std::string_view role) override;
    bool insertRows(int row, int count, const ModelIndex& parent) override;
    bool removeRows(int row, int count, const ModelIndex& parent) override;
    bool insertColumns(int column, int count, const ModelIndex& parent) override;
    bool removeColumns(int column, int count, const ModelIndex& parent) override;
    bool moveRows(const ModelIndex& sourceParent, int row, int count, const ModelIndex& destinationParent,
                  int destinationRow) override;
    bool moveColumns(const ModelIndex& sourceParent, int column, int count, const ModelIndex& destinationParent,
                     int destinationColumn) override;
    void reset() override;

    // The item of an index; the root for the invalid index or an index of another model.
    ModelTreeItemBase* getItem(const ModelIndex& index) const;

protected:
    static ModelTreeItemBase::Ptr makeRoot(int rows, int columns);

private:
    bool ofOtherModel(const ModelIndex& parent) const { return parent.isValid() && parent.getModel() != this; }

    ModelTreeItemBase::Ptr m_root;
};

} // namespace F2
