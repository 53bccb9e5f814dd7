#include "f2/core/model/testing/SelectionScript.h"

#include <algorithm>

#include <fmt/format.h>

#include "f2/core/model/ModelItemsTree.h"
#include "f2/core/model/ModelSelection.h"
#include "f2/core/model/testing/ScriptBytes.h"

namespace F2::testing {

namespace {

constexpr int kMaxSteps = 200;
constexpr int kMaxSide = 12;

using Grid = std::vector<std::vector<bool>>;

// The cells the selection ought to hold, changed the way the selection is told to change.
struct CellOracle {
    Grid cells;

    int rows() const { return static_cast<int>(cells.size()); }
    int columns() const { return cells.empty() ? 0 : static_cast<int>(cells.front().size()); }
    void fill(int top, int left, int bottom, int right, bool on)
    {
        for (int r = top; r <= bottom; ++r)
            for (int c = left; c <= right; ++c)
                cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = on;
    }
    void clear() { fill(0, 0, rows() - 1, columns() - 1, false); }
    void insertRows(int at, int count)
    {
        cells.insert(cells.begin() + at, static_cast<std::size_t>(count), std::vector<bool>(columns(), false));
    }
    void removeRows(int at, int count) { cells.erase(cells.begin() + at, cells.begin() + at + count); }
    void moveRows(int first, int count, int destination)
    {
        Grid block(cells.begin() + first, cells.begin() + first + count);
        cells.erase(cells.begin() + first, cells.begin() + first + count);
        const int at = destination > first ? destination - count : destination;
        cells.insert(cells.begin() + at, block.begin(), block.end());
    }
    void insertColumns(int at, int count)
    {
        for (auto& row : cells)
            row.insert(row.begin() + at, static_cast<std::size_t>(count), false);
    }
    void removeColumns(int at, int count)
    {
        for (auto& row : cells)
            row.erase(row.begin() + at, row.begin() + at + count);
    }
    void moveColumns(int first, int count, int destination)
    {
        for (auto& row : cells) {
            std::vector<bool> block(row.begin() + first, row.begin() + first + count);
            row.erase(row.begin() + first, row.begin() + first + count);
            const int at = destination > first ? destination - count : destination;
            row.insert(row.begin() + at, block.begin(), block.end());
        }
    }
};

} // namespace

std::vector<std::string> RunSelectionScript(const std::uint8_t* data, std::size_t size)
{
    ScriptBytes bytes(data, size);
    const int startRows = 1 + bytes.below(8);
    const int startColumns = 1 + bytes.below(5);
    ModelItemsTree model(startRows, startColumns);
    ModelSelection selection(&model);
    CellOracle oracle;
    oracle.cells.assign(static_cast<std::size_t>(startRows), std::vector<bool>(startColumns, false));
    std::vector<std::string> errors;

    ModelIndex expectedTopLeft;
    ModelIndex expectedBottomRight;
    int signals = 0;
    bool wrongCorners = false;
    connection_manager connections;
    const auto check = [&](const ModelIndex& a, const ModelIndex& b) {
        ++signals;
        if (a != expectedTopLeft || b != expectedBottomRight)
            wrongCorners = true;
    };
    connections.connect(selection.selectItemsSignal, check);

    const auto index = [&](int r, int c) { return model.getIndex(r, c, {}); };
    for (int step = 0; step < kMaxSteps && !bytes.done() && errors.empty(); ++step) {
        const int rows = model.getRowCount({});
        const int columns = model.getColumnCount({});
        std::string what;
        switch (bytes.below(12)) {
        case 0:
        case 1:
        case 2: {
            const int r1 = bytes.below(rows);
            const int c1 = bytes.below(columns);
            const int r2 = r1 + bytes.below(rows - r1);
            const int c2 = c1 + bytes.below(columns - c1);
            what = fmt::format("select({},{} {},{})", r1, c1, r2, c2);
            expectedTopLeft = index(r1, c1);
            expectedBottomRight = index(r2, c2);
            signals = 0;
            selection.select(expectedTopLeft, expectedBottomRight);
            bool adds = false;
            for (int r = r1; r <= r2; ++r)
                for (int c = c1; c <= c2; ++c)
                    adds = adds || !oracle.cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
            oracle.fill(r1, c1, r2, c2, true);
            // Merging ranges without adding cells may still announce the caller's corners.
            if (signals > 1 || (adds && signals != 1))
                errors.push_back(fmt::format(
                    "{}: {} select signals for a select that {} cells", what, signals, adds ? "adds" : "adds no"));
            if (wrongCorners)
                errors.push_back(what + ": the signal named other corners than the caller's");
            break;
        }
        case 3: {
            const int r1 = bytes.below(rows);
            const int c1 = bytes.below(columns);
            const int r2 = r1 + bytes.below(rows - r1);
            const int c2 = c1 + bytes.below(columns - c1);
            what = fmt::format("unselect({},{} {},{})", r1, c1, r2, c2);
            selection.unselect(index(r1, c1), index(r2, c2));
            oracle.fill(r1, c1, r2, c2, false);
            break;
        }
        case 4:
            what = "unselectAll";
            selection.unselectAll();
            oracle.clear();
            break;
        case 5: {
            const int at = bytes.below(rows + 1);
            const int count = 1 + bytes.below(3);
            what = fmt::format("insertRows({}, {})", at, count);
            if (rows + count > kMaxSide)
                break;
            if (selection.isKeepSelection()) {
                if (at < rows)
                    oracle.fill(at, 0, std::min(at + count - 1, rows - 1), columns - 1, false);
            } else {
                oracle.clear();
            }
            model.insertRows(at, count, {});
            oracle.insertRows(at, count);
            break;
        }
        case 6: {
            const int at = bytes.below(rows);
            const int count = 1 + bytes.below(std::min(3, rows - at));
            what = fmt::format("removeRows({}, {})", at, count);
            if (count >= rows)
                break;
            if (!selection.isKeepSelection())
                oracle.clear();
            model.removeRows(at, count, {});
            oracle.removeRows(at, count);
            break;
        }
        case 7: {
            const int first = bytes.below(rows);
            const int count = 1 + bytes.below(rows - first);
            const int destination = bytes.below(rows + 1);
            what = fmt::format("moveRows({}, {}, {})", first, count, destination);
            if (destination >= first && destination <= first + count)
                break;
            if (!selection.isKeepSelection())
                oracle.clear();
            if (!model.moveRows({}, first, count, {}, destination))
                errors.push_back(what + " refused");
            oracle.moveRows(first, count, destination);
            break;
        }
        case 8: {
            const int at = bytes.below(columns + 1);
            const int count = 1 + bytes.below(2);
            what = fmt::format("insertColumns({}, {})", at, count);
            if (columns + count > kMaxSide)
                break;
            if (selection.isKeepSelection()) {
                if (at < columns)
                    oracle.fill(0, at, rows - 1, std::min(at + count - 1, columns - 1), false);
            } else {
                oracle.clear();
            }
            model.insertColumns(at, count, {});
            oracle.insertColumns(at, count);
            break;
        }
        case 9: {
            const int at = bytes.below(columns);
            const int count = 1 + bytes.below(std::min(2, columns - at));
            what = fmt::format("removeColumns({}, {})", at, count);
            if (count >= columns)
                break;
            if (!selection.isKeepSelection())
                oracle.clear();
            model.removeColumns(at, count, {});
            oracle.removeColumns(at, count);
            break;
        }
        case 10: {
            const int first = bytes.below(columns);
            const int count = 1 + bytes.below(columns - first);
            const int destination = bytes.below(columns + 1);
            what = fmt::format("moveColumns({}, {}, {})", first, count, destination);
            if (destination >= first && destination <= first + count)
                break;
            if (!selection.isKeepSelection())
                oracle.clear();
            if (!model.moveColumns({}, first, count, {}, destination))
                errors.push_back(what + " refused");
            oracle.moveColumns(first, count, destination);
            break;
        }
        default:
            what = "keepSelection";
            selection.setKeepSelection(!selection.isKeepSelection());
            break;
        }
        if (oracle.rows() != model.getRowCount({}) || oracle.columns() != model.getColumnCount({})) {
            errors.push_back(fmt::format("{}: the grid is {}x{}, the model {}x{}", what, oracle.rows(),
                oracle.columns(), model.getRowCount({}), model.getColumnCount({})));
            break;
        }
        for (int r = 0; r < oracle.rows(); ++r) {
            for (int c = 0; c < oracle.columns(); ++c) {
                const bool expected = oracle.cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
                if (selection.isSelected(index(r, c)) != expected)
                    errors.push_back(
                        fmt::format("step {} {}: cell {},{} is {}selected", step, what, r, c, expected ? "not " : ""));
            }
        }
    }
    return errors;
}

} // namespace F2::testing
