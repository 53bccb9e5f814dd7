#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "f2/core/model/ModelValue.h"

namespace F2 {

// One node of a tree model: values by role and a grid of child items, rows by columns. A parent
// owns its children; a child links to its parent weakly. Items are always held by shared owners.
class ModelTreeItemBase : public std::enable_shared_from_this<ModelTreeItemBase> {
public:
    using Ptr = std::shared_ptr<ModelTreeItemBase>;
    using Row = std::vector<Ptr>;
    using Grid = std::vector<Row>;

    explicit ModelTreeItemBase(const Ptr& parent);
    ModelTreeItemBase(const ModelTreeItemBase&) = delete;
    ModelTreeItemBase& operator=(const ModelTreeItemBase&) = delete;
    virtual ~ModelTreeItemBase();

    virtual bool insertRows(int row, int count) = 0;
    virtual bool removeRows(int row, int count) = 0;
    virtual bool insertColumns(int column, int count) = 0;
    virtual bool removeColumns(int column, int count) = 0;
    virtual bool insertRows(int row, int count, const Grid& items) = 0;
    virtual bool insertColumns(int column, int count, const Grid& items) = 0;
    virtual Ptr getChild(int row, int column) const = 0;
    virtual std::int32_t getRowCount() const = 0;
    virtual std::int32_t getColumnCount() const = 0;
    virtual ModelValue getData(std::string_view role) const = 0;
    virtual bool setData(const ModelValue& value, std::string_view role) = 0;
    virtual std::pair<std::int32_t, std::int32_t> getIndex() const = 0;
    virtual Ptr getParent() const;

    bool insertRow(int row) { return insertRows(row, 1); }
    bool removeRow(int row) { return removeRows(row, 1); }
    bool insertColumn(int column) { return insertColumns(column, 1); }
    bool removeColumn(int column) { return removeColumns(column, 1); }

    // A move places the item under another parent.
    void setParent(const Ptr& parent) { m_parent = parent; }

    // Whether an item lives at that address; kept only in builds with assertions.
    static bool isAlive(const ModelTreeItemBase* item);

private:
    std::weak_ptr<ModelTreeItemBase> m_parent;
};

class ModelTreeItem final : public ModelTreeItemBase {
public:
    explicit ModelTreeItem(const Ptr& parent);
    ~ModelTreeItem() override;

    bool insertRows(int row, int count) override;
    bool removeRows(int row, int count) override;
    bool insertColumns(int column, int count) override;
    bool removeColumns(int column, int count) override;
    bool insertRows(int row, int count, const Grid& items) override;
    bool insertColumns(int column, int count, const Grid& items) override;
    Ptr getChild(int row, int column) const override;
    std::int32_t getRowCount() const override;
    std::int32_t getColumnCount() const override;
    ModelValue getData(std::string_view role) const override;
    bool setData(const ModelValue& value, std::string_view role) override;
    std::pair<std::int32_t, std::int32_t> getIndex() const override;

    using ModelTreeItemBase::insertRows;
    using ModelTreeItemBase::insertColumns;

private:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
    };

    void allocRow(Row& row, std::size_t first, std::size_t count);

    Grid m_children;
    std::unordered_map<std::string, ModelValue, TextHash, std::equal_to<>> m_values;
};

} // namespace F2
