#include "f2/core/model/ModelBase.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "f2/core/model/ModelFixedShape.h"
#include "f2/core/model/ModelItemsList.h"
#include "f2/core/model/ModelItemsTree.h"
#include "f2/core/model/testing/IdentityOracle.h"
#include "f2/core/model/testing/ModelChecker.h"
#include "f2/core/model/testing/NotificationRecorder.h"
#include "mv/utils/log/Logger.h"

namespace F2 {
namespace {

using testing::IdentityOracle;
using testing::ModelChecker;
using testing::NotificationRecorder;

// Only the five required operations: rows without columns at the top.
class Bare : public ModelBase {
public:
    ModelIndex getIndex(int row, int column, const ModelIndex& parent) const override
    {
        ++indexCalls;
        return hasIndex(row, column, parent) ? createIndex(row, column, 7U) : ModelIndex();
    }
    ModelValue getData(const ModelIndex&, std::string_view) const override { return {}; }
    ModelIndex getParent(const ModelIndex&) const override
    {
        ++parentCalls;
        return {};
    }
    std::int32_t getRowCount(const ModelIndex& parent) const override { return parent.isValid() ? 0 : 3; }
    std::int32_t getColumnCount(const ModelIndex& parent) const override { return parent.isValid() ? 0 : columns; }
    int columns = 0;
    mutable int indexCalls = 0;
    mutable int parentCalls = 0;
};

// A value list whose notifications tests may call out of turn.
class OpenList : public ModelItemsList {
public:
    using ModelItemsList::ModelItemsList;
    using ModelBase::onBeginInsertRows;
    using ModelBase::onEndInsertRows;
    using ModelBase::onEndMoveRows;
    using ModelBase::onEndRemoveRows;
    using ModelBase::onEndReset;
};

std::vector<std::string> letters(const char* text)
{
    std::vector<std::string> out;
    for (const char* p = text; *p; ++p)
        out.emplace_back(1, *p);
    return out;
}

std::string identity(const ModelIndex& index)
{
    return index.getData(Role::Display).getAsString("");
}

std::vector<int> rowsOf(const std::vector<ModelIndexPersistent>& held)
{
    std::vector<int> rows;
    for (const auto& p : held)
        rows.push_back(p.getRow());
    return rows;
}

TEST(ModelBaseTest, DefaultsOfAModelWithOnlyTheRequiredOperations)
{
    Bare bare;
    EXPECT_FALSE(bare.hasChildren({})) << "rows but no columns";
    bare.columns = 2;
    EXPECT_TRUE(bare.hasChildren({}));
    const ModelIndex first = bare.getIndex(0, 0, {});
    bare.indexCalls = 0;
    EXPECT_EQ(bare.getSibling(1, 1, first), ModelIndex(1, 1, 7, &bare));
    EXPECT_EQ(bare.parentCalls, 1);
    EXPECT_EQ(bare.indexCalls, 1);
    EXPECT_FALSE(bare.hasIndex(-1, 0, {}));
    EXPECT_FALSE(bare.hasIndex(0, 0, first)) << "an empty parent";
    EXPECT_TRUE(bare.getHeaderData(0, Role::Display).isEmpty());
    EXPECT_FALSE(bare.setData(first, 1, Role::Display));
    EXPECT_FALSE(bare.insertRows(0, 1, {}));
    EXPECT_FALSE(bare.moveRow({}, 0, {}, 2));
    EXPECT_EQ(bare.getRowBeforeLayoutChanged(0, {}), -1);
    EXPECT_EQ(bare.getColumnIndexByName("x"), -1);

    ModelItemsList other(letters("ab"), Role::Display);
    EXPECT_FALSE(bare.isIndexValid(other.getIndex(0, 0, {})));
    EXPECT_TRUE(bare.isIndexValid(first));
}

TEST(ModelBaseTest, MovesThatWouldChangeNothingOrEnterThemselvesAreRefused)
{
    ModelItemsTree tree(8, 1);
    const ModelIndex parent = tree.getIndex(0, 0, {});
    ASSERT_TRUE(tree.insertRows(0, 8, parent));
    ASSERT_TRUE(tree.insertColumns(0, 1, parent));
    struct Case {
        int destination;
        bool allowed;
    };
    for (const Case c : {Case{2, false}, Case{3, false}, Case{4, false}, Case{5, false}, Case{1, true}, Case{6, true}}) {
        EXPECT_EQ(tree.isMoveAllowed(parent, 2, 4, parent, c.destination, true), c.allowed) << c.destination;
        EXPECT_EQ(tree.isMoveAllowed({}, 2, 4, {}, c.destination, false), c.allowed) << c.destination;
    }
    const ModelIndex child = tree.getIndex(3, 0, parent);
    ASSERT_TRUE(tree.insertRows(0, 1, child));
    ASSERT_TRUE(tree.insertColumns(0, 1, child));
    const ModelIndex grandchild = tree.getIndex(0, 0, child);
    EXPECT_FALSE(tree.isMoveAllowed({}, 0, 0, grandchild, 0, true)) << "row 0 holds the destination";
    EXPECT_FALSE(tree.isMoveAllowed({}, 0, 0, child, 0, true));
    EXPECT_TRUE(tree.isMoveAllowed({}, 1, 2, grandchild, 0, true)) << "an unrelated parent";
    EXPECT_FALSE(tree.isMoveAllowed(parent, 3, 3, grandchild, 0, true));
    EXPECT_TRUE(tree.isMoveAllowed(parent, 4, 5, grandchild, 0, true));

    ModelItemsTree other(2, 1);
    EXPECT_FALSE(tree.isMoveAllowed(other.getIndex(0, 0, {}), 0, 0, {}, 0, true));
    EXPECT_FALSE(tree.isMoveAllowed({}, 0, 0, other.getIndex(0, 0, {}), 0, true));

    NotificationRecorder recorder(tree);
    EXPECT_FALSE(tree.moveRows(parent, 2, 3, parent, 4));
    EXPECT_FALSE(tree.moveRows({}, 0, 1, grandchild, 0));
    EXPECT_TRUE(recorder.lines().empty());
}

TEST(ModelBaseTest, AnEndWithoutItsBeginIsLoggedAndIgnored)
{
    OpenList list(letters("abc"), Role::Display);
    ModelIndexPersistent held(list.getIndex(2, 0, {}));
    NotificationRecorder recorder(list);
    list.onEndInsertRows({}, 0, 0);
    list.onEndRemoveRows({}, 0, 0);
    list.onEndMoveRows({}, 0, 0, {}, 2);
    list.onEndReset();
    EXPECT_TRUE(recorder.lines().empty());
    EXPECT_EQ(held.getRow(), 2);
    EXPECT_NE(GetLastLoggedMessages().find("onEndReset(): end without its begin"), std::string::npos);

    // An end of another kind than the open begin is refused the same way.
    list.onBeginInsertRows({}, 0, 0);
    list.onEndRemoveRows({}, 0, 0);
    EXPECT_EQ(recorder.lines().size(), 1U);
    list.onEndInsertRows({}, 0, 0);
    EXPECT_EQ(recorder.lines().size(), 2U);
}

TEST(ModelBaseTest, EveryPersistentIndexIsDeadDuringEndReset)
{
    ModelItemsList list(letters("abc"), Role::Display);
    ModelChecker checker(list);
    std::vector<ModelIndexPersistent> held{list.getIndex(0, 0, {}), list.getIndex(2, 0, {})};
    bool sawLive = true;
    auto connection = list.endResetSignal.connect([&] { sawLive = held[0].isValid() || held[1].isValid(); });
    bool liveAtBegin = false;
    auto before = list.beginResetSignal.connect([&] { liveAtBegin = held[0].isValid() && held[1].isValid(); });
    list.reset();
    EXPECT_TRUE(liveAtBegin);
    EXPECT_FALSE(sawLive);
    EXPECT_EQ(list.persistentIndexCount(), 0U);
    EXPECT_TRUE(checker.ok()) << checker.errors().front();
}

TEST(ModelRegistryTest, InsertsAndRemovalsShiftAndKill)
{
    ModelItemsList list(letters("abcdef"), Role::Display);
    ModelChecker checker(list, std::string(Role::Display));
    std::vector<ModelIndexPersistent> held;
    for (int r : {0, 1, 3})
        held.emplace_back(list.getIndex(r, 0, {}));
    ASSERT_TRUE(list.insertRows(1, 2, {}));
    EXPECT_EQ(rowsOf(held), (std::vector<int>{0, 3, 5}));
    ASSERT_TRUE(list.insertRows(list.getRowCount({}), 3, {}));
    EXPECT_EQ(rowsOf(held), (std::vector<int>{0, 3, 5})) << "appending changes nothing";

    ModelItemsList other(letters("abcde"), Role::Display);
    std::vector<ModelIndexPersistent> kept;
    for (int r : {0, 1, 2, 4})
        kept.emplace_back(other.getIndex(r, 0, {}));
    ASSERT_TRUE(other.removeRows(1, 2, {}));
    EXPECT_EQ(rowsOf(kept), (std::vector<int>{0, -1, -1, 2}));
    EXPECT_EQ(identity(kept[3]), "e");
    EXPECT_EQ(other.persistentIndexCount(), 2U);
    EXPECT_TRUE(checker.ok()) << checker.errors().front();
}

TEST(ModelRegistryTest, TreeRemovalKillsTheSubtreeOnly)
{
    ModelItemsTree tree(3, 1);
    ModelChecker checker(tree);
    for (int r = 0; r < 3; ++r) {
        const ModelIndex top = tree.getIndex(r, 0, {});
        ASSERT_TRUE(tree.insertRows(0, 2, top));
        ASSERT_TRUE(tree.insertColumns(0, 1, top));
        ASSERT_TRUE(tree.insertRows(0, 1, tree.getIndex(1, 0, top)));
        ASSERT_TRUE(tree.insertColumns(0, 1, tree.getIndex(1, 0, top)));
    }
    const ModelIndex top1 = tree.getIndex(1, 0, {});
    ModelIndexPersistent child(tree.getIndex(0, 0, top1));
    ModelIndexPersistent grandchild(tree.getIndex(0, 0, tree.getIndex(1, 0, top1)));
    const ModelIndex top2 = tree.getIndex(2, 0, {});
    ModelIndexPersistent laterChild(tree.getIndex(1, 0, top2));
    const ModelIndex laterChildBefore = laterChild;
    ModelIndexPersistent laterTop(top2);

    ASSERT_TRUE(tree.removeRows(1, 1, {}));
    EXPECT_FALSE(child.isValid());
    EXPECT_FALSE(grandchild.isValid());
    EXPECT_EQ(static_cast<ModelIndex>(laterChild), laterChildBefore) << "its own index does not change";
    EXPECT_EQ(laterTop.getRow(), 1);
    EXPECT_EQ(laterChild.getParent(), static_cast<ModelIndex>(laterTop));
    EXPECT_TRUE(checker.ok()) << checker.errors().front();
}

TEST(ModelRegistryTest, TreeMovesFollowTheirItems)
{
    ModelItemsTree tree(6, 1);
    ModelChecker checker(tree, "id");
    for (int r = 0; r < 6; ++r)
        tree.setData(tree.getIndex(r, 0, {}), std::string(1, static_cast<char>('A' + r)), "id");
    IdentityOracle oracle(tree, [](const ModelIndex& index) { return index.getData("id").getAsString(""); });
    for (int r = 0; r < 6; ++r)
        oracle.hold(tree.getIndex(r, 0, {}));

    ASSERT_TRUE(tree.moveRows({}, 3, 1, {}, 1));
    std::vector<int> rows;
    for (std::size_t i = 0; i < oracle.size(); ++i)
        rows.push_back(oracle.at(i).getRow());
    EXPECT_EQ(rows, (std::vector<int>{0, 2, 3, 1, 4, 5}));
    EXPECT_TRUE(oracle.check().empty()) << oracle.check().front();

    // Into another parent: later rows of the source move up, rows from the destination row down.
    const ModelIndex target = tree.getIndex(4, 0, {});
    ASSERT_TRUE(tree.insertRows(0, 2, target));
    ASSERT_TRUE(tree.insertColumns(0, 1, target));
    tree.setData(tree.getIndex(0, 0, target), std::string("x"), "id");
    tree.setData(tree.getIndex(1, 0, target), std::string("y"), "id");
    oracle.hold(tree.getIndex(0, 0, target));
    oracle.hold(tree.getIndex(1, 0, target));
    ASSERT_TRUE(tree.moveRows({}, 1, 1, target, 1));
    EXPECT_EQ(oracle.at(3).getRow(), 1) << "D now under E";
    EXPECT_EQ(oracle.at(3).getParent(), static_cast<ModelIndex>(oracle.at(4)));
    EXPECT_EQ(oracle.at(7).getRow(), 2) << "y moved down";
    EXPECT_EQ(oracle.at(4).getRow(), 3) << "E moved up";
    EXPECT_TRUE(oracle.check().empty()) << oracle.check().front();
    EXPECT_TRUE(checker.ok()) << checker.errors().front();
}

TEST(ModelRegistryTest, ListMovesWithCollidingKeysKeepEveryIndexOnItsItem)
{
    struct Case {
        int row;
        int count;
        int destination;
        const char* after;
    };
    const Case cases[] = {
        {0, 2, 5, "CDEABF"}, {4, 1, 0, "EABCDF"}, {1, 3, 6, "AEFBCD"}, {5, 1, 0, "FABCDE"}, {2, 2, 0, "CDABEF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        ModelItemsList list(letters("ABCDEF"), Role::Display);
        ModelChecker checker(list, std::string(Role::Display));
        IdentityOracle oracle(list, identity);
        for (int r = 0; r < 6; ++r)
            oracle.hold(list.getIndex(r, 0, {}));
        ASSERT_TRUE(list.moveRows({}, c.row, c.count, {}, c.destination));
        std::string order;
        for (const auto& text : list.getStrings(Role::Display))
            order += text;
        EXPECT_EQ(order, c.after);
        EXPECT_EQ(oracle.liveCount(), 6U);
        const auto errors = oracle.check();
        EXPECT_TRUE(errors.empty()) << errors.front();
        EXPECT_EQ(list.persistentIndexCount(), 6U);
        EXPECT_TRUE(checker.ok()) << checker.errors().front();
    }
}

TEST(ModelRegistryTest, ChangePersistentIndices)
{
    ModelItemsList list(letters("abcd"), Role::Display);
    list.changePersistentIndices({list.getIndex(0, 0, {})}, {list.getIndex(1, 0, {})});
    EXPECT_EQ(list.persistentIndexCount(), 0U) << "an empty registry stays empty";

    ModelIndexPersistent a(list.getIndex(0, 0, {}));
    ModelIndexPersistent b(list.getIndex(1, 0, {}));
    ModelIndexPersistent c(list.getIndex(2, 0, {}));
    // A swap: both keys go before either comes back.
    list.changePersistentIndices({list.getIndex(0, 0, {}), list.getIndex(1, 0, {}), list.getIndex(2, 0, {})},
                                 {list.getIndex(1, 0, {}), list.getIndex(0, 0, {}), ModelIndex()});
    EXPECT_EQ(a.getRow(), 1);
    EXPECT_EQ(b.getRow(), 0);
    EXPECT_FALSE(c.isValid());
    EXPECT_TRUE(list.comparePersistentIndices({list.getIndex(0, 0, {}), list.getIndex(1, 0, {})}));
    EXPECT_FALSE(list.comparePersistentIndices({list.getIndex(0, 0, {})}));
}

TEST(ModelLifetimeTest, ModelsListenersAndIndexesMayGoInAnyOrder)
{
    for (int order = 0; order < 4; ++order) {
        auto list = std::make_unique<ModelItemsList>(letters("abc"), Role::Display);
        auto tree = std::make_unique<ModelItemsTree>(2, 2);
        auto recorder = std::make_unique<NotificationRecorder>(*list);
        auto treeChecker = std::make_unique<ModelChecker>(*tree);
        auto held = std::make_unique<ModelIndexPersistent>(list->getIndex(1, 0, {}));
        auto treeHeld = std::make_unique<ModelIndexPersistent>(tree->getIndex(1, 1, {}));
        auto set = std::make_unique<ModelIndexPersistentSet>();
        set->insert(*held);
        auto connection = std::make_unique<F2::connection>(list->dataChangedSignal.connect([](auto&&...) { }));
        if (order % 2 == 0) {
            list.reset();
            tree.reset();
            EXPECT_FALSE(held->isValid());
            EXPECT_FALSE(treeHeld->isValid());
            EXPECT_FALSE(set->begin()->isValid());
        } else {
            recorder.reset();
            treeChecker.reset();
            connection.reset();
        }
        if (order < 2) {
            held.reset();
            set.reset();
            treeHeld.reset();
        }
        // Whatever is left goes in declaration-reverse order.
    }
}

TEST(ModelFixedShapeTest, ListTableAndEmpty)
{
    ModelItemsList list(letters("ab"), Role::Display);
    EXPECT_FALSE(list.getIndex(0, 1, {}).isValid()) << "one column only";
    EXPECT_FALSE(list.getIndex(0, 0, list.getIndex(0, 0, {})).isValid()) << "no children";
    EXPECT_TRUE(list.hasChildren({}));
    EXPECT_FALSE(list.hasChildren(list.getIndex(0, 0, {})));
    EXPECT_EQ(list.getIndex(1, 0, {}).getInternalPointer(), nullptr);

    ModelBase* empty = ModelEmpty::instance();
    EXPECT_EQ(empty, ModelEmpty::instance());
    EXPECT_FALSE(empty->hasChildren({}));
    EXPECT_FALSE(empty->getIndex(0, 0, {}).isValid());
    EXPECT_FALSE(empty->insertRows(0, 1, {}));
    ModelChecker checker(*empty);
    checker.checkStructure();
    EXPECT_TRUE(checker.ok());

    class Grid : public ModelTable {
    public:
        std::int32_t getRowCount(const ModelIndex& parent) const override { return parent.isValid() ? 0 : 2; }
        std::int32_t getColumnCount(const ModelIndex& parent) const override { return parent.isValid() ? 0 : 3; }
        ModelValue getData(const ModelIndex& index, std::string_view) const override { return index.getRow() * 10 + index.getColumn(); }
    } grid;
    EXPECT_TRUE(grid.getIndex(1, 2, {}).isValid());
    EXPECT_EQ(grid.getIndex(1, 2, {}).getData(Role::Display).getInt32(0), 12);
    EXPECT_FALSE(grid.getIndex(2, 0, {}).isValid());
    EXPECT_FALSE(grid.hasChildren(list.getIndex(0, 0, {}))) << "an index of another model";
    EXPECT_FALSE(grid.hasChildren(grid.getIndex(0, 0, {})));
    ModelChecker gridChecker(grid);
    gridChecker.checkStructure();
    EXPECT_TRUE(gridChecker.ok()) << gridChecker.errors().front();
}

} // namespace
} // namespace F2
