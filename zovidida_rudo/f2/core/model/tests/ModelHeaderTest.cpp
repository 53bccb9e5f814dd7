#include "f2/core/model/ModelHeader.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "f2/core/model/ModelFixedShape.h"
#include "f2/core/model/testing/ModelChecker.h"
#include "f2/core/model/testing/NotificationRecorder.h"

namespace F2 {
namespace {

using Lines = std::vector<std::string>;

// A table of four columns with titles in its header data; column 3 refuses sorting.
class TitledTable : public ModelTable {
public:
    ModelValue getData(const ModelIndex&, std::string_view) const override { return {}; }
    std::int32_t getRowCount(const ModelIndex& parent) const override { return parent.isValid() ? 0 : 2; }
    std::int32_t getColumnCount(const ModelIndex& parent) const override { return parent.isValid() ? 0 : 4; }
    ModelValue getHeaderData(std::int32_t section, std::string_view role) const override
    {
        if (role == "title")
            return std::string("column ") + std::to_string(section);
        if (role == Role::Header::ColumnSortable && section == 3)
            return false;
        return {};
    }
    void sort(int column, SortOrder order) override { sorts.emplace_back(column, order); }
    void announceHeader(int first, int last) { headerDataChangedSignal(first, last); }

    std::vector<std::pair<int, SortOrder>> sorts;
};

std::string indicators(const ModelHeader& header)
{
    std::string out;
    for (int c = 0; c < header.getColumnCount({}); ++c) {
        const ModelIndex at = header.getIndex(0, c, {});
        const bool up = at.getData("sorting_asc_visible").getAsString("") == "true";
        const bool down = at.getData("sorting_dsc_visible").getAsString("") == "true";
        out += up ? '^' : (down ? 'v' : '.');
    }
    return out;
}

TEST(ModelHeaderTest, ShapeAndForwardedRoles)
{
    TitledTable table;
    ModelHeader header(&table);
    testing::ModelChecker checker(header);
    checker.checkStructure();
    EXPECT_TRUE(checker.ok()) << checker.errors().front();
    EXPECT_EQ(header.getRowCount({}), 1);
    EXPECT_EQ(header.getColumnCount({}), 4);
    EXPECT_TRUE(header.getIndex(0, 3, {}).isValid());
    EXPECT_FALSE(header.getIndex(0, 4, {}).isValid());
    EXPECT_FALSE(header.getIndex(1, 0, {}).isValid());
    EXPECT_EQ(indicators(header), "....");
    EXPECT_EQ(header.getIndex(0, 2, {}).getData("title").getAsString(""), "column 2");
    EXPECT_TRUE(header.getIndex(0, 2, {}).getData("other").isEmpty());
    EXPECT_TRUE(header.getData(ModelIndex(), "title").isEmpty());
}

TEST(ModelHeaderTest, ClicksToggleAndANewColumnStartsDescending)
{
    TitledTable table;
    ModelHeader header(&table);
    testing::ModelChecker checker(header);
    testing::NotificationRecorder recorder(header);
    std::vector<std::pair<int, ModelBase::SortOrder>> announced;
    connection_manager connections;
    connections.connect(header.sortChangedSignal,
        [&](int column, ModelBase::SortOrder order) { announced.emplace_back(column, order); });

    struct Step {
        int column;
        const char* shown;
        ModelBase::SortOrder order;
    };
    const std::vector<Step> steps = {
        { 2, "..v.", ModelBase::Descending }, { 2, "..^.", ModelBase::Ascending }, { 2, "..v.", ModelBase::Descending },
        { 1, ".v..", ModelBase::Descending }, // another column: the default order
    };
    for (const Step& step : steps) {
        recorder.clear();
        header.setSortColumn(step.column);
        EXPECT_EQ(indicators(header), step.shown);
        EXPECT_EQ(table.sorts.back(), std::make_pair(step.column, step.order));
        EXPECT_EQ(announced.back(), std::make_pair(step.column, step.order));
        EXPECT_EQ(recorder.take(), Lines { "dataChanged 0,0 0,3" }) << "one data change over all columns";
    }
    EXPECT_EQ(table.sorts.size(), steps.size());
    EXPECT_EQ(announced.size(), steps.size());

    // The same state again, and a column that refuses sorting: nothing at all.
    header.setSortColumn(1, ModelBase::Descending);
    header.setSortColumn(3);
    EXPECT_EQ(table.sorts.size(), steps.size());
    EXPECT_EQ(announced.size(), steps.size());
    EXPECT_TRUE(recorder.take().empty());
    EXPECT_EQ(header.getSortColumn(), 1);
    EXPECT_EQ(header.getSortOrder(), ModelBase::Descending);
    EXPECT_TRUE(checker.ok()) << checker.errors().front();
}

TEST(ModelHeaderTest, FollowsHeaderDataChangesOnly)
{
    TitledTable table;
    ModelHeader header(&table);
    testing::NotificationRecorder recorder(header);
    table.announceHeader(1, 2);
    EXPECT_EQ(recorder.take(), Lines { "dataChanged 0,1 0,2" });
}

} // namespace
} // namespace F2
