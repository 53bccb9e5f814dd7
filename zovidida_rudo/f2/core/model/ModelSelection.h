#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "f2/core/Signal.h"
#include "f2/core/model/ModelBase.h"

namespace F2 {

// Which cells of one model are selected: rectangles of cells under one parent each, whose corners
// are persistent indexes so that they follow the model's inserts, removals and moves. Adding a
// range merges it with the ranges it lines up with; removing one cuts the ranges it meets. The
// selection follows the model's change signals itself. Frame thread only; not copied.
class ModelSelection {
public:
    struct ItemRange {
        ModelIndexPersistent topLeft;
        ModelIndexPersistent bottomRight;
    };

    // Fired after the stored ranges changed, with the two indexes the caller passed.
    signal<void(const ModelIndex&, const ModelIndex&)> selectItemsSignal;
    signal<void(const ModelIndex&, const ModelIndex&)> unselectItemsSignal;

    explicit ModelSelection(ModelBase* model);
    ModelSelection(const ModelSelection&) = delete;
    ModelSelection& operator=(const ModelSelection&) = delete;
    ~ModelSelection();

    void select(const ModelIndex& topLeft, const ModelIndex& bottomRight);
    void select(const ModelIndex& index) { select(index, index); }
    void selectAll();
    void selectParent(const ModelIndex& parent);
    void unselect(const ModelIndex& topLeft, const ModelIndex& bottomRight);
    void unselect(const ModelIndex& index) { unselect(index, index); }
    void unselectAll();
    void unselectParent(const ModelIndex& parent);
    void setKeepSelection(bool keep) noexcept { m_keepSelection = keep; }
    bool isKeepSelection() const noexcept { return m_keepSelection; }

    bool isSelected(const ModelIndex& topLeft, const ModelIndex& bottomRight) const;
    bool isSelected(const ModelIndex& index) const { return isSelected(index, index); }
    bool isSelectedInRow(const ModelIndex& index) const;
    bool isSelectedInColumn(const ModelIndex& index) const;
    bool isSelectedAll(const ModelIndex& parent) const;
    bool isEmpty() const noexcept { return m_ranges.empty(); }
    const std::vector<ItemRange>& getRanges() const noexcept { return m_ranges; }
    int getLastRow(const ModelIndex& parent) const;
    int getLastColumn(const ModelIndex& parent) const;
    ModelBase* getModel() const noexcept { return m_model; }

    void onSelectItems(const ModelIndex& topLeft, const ModelIndex& bottomRight) const;
    void onUnselectItems(const ModelIndex& topLeft, const ModelIndex& bottomRight) const;

    bool debugValidateRanges() const { return true; }
    void debugSubscriptions();

private:
    bool isItemInside(const ItemRange& inner, const ItemRange& outer) const;
    bool join(ItemRange& grown, const ItemRange& other) const;
    bool joinItems(ItemRange& range);
    void removeItems(const std::set<std::uint64_t>& positions);
    std::vector<ItemRange> split(const ItemRange& removed, const ItemRange& stored) const;
    void joinWithList(std::vector<ItemRange> pieces);
    bool splitItems(const ItemRange& removed);

    void subscribe();
    void splitRangesForMove(const ModelIndex& sourceParent, int first, int last, const ModelIndex& destinationParent,
        int destination, bool rows);
    std::vector<ItemRange> splitForMove(const ItemRange& moved, const ItemRange& range, bool rows) const;
    void joinSelf();

    ItemRange makeRange(int top, int left, int bottom, int right, const ModelIndex& parent) const;
    void unselectRows(const ModelIndex& parent, int first, int last);
    void unselectColumns(const ModelIndex& parent, int first, int last);

    bool m_keepSelection = false;
    ModelBase* m_model = nullptr;
    std::vector<ItemRange> m_ranges;
    std::vector<std::shared_ptr<connection>> m_connections;
};

} // namespace F2
