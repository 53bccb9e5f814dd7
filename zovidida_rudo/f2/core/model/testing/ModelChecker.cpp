#include "f2/core/model/testing/ModelChecker.h"

#include <fmt/format.h>

namespace F2::testing {

std::string describe(const ModelIndex& index)
{
    if (!index.isValid())
        return "root";
    return fmt::format("{},{}", index.getRow(), index.getColumn());
}

ModelChecker::ModelChecker(ModelBase& model, std::string identityRole)
    : m_model(model)
    , m_identityRole(std::move(identityRole))
{
    const auto range = [this](const char* kind, bool rows, bool insert) {
        return [this, kind, rows, insert](const ModelIndex& parent, int first, int last) {
            Open open;
            open.kind = kind;
            open.parent = parent;
            open.first = first;
            open.last = last;
            open.countBefore = rows ? m_model.getRowCount(parent) : m_model.getColumnCount(parent);
            if (rows)
                open.rowsBefore = rowsOf(parent);
            if (first < 0 || last < first)
                fail(fmt::format("{}: bad range {}..{}", kind, first, last));
            if (!insert && last >= open.countBefore)
                fail(fmt::format("{}: removes {}..{} of {}", kind, first, last, open.countBefore));
            if (insert && first > open.countBefore)
                fail(fmt::format("{}: inserts at {} beyond {}", kind, first, open.countBefore));
            begin(std::move(open));
        };
    };
    const auto rangeEnd = [this](const char* kind, bool rows, bool insert) {
        return [this, kind, rows, insert](const ModelIndex& parent, int first, int last) {
            auto open = end(kind, parent, first, last);
            if (!open)
                return;
            const int count = last - first + 1;
            const int now = rows ? m_model.getRowCount(parent) : m_model.getColumnCount(parent);
            const int expected = open->countBefore + (insert ? count : -count);
            if (now != expected)
                fail(fmt::format("{}: count {} where {} was announced", kind, now, expected));
            if (rows && !m_identityRole.empty()) {
                std::vector<std::string> rowsExpected = open->rowsBefore;
                if (insert) {
                    const std::vector<std::string> rowsNow = rowsOf(parent);
                    for (int i = 0; i < count && first + i < static_cast<int>(rowsNow.size()); ++i)
                        rowsExpected.insert(rowsExpected.begin() + first + i, rowsNow[static_cast<std::size_t>(first + i)]);
                } else if (last < static_cast<int>(rowsExpected.size())) {
                    rowsExpected.erase(rowsExpected.begin() + first, rowsExpected.begin() + last + 1);
                }
                checkRows(kind, rowsExpected, parent);
            }
            checkStructure();
        };
    };
    m_connections.connect(model.beginInsertRowsSignal, range("insertRows", true, true));
    m_connections.connect(model.endInsertRowsSignal, rangeEnd("insertRows", true, true));
    m_connections.connect(model.beginRemoveRowsSignal, range("removeRows", true, false));
    m_connections.connect(model.endRemoveRowsSignal, rangeEnd("removeRows", true, false));
    m_connections.connect(model.beginInsertColumnsSignal, range("insertColumns", false, true));
    m_connections.connect(model.endInsertColumnsSignal, rangeEnd("insertColumns", false, true));
    m_connections.connect(model.beginRemoveColumnsSignal, range("removeColumns", false, false));
    m_connections.connect(model.endRemoveColumnsSignal, rangeEnd("removeColumns", false, false));

    const auto moveBegin = [this](const char* kind, bool rows) {
        return [this, kind, rows](const ModelIndex& source, int first, int last, const ModelIndex& destination, int d) {
            Open open;
            open.kind = kind;
            open.parent = source;
            open.first = first;
            open.last = last;
            open.destination = d;
            open.countBefore = rows ? m_model.getRowCount(source) : m_model.getColumnCount(source);
            open.destinationCountBefore = rows ? m_model.getRowCount(destination) : m_model.getColumnCount(destination);
            if (rows) {
                open.rowsBefore = rowsOf(source);
                open.destinationRowsBefore = rowsOf(destination);
            }
            // Persistent, so that parents moved along with the rows are found again at the end.
            open.sourceParent.emplace(source);
            open.destinationParent.emplace(destination);
            if (!m_model.isMoveAllowed(source, first, last, destination, d, rows))
                fail(fmt::format("{}: announced a move that is not allowed", kind));
            begin(std::move(open));
        };
    };
    const auto moveEnd = [this](const char* kind, bool rows) {
        return [this, kind, rows](const ModelIndex& source, int first, int last, const ModelIndex&, int) {
            auto open = end(kind, source, first, last);
            if (!open)
                return;
            const int count = last - first + 1;
            const ModelIndex sourceNow = *open->sourceParent;
            const ModelIndex destinationNow = *open->destinationParent;
            if (open->parent.isValid() && !sourceNow.isValid())
                fail(fmt::format("{}: source parent lost", kind));
            const auto countOf = [&](const ModelIndex& parent) {
                return rows ? m_model.getRowCount(parent) : m_model.getColumnCount(parent);
            };
            const bool same = sourceNow == destinationNow;
            if (same) {
                if (countOf(sourceNow) != open->countBefore)
                    fail(fmt::format("{}: count changed by a move within one parent", kind));
            } else {
                if (countOf(sourceNow) != open->countBefore - count)
                    fail(fmt::format("{}: source count {} after moving {} of {}", kind, countOf(sourceNow), count,
                                     open->countBefore));
                if (countOf(destinationNow) != open->destinationCountBefore + count)
                    fail(fmt::format("{}: destination count {} after receiving {} on {}", kind,
                                     countOf(destinationNow), count, open->destinationCountBefore));
            }
            if (rows && !m_identityRole.empty() && last < static_cast<int>(open->rowsBefore.size())) {
                std::vector<std::string> block(open->rowsBefore.begin() + first, open->rowsBefore.begin() + last + 1);
                std::vector<std::string> source = open->rowsBefore;
                source.erase(source.begin() + first, source.begin() + last + 1);
                if (same) {
                    const int at = open->destination > last ? open->destination - count : open->destination;
                    source.insert(source.begin() + at, block.begin(), block.end());
                    checkRows(kind, source, sourceNow);
                } else {
                    checkRows(kind, source, sourceNow);
                    std::vector<std::string> destination = open->destinationRowsBefore;
                    if (open->destination <= static_cast<int>(destination.size()))
                        destination.insert(destination.begin() + open->destination, block.begin(), block.end());
                    checkRows(kind, destination, destinationNow);
                }
            }
            checkStructure();
        };
    };
    m_connections.connect(model.beginMoveRowsSignal, moveBegin("moveRows", true));
    m_connections.connect(model.endMoveRowsSignal, moveEnd("moveRows", true));
    m_connections.connect(model.beginMoveColumnsSignal, moveBegin("moveColumns", false));
    m_connections.connect(model.endMoveColumnsSignal, moveEnd("moveColumns", false));

    m_connections.connect(model.beginResetSignal, [this] {
        Open open;
        open.kind = "reset";
        begin(std::move(open));
    });
    m_connections.connect(model.endResetSignal, [this] {
        if (end("reset", {}, 0, 0))
            checkStructure();
        if (m_model.persistentIndexCount() != 0)
            fail("reset: persistent indexes still registered at its end");
    });
    m_connections.connect(model.beforeLayoutChangedSignal, [this](const ModelBase::PersistentList&) {
        Open open;
        open.kind = "layout";
        open.countBefore = m_model.getRowCount({});
        begin(std::move(open));
    });
    m_connections.connect(model.afterLayoutChangedSignal, [this](const ModelBase::PersistentList&) {
        auto open = end("layout", {}, 0, 0);
        if (open && m_model.getRowCount({}) != open->countBefore)
            fail("layout: a layout change changed the row count");
        if (open)
            checkStructure();
    });
    m_connections.connect(model.dataChangedSignal, [this](const ModelIndex& topLeft, const ModelIndex& bottomRight) {
        if (m_open)
            fail(fmt::format("dataChanged inside an open {}", m_open->kind));
        if (!topLeft.isValid() || !bottomRight.isValid() || topLeft.getModel() != &m_model)
            fail("dataChanged with an invalid corner");
    });
}

void ModelChecker::begin(Open open)
{
    if (m_open)
        fail(fmt::format("{} begins inside an open {}", open.kind, m_open->kind));
    m_open = std::move(open);
}

std::optional<ModelChecker::Open> ModelChecker::end(const std::string& kind, const ModelIndex& parent, int first,
                                                    int last)
{
    if (!m_open) {
        fail(fmt::format("{} ends without its begin", kind));
        return std::nullopt;
    }
    std::optional<Open> open = std::move(m_open);
    m_open.reset();
    if (open->kind != kind) {
        fail(fmt::format("{} ends an open {}", kind, open->kind));
        return std::nullopt;
    }
    if (kind != "reset" && kind != "layout" && kind.rfind("move", 0) != 0
        && (open->parent != parent || open->first != first || open->last != last))
        fail(fmt::format("{}: end arguments {} {}..{} differ from begin {} {}..{}", kind, describe(parent), first, last,
                         describe(open->parent), open->first, open->last));
    if (kind.rfind("move", 0) == 0 && (open->first != first || open->last != last))
        fail(fmt::format("{}: end range differs from begin", kind));
    return open;
}

std::vector<std::string> ModelChecker::rowsOf(const ModelIndex& parent) const
{
    std::vector<std::string> rows;
    if (m_identityRole.empty())
        return rows;
    const int count = m_model.getRowCount(parent);
    for (int r = 0; r < count; ++r)
        rows.push_back(m_model.getIndex(r, 0, parent).getData(m_identityRole).getAsString(""));
    return rows;
}

void ModelChecker::checkRows(const std::string& what, const std::vector<std::string>& expected,
                             const ModelIndex& parent)
{
    const std::vector<std::string> now = rowsOf(parent);
    if (now != expected)
        fail(fmt::format("{}: rows under {} are [{}], expected [{}]", what, describe(parent), fmt::join(now, " "),
                         fmt::join(expected, " ")));
}

void ModelChecker::checkStructure()
{
    int budget = 5000;
    walk(ModelIndex(), 0, budget);
}

void ModelChecker::walk(const ModelIndex& parent, int depth, int& budget)
{
    if (depth > 64 || --budget < 0)
        return;
    const int rows = m_model.getRowCount(parent);
    const int columns = m_model.getColumnCount(parent);
    if (rows < 0 || columns < 0)
        fail(fmt::format("negative counts under {}", describe(parent)));
    if (m_model.hasChildren(parent) != (rows > 0 && columns > 0))
        fail(fmt::format("hasChildren of {} disagrees with {} rows and {} columns", describe(parent), rows, columns));
    if (m_model.getIndex(rows, 0, parent).isValid() || m_model.getIndex(0, columns, parent).isValid()
        || m_model.getIndex(-1, 0, parent).isValid())
        fail(fmt::format("an index outside the grid of {} is valid", describe(parent)));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const ModelIndex index = m_model.getIndex(r, c, parent);
            if (!index.isValid() || index.getRow() != r || index.getColumn() != c || index.getModel() != &m_model) {
                fail(fmt::format("index ({}, {}) under {} is {}", r, c, describe(parent), describe(index)));
                continue;
            }
            if (m_model.getIndex(r, c, parent) != index)
                fail(fmt::format("index ({}, {}) under {} is not stable", r, c, describe(parent)));
            if (m_model.getParent(index) != parent)
                fail(fmt::format("parent of ({}, {}) under {} is {}", r, c, describe(parent),
                                 describe(m_model.getParent(index))));
            if (m_model.hasChildren(index))
                walk(index, depth + 1, budget);
        }
    }
}

void ModelChecker::fail(std::string message)
{
    if (m_errors.size() < 100)
        m_errors.push_back(std::move(message));
}

} // namespace F2::testing
