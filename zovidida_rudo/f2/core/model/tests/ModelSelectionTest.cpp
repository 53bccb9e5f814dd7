#include "f2/core/model/ModelSelection.h"

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "f2/core/model/ModelItemsTree.h"
#include "f2/core/model/testing/SelectionScript.h"
#include "mv/utils/log/testing/LogCapture.h"

namespace F2 {
namespace {

struct Rect {
    int top, left, bottom, right;
    friend bool operator==(const Rect&, const Rect&) = default;
};

std::ostream& operator<<(std::ostream& out, const Rect& r)
{
    return out << "(" << r.top << "," << r.left << ")-(" << r.bottom << "," << r.right << ")";
}

// A table model with a selection, and a log of the selection's signals.
class SelectionFixture : public ::testing::Test {
protected:
    void make(int rows, int columns)
    {
        model = std::make_unique<ModelItemsTree>(rows, columns);
        selection = std::make_unique<ModelSelection>(model.get());
        connections.connect(selection->selectItemsSignal,
            [this](const ModelIndex& a, const ModelIndex& b) { signals.push_back("select " + text(a, b)); });
        connections.connect(selection->unselectItemsSignal,
            [this](const ModelIndex& a, const ModelIndex& b) { signals.push_back("unselect " + text(a, b)); });
    }
    static std::string text(const ModelIndex& a, const ModelIndex& b)
    {
        return std::to_string(a.getRow()) + "," + std::to_string(a.getColumn()) + " " + std::to_string(b.getRow()) + ","
            + std::to_string(b.getColumn());
    }
    ModelIndex at(int r, int c) const { return model->getIndex(r, c, {}); }
    void select(int t, int l, int b, int r) { selection->select(at(t, l), at(b, r)); }
    void unselect(int t, int l, int b, int r) { selection->unselect(at(t, l), at(b, r)); }
    std::vector<Rect> ranges() const
    {
        std::vector<Rect> out;
        for (const auto& range : selection->getRanges())
            out.push_back({ range.topLeft.getRow(), range.topLeft.getColumn(), range.bottomRight.getRow(),
                range.bottomRight.getColumn() });
        return out;
    }
    std::string selectedRows() const
    {
        std::string out;
        for (int r = 0; r < model->getRowCount({}); ++r)
            out += selection->isSelected(at(r, 0)) ? '#' : '.';
        return out;
    }

    std::unique_ptr<ModelItemsTree> model;
    std::unique_ptr<ModelSelection> selection;
    std::vector<std::string> signals;
    connection_manager connections;
};

TEST_F(SelectionFixture, SelectingMergesOnlyRangesThatLineUp)
{
    struct Case {
        const char* name;
        std::vector<Rect> selects;
        std::vector<Rect> stored;
    };
    const std::vector<Case> cases = {
        { "same cell twice", { { 1, 1, 1, 1 }, { 1, 1, 1, 1 } }, { { 1, 1, 1, 1 } } },
        { "row below a column block", { { 0, 0, 2, 0 }, { 3, 0, 3, 0 } }, { { 0, 0, 3, 0 } } },
        { "cell beside a cell", { { 0, 0, 0, 0 }, { 0, 1, 0, 1 } }, { { 0, 0, 0, 1 } } },
        { "spans differ", { { 0, 0, 0, 0 }, { 0, 1, 0, 1 }, { 1, 1, 1, 1 } }, { { 0, 0, 0, 1 }, { 1, 1, 1, 1 } } },
        { "larger block around", { { 1, 1, 2, 2 }, { 0, 0, 3, 3 } }, { { 0, 0, 3, 3 } } },
        { "overlapping same columns", { { 0, 0, 3, 1 }, { 2, 0, 5, 1 } }, { { 0, 0, 5, 1 } } },
        { "not touching", { { 0, 0, 0, 0 }, { 2, 0, 2, 0 } }, { { 0, 0, 0, 0 }, { 2, 0, 2, 0 } } },
    };
    for (const auto& c : cases) {
        make(6, 4);
        for (const Rect& r : c.selects)
            select(r.top, r.left, r.bottom, r.right);
        EXPECT_EQ(ranges(), c.stored) << c.name;
    }
}

TEST_F(SelectionFixture, SignalsNameOnlyTheCallersCorners)
{
    make(10, 1);
    select(0, 0, 2, 0);
    select(3, 0, 3, 0);
    select(3, 0, 3, 0); // covered already: nothing
    unselect(5, 0, 9, 0);
    unselect(1, 0, 1, 0);
    EXPECT_EQ(ranges(), (std::vector<Rect> { { 0, 0, 0, 0 }, { 2, 0, 3, 0 } }));
    EXPECT_EQ(signals, (std::vector<std::string> { "select 0,0 2,0", "select 3,0 3,0", "unselect 1,0 1,0" }));
}

TEST_F(SelectionFixture, UnselectingCutsStoredRangesIntoPieces)
{
    struct Case {
        const char* name;
        Rect selected;
        Rect removed;
        std::vector<Rect> pieces;
    };
    const std::vector<Case> cases = {
        { "middle row of a column", { 0, 0, 9, 0 }, { 5, 0, 5, 0 }, { { 0, 0, 4, 0 }, { 6, 0, 9, 0 } } },
        { "centre of 3x3", { 0, 0, 2, 2 }, { 1, 1, 1, 1 },
            { { 0, 0, 0, 2 }, { 2, 0, 2, 2 }, { 1, 0, 1, 0 }, { 1, 2, 1, 2 } } },
        { "top edge", { 0, 0, 2, 2 }, { 0, 0, 0, 2 }, { { 1, 0, 2, 2 } } },
        { "whole block", { 1, 1, 2, 2 }, { 0, 0, 3, 3 }, {} },
        { "other columns untouched", { 0, 2, 3, 3 }, { 1, 0, 1, 1 }, { { 0, 2, 3, 3 } } },
    };
    for (const auto& c : cases) {
        make(10, 4);
        select(c.selected.top, c.selected.left, c.selected.bottom, c.selected.right);
        signals.clear();
        unselect(c.removed.top, c.removed.left, c.removed.bottom, c.removed.right);
        EXPECT_EQ(ranges(), c.pieces) << c.name;
        const bool changed = c.pieces.size() != 1 || !(c.pieces.front() == c.selected);
        EXPECT_EQ(signals.size(), changed ? 1u : 0u) << c.name;
    }
}

TEST_F(SelectionFixture, AGrownRangeInsideAStoredOneKeepsTheStoredRange)
{
    // Stored: a small block, then a wide block; the small one is then carried inside the wide
    // one (as the model's persistent indexes may do). A new row joins the small block, and the
    // grown range lies inside the wide block: no selected cell may go.
    make(5, 4);
    select(4, 1, 4, 2);
    select(0, 0, 2, 3);
    model->changePersistentIndices({ at(4, 1), at(4, 2) }, { at(1, 1), at(1, 2) });
    ASSERT_EQ(ranges(), (std::vector<Rect> { { 1, 1, 1, 2 }, { 0, 0, 2, 3 } }));
    signals.clear();
    select(2, 1, 2, 2);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_TRUE(selection->isSelected(at(r, c))) << r << "," << c;
    EXPECT_EQ(ranges(), (std::vector<Rect> { { 0, 0, 2, 3 } }));
    EXPECT_TRUE(signals.empty()) << "nothing new was selected";
}

TEST_F(SelectionFixture, WrongAndInvalidRanges)
{
    make(4, 4);
    testing::LogCapture log;
    select(2, 2, 1, 1);
    selection->select(at(0, 0), ModelIndex());
    EXPECT_TRUE(selection->isEmpty());
    EXPECT_FALSE(selection->isSelected(at(2, 2), at(1, 1)));
    EXPECT_EQ(log.count("Wrong range for 'ModelSelection::select'!", spdlog::level::err), 1);
    EXPECT_EQ(log.count("Wrong range for 'ModelSelection::isSelected'!", spdlog::level::err), 1);
    EXPECT_TRUE(signals.empty());
}

TEST_F(SelectionFixture, UnselectAllEndsOnCornersOutOfOrder)
{
    make(6, 1);
    select(2, 0, 4, 0);
    select(0, 0, 0, 0);
    // Swap the corners of the first range behind the selection's back.
    model->changePersistentIndices({ at(2, 0), at(4, 0) }, { at(4, 0), at(2, 0) });
    ASSERT_GT(selection->getRanges().front().topLeft.getRow(), selection->getRanges().front().bottomRight.getRow());
    selection->unselectAll();
    EXPECT_TRUE(selection->isEmpty());
}

TEST_F(SelectionFixture, WholeLevelsAndQueries)
{
    make(3, 2);
    EXPECT_FALSE(selection->isSelectedAll({}));
    selection->selectAll();
    EXPECT_TRUE(selection->isSelectedAll({}));
    EXPECT_EQ(signals, std::vector<std::string> { "select 0,0 2,1" });
    selection->unselectAll();
    EXPECT_TRUE(selection->isEmpty());
    select(1, 1, 1, 1);
    EXPECT_TRUE(selection->isSelectedInRow(at(1, 0)));
    EXPECT_FALSE(selection->isSelectedInRow(at(0, 0)));
    EXPECT_TRUE(selection->isSelectedInColumn(at(2, 1)));
    EXPECT_FALSE(selection->isSelectedInColumn(at(2, 0)));
    // Two touching ranges that do not line up are not one selected block.
    select(2, 0, 2, 0);
    EXPECT_FALSE(selection->isSelected(at(1, 0), at(2, 1)));

    make(0, 0);
    EXPECT_EQ(selection->getLastRow({}), 0);
    EXPECT_EQ(selection->getLastColumn({}), 0);
    EXPECT_FALSE(selection->isSelectedAll({}));
}

TEST_F(SelectionFixture, WithoutKeepSelectionEveryStructuralChangeClears)
{
    const std::vector<std::pair<const char*, std::function<void(ModelItemsTree&)>>> changes = {
        { "insert rows", [](ModelItemsTree& m) { m.insertRows(1, 1, {}); } },
        { "remove rows", [](ModelItemsTree& m) { m.removeRows(7, 1, {}); } },
        { "move rows", [](ModelItemsTree& m) { m.moveRows({}, 8, 1, {}, 9 + 1); } },
        { "insert columns", [](ModelItemsTree& m) { m.insertColumns(0, 1, {}); } },
        { "remove columns", [](ModelItemsTree& m) { m.removeColumns(1, 1, {}); } },
        { "reset", [](ModelItemsTree& m) { m.reset(); } },
    };
    for (const auto& [name, change] : changes) {
        make(10, 2);
        select(0, 0, 1, 0);
        select(4, 1, 5, 1);
        signals.clear();
        change(*model);
        EXPECT_TRUE(selection->isEmpty()) << name;
        EXPECT_EQ(signals, (std::vector<std::string> { "unselect 0,0 1,0", "unselect 4,1 5,1" })) << name;
    }
}

TEST_F(SelectionFixture, KeepSelectionInsertRemoveAndMoveRows)
{
    struct Case {
        const char* name;
        Rect selected;
        std::function<void(ModelItemsTree&)> change;
        std::string rows;
    };
    const std::vector<Case> cases = {
        // Rows at the insertion point lose their selection, the rest moves with its corners.
        { "insert inside", { 2, 0, 5, 0 }, [](ModelItemsTree& m) { m.insertRows(3, 2, {}); }, "..#....#...." },
        { "insert at the top of the block", { 2, 0, 5, 0 }, [](ModelItemsTree& m) { m.insertRows(2, 1, {}); },
            "....###...." },
        { "append", { 2, 0, 5, 0 }, [](ModelItemsTree& m) { m.insertRows(10, 2, {}); }, "..####......" },
        { "insert reaching past the end", { 7, 0, 9, 0 }, [](ModelItemsTree& m) { m.insertRows(9, 3, {}); },
            ".......##...." },
        { "remove overlapping", { 2, 0, 5, 0 }, [](ModelItemsTree& m) { m.removeRows(4, 4, {}); }, "..##.." },
        { "remove inside", { 0, 0, 9, 0 }, [](ModelItemsTree& m) { m.removeRows(5, 1, {}); }, "#########" },
        { "move selected rows down", { 2, 0, 3, 0 }, [](ModelItemsTree& m) { m.moveRows({}, 2, 2, {}, 8); },
            "......##.." },
        { "move unselected rows into a selected block", { 4, 0, 9, 0 },
            [](ModelItemsTree& m) { m.moveRows({}, 2, 2, {}, 8); }, "..####..##" },
        // One stored range meets both the moved block and the destination.
        { "block and destination in one range", { 0, 0, 9, 0 }, [](ModelItemsTree& m) { m.moveRows({}, 2, 2, {}, 8); },
            "##########" },
        { "part of a range moved into itself", { 1, 0, 6, 0 }, [](ModelItemsTree& m) { m.moveRows({}, 5, 3, {}, 3); },
            ".####.##.." },
        { "move up past a block", { 0, 0, 1, 0 }, [](ModelItemsTree& m) { m.moveRows({}, 6, 2, {}, 1); },
            "#..#......" },
    };
    for (const auto& c : cases) {
        make(10, 1);
        selection->setKeepSelection(true);
        select(c.selected.top, c.selected.left, c.selected.bottom, c.selected.right);
        signals.clear();
        c.change(*model);
        EXPECT_EQ(selectedRows(), c.rows) << c.name;
    }
}

TEST_F(SelectionFixture, KeepSelectionRemovalLeavesTwoRanges)
{
    make(10, 1);
    selection->setKeepSelection(true);
    select(0, 0, 9, 0);
    signals.clear();
    model->removeRows(5, 1, {});
    EXPECT_EQ(ranges(), (std::vector<Rect> { { 0, 0, 4, 0 }, { 5, 0, 8, 0 } }));
    EXPECT_FALSE(selection->isSelected(at(0, 0), at(8, 0)));
    EXPECT_EQ(signals, std::vector<std::string> { "unselect 5,0 5,0" }) << "sent while the row still exists";
}

TEST_F(SelectionFixture, KeepSelectionMovesColumnsAndJoinsAfterwards)
{
    make(2, 6);
    selection->setKeepSelection(true);
    select(0, 0, 1, 5);
    signals.clear();
    ASSERT_TRUE(model->moveColumns({}, 1, 2, {}, 5));
    EXPECT_EQ(ranges(), (std::vector<Rect> { { 0, 0, 1, 5 } })) << "the pieces are joined again";
    EXPECT_TRUE(signals.empty()) << "cutting and joining around a move fire nothing";
}

TEST_F(SelectionFixture, LayoutChangesAndResetsClearEvenWhenKept)
{
    make(4, 2);
    selection->setKeepSelection(true);
    select(0, 0, 1, 1);
    model->reset();
    EXPECT_TRUE(selection->isEmpty());
}

// Random scripts checked against a grid of flags; the fuzz target runs the same scripts.
TEST(SelectionPropertyTest, RandomScriptsHoldExactlyTheOracleCells)
{
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        std::mt19937 random(seed);
        std::vector<std::uint8_t> bytes(600);
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(random());
        const auto errors = testing::RunSelectionScript(bytes.data(), bytes.size());
        ASSERT_TRUE(errors.empty()) << "seed " << seed << ": " << errors.front();
    }
}

} // namespace
} // namespace F2
