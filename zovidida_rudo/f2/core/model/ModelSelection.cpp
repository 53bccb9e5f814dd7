#include "f2/core/model/ModelSelection.h"

#include <algorithm>

#include "mv/utils/log/Logger.h"

namespace F2 {

namespace {

using ItemRange = ModelSelection::ItemRange;

int top(const ItemRange& r)
{
    return r.topLeft.getRow();
}
int left(const ItemRange& r)
{
    return r.topLeft.getColumn();
}
int bottom(const ItemRange& r)
{
    return r.bottomRight.getRow();
}
int right(const ItemRange& r)
{
    return r.bottomRight.getColumn();
}
bool cornersValid(const ItemRange& r)
{
    return r.topLeft.isValid() && r.bottomRight.isValid();
}
bool outOfOrder(const ModelIndex& topLeft, const ModelIndex& bottomRight)
{
    return bottomRight.getRow() < topLeft.getRow() || bottomRight.getColumn() < topLeft.getColumn();
}

} // namespace

ModelSelection::ModelSelection(ModelBase* model)
    : m_model(model)
{
    subscribe();
}

ModelSelection::~ModelSelection()
{
    m_connections.clear();
    m_ranges.clear();
}

void ModelSelection::onSelectItems(const ModelIndex& topLeft, const ModelIndex& bottomRight) const
{
    const_cast<ModelSelection*>(this)->selectItemsSignal(topLeft, bottomRight);
}

void ModelSelection::onUnselectItems(const ModelIndex& topLeft, const ModelIndex& bottomRight) const
{
    const_cast<ModelSelection*>(this)->unselectItemsSignal(topLeft, bottomRight);
}

// --- ranges ---

bool ModelSelection::isItemInside(const ItemRange& a, const ItemRange& b) const
{
    if (!a.topLeft.isValid() || a.bottomRight.getModel() == nullptr || !cornersValid(b))
        return false;
    if (a.topLeft.getParent() != b.topLeft.getParent() || a.bottomRight.getParent() != b.bottomRight.getParent())
        return false;
    return top(b) <= top(a) && left(b) <= left(a) && bottom(a) <= bottom(b) && right(a) <= right(b);
}

// Grows `a` to the union of `a` and `b` when the two line up (same columns or same rows) and
// touch or overlap. The union is taken whole rather than by moving one corner, so that a range
// lying inside the other never loses the cells beyond it.
bool ModelSelection::join(ItemRange& a, const ItemRange& b) const
{
    if (!cornersValid(a) || !cornersValid(b))
        return false;
    if (a.topLeft.getParent() != b.topLeft.getParent())
        return false;
    const auto meet = [](int a1, int a2, int b1, int b2) { return a1 <= b2 + 1 && b1 <= a2 + 1; };
    const bool sameColumns = left(a) == left(b) && right(a) == right(b);
    const bool sameRows = top(a) == top(b) && bottom(a) == bottom(b);
    if (sameColumns && meet(top(a), bottom(a), top(b), bottom(b))) {
        if (top(b) < top(a))
            a.topLeft = b.topLeft;
        if (bottom(b) > bottom(a))
            a.bottomRight = b.bottomRight;
        return true;
    }
    if (sameRows && meet(left(a), right(a), left(b), right(b))) {
        if (left(b) < left(a))
            a.topLeft = b.topLeft;
        if (right(b) > right(a))
            a.bottomRight = b.bottomRight;
        return true;
    }
    return false;
}

void ModelSelection::removeItems(const std::set<std::uint64_t>& positions)
{
    for (auto it = positions.rbegin(); it != positions.rend(); ++it)
        if (*it < m_ranges.size())
            m_ranges.erase(m_ranges.begin() + static_cast<std::ptrdiff_t>(*it));
}

bool ModelSelection::joinItems(ItemRange& range)
{
    if (m_ranges.empty())
        return true;
    std::set<std::uint64_t> marked;
    bool joined = false;
    for (std::size_t i = 0; i < m_ranges.size();) {
        const ItemRange& stored = m_ranges[i];
        if (!cornersValid(stored)) {
            marked.insert(i);
        } else if (isItemInside(range, stored)) {
            // Everything the range holds is selected already. After a join its parts are gone
            // from the list but lie inside this stored range, which stays.
            if (joined)
                removeItems(marked);
            return false;
        } else if (isItemInside(stored, range)) {
            marked.insert(i);
        } else if (join(range, stored)) {
            marked.insert(i);
            removeItems(marked);
            marked.clear();
            joined = true;
            if (m_ranges.empty())
                return true;
            i = 0;
            continue;
        }
        ++i;
    }
    removeItems(marked);
    return true;
}

ItemRange ModelSelection::makeRange(
    int topRow, int leftColumn, int bottomRow, int rightColumn, const ModelIndex& parent) const
{
    ItemRange r;
    r.topLeft = m_model->getIndex(topRow, leftColumn, parent);
    r.bottomRight = m_model->getIndex(bottomRow, rightColumn, parent);
    return r;
}

std::vector<ItemRange> ModelSelection::split(const ItemRange& r, const ItemRange& q) const
{
    std::vector<ItemRange> pieces;
    if (bottom(r) < top(q) || top(r) > bottom(q) || right(r) < left(q) || left(r) > right(q))
        return pieces;
    const ModelIndex parent = q.topLeft.getParent();
    if (top(q) <= top(r) - 1) {
        ItemRange piece;
        piece.topLeft = q.topLeft;
        piece.bottomRight = m_model->getIndex(top(r) - 1, right(q), parent);
        pieces.push_back(std::move(piece));
    }
    if (bottom(r) + 1 <= bottom(q)) {
        ItemRange piece;
        piece.topLeft = m_model->getIndex(bottom(r) + 1, left(q), parent);
        piece.bottomRight = q.bottomRight;
        pieces.push_back(std::move(piece));
    }
    const int rowsTop = std::max(top(q), top(r));
    const int rowsBottom = std::min(bottom(q), bottom(r));
    if (left(q) <= left(r) - 1)
        pieces.push_back(makeRange(rowsTop, left(q), rowsBottom, left(r) - 1, parent));
    if (right(r) + 1 <= right(q))
        pieces.push_back(makeRange(rowsTop, right(r) + 1, rowsBottom, right(q), parent));
    return pieces;
}

void ModelSelection::joinWithList(std::vector<ItemRange> pieces)
{
    for (ItemRange& piece : pieces) {
        bool again = true;
        while (again) {
            again = false;
            for (std::size_t i = 0; i < m_ranges.size(); ++i) {
                if (join(piece, m_ranges[i])) {
                    m_ranges.erase(m_ranges.begin() + static_cast<std::ptrdiff_t>(i));
                    again = true;
                    break;
                }
            }
        }
        m_ranges.push_back(std::move(piece));
    }
}

bool ModelSelection::splitItems(const ItemRange& r)
{
    std::set<std::uint64_t> marked;
    std::vector<ItemRange> pieces;
    const ModelIndex parent = r.topLeft.getParent();
    for (std::size_t i = 0; i < m_ranges.size(); ++i) {
        const ItemRange& q = m_ranges[i];
        if (!cornersValid(q)) {
            marked.insert(i);
        } else if (q.topLeft.getParent() != parent) {
            continue;
        } else if (isItemInside(q, r)) {
            marked.insert(i);
        } else {
            std::vector<ItemRange> cut = split(r, q);
            if (!cut.empty()) {
                marked.insert(i);
                for (auto& piece : cut)
                    pieces.push_back(std::move(piece));
            }
        }
    }
    removeItems(marked);
    joinWithList(std::move(pieces));
    return !marked.empty();
}

// --- changing ---

void ModelSelection::select(const ModelIndex& topLeft, const ModelIndex& bottomRight)
{
    if (!topLeft.isValid() || !bottomRight.isValid())
        return;
    if (outOfOrder(topLeft, bottomRight)) {
        GetLogger()->error("Wrong range for 'ModelSelection::select'!");
        return;
    }
    ItemRange range { topLeft, bottomRight };
    if (joinItems(range)) {
        m_ranges.push_back(std::move(range));
        selectItemsSignal(topLeft, bottomRight);
    }
}

void ModelSelection::unselect(const ModelIndex& topLeft, const ModelIndex& bottomRight)
{
    if (!topLeft.isValid() || !bottomRight.isValid())
        return;
    if (outOfOrder(topLeft, bottomRight)) {
        GetLogger()->error("Wrong range for 'ModelSelection::unselect'!");
        return;
    }
    const ItemRange range { topLeft, bottomRight };
    if (splitItems(range))
        unselectItemsSignal(topLeft, bottomRight);
}

void ModelSelection::unselectAll()
{
    if (!m_model || m_model->getRowCount({}) == 0 || m_model->getColumnCount({}) == 0)
        return;
    while (!m_ranges.empty()) {
        const ModelIndexPersistent first = m_ranges.front().topLeft;
        const ModelIndexPersistent last = m_ranges.front().bottomRight;
        if (first.isValid() && last.isValid()) {
            const std::size_t before = m_ranges.size();
            unselect(first.toIndex(), last.toIndex());
            // A range the unselect refused (corners out of order) would stay first for ever.
            if (!m_ranges.empty() && m_ranges.size() >= before && m_ranges.front().topLeft == first
                && m_ranges.front().bottomRight == last)
                m_ranges.erase(m_ranges.begin());
        } else {
            m_ranges.erase(m_ranges.begin());
        }
    }
}

void ModelSelection::selectAll()
{
    if (!m_model)
        return;
    const int rows = m_model->getRowCount({});
    const int columns = m_model->getColumnCount({});
    if (rows <= 0 || columns <= 0)
        return;
    select(m_model->getIndex(0, 0, {}), m_model->getIndex(rows - 1, columns - 1, {}));
}

void ModelSelection::selectParent(const ModelIndex& parent)
{
    if (!parent.isValid()) {
        selectAll();
        return;
    }
    const ModelBase* model = parent.getModel();
    const int rows = model->getRowCount(parent);
    const int columns = model->getColumnCount(parent);
    if (rows < 1 || columns < 1)
        return;
    select(model->getIndex(0, 0, parent), model->getIndex(rows - 1, columns - 1, parent));
}

void ModelSelection::unselectParent(const ModelIndex& parent)
{
    if (!parent.isValid()) {
        unselectAll();
        return;
    }
    const ModelBase* model = parent.getModel();
    const int rows = model->getRowCount(parent);
    const int columns = model->getColumnCount(parent);
    if (rows < 1 || columns < 1)
        return;
    unselect(model->getIndex(0, 0, parent), model->getIndex(rows - 1, columns - 1, parent));
}

// --- queries ---

bool ModelSelection::isSelected(const ModelIndex& topLeft, const ModelIndex& bottomRight) const
{
    if (!topLeft.isValid() || !bottomRight.isValid())
        return false;
    if (outOfOrder(topLeft, bottomRight)) {
        GetLogger()->error("Wrong range for 'ModelSelection::isSelected'!");
        return false;
    }
    // The same test as containment of a range built from the two, without registering
    // persistent indexes for a question.
    const ModelIndex topParent = topLeft.getParent();
    const ModelIndex bottomParent = topLeft == bottomRight ? topParent : bottomRight.getParent();
    for (const ItemRange& s : m_ranges) {
        if (!cornersValid(s))
            continue;
        if (topLeft.getRow() < top(s) || topLeft.getColumn() < left(s) || bottomRight.getRow() > bottom(s)
            || bottomRight.getColumn() > right(s))
            continue;
        if (s.topLeft.getParent() == topParent && s.bottomRight.getParent() == bottomParent)
            return true;
    }
    return false;
}

bool ModelSelection::isSelectedInRow(const ModelIndex& index) const
{
    if (!index.isValid())
        return false;
    const int n = index.getModel()->getColumnCount({});
    for (int c = 0; c < n; ++c)
        if (isSelected(index.getSibling(index.getRow(), c)))
            return true;
    return false;
}

bool ModelSelection::isSelectedInColumn(const ModelIndex& index) const
{
    if (!index.isValid())
        return false;
    const int n = index.getModel()->getRowCount({});
    for (int r = 0; r < n; ++r)
        if (isSelected(index.getSibling(r, index.getColumn())))
            return true;
    return false;
}

bool ModelSelection::isSelectedAll(const ModelIndex& parent) const
{
    if (!m_model)
        return false;
    const int rows = m_model->getRowCount(parent);
    const int columns = m_model->getColumnCount(parent);
    if (rows <= 0 || columns <= 0 || m_ranges.empty())
        return false;
    return isSelected(m_model->getIndex(0, 0, parent), m_model->getIndex(rows - 1, columns - 1, parent));
}

int ModelSelection::getLastRow(const ModelIndex& parent) const
{
    const int rows = m_model ? m_model->getRowCount(parent) : 0;
    return rows > 0 ? rows - 1 : 0;
}

int ModelSelection::getLastColumn(const ModelIndex& parent) const
{
    const int columns = m_model ? m_model->getColumnCount(parent) : 0;
    return columns > 0 ? columns - 1 : 0;
}

// --- following the model ---

void ModelSelection::unselectRows(const ModelIndex& parent, int first, int last)
{
    // Rows beyond the current end do not exist yet (an insertion reaching past it): the ones
    // that do are unselected, so that no range stretches over the new rows.
    const int rows = m_model->getRowCount(parent);
    if (first >= rows)
        return;
    unselect(m_model->getIndex(first, 0, parent),
        m_model->getIndex(std::min(last, rows - 1), getLastColumn(parent), parent));
}

void ModelSelection::unselectColumns(const ModelIndex& parent, int first, int last)
{
    const int columns = m_model->getColumnCount(parent);
    if (first >= columns)
        return;
    unselect(m_model->getIndex(0, first, parent),
        m_model->getIndex(getLastRow(parent), std::min(last, columns - 1), parent));
}

void ModelSelection::subscribe()
{
    m_connections.clear();
    if (!m_model)
        return;
    const auto keep = [this](connection c) { m_connections.push_back(std::make_shared<connection>(std::move(c))); };
    const auto rowsChange = [this](const ModelIndex& parent, int first, int last) {
        if (!m_keepSelection)
            unselectAll();
        else
            unselectRows(parent, first, last);
    };
    const auto columnsChange = [this](const ModelIndex& parent, int first, int last) {
        if (!m_keepSelection)
            unselectAll();
        else
            unselectColumns(parent, first, last);
    };
    keep(m_model->beginInsertRowsSignal.connect(rowsChange));
    keep(m_model->beginRemoveRowsSignal.connect(rowsChange));
    keep(m_model->beginInsertColumnsSignal.connect(columnsChange));
    keep(m_model->beginRemoveColumnsSignal.connect(columnsChange));
    const auto moveBegin = [this](bool rows) {
        return [this, rows](const ModelIndex& source, int first, int last, const ModelIndex& destination, int at) {
            if (!m_keepSelection)
                unselectAll();
            else
                splitRangesForMove(source, first, last, destination, at, rows);
        };
    };
    const auto moveEnd = [this](const ModelIndex&, int, int, const ModelIndex&, int) {
        if (m_keepSelection)
            joinSelf();
    };
    keep(m_model->beginMoveRowsSignal.connect(moveBegin(true)));
    keep(m_model->endMoveRowsSignal.connect(moveEnd));
    keep(m_model->beginMoveColumnsSignal.connect(moveBegin(false)));
    keep(m_model->endMoveColumnsSignal.connect(moveEnd));
    keep(m_model->beginResetSignal.connect([this] { unselectAll(); }));
    keep(m_model->beforeLayoutChangedSignal.connect([this](const ModelBase::PersistentList& parents) {
        if (parents.empty()) {
            unselectAll();
            return;
        }
        for (const ModelIndexPersistent& parent : parents)
            unselectParent(parent.toIndex());
    }));
}

void ModelSelection::debugSubscriptions()
{
    if (!m_model)
        return;
    const auto keep = [this](connection c) { m_connections.push_back(std::make_shared<connection>(std::move(c))); };
    const auto nothing = [](const ModelIndex&, int, int) {};
    keep(m_model->endInsertRowsSignal.connect(nothing));
    keep(m_model->endRemoveRowsSignal.connect(nothing));
    keep(m_model->endInsertColumnsSignal.connect(nothing));
    keep(m_model->endRemoveColumnsSignal.connect(nothing));
    keep(m_model->endMoveRowsSignal.connect([](const ModelIndex&, int, int, const ModelIndex&, int) {}));
    keep(m_model->afterLayoutChangedSignal.connect([](const ModelBase::PersistentList&) {}));
}

std::vector<ItemRange> ModelSelection::splitForMove(const ItemRange& m, const ItemRange& s, bool rows) const
{
    std::vector<ItemRange> pieces;
    const int m1 = rows ? top(m) : left(m);
    const int m2 = rows ? bottom(m) : right(m);
    const int s1 = rows ? top(s) : left(s);
    const int s2 = rows ? bottom(s) : right(s);
    if (m1 < 0 || m2 < 0 || m2 < s1 || m1 > s2 || (m1 <= s1 && s2 <= m2))
        return pieces;
    const int lo = std::max(m1, s1);
    const int hi = std::min(m2, s2);
    const ModelIndex parent = s.topLeft.getParent();
    const auto add = [&](int a, int b) {
        if (rows)
            pieces.push_back(makeRange(a, left(s), b, right(s), parent));
        else
            pieces.push_back(makeRange(top(s), a, bottom(s), b, parent));
    };
    if (s1 < lo)
        add(s1, lo - 1);
    add(lo, hi);
    if (hi < s2)
        add(hi + 1, s2);
    return pieces;
}

void ModelSelection::splitRangesForMove(const ModelIndex& sourceParent, int first, int last,
    const ModelIndex& destinationParent, int destination, bool rows)
{
    ItemRange block;
    ItemRange target;
    if (rows) {
        block = makeRange(first, 0, last, m_model->getColumnCount(sourceParent) - 1, sourceParent);
        target
            = makeRange(destination, 0, destination, m_model->getColumnCount(destinationParent) - 1, destinationParent);
    } else {
        block = makeRange(0, first, m_model->getRowCount(sourceParent) - 1, last, sourceParent);
        target = makeRange(0, destination, m_model->getRowCount(destinationParent) - 1, destination, destinationParent);
    }
    std::set<std::uint64_t> marked;
    std::vector<ItemRange> pieces;
    for (std::size_t i = 0; i < m_ranges.size(); ++i) {
        const ItemRange& s = m_ranges[i];
        if (!cornersValid(s)) {
            marked.insert(i);
            continue;
        }
        const ModelIndex parent = s.topLeft.getParent();
        std::vector<ItemRange> cut;
        if (parent == sourceParent)
            cut = splitForMove(block, s, rows);
        if (parent == destinationParent) {
            // The pieces of the first cut are cut again at the destination, so that no piece
            // spans the place the moved block lands in and no two pieces overlap.
            if (cut.empty()) {
                cut = splitForMove(target, s, rows);
            } else {
                std::vector<ItemRange> again;
                for (ItemRange& piece : cut) {
                    std::vector<ItemRange> sub = splitForMove(target, piece, rows);
                    if (sub.empty())
                        again.push_back(std::move(piece));
                    else
                        for (ItemRange& p : sub)
                            again.push_back(std::move(p));
                }
                cut = std::move(again);
            }
        }
        if (!cut.empty()) {
            marked.insert(i);
            for (ItemRange& piece : cut)
                pieces.push_back(std::move(piece));
        }
    }
    removeItems(marked);
    for (ItemRange& piece : pieces)
        m_ranges.push_back(std::move(piece));
}

void ModelSelection::joinSelf()
{
    std::vector<ItemRange> copied = std::move(m_ranges);
    m_ranges.clear();
    for (ItemRange& range : copied)
        if (joinItems(range))
            m_ranges.push_back(std::move(range));
}

} // namespace F2
