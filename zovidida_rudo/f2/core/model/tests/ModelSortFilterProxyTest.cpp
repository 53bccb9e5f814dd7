#include "f2/core/model/ModelSortFilterProxy.h"

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "f2/core/model/ModelFixedShape.h"
#include "f2/core/model/ModelItemsList.h"
#include "f2/core/model/ModelItemsTree.h"
#include "f2/core/model/testing/ModelChecker.h"
#include "f2/core/model/testing/NotificationRecorder.h"
#include "mv/utils/log/testing/LogCapture.h"

namespace F2 {
namespace {

using testing::ModelChecker;
using testing::NotificationRecorder;
using Lines = std::vector<std::string>;

// A flat list of display values that inserts and removes rows with their values at once, and
// records the removals asked of it (refusing the ones listed in `refuse`).
class KeyList : public ModelList {
public:
    explicit KeyList(std::vector<ModelValue> values)
        : m_values(std::move(values))
    {
    }
    ModelValue getData(const ModelIndex& index, std::string_view role) const override
    {
        if (!isIndexValid(index) || index.getRow() >= getRowCount({}))
            return {};
        if (role == Role::Display)
            return m_values[static_cast<std::size_t>(index.getRow())];
        if (role == "id")
            return m_ids.empty() ? ModelValue() : ModelValue(m_ids[static_cast<std::size_t>(index.getRow())]);
        return {};
    }
    std::int32_t getRowCount(const ModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : static_cast<std::int32_t>(m_values.size());
    }
    void insert(int at, const std::vector<ModelValue>& values)
    {
        onBeginInsertRows({}, at, at + static_cast<int>(values.size()) - 1);
        m_values.insert(m_values.begin() + at, values.begin(), values.end());
        onEndInsertRows({}, at, at + static_cast<int>(values.size()) - 1);
    }
    bool removeRows(int row, int count, const ModelIndex& parent) override
    {
        removals.emplace_back(row, count);
        if (refuse.count(row) || parent.isValid() || row < 0 || row + count > getRowCount({}))
            return false;
        onBeginRemoveRows({}, row, row + count - 1);
        m_values.erase(m_values.begin() + row, m_values.begin() + row + count);
        onEndRemoveRows({}, row, row + count - 1);
        return true;
    }
    bool moveRows(const ModelIndex&, int row, int count, const ModelIndex&, int destination) override
    {
        if (!onBeginMoveRows({}, row, row + count - 1, {}, destination))
            return false;
        std::vector<ModelValue> block(m_values.begin() + row, m_values.begin() + row + count);
        m_values.erase(m_values.begin() + row, m_values.begin() + row + count);
        const int at = destination > row ? destination - count : destination;
        m_values.insert(m_values.begin() + at, block.begin(), block.end());
        onEndMoveRows({}, row, row + count - 1, {}, destination);
        return true;
    }
    void setKey(int row, const ModelValue& value)
    {
        m_values[static_cast<std::size_t>(row)] = value;
        const ModelIndex at = getIndex(row, 0, {});
        onDataChanged(at, at);
    }
    void sort(int column, SortOrder order) override { sorts.emplace_back(column, order); }

    std::vector<std::pair<int, int>> removals;
    std::vector<std::pair<int, SortOrder>> sorts;
    std::set<int> refuse;

private:
    std::vector<ModelValue> m_values;
    std::vector<std::string> m_ids;
};

// A proxy whose row filter is a function.
class FunctionProxy : public ModelSortFilterProxy {
public:
    using Filter = std::function<bool(const ModelBase&, int, const ModelIndex&)>;
    explicit FunctionProxy(ModelBase* source, Filter filter = {})
        : ModelSortFilterProxy(source)
        , filter(std::move(filter))
    {
    }
    bool filterAcceptsRow(int row, const ModelIndex& parent) const override
    {
        return !filter || filter(*getSourceModel(), row, parent);
    }
    Filter filter;
};

std::string display(const ModelBase& model, int row, const ModelIndex& parent = {})
{
    return model.getIndex(row, 0, parent).getData(Role::Display).getAsString("");
}

std::string shown(const ModelBase& model, const ModelIndex& parent = {})
{
    std::string out;
    for (int r = 0; r < model.getRowCount(parent); ++r)
        out += (out.empty() ? "" : " ") + display(model, r, parent);
    return out;
}

std::vector<ModelValue> ints(const std::vector<int>& values)
{
    return std::vector<ModelValue>(values.begin(), values.end());
}

bool nonNegative(const ModelBase& model, int row, const ModelIndex& parent)
{
    return model.getIndex(row, 0, parent).getData(Role::Display).getInt32(-1) >= 0;
}

TEST(ModelProxyBaseTest, SourceChangesAreAnnouncedOnceAndSortIsForwarded)
{
    FunctionProxy proxy(nullptr);
    EXPECT_EQ(proxy.getSourceModel(), nullptr);
    EXPECT_TRUE(proxy.isSameModel(nullptr));
    int changes = 0;
    connection_manager connections;
    connections.connect(proxy.sourceModelChangedSignal, [&] { ++changes; });
    proxy.setSourceModel(nullptr);
    KeyList list(ints({ 1, 2 }));
    proxy.setSourceModel(&list);
    proxy.setSourceModel(&list);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(shown(proxy), "1 2");
    proxy.setSourceModel(nullptr);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(proxy.getRowCount({}), 0);
}

TEST(ModelSortFilterProxyTest, FilteredRowMapping)
{
    KeyList list(ints({ 0, 1, -2, 3, 4 }));
    FunctionProxy proxy(&list, nonNegative);
    ModelChecker checker(proxy);
    EXPECT_EQ(proxy.getRowCount({}), 4);
    EXPECT_FALSE(proxy.mapFromSource(list.getIndex(2, 0, {})).isValid());
    EXPECT_EQ(proxy.mapFromSource(list.getIndex(3, 0, {})).getRow(), 2);
    EXPECT_EQ(proxy.mapToSource(proxy.getIndex(2, 0, {})), list.getIndex(3, 0, {}));

    KeyList other(ints({ 9 }));
    testing::LogCapture log;
    EXPECT_EQ(proxy.getRowCount(other.getIndex(0, 0, {})), 0);
    EXPECT_TRUE(log.entries().empty()) << "a foreign parent is answered without a message";
    EXPECT_FALSE(proxy.mapToSource(other.getIndex(0, 0, {})).isValid());
    EXPECT_EQ(log.count("Wrong proxy model!", spdlog::level::err), 1);
    checker.checkStructure();
    EXPECT_TRUE(checker.ok()) << checker.errors().front();
}

TEST(ModelSortFilterProxyTest, StableSortsAndSourceOrder)
{
    KeyList list({ ModelValue("b"), ModelValue("a"), ModelValue("b") });
    FunctionProxy proxy(&list);
    list.setKey(0, "b0");
    list.setKey(2, "b2");
    proxy.sort(0, ModelBase::Descending);
    // Equal keys keep their source order in either direction.
    list.setKey(0, "b");
    list.setKey(2, "b");
    proxy.invalidate();
    EXPECT_EQ(proxy.mapToSource(proxy.getIndex(0, 0, {})).getRow(), 0);
    EXPECT_EQ(proxy.mapToSource(proxy.getIndex(1, 0, {})).getRow(), 2);
    EXPECT_EQ(proxy.mapToSource(proxy.getIndex(2, 0, {})).getRow(), 1);
    proxy.sort(-1, ModelBase::Ascending);
    EXPECT_EQ(shown(proxy), "b a b");
    proxy.sort(5, ModelBase::Ascending);
    EXPECT_EQ(proxy.getSourceSortColumn(), -1);
    EXPECT_EQ(shown(proxy), "b a b");
    EXPECT_TRUE(list.sorts.empty()) << "the sort-filter proxy sorts itself";
}

TEST(ModelSortFilterProxyTest, RemoveRowsInRunsStopsAtTheFirstFailure)
{
    // Sorted so that proxy rows 0..2 stand for source rows 7, 2, 3.
    KeyList list(ints({ 90, 91, 20, 30, 92, 93, 94, 10, 95 }));
    FunctionProxy proxy(&list);
    proxy.sort(0, ModelBase::Ascending);
    ASSERT_EQ(shown(proxy), "10 20 30 90 91 92 93 94 95");
    ModelChecker checker(proxy);
    EXPECT_TRUE(proxy.removeRows(0, 3, {}));
    EXPECT_EQ(list.removals, (std::vector<std::pair<int, int>> { { 7, 1 }, { 2, 2 } }));
    EXPECT_EQ(shown(proxy), "90 91 92 93 94 95");

    KeyList refusing(ints({ 90, 91, 20, 30, 92, 93, 94, 10, 95 }));
    FunctionProxy second(&refusing);
    second.sort(0, ModelBase::Ascending);
    refusing.refuse = { 7 };
    EXPECT_FALSE(second.removeRows(0, 3, {}));
    EXPECT_EQ(refusing.removals, (std::vector<std::pair<int, int>> { { 7, 1 } })) << "no call after the failure";
    EXPECT_TRUE(checker.ok()) << checker.errors().front();
}

TEST(ModelSortFilterProxyTest, IntervalNotificationsComeHighestFirst)
{
    // Source rows 1, 2 and 5 are shown at proxy rows 7, 0 and 1; rows 3 and 4 are hidden.
    KeyList list(ints({ 30, 80, 10, -1, -1, 20, 40, 50, 60, 70 }));
    FunctionProxy proxy(&list, nonNegative);
    proxy.sort(0, ModelBase::Ascending);
    ModelChecker checker(proxy);
    NotificationRecorder recorder(proxy);
    list.removeRows(1, 5, {});
    EXPECT_EQ(recorder.take(),
        (Lines { "beginRemoveRows root 7 7", "endRemoveRows root 7 7", "beginRemoveRows root 0 1",
            "endRemoveRows root 0 1" }));

    // Two new rows that sort to the top and the bottom: two insertions, the higher one first.
    KeyList sorted(ints({ 20, 30, 40, 50, 60 }));
    FunctionProxy byKey(&sorted);
    byKey.sort(0, ModelBase::Ascending);
    ModelChecker sortedChecker(byKey);
    NotificationRecorder inserts(byKey);
    sorted.insert(3, ints({ 10, 70 }));
    EXPECT_EQ(inserts.take(),
        (Lines { "beginInsertRows root 5 5", "endInsertRows root 5 5", "beginInsertRows root 0 0",
            "endInsertRows root 0 0" }));
    EXPECT_EQ(shown(byKey), "10 20 30 40 50 60 70");

    // Unsorted, unfiltered: one insertion at the source's own rows.
    KeyList plain(ints({ 1, 2, 3, 4, 5 }));
    FunctionProxy same(&plain);
    same.getRowCount({});
    NotificationRecorder plainLines(same);
    plain.insert(3, ints({ 8, 9 }));
    EXPECT_EQ(plainLines.take(), (Lines { "beginInsertRows root 3 4", "endInsertRows root 3 4" }));
    EXPECT_EQ(shown(same), "1 2 3 8 9 4 5");
    for (const auto* c : { &checker, &sortedChecker })
        EXPECT_TRUE(c->ok()) << c->errors().front();
}

TEST(ModelSortFilterProxyTest, AMoveArrivesAsALayoutChange)
{
    KeyList list(ints({ 1, 2, 3, 4, 5 }));
    FunctionProxy proxy(&list);
    ModelChecker checker(proxy);
    ModelIndexPersistent held(proxy.getIndex(0, 0, {}));
    NotificationRecorder recorder(proxy);
    ASSERT_TRUE(list.moveRows({}, 0, 2, {}, 4));
    EXPECT_EQ(recorder.take(), (Lines { "beforeLayoutChanged 1", "afterLayoutChanged 1" }));
    EXPECT_EQ(shown(proxy), "3 4 1 2 5");
    EXPECT_EQ(held.getRow(), 2) << "a held index follows its item";
    EXPECT_EQ(held.getData(Role::Display).getInt32(0), 1);
    EXPECT_TRUE(checker.ok()) << checker.errors().front();

    // Between two parents of a tree both are named.
    ModelItemsTree tree(2, 1);
    const ModelIndex a = tree.getIndex(0, 0, {});
    const ModelIndex b = tree.getIndex(1, 0, {});
    tree.insertRows(0, 2, a);
    tree.insertColumns(0, 1, a);
    tree.insertRows(0, 1, b);
    tree.insertColumns(0, 1, b);
    FunctionProxy treeProxy(&tree);
    treeProxy.getRowCount(treeProxy.getIndex(0, 0, {}));
    NotificationRecorder treeLines(treeProxy);
    ASSERT_TRUE(tree.moveRows(a, 0, 1, b, 1));
    EXPECT_EQ(treeLines.take(), (Lines { "beforeLayoutChanged 2", "afterLayoutChanged 2" }));
    EXPECT_EQ(treeProxy.getRowCount(treeProxy.getIndex(1, 0, {})), 2);
}

TEST(ModelSortFilterProxyTest, DataChangesInAndOutOfTheSortColumn)
{
    KeyList list(ints({ 10, 20, 30, 40 }));
    FunctionProxy proxy(&list, nonNegative);
    proxy.sort(0, ModelBase::Ascending);
    ModelChecker checker(proxy);
    NotificationRecorder recorder(proxy);
    list.setKey(0, 35);
    EXPECT_EQ(recorder.take(), (Lines { "beforeLayoutChanged 1", "afterLayoutChanged 1", "dataChanged 2,0 2,0" }));
    EXPECT_EQ(shown(proxy), "20 30 35 40");
    list.setKey(0, 36); // stays in place: only the data change
    EXPECT_EQ(recorder.take(), (Lines { "dataChanged 2,0 2,0" }));
    list.setKey(1, -5); // fails the filter now
    EXPECT_EQ(recorder.take(), (Lines { "beginRemoveRows root 0 0", "endRemoveRows root 0 0" }));
    list.setKey(1, 1); // passes again, at its sorted place
    EXPECT_EQ(recorder.take(), (Lines { "beginInsertRows root 0 0", "endInsertRows root 0 0" }));

    proxy.setDynamicSortFilter(false);
    recorder.clear();
    list.setKey(0, 0);
    EXPECT_EQ(recorder.take(), (Lines { "dataChanged 2,0 2,0" })) << "without the dynamic sort only the data change";
    EXPECT_TRUE(checker.ok()) << checker.errors().front();
}

TEST(ModelSortFilterProxyTest, RecursiveFilteringOnATree)
{
    // Root rows: "no" with a passing child, "no" with a passing grandchild only, "yes".
    ModelItemsTree tree(3, 1);
    const auto set = [&](const ModelIndex& at, const char* text) { tree.setData(at, text, Role::Display); };
    const auto addChild = [&](const ModelIndex& parent, const char* text) {
        const int row = tree.getRowCount(parent);
        tree.insertRows(row, 1, parent);
        if (tree.getColumnCount(parent) == 0)
            tree.insertColumns(0, 1, parent);
        set(tree.getIndex(row, 0, parent), text);
        return tree.getIndex(row, 0, parent);
    };
    set(tree.getIndex(0, 0, {}), "no");
    set(tree.getIndex(1, 0, {}), "no");
    set(tree.getIndex(2, 0, {}), "yes");
    addChild(tree.getIndex(0, 0, {}), "yes");
    const ModelIndex middle = addChild(tree.getIndex(1, 0, {}), "no");
    addChild(middle, "yes");

    FunctionProxy proxy(&tree, [](const ModelBase& model, int row, const ModelIndex& parent) {
        return model.getIndex(row, 0, parent).getData(Role::Display).getAsString("") == "yes";
    });
    EXPECT_EQ(shown(proxy), "yes");
    proxy.setRecursiveFiltering(true);
    EXPECT_EQ(shown(proxy), "yes") << "no change until the filter is invalidated";
    proxy.invalidateFilter();
    EXPECT_EQ(shown(proxy), "no yes");
    EXPECT_EQ(shown(proxy, proxy.getIndex(0, 0, {})), "yes");

    ModelChecker checker(proxy);
    NotificationRecorder recorder(proxy);
    // The first passing child under a rejected parent shows the parent.
    addChild(tree.getIndex(1, 0, {}), "yes");
    EXPECT_EQ(shown(proxy), "no no yes");
    EXPECT_EQ(recorder.take(), (Lines { "beginInsertRows root 1 1", "endInsertRows root 1 1" }));
    // Removing the last passing child hides it again.
    tree.removeRows(1, 1, tree.getIndex(1, 0, {}));
    EXPECT_EQ(shown(proxy), "no yes");
    EXPECT_EQ(recorder.take(),
        (Lines { "beginRemoveRows 1,0 1 1", "endRemoveRows 1,0 1 1", "beginRemoveRows root 1 1",
            "endRemoveRows root 1 1" }));
    EXPECT_TRUE(checker.ok()) << checker.errors().front();
}

TEST(ModelSortFilterProxyTest, InvalidateFilterRemovesAndInsertsParentByParent)
{
    KeyList list(ints({ 1, 2, 3, 4, 5, 6 }));
    int modulus = 2;
    FunctionProxy proxy(&list, [&](const ModelBase& model, int row, const ModelIndex& parent) {
        return model.getIndex(row, 0, parent).getData(Role::Display).getInt32(0) % modulus == 0;
    });
    EXPECT_EQ(shown(proxy), "2 4 6");
    ModelChecker checker(proxy);
    ModelIndexPersistent six(proxy.getIndex(2, 0, {}));
    ModelIndexPersistent two(proxy.getIndex(0, 0, {}));
    NotificationRecorder recorder(proxy);
    modulus = 3;
    proxy.invalidateFilter();
    EXPECT_EQ(shown(proxy), "3 6");
    EXPECT_EQ(recorder.take(),
        (Lines { "beginRemoveRows root 0 1", "endRemoveRows root 0 1", "beginInsertRows root 0 0",
            "endInsertRows root 0 0" }));
    EXPECT_EQ(six.getRow(), 1);
    EXPECT_FALSE(two.isValid());
    EXPECT_TRUE(checker.ok()) << checker.errors().front();
}

TEST(ModelSortFilterProxyTest, OldIndexesOfDroppedMappingsAnswerNothing)
{
    ModelItemsTree tree(2, 1);
    const ModelIndex parent = tree.getIndex(0, 0, {});
    tree.insertRows(0, 3, parent);
    tree.insertColumns(0, 1, parent);
    FunctionProxy proxy(&tree);
    const ModelIndex child = proxy.getIndex(1, 0, proxy.getIndex(0, 0, {}));
    ASSERT_TRUE(child.isValid());
    proxy.invalidate();
    EXPECT_FALSE(proxy.mapToSource(child).isValid());
    EXPECT_FALSE(proxy.getParent(child).isValid());
    EXPECT_FALSE(proxy.getSibling(0, 0, child).isValid());
    EXPECT_TRUE(proxy.getData(child, Role::Display).isEmpty());

    // A source that announces rows beyond the known end: the mapping goes, old indexes die with it.
    KeyList list(ints({ 1, 2 }));
    FunctionProxy listProxy(&list);
    const ModelIndex old = listProxy.getIndex(1, 0, {});
    testing::LogCapture log;
    struct Liar : ModelList {
        ModelValue getData(const ModelIndex&, std::string_view) const override { return {}; }
        std::int32_t getRowCount(const ModelIndex&) const override { return 1; }
        void announce()
        {
            onBeginInsertRows({}, 5, 5);
            onEndInsertRows({}, 5, 5);
        }
    } liar;
    FunctionProxy liarProxy(&liar);
    const ModelIndex before = liarProxy.getIndex(0, 0, {});
    liar.announce();
    EXPECT_EQ(log.count("Invalid inserted rows by source model!", spdlog::level::err), 1);
    EXPECT_FALSE(liarProxy.mapToSource(before).isValid());
    EXPECT_EQ(liarProxy.getRowCount({}), 1) << "rebuilt on next use";
    EXPECT_TRUE(old.isValid());
}

TEST(ModelSortFilterProxyTest, InsertedRowsGetTheirColumns)
{
    // The mapping of the parent is made while it has no columns.
    ModelItemsTree tree(1, 1);
    const ModelIndex parent = tree.getIndex(0, 0, {});
    FunctionProxy proxy(&tree);
    const ModelIndex proxyParent = proxy.getIndex(0, 0, {});
    EXPECT_EQ(proxy.getColumnCount(proxyParent), 0);
    ModelChecker checker(proxy);
    tree.insertRows(0, 1, parent);
    tree.insertColumns(0, 2, parent);
    tree.insertRows(1, 1, parent);
    EXPECT_EQ(proxy.getRowCount(proxyParent), 2);
    EXPECT_EQ(proxy.getColumnCount(proxyParent), 2);
    EXPECT_TRUE(proxy.getIndex(1, 1, proxyParent).isValid());
    EXPECT_TRUE(checker.ok()) << checker.errors().front();
}

TEST(ModelSortFilterProxyTest, PersistentIndexesOfVanishedItemsDieAcrossALayoutChange)
{
    ModelItemsList list(std::vector<std::string> { "a", "b", "c" }, Role::Display);
    FunctionProxy proxy(&list);
    ModelIndexPersistent c(proxy.getIndex(2, 0, {}));
    // A source sort leaves source persistent indexes on their rows; one that names a row the
    // source no longer has must not stay on another item of the proxy.
    list.removeRows(2, 1, {});
    EXPECT_FALSE(c.isValid());
    ModelIndexPersistent a(proxy.getIndex(0, 0, {}));
    proxy.sort(0, ModelBase::Descending);
    EXPECT_EQ(a.getRow(), 1);
    EXPECT_EQ(a.getData(Role::Display).getAsString(""), "a");
}

TEST(ModelSortFilterProxyTest, ColumnChangesKeepTheSortColumn)
{
    ModelItemsTree tree(3, 2);
    for (int r = 0; r < 3; ++r)
        tree.setData(tree.getIndex(r, 1, {}), 3 - r, Role::Display);
    FunctionProxy proxy(&tree);
    proxy.sort(1, ModelBase::Ascending);
    ModelChecker checker(proxy);
    tree.insertColumns(0, 1, {});
    EXPECT_EQ(proxy.getSourceSortColumn(), 2);
    EXPECT_EQ(proxy.getSortColumn(), 2);
    tree.removeColumns(2, 1, {});
    EXPECT_EQ(proxy.getSourceSortColumn(), -1);
    EXPECT_EQ(proxy.getSortColumn(), -1);
    EXPECT_TRUE(checker.ok()) << checker.errors().front();
}

} // namespace
} // namespace F2
