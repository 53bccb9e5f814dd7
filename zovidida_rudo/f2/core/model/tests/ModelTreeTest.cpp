#include "f2/core/model/ModelItemsTree.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "f2/core/model/ModelTreeItem.h"
#include "f2/core/model/testing/ModelChecker.h"
#include "f2/core/model/testing/NotificationRecorder.h"

namespace F2 {
namespace {

using testing::ModelChecker;
using testing::NotificationRecorder;
using Ptr = ModelTreeItemBase::Ptr;

Ptr makeItem(const Ptr& parent = nullptr)
{
    return std::make_shared<ModelTreeItem>(parent);
}

ModelTreeItemBase::Grid gridOf(const Ptr& parent, const std::vector<int>& lengths)
{
    ModelTreeItemBase::Grid grid;
    for (int length : lengths) {
        grid.emplace_back();
        for (int i = 0; i < length; ++i)
            grid.back().push_back(makeItem(parent));
    }
    return grid;
}

TEST(ModelTreeItemTest, RowsFirstThenColumns)
{
    Ptr item = makeItem();
    EXPECT_FALSE(item->insertColumns(0, 1)) << "no rows yet";
    ASSERT_TRUE(item->insertRows(0, 3));
    EXPECT_EQ(item->getRowCount(), 3);
    EXPECT_EQ(item->getColumnCount(), 0);
    EXPECT_EQ(item->getChild(0, 0), nullptr);
    ASSERT_TRUE(item->insertColumns(0, 2));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(item->getChild(r, c)->getParent(), item);
    EXPECT_EQ(item->getIndex(), std::make_pair(0, 0)) << "a root";

    Ptr grid = makeItem();
    ASSERT_TRUE(grid->insertRows(0, 2));
    ASSERT_TRUE(grid->insertColumns(0, 3));
    const Ptr oldRow1 = grid->getChild(1, 1);
    ASSERT_TRUE(grid->insertRows(1, 1));
    EXPECT_EQ(grid->getChild(2, 1), oldRow1);
    EXPECT_EQ(grid->getChild(2, 1)->getIndex(), std::make_pair(2, 1));
    EXPECT_NE(grid->getChild(1, 2), nullptr);
    EXPECT_FALSE(grid->removeColumns(2, 2));
    ASSERT_TRUE(grid->removeColumns(1, 2));
    EXPECT_EQ(grid->getColumnCount(), 1);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(grid->getChild(r, 1), nullptr);
    EXPECT_FALSE(grid->removeRows(3, 1));
    EXPECT_FALSE(grid->removeRows(-1, 1));

    Ptr single = makeItem();
    single->insertRows(0, 1);
    single->insertColumns(0, 1);
    EXPECT_EQ(single->getChild(-1, 0), nullptr);
    EXPECT_EQ(single->getChild(0, 5), nullptr);
}

TEST(ModelTreeItemTest, ItemTakingInsertsCheckEveryGivenRow)
{
    Ptr empty = makeItem();
    EXPECT_FALSE(empty->insertColumns(0, 2, gridOf(empty, {3})));
    EXPECT_EQ(empty->getRowCount(), 0);
    EXPECT_TRUE(empty->insertColumns(0, 2, gridOf(empty, {2, 2})));
    EXPECT_EQ(empty->getRowCount(), 2);
    EXPECT_EQ(empty->getColumnCount(), 2);

    Ptr two = makeItem();
    two->insertRows(0, 1);
    two->insertColumns(0, 2);
    EXPECT_FALSE(two->insertRows(0, 1, gridOf(two, {3})));
    EXPECT_FALSE(two->insertRows(0, 2, gridOf(two, {2, 1}))) << "a later row shorter than the first";
    EXPECT_FALSE(two->insertRows(0, 2, gridOf(two, {2, 3})));
    EXPECT_FALSE(two->insertRows(0, 3, gridOf(two, {2, 2}))) << "fewer rows than asked for";
    EXPECT_FALSE(two->insertColumns(0, 1, gridOf(two, {1, 1}))) << "one given row per row";
    EXPECT_FALSE(two->insertColumns(0, 2, gridOf(two, {2}).empty() ? ModelTreeItemBase::Grid{} : ModelTreeItemBase::Grid{}));
    EXPECT_EQ(two->getRowCount(), 1);
    auto rows = gridOf(two, {2, 2});
    EXPECT_TRUE(two->insertRows(1, 2, rows));
    EXPECT_EQ(two->getChild(2, 1), rows[1][1]) << "shared, not copied";
    EXPECT_FALSE(two->insertColumns(1, 1, gridOf(two, {1, 2, 1})));
    EXPECT_EQ(two->getColumnCount(), 2);
}

TEST(ModelTreeItemTest, RoleNamesAreCopied)
{
    Ptr item = makeItem();
    {
        std::string role = "transient";
        item->setData(5, role);
    }
    EXPECT_EQ(item->getData("transient").getInt32(0), 5);
    EXPECT_TRUE(item->getData("other").isEmpty());
    Ptr orphan;
    {
        Ptr parent = makeItem();
        parent->insertRows(0, 1);
        parent->insertColumns(0, 1);
        orphan = parent->getChild(0, 0);
    }
    EXPECT_EQ(orphan->getParent(), nullptr);
    EXPECT_EQ(orphan->getIndex(), std::make_pair(0, 0));
}

TEST(ModelTreeItemTest, BuildsWithAssertionsTrackLiveItems)
{
    Ptr item = makeItem();
    const ModelTreeItemBase* address = item.get();
    EXPECT_TRUE(ModelTreeItemBase::isAlive(address));
    item.reset();
#ifndef NDEBUG
    EXPECT_FALSE(ModelTreeItemBase::isAlive(address)) << "a tree index to it would be caught";
#endif
}

TEST(ModelItemsTreeTest, ColumnsOnlyAfterRows)
{
    ModelItemsTree tree;
    ModelChecker checker(tree);
    NotificationRecorder recorder(tree);
    EXPECT_EQ(tree.getRowCount({}), 0);
    EXPECT_EQ(tree.getColumnCount({}), 0);
    EXPECT_FALSE(tree.hasChildren({}));
    EXPECT_FALSE(tree.insertColumns(0, 1, {}));
    EXPECT_FALSE(tree.insertColumns(-1, 1, {}));
    EXPECT_TRUE(recorder.lines().empty());
    ASSERT_TRUE(tree.insertRows(0, 2, {}));
    EXPECT_FALSE(tree.getIndex(0, 0, {}).isValid());
    EXPECT_FALSE(tree.insertColumns(-1, 1, {}));
    ASSERT_TRUE(tree.insertColumns(0, 1, {}));
    EXPECT_TRUE(tree.getIndex(0, 0, {}).isValid());
    EXPECT_EQ(recorder.take(), (std::vector<std::string>{"beginInsertRows root 0 1", "endInsertRows root 0 1",
                                                         "beginInsertColumns root 0 0", "endInsertColumns root 0 0"}));

    ModelItemsTree grid(2, 3);
    EXPECT_EQ(grid.getRowCount({}), 2);
    EXPECT_EQ(grid.getColumnCount({}), 3);
    EXPECT_TRUE(grid.getIndex(1, 2, {}).isValid());
    EXPECT_EQ(grid.getRowCount(tree.getIndex(0, 0, {})), 0) << "an index of another model";
    EXPECT_EQ(grid.getItem(tree.getIndex(0, 0, {})), grid.getItem({}));
    EXPECT_TRUE(checker.ok()) << checker.errors().front();
}

TEST(ModelItemsTreeTest, DataParentsAndReset)
{
    ModelItemsTree tree(1, 3);
    ModelChecker checker(tree);
    NotificationRecorder recorder(tree);
    const ModelIndex top = tree.getIndex(0, 2, {});
    ASSERT_TRUE(tree.setData(tree.getIndex(0, 0, {}), 42, Role::Display));
    EXPECT_EQ(tree.getIndex(0, 0, {}).getData(Role::Display).getInt32(0), 42);
    EXPECT_EQ(recorder.take(), (std::vector<std::string>{"dataChanged 0,0 0,0"}));
    EXPECT_FALSE(tree.setData({}, 1, Role::Display)) << "the root takes no data";
    EXPECT_FALSE(tree.getParent(top).isValid());

    ASSERT_TRUE(tree.insertRows(0, 2, top));
    ASSERT_TRUE(tree.insertColumns(0, 1, top));
    const ModelIndex child = tree.getIndex(1, 0, top);
    EXPECT_EQ(tree.getParent(child), top);
    EXPECT_EQ(tree.getParent(child).getInternalPointer(), top.getInternalPointer());

    recorder.clear();
    tree.reset();
    EXPECT_EQ(recorder.take(), (std::vector<std::string>{"beginReset", "endReset"}));
    EXPECT_EQ(tree.getRowCount({}), 0);
    EXPECT_TRUE(checker.ok()) << checker.errors().front();
}

TEST(ModelItemsTreeTest, MovesCheckShapesFirstAndRelinkParents)
{
    ModelItemsTree tree(3, 1);
    ModelChecker checker(tree, "id");
    for (int r = 0; r < 3; ++r)
        tree.setData(tree.getIndex(r, 0, {}), std::string(1, static_cast<char>('A' + r)), "id");
    ASSERT_TRUE(tree.moveRows({}, 0, 1, {}, 3));
    std::string order;
    for (int r = 0; r < 3; ++r)
        order += tree.getIndex(r, 0, {}).getData("id").getAsString("");
    EXPECT_EQ(order, "BCA");

    // A parent whose children have two columns cannot take rows of one column.
    const ModelIndex wide = tree.getIndex(0, 0, {});
    ASSERT_TRUE(tree.insertRows(0, 1, wide));
    ASSERT_TRUE(tree.insertColumns(0, 2, wide));
    NotificationRecorder recorder(tree);
    EXPECT_FALSE(tree.moveRows({}, 1, 1, wide, 0));
    EXPECT_TRUE(recorder.lines().empty()) << "a refused move announces nothing";
    EXPECT_EQ(tree.getRowCount({}), 3) << "and loses nothing";
    EXPECT_FALSE(tree.moveColumns(wide, 0, 1, {}, 0)) << "one row against three";
    EXPECT_TRUE(recorder.lines().empty());
    EXPECT_FALSE(tree.moveRows({}, 0, 1, {}, 5));
    EXPECT_FALSE(tree.moveRows({}, 2, 2, {}, 0));

    // Moved items name their new parent.
    const ModelIndex target = tree.getIndex(1, 0, {});
    ASSERT_TRUE(tree.moveRows({}, 2, 1, target, 0));
    const ModelIndex moved = tree.getIndex(0, 0, tree.getIndex(1, 0, {}));
    EXPECT_EQ(moved.getData("id").getAsString(""), "A");
    EXPECT_EQ(tree.getParent(moved), tree.getIndex(1, 0, {}));
    EXPECT_EQ(tree.getItem(moved)->getParent().get(), tree.getItem(tree.getIndex(1, 0, {})));

    // Columns move within one parent and into a parent of the same height.
    ASSERT_TRUE(tree.insertColumns(2, 1, wide));
    tree.setData(tree.getIndex(0, 0, wide), std::string("x"), "id");
    ASSERT_TRUE(tree.moveColumns(wide, 0, 1, wide, 3));
    EXPECT_EQ(tree.getIndex(0, 2, wide).getData("id").getAsString(""), "x");
    EXPECT_TRUE(checker.ok()) << checker.errors().front();
}

} // namespace
} // namespace F2
