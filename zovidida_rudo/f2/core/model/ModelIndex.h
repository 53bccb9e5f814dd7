#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "f2/core/model/ModelValue.h"

namespace F2 {

class ModelBase;

namespace Role {
inline constexpr std::string_view Display = "display";
}

// An item position: row, column and the model it belongs to.
class ModelIndex {
public:
    ModelIndex() = default;
    ModelIndex(int row, int column, const ModelBase* model)
        : m_row(row)
        , m_column(column)
        , m_model(model)
    {
    }

    bool isValid() const noexcept { return m_model != nullptr && m_row >= 0 && m_column >= 0; }
    int getRow() const noexcept { return m_row; }
    int getColumn() const noexcept { return m_column; }
    const ModelBase* getModel() const noexcept { return m_model; }

    ModelIndex getSibling(int row, int column) const;
    ModelValue getData(std::string_view role) const;

    friend bool operator==(const ModelIndex& a, const ModelIndex& b) noexcept
    {
        return a.m_row == b.m_row && a.m_column == b.m_column && a.m_model == b.m_model;
    }

private:
    int m_row = -1;
    int m_column = -1;
    const ModelBase* m_model = nullptr;
};

// An item position that follows its row when rows are inserted or removed before it, and
// becomes invalid when its row is removed or its model is destroyed.
class ModelIndexPersistent {
public:
    ModelIndexPersistent() = default;
    ModelIndexPersistent(const ModelIndex& index) { *this = index; }
    ModelIndexPersistent& operator=(const ModelIndex& index);

    bool isValid() const noexcept;
    int getRow() const noexcept;
    int getColumn() const noexcept;
    const ModelBase* getModel() const noexcept;
    ModelIndex getSibling(int row, int column) const;
    ModelValue getData(std::string_view role) const;
    ModelIndex toIndex() const;

private:
    friend class ModelBase;
    struct Data {
        int row;
        int column;
        const ModelBase* model;
    };
    std::shared_ptr<Data> m_data;
};

// The least of an item model that message formatting reads: a flat table of items with
// data by role name.
class ModelBase {
public:
    ModelBase() = default;
    ModelBase(const ModelBase&) = delete;
    ModelBase& operator=(const ModelBase&) = delete;
    virtual ~ModelBase();

    virtual int getRowCount() const = 0;
    virtual int getColumnCount() const = 0;
    virtual ModelValue getData(const ModelIndex& index, std::string_view role) const = 0;
    // -1 when the model has no column of that name.
    virtual int getColumnIndexByName(const std::string& name) const;

    // Invalid when the cell is outside the table.
    ModelIndex index(int row, int column) const;

protected:
    // Subclasses report row changes so that persistent indexes keep pointing at their item.
    void rowsInserted(int first, int count);
    void rowsRemoved(int first, int count);

private:
    friend class ModelIndexPersistent;
    void registerPersistent(const std::shared_ptr<ModelIndexPersistent::Data>& data) const;

    mutable std::vector<std::weak_ptr<ModelIndexPersistent::Data>> m_persistent;
};

} // namespace F2
