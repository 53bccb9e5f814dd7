#include "f2/core/model/ModelItemsList.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "f2/core/model/testing/ModelChecker.h"
#include "f2/core/model/testing/NotificationRecorder.h"

namespace F2 {
namespace {

using testing::ModelChecker;
using testing::NotificationRecorder;

std::string joined(const ModelItemsList& list, std::string_view role)
{
    std::string out;
    for (const auto& text : list.getStrings(role))
        out += text;
    return out;
}

std::vector<std::string> letters(const char* text)
{
    std::vector<std::string> out;
    for (const char* p = text; *p; ++p)
        out.emplace_back(1, *p);
    return out;
}

TEST(ModelItemsListTest, SortIsStableAndPutsRowsWithoutTheKeyLowest)
{
    struct Row {
        const char* name;
        ModelValue key; // empty: the row lacks the key
    };
    struct Case {
        const char* what;
        std::vector<Row> rows;
        ModelBase::SortOrder order;
        const char* expected;
    };
    const Case cases[] = {
        {"ascending with missing", {{"a", 3}, {"b", {}}, {"c", 1}, {"d", {}}, {"e", 2}}, ModelBase::Ascending, "bdcea"},
        {"descending with missing", {{"a", 3}, {"b", {}}, {"c", 1}, {"d", {}}, {"e", 2}}, ModelBase::Descending, "aecbd"},
        {"equal keys keep their order", {{"a", 1}, {"b", 0}, {"c", 1}, {"d", 0}}, ModelBase::Ascending, "bdac"},
        {"equal keys descending", {{"a", 1}, {"b", 0}, {"c", 1}, {"d", 0}}, ModelBase::Descending, "acbd"},
        {"mixed numbers", {{"a", 2.5}, {"b", 2}, {"c", -1LL}, {"d", 0ULL}}, ModelBase::Ascending, "cdba"},
        {"numbers meet text as text", {{"a", 9}, {"b", std::string("10")}, {"c", std::string("8")}},
         ModelBase::Ascending, "bca"},
        {"decimals and ints", {{"a", 2}, {"b", 1.5}, {"c", 1}}, ModelBase::Ascending, "cba"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelItemsList list;
        ModelChecker checker(list, "name");
        ASSERT_TRUE(list.insertRows(0, static_cast<int>(c.rows.size()), {}));
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            const ModelIndex index = list.getIndex(static_cast<int>(i), 0, {});
            list.setData(index, std::string(c.rows[i].name), "name");
            if (!c.rows[i].key.isEmpty())
                list.setData(index, c.rows[i].key, Role::Display);
        }
        list.sort(0, c.order);
        EXPECT_EQ(joined(list, "name"), c.expected);
        EXPECT_TRUE(checker.ok()) << checker.errors().front();
    }

    // NaN equals everything: the sort stays in bounds and keeps a permutation.
    ModelItemsList odd;
    std::vector<ModelValue> values;
    for (int i = 0; i < 40; ++i)
        values.emplace_back(i % 3 == 0 ? ModelValue(std::nan("")) : (i % 3 == 1 ? ModelValue(i) : ModelValue(std::to_string(i))));
    odd.setValuesList(values, Role::Display);
    odd.sort(0, ModelBase::Ascending);
    std::vector<bool> seen(40, false);
    for (int r = 0; r < 40; ++r) {
        const int now = odd.getRowBeforeLayoutChanged(r, {});
        ASSERT_TRUE(now >= 0 && now < 40 && !seen[static_cast<std::size_t>(now)]);
        seen[static_cast<std::size_t>(now)] = true;
    }
}

TEST(ModelItemsListTest, SortReportsWhereEachRowWent)
{
    ModelItemsList list;
    NotificationRecorder recorder(list);
    EXPECT_EQ(list.getRowBeforeLayoutChanged(0, {}), -1) << "before the first sort";
    ASSERT_TRUE(list.insertRows(0, 5, {}));
    const int keys[] = {3, -1, 1, -1, 2}; // -1: the row lacks the key
    for (int r = 0; r < 5; ++r)
        if (keys[r] >= 0)
            list.setData(list.getIndex(r, 0, {}), keys[r], Role::Display);
    recorder.clear();
    list.sort(1, ModelBase::Ascending);
    EXPECT_TRUE(recorder.lines().empty()) << "column 1";
    list.sort(0, ModelBase::Ascending);
    EXPECT_EQ(recorder.take(), (std::vector<std::string>{"beforeLayoutChanged 0", "afterLayoutChanged 0"}));
    EXPECT_EQ(list.getRowBeforeLayoutChanged(0, {}), 4);
    EXPECT_EQ(list.getRowBeforeLayoutChanged(2, {}), 2);
    EXPECT_EQ(list.getRowBeforeLayoutChanged(5, {}), -1);
    EXPECT_EQ(list.getRowBeforeLayoutChanged(0, list.getIndex(0, 0, {})), -1);

    ModelItemsList one(letters("a"), Role::Display);
    NotificationRecorder quiet(one);
    one.sort(0, ModelBase::Descending);
    EXPECT_TRUE(quiet.lines().empty()) << "a list of one row";
}

TEST(ModelItemsListTest, MoveRows)
{
    struct Case {
        int row;
        int count;
        int destination;
        bool done;
        const char* after;
    };
    const Case cases[] = {
        {0, 2, 5, true, "CDEABF"}, {4, 1, 0, true, "EABCDF"}, {0, 2, 0, false, "ABCDEF"}, {0, 2, 1, false, "ABCDEF"},
        {0, 2, 2, false, "ABCDEF"}, {5, 1, 6, false, "ABCDEF"}, {5, 2, 0, false, "ABCDEF"}, {0, 1, 7, false, "ABCDEF"},
        {-1, 1, 3, false, "ABCDEF"}, {0, 0, 3, false, "ABCDEF"}, {0, 1, 6, true, "BCDEFA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::describe(ModelIndex()) + " " + std::to_string(c.row) + "->" + std::to_string(c.destination));
        ModelItemsList list(letters("ABCDEF"), Role::Display);
        ModelChecker checker(list, std::string(Role::Display));
        NotificationRecorder recorder(list);
        EXPECT_EQ(list.moveRows({}, c.row, c.count, {}, c.destination), c.done);
        EXPECT_EQ(joined(list, Role::Display), c.after);
        EXPECT_EQ(recorder.lines().size(), c.done ? 2U : 0U);
        EXPECT_TRUE(checker.ok()) << checker.errors().front();
    }
    ModelItemsList list(letters("AB"), Role::Display);
    EXPECT_FALSE(list.moveRows(list.getIndex(0, 0, {}), 0, 1, list.getIndex(0, 0, {}), 1)) << "a valid parent";
}

TEST(ModelItemsListTest, ReadsWritesAndRowsOutOfRange)
{
    ModelItemsList list;
    ModelChecker checker(list);
    NotificationRecorder recorder(list);
    ASSERT_TRUE(list.insertRows(0, 3, {}));
    EXPECT_TRUE(list.getIndex(2, 0, {}).getData(Role::Display).isEmpty());
    const ModelIndex row1 = list.getIndex(1, 0, {});
    EXPECT_TRUE(list.setData(row1, 5, Role::Enabled));
    EXPECT_TRUE(list.setData(row1, 5, Role::Enabled));
    EXPECT_EQ(recorder.take(), (std::vector<std::string>{"beginInsertRows root 0 2", "endInsertRows root 0 2",
                                                         "dataChanged 1,0 1,0", "dataChanged 1,0 1,0"}));
    EXPECT_EQ(list.getValues(Role::Enabled).size(), 1U);
    EXPECT_EQ(list.getRowCount(row1), 0);

    const ModelIndex stale = list.getIndex(2, 0, {});
    ASSERT_TRUE(list.removeRows(1, 2, {}));
    EXPECT_TRUE(list.getData(stale, Role::Display).isEmpty()) << "a row that is gone";
    EXPECT_FALSE(list.setData(stale, 1, Role::Display));
    EXPECT_EQ(list.getRowCount({}), 1);

    struct Refused {
        int row;
        int count;
    };
    for (const Refused r : {Refused{-1, 1}, Refused{2, 1}, Refused{0, 0}}) {
        EXPECT_FALSE(list.insertRows(r.row, r.count, {}));
    }
    for (const Refused r : {Refused{-1, 1}, Refused{1, 1}, Refused{0, 2}, Refused{0, 0}}) {
        EXPECT_FALSE(list.removeRows(r.row, r.count, {}));
    }
    ModelItemsList other(letters("x"), Role::Display);
    EXPECT_FALSE(list.insertRows(0, 1, other.getIndex(0, 0, {})));
    recorder.clear();
    ASSERT_TRUE(list.removeRows(0, list.getRowCount({}), {}));
    EXPECT_EQ(recorder.lines().size(), 2U);

    list.setValuesList({}, Role::Display);
    EXPECT_EQ(recorder.take().back(), "endReset");
    EXPECT_EQ(list.getRowCount({}), 0);
    EXPECT_TRUE(checker.ok()) << checker.errors().front();
}

TEST(ModelItemsListTest, RoleNamesFromTemporariesStayReadable)
{
    ModelItemsList list;
    ASSERT_TRUE(list.insertRows(0, 2, {}));
    {
        std::string role = "temporary_role_name";
        list.setData(list.getIndex(0, 0, {}), 7, role);
        list.setData(list.getIndex(1, 0, {}), 3, std::string("temporary_role_name"));
        list.setSortRole(std::string("temporary_role_name"));
        role.assign(40, 'z'); // the caller's characters change and go
    }
    EXPECT_EQ(list.getIndex(0, 0, {}).getData("temporary_role_name").getInt32(0), 7);
    EXPECT_EQ(list.getSortRole(), "temporary_role_name");
    list.sort(0, ModelBase::Ascending);
    EXPECT_EQ(list.getIndex(0, 0, {}).getData("temporary_role_name").getInt32(0), 3);
    EXPECT_EQ(Role::intern(std::string("display")).data(), Role::intern("display").data());
}

} // namespace
} // namespace F2
