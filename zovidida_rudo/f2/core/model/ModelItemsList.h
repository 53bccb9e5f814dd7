#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "f2/core/model/ModelFixedShape.h"

namespace F2 {

// A ready-made flat list: rows of values by role in one column. It sorts itself by one role and
// tells, after a sort, where each row went. Role names are kept as views of the process-wide
// role pool, so any role text may be passed, temporary or not.
class ModelItemsList : public ModelList {
public:
    struct RowData {
        std::int32_t savedIndex = -1;
        std::unordered_map<std::string_view, ModelValue> values;
    };

    ModelItemsList();
    ModelItemsList(const std::vector<ModelValue>& values, std::string_view role);
    ModelItemsList(const std::vector<std::string>& strings, std::string_view role);
    ~ModelItemsList() override;

    void setValuesList(const std::vector<ModelValue>& values, std::string_view role);
    void setStringList(const std::vector<std::string>& strings, std::string_view role);
    std::vector<ModelValue> getValues(std::string_view role) const;
    std::vector<std::string> getStrings(std::string_view role) const;
    std::string_view getSortRole() const noexcept { return m_sortRole; }
    void setSortRole(std::string_view role);

    ModelValue getData(const ModelIndex& index, std::string_view role) const override;
    std::int32_t getRowCount(const ModelIndex& parent) const override;
    bool setData(const ModelIndex& index, const ModelValue& value, std::string_view role) override;
    bool insertRows(int row, int count, const ModelIndex& parent) override;
    bool removeRows(int row, int count, const ModelIndex& parent) override;
    bool moveRows(const ModelIndex& sourceParent, int row, int count, const ModelIndex& destinationParent,
                  int destinationRow) override;
    void reset() override;
    void sort(int column, SortOrder order) override;
    int getRowBeforeLayoutChanged(int row, const ModelIndex& parent) const override;

protected:
    void saveIndices();
    void restoreIndices();

private:
    bool rowInRange(const ModelIndex& index) const;

    std::vector<RowData> m_rows;
    std::vector<std::int32_t> m_layoutRowMap;
    std::string_view m_sortRole;
};

} // namespace F2
