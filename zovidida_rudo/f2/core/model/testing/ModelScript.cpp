#include "f2/core/model/testing/ModelScript.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "f2/core/model/ModelItemsList.h"
#include "f2/core/model/ModelItemsTree.h"
#include "f2/core/model/testing/IdentityOracle.h"
#include "f2/core/model/testing/ModelChecker.h"
#include "f2/core/model/testing/ScriptBytes.h"

namespace F2::testing {

namespace {

constexpr std::string_view kId = "id";
constexpr std::string_view kKey = "key";
constexpr int kMaxSteps = 300;

using Bytes = ScriptBytes;

std::string identityOf(const ModelIndex& index)
{
    return index.getData(kId).getAsString("");
}

// A sort key of a mixed kind; some rows get none.
bool setKey(ModelBase& model, const ModelIndex& index, Bytes& bytes, bool& consistent)
{
    const int kind = bytes.below(8);
    const int v = bytes.next() - 128;
    switch (kind) {
    case 0:
        return false;
    case 1:
        consistent = false;
        return model.setData(index, v == 0 ? std::nan("") : v / 4.0, kKey);
    case 2:
        consistent = false;
        return model.setData(index, fmt::format("s{}", v), kKey);
    case 3:
        consistent = false;
        return model.setData(index, static_cast<unsigned long long>(v + 128) << 56, kKey);
    case 4:
        consistent = false;
        return model.setData(index, static_cast<long long>(v), kKey);
    default:
        return model.setData(index, v, kKey);
    }
}

void collectNodes(const ModelBase& model, const ModelIndex& parent, int depth, std::vector<ModelIndex>& out)
{
    if (depth > 16 || out.size() > 400)
        return;
    const int rows = model.getRowCount(parent);
    const int columns = model.getColumnCount(parent);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const ModelIndex index = model.getIndex(r, c, parent);
            out.push_back(index);
            collectNodes(model, index, depth + 1, out);
        }
    }
}

void gather(std::vector<std::string>& errors, const ModelChecker& checker, const IdentityOracle& oracle,
    const std::string& step)
{
    for (const auto& e : checker.errors())
        errors.push_back(step + ": " + e);
    for (const auto& e : oracle.check())
        errors.push_back(step + ": " + e);
}

} // namespace

std::vector<std::string> RunListScript(const std::uint8_t* data, std::size_t size)
{
    Bytes bytes(data, size);
    ModelItemsList list;
    list.setSortRole(kKey);
    ModelChecker checker(list, std::string(kId));
    IdentityOracle oracle(list, identityOf);
    std::vector<std::string> errors;
    bool consistent = true; // every key so far an int: a strict weak order
    int nextId = 0;
    for (int step = 0; step < kMaxSteps && !bytes.done() && errors.empty(); ++step) {
        const int n = list.getRowCount({});
        const int op = bytes.below(8);
        std::string what;
        switch (op) {
        case 0: {
            const int row = bytes.below(n + 1);
            const int count = 1 + bytes.below(3);
            what = fmt::format("insertRows({}, {})", row, count);
            if (n + count > 64)
                break;
            if (!list.insertRows(row, count, {}))
                errors.push_back(what + " refused");
            for (int i = 0; i < count; ++i) {
                const ModelIndex index = list.getIndex(row + i, 0, {});
                list.setData(index, fmt::format("L{}", nextId++), kId);
                setKey(list, index, bytes, consistent);
            }
            break;
        }
        case 1: {
            if (n == 0)
                break;
            const int row = bytes.below(n);
            const int count = 1 + bytes.below(std::min(3, n - row));
            what = fmt::format("removeRows({}, {})", row, count);
            if (!list.removeRows(row, count, {}))
                errors.push_back(what + " refused");
            break;
        }
        case 2: {
            const int row = bytes.below(n + 1);
            const int count = 1 + bytes.below(3);
            const int destination = bytes.below(n + 2);
            what = fmt::format("moveRows({}, {}, {})", row, count, destination);
            const bool allowed
                = row + count <= n && destination <= n && (destination < row || destination > row + count);
            if (list.moveRows({}, row, count, {}, destination) != allowed)
                errors.push_back(what + (allowed ? " refused" : " accepted"));
            break;
        }
        case 3: {
            const auto order = bytes.below(2) ? ModelBase::Descending : ModelBase::Ascending;
            what = fmt::format("sort({})", static_cast<int>(order));
            std::vector<int> heldRows;
            for (std::size_t i = 0; i < oracle.size(); ++i)
                heldRows.push_back(oracle.at(i).getRow());
            std::vector<std::pair<std::string, ModelValue>> before;
            for (int r = 0; r < n; ++r) {
                const ModelIndex index = list.getIndex(r, 0, {});
                before.emplace_back(index.getData(kId).getAsString(""), index.getData(kKey));
            }
            list.sort(0, order);
            // The list keeps persistent indexes on their row numbers through a sort.
            for (std::size_t i = 0; i < oracle.size(); ++i)
                if (oracle.at(i).getRow() != heldRows[i])
                    errors.push_back(what + ": a persistent index left its row");
            if (n >= 2) {
                std::vector<bool> seen(static_cast<std::size_t>(n), false);
                for (int r = 0; r < n; ++r) {
                    const int now = list.getRowBeforeLayoutChanged(r, {});
                    if (now < 0 || now >= n || seen[static_cast<std::size_t>(now)])
                        errors.push_back(what + ": the row map is not a permutation");
                    else
                        seen[static_cast<std::size_t>(now)] = true;
                }
            }
            if (consistent) {
                std::vector<std::pair<std::string, ModelValue>> expected = before;
                std::stable_sort(expected.begin(), expected.end(), [order](const auto& a, const auto& b) {
                    const bool ha = !a.second.isEmpty();
                    const bool hb = !b.second.isEmpty();
                    if (order == ModelBase::Descending)
                        return ha && (!hb || a.second.getInt32(0) > b.second.getInt32(0));
                    return hb && (!ha || a.second.getInt32(0) < b.second.getInt32(0));
                });
                for (int r = 0; r < n; ++r)
                    if (list.getIndex(r, 0, {}).getData(kId).getAsString("")
                        != expected[static_cast<std::size_t>(r)].first)
                        errors.push_back(fmt::format("{}: row {} out of the stable order", what, r));
            }
            oracle.rebase();
            break;
        }
        case 4: {
            if (bytes.below(8) == 0) {
                what = "reset()";
                list.reset();
                consistent = true;
            } else if (n > 0) {
                const int row = bytes.below(n);
                what = fmt::format("setData({})", row);
                setKey(list, list.getIndex(row, 0, {}), bytes, consistent);
            }
            break;
        }
        default:
            if (n > 0) {
                const int row = bytes.below(n);
                what = fmt::format("hold({})", row);
                if (oracle.size() < 64)
                    oracle.hold(list.getIndex(row, 0, {}));
            }
            break;
        }
        gather(errors, checker, oracle, fmt::format("step {} {}", step, what));
    }
    return errors;
}

std::vector<std::string> RunTreeScript(const std::uint8_t* data, std::size_t size)
{
    Bytes bytes(data, size);
    ModelItemsTree tree;
    ModelChecker checker(tree, std::string(kId));
    IdentityOracle oracle(tree, identityOf);
    std::vector<std::string> errors;
    int nextId = 0;
    const auto label = [&](const ModelIndex& parent, int row, int rowCount, int column, int columnCount) {
        for (int r = row; r < row + rowCount; ++r)
            for (int c = column; c < column + columnCount; ++c)
                tree.setData(tree.getIndex(r, c, parent), fmt::format("T{}", nextId++), kId);
    };
    for (int step = 0; step < kMaxSteps && !bytes.done() && errors.empty(); ++step) {
        std::vector<ModelIndex> nodes;
        collectNodes(tree, {}, 0, nodes);
        nodes.emplace_back(); // the root
        const auto pick = [&] { return nodes[static_cast<std::size_t>(bytes.below(static_cast<int>(nodes.size())))]; };
        const bool full = nodes.size() > 150;
        const int op = bytes.below(8);
        std::string what;
        const ModelIndex parent = pick();
        const int rows = tree.getRowCount(parent);
        const int columns = tree.getColumnCount(parent);
        switch (op) {
        case 0: {
            const int row = bytes.below(rows + 1);
            const int count = 1 + bytes.below(2);
            what = fmt::format("insertRows({}, {}, {})", row, count, describe(parent));
            if (full)
                break;
            if (!tree.insertRows(row, count, parent))
                errors.push_back(what + " refused");
            label(parent, row, count, 0, columns);
            break;
        }
        case 1: {
            const int column = bytes.below(columns + 1);
            what = fmt::format("insertColumns({}, 1, {})", column, describe(parent));
            if (full)
                break;
            if (tree.insertColumns(column, 1, parent) != (rows > 0))
                errors.push_back(what + " answered wrongly");
            label(parent, 0, rows, column, rows > 0 ? 1 : 0);
            break;
        }
        case 2: {
            if (rows == 0)
                break;
            const int row = bytes.below(rows);
            const int count = 1 + bytes.below(std::min(2, rows - row));
            what = fmt::format("removeRows({}, {}, {})", row, count, describe(parent));
            if (!tree.removeRows(row, count, parent))
                errors.push_back(what + " refused");
            break;
        }
        case 3: {
            if (rows == 0 || columns == 0)
                break;
            const int column = bytes.below(columns);
            what = fmt::format("removeColumns({}, 1, {})", column, describe(parent));
            if (!tree.removeColumns(column, 1, parent))
                errors.push_back(what + " refused");
            break;
        }
        case 4: {
            const ModelIndex destination = pick();
            const int row = bytes.below(rows + 1);
            const int count = 1 + bytes.below(2);
            const int to = bytes.below(tree.getRowCount(destination) + 2);
            what = fmt::format("moveRows({}, {}, {}, {}, {})", describe(parent), row, count, describe(destination), to);
            tree.moveRows(parent, row, count, destination, to);
            break;
        }
        case 5: {
            const ModelIndex destination = pick();
            const int column = bytes.below(columns + 1);
            const int to = bytes.below(tree.getColumnCount(destination) + 2);
            what = fmt::format("moveColumns({}, {}, 1, {}, {})", describe(parent), column, describe(destination), to);
            tree.moveColumns(parent, column, 1, destination, to);
            break;
        }
        case 6:
            if (bytes.below(16) == 0) {
                what = "reset()";
                tree.reset();
                break;
            }
            [[fallthrough]];
        default:
            if (parent.isValid() && oracle.size() < 64) {
                what = fmt::format("hold({})", describe(parent));
                oracle.hold(parent);
            }
            break;
        }
        gather(errors, checker, oracle, fmt::format("step {} {}", step, what));
    }
    return errors;
}

} // namespace F2::testing
