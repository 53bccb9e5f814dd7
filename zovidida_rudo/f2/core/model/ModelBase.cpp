#include "f2/core/model/ModelBase.h"

#include <utility>

#include "mv/utils/log/Logger.h"

namespace F2 {

namespace {

// Deeper than any real tree; stops the walk up a model whose parents form a cycle.
constexpr int kMaxDepth = 100000;

int position(const ModelIndex& index, bool rows)
{
    return rows ? index.getRow() : index.getColumn();
}

} // namespace

struct ModelBasePending {
    std::shared_ptr<ModelIndexPersistentData> record;
    ModelIndex next;
    std::string error;
    // The registry entry, taken out whole so that re-keying it allocates nothing.
    std::unordered_map<ModelIndex, std::shared_ptr<ModelIndexPersistentData>, ModelIndexHash>::node_type node;
};

ModelBase::ModelBase() = default;

ModelBase::~ModelBase()
{
    invalidatePersistentIndices();
}

ModelValue ModelBase::getHeaderData(std::int32_t, std::string_view) const
{
    return {};
}

ModelIndex ModelBase::getSibling(int row, int column, const ModelIndex& index) const
{
    return getIndex(row, column, getParent(index));
}

bool ModelBase::hasChildren(const ModelIndex& parent) const
{
    return getRowCount(parent) > 0 && getColumnCount(parent) > 0;
}

bool ModelBase::setData(const ModelIndex&, const ModelValue&, std::string_view)
{
    return false;
}
bool ModelBase::insertRows(int, int, const ModelIndex&)
{
    return false;
}
bool ModelBase::removeRows(int, int, const ModelIndex&)
{
    return false;
}
bool ModelBase::insertColumns(int, int, const ModelIndex&)
{
    return false;
}
bool ModelBase::removeColumns(int, int, const ModelIndex&)
{
    return false;
}
bool ModelBase::moveRows(const ModelIndex&, int, int, const ModelIndex&, int)
{
    return false;
}
bool ModelBase::moveColumns(const ModelIndex&, int, int, const ModelIndex&, int)
{
    return false;
}
void ModelBase::reset() { }
bool ModelBase::canFetchData(const ModelIndex&) const
{
    return false;
}
void ModelBase::fetchData(const ModelIndex&) { }
void ModelBase::sort(int, SortOrder) { }
int ModelBase::getRowBeforeLayoutChanged(int, const ModelIndex&) const
{
    return -1;
}
int ModelBase::getColumnBeforeLayoutChanged(int, const ModelIndex&) const
{
    return -1;
}
int ModelBase::getColumnIndexByName(const std::string&) const
{
    return -1;
}

bool ModelBase::hasIndex(int row, int column, const ModelIndex& parent) const
{
    if (row < 0 || column < 0)
        return false;
    return row < getRowCount(parent) && column < getColumnCount(parent);
}

bool ModelBase::isIndexValid(const ModelIndex& index) const noexcept
{
    return index.getRow() >= 0 && index.getColumn() >= 0 && index.getModel() == this;
}

// --- registry ---

std::shared_ptr<ModelIndexPersistentData> ModelBase::createIndexPersistentData(const ModelIndex& index) const
{
    if (auto it = m_persistent.find(index); it != m_persistent.end()) {
        ++it->second->holderCount;
        return it->second;
    }
    auto record = std::make_shared<ModelIndexPersistentData>(index);
    record->holderCount = 1;
    m_persistent.emplace(index, record);
    return record;
}

std::shared_ptr<ModelIndexPersistentData> ModelBase::getIndexPersistentData(const ModelIndex& index) const
{
    auto it = m_persistent.find(index);
    if (it == m_persistent.end())
        return nullptr;
    ++it->second->holderCount;
    return it->second;
}

void ModelBase::reliefIndexPersistentData(const std::shared_ptr<ModelIndexPersistentData>& record) const
{
    if (!record || !record->index.isValid())
        return;
    if (--record->holderCount <= 0) {
        const ModelIndex index = record->index;
        invalidatePersistentIndex(index);
    }
}

void ModelBase::invalidatePersistentIndex(const ModelIndex& index) const
{
    auto it = m_persistent.find(index);
    if (it == m_persistent.end())
        return;
    auto record = std::move(it->second);
    m_persistent.erase(it);
    record->index = ModelIndex();
}

void ModelBase::invalidatePersistentIndices() const
{
    auto registry = std::move(m_persistent);
    m_persistent.clear();
    for (auto& entry : registry)
        entry.second->index = ModelIndex();
}

void ModelBase::clearPersistentIndexData(const std::shared_ptr<ModelIndexPersistentData>& record) const
{
    if (record)
        record->index = ModelIndex();
}

void ModelBase::registerRecord(const Record& record)
{
    auto [it, inserted] = m_persistent.emplace(record->index, record);
    if (!inserted && it->second != record) {
        // Two items mapped to one place: the one that was there loses track rather than
        // answering for an item it does not name.
        GetLogger()->error("Persistent index collision at {}:{}", record->index.getRow(), record->index.getColumn());
        it->second->index = ModelIndex();
        it->second = record;
    }
}

void ModelBase::changePersistentIndices(const std::vector<ModelIndex>& from, const std::vector<ModelIndex>& to)
{
    if (m_persistent.empty())
        return;
    Collection aside;
    const std::size_t n = std::min(from.size(), to.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (from[i] == to[i])
            continue;
        auto it = m_persistent.find(from[i]);
        if (it == m_persistent.end())
            continue;
        Record record = std::move(it->second);
        m_persistent.erase(it);
        record->index = to[i];
        if (to[i].isValid())
            aside.push_back(std::move(record));
    }
    for (const Record& record : aside)
        registerRecord(record);
}

std::vector<ModelIndex> ModelBase::getPersistentIndexes() const
{
    std::vector<ModelIndex> out;
    out.reserve(m_persistent.size());
    for (const auto& entry : m_persistent)
        out.push_back(entry.first);
    return out;
}

bool ModelBase::comparePersistentIndices(const std::vector<ModelIndex>& indexes) const
{
    if (m_persistent.size() != indexes.size())
        return false;
    for (const ModelIndex& index : indexes)
        if (m_persistent.find(index) == m_persistent.end())
            return false;
    return true;
}

namespace {

// Removes the entry of `record` from the registry, when the entry is its own.
template <typename Map, typename Record>
void unregister(Map& registry, const Record& record)
{
    auto it = registry.find(record->index);
    if (it != registry.end() && it->second == record)
        registry.erase(it);
}

} // namespace

void ModelBase::dataReset()
{
    invalidatePersistentIndices();
}

// --- moves ---

bool ModelBase::isMoveAllowed(const ModelIndex& sourceParent, int first, int last, const ModelIndex& destinationParent,
                              int destination, bool rows) const
{
    if (sourceParent.isValid() && sourceParent.getModel() != this)
        return false;
    if (destinationParent.isValid() && destinationParent.getModel() != this)
        return false;
    if (sourceParent == destinationParent)
        return destination < first || destination > last + 1;

    ModelIndex walk = destinationParent;
    int childPosition = position(walk, rows);
    for (int depth = 0; walk != sourceParent; ++depth) {
        if (!walk.isValid() || depth > kMaxDepth)
            return true;
        childPosition = position(walk, rows);
        walk = getParent(walk);
    }
    return childPosition < first || childPosition > last;
}

// --- notifications ---

bool ModelBase::closePair(Open kind, const char* what)
{
    if (m_open.empty() || m_open.back() != kind) {
        GetLogger()->error("{}: end without its begin, ignored", what);
        return false;
    }
    m_open.pop_back();
    return true;
}

void ModelBase::beginInsert(const ModelIndex& parent, int first, bool rows)
{
    Collection shift;
    const int count = rows ? getRowCount(parent) : getColumnCount(parent);
    if (first < count) {
        for (const auto& [key, record] : m_persistent)
            if (key.isValid() && position(key, rows) >= first && getParent(key) == parent)
                shift.push_back(record);
    }
    m_pendingShift.push_back(std::move(shift));
}

void ModelBase::endInsert(const ModelIndex& parent, int first, int last, bool rows)
{
    Collection shift = std::move(m_pendingShift.back());
    m_pendingShift.pop_back();
    const int count = last - first + 1;
    std::vector<ModelBasePending> pending;
    pending.reserve(shift.size());
    for (auto& record : shift) {
        const ModelIndex& old = record->index;
        ModelBasePending p{record, {}, {}, {}};
        if (rows) {
            p.next = getIndex(old.getRow() + count, old.getColumn(), parent);
            if (!p.next.isValid())
                p.error = fmt::format("Inserted row is invalid: old {} -> new {} column {}", old.getRow(),
                                      old.getRow() + count, old.getColumn());
        } else {
            p.next = getIndex(old.getRow(), old.getColumn() + count, parent);
            if (!p.next.isValid())
                p.error = fmt::format("Inserted column is invalid: old {} -> new {} row {}", old.getColumn(),
                                      old.getColumn() + count, old.getRow());
        }
        pending.push_back(std::move(p));
    }
    applyPending(pending, nullptr);
}

void ModelBase::beginRemove(const ModelIndex& parent, int first, int last, bool rows)
{
    Collection shift;
    Collection invalidate;
    for (const auto& [key, record] : m_persistent) {
        if (!key.isValid())
            continue;
        const ModelIndex keyParent = getParent(key);
        if (keyParent == parent) {
            const int at = position(key, rows);
            if (at > last)
                shift.push_back(record);
            else if (at >= first)
                invalidate.push_back(record);
            continue;
        }
        ModelIndex walk = keyParent;
        for (int depth = 0; walk.isValid() && depth <= kMaxDepth; ++depth) {
            const ModelIndex up = getParent(walk);
            if (up == parent) {
                const int at = position(walk, rows);
                if (at >= first && at <= last)
                    invalidate.push_back(record);
                break;
            }
            walk = up;
        }
    }
    m_pendingShift.push_back(std::move(shift));
    m_pendingInvalidation.push_back(std::move(invalidate));
}

void ModelBase::endRemove(const ModelIndex& parent, int first, int last, bool rows)
{
    Collection shift = std::move(m_pendingShift.back());
    m_pendingShift.pop_back();
    Collection invalidate = std::move(m_pendingInvalidation.back());
    m_pendingInvalidation.pop_back();
    const int count = last - first + 1;
    std::vector<ModelBasePending> pending;
    pending.reserve(shift.size());
    for (auto& record : shift) {
        const ModelIndex& old = record->index;
        ModelBasePending p{record, {}, {}, {}};
        if (rows) {
            p.next = getIndex(old.getRow() - count, old.getColumn(), parent);
            if (!p.next.isValid())
                p.error = fmt::format("Removed row is invalid: old {} -> new {} column {}", old.getRow(),
                                      old.getRow() - count, old.getColumn());
        } else {
            p.next = getIndex(old.getRow(), old.getColumn() - count, parent);
            if (!p.next.isValid())
                p.error = fmt::format("Removed column is invalid: old {} -> new {} row {}", old.getColumn(),
                                      old.getColumn() - count, old.getRow());
        }
        pending.push_back(std::move(p));
    }
    applyPending(pending, &invalidate);
}

void ModelBase::applyPending(std::vector<ModelBasePending>& pending, const Collection* invalidate)
{
    // Every old key goes before any new one comes in, so old and new keys may overlap.
    for (auto& p : pending) {
        auto it = m_persistent.find(p.record->index);
        if (it != m_persistent.end() && it->second == p.record)
            p.node = m_persistent.extract(it);
    }
    if (invalidate) {
        for (const auto& record : *invalidate) {
            unregister(m_persistent, record);
            record->index = ModelIndex();
        }
    }
    for (auto& p : pending) {
        p.record->index = p.next;
        if (!p.next.isValid()) {
            if (!p.error.empty())
                GetLogger()->error("{}", p.error);
            p.node = {};
        }
    }
    for (auto& p : pending) {
        if (!p.next.isValid())
            continue;
        if (p.node && !m_persistent.count(p.next)) {
            p.node.key() = p.next;
            m_persistent.insert(std::move(p.node));
        } else {
            registerRecord(p.record);
        }
    }
}

void ModelBase::beginMove(const ModelIndex& sourceParent, int first, int last, const ModelIndex& destinationParent,
                          int destination, bool rows)
{
    const bool sourceAdjust = sourceParent.isValid() && position(sourceParent, rows) >= destination
        && getParent(sourceParent) == destinationParent;
    const bool destinationAdjust = destinationParent.isValid() && position(destinationParent, rows) >= last
        && getParent(destinationParent) == sourceParent;
    m_moves.emplace_back(sourceParent, first, last, sourceAdjust);
    m_moves.emplace_back(destinationParent, destination, destination + last - first, destinationAdjust);

    const bool same = sourceParent == destinationParent;
    Collection moved;
    Collection others;
    Collection toDestination;
    for (const auto& [key, record] : m_persistent) {
        if (!key.isValid())
            continue;
        const ModelIndex keyParent = getParent(key);
        const int v = position(key, rows);
        if (keyParent == destinationParent && !same) {
            if (v >= destination)
                toDestination.push_back(record);
            continue;
        }
        if (keyParent != sourceParent)
            continue;
        if (same && destination < first && v < destination)
            continue;
        if (v < first && !(same && destination < first))
            continue;
        if (same && v > last && v >= destination)
            continue;
        if (v >= first && v <= last)
            moved.push_back(record);
        else
            others.push_back(record);
    }
    m_pendingShift.push_back(std::move(moved));
    m_pendingShift.push_back(std::move(others));
    m_pendingShift.push_back(std::move(toDestination));
}

void ModelBase::endMove(bool rows)
{
    Change destinationSide = m_moves.back();
    m_moves.pop_back();
    Change sourceSide = m_moves.back();
    m_moves.pop_back();
    const int count = sourceSide.last - sourceSide.first + 1;

    const auto shifted = [&](const ModelIndex& index, int by) {
        return rows ? createIndex(index.getRow() + by, index.getColumn(), index.getInternalPointer())
                    : createIndex(index.getRow(), index.getColumn() + by, index.getInternalPointer());
    };
    ModelIndex destinationParent = destinationSide.parent;
    ModelIndex sourceParent = sourceSide.parent;
    const bool same = sourceParent == destinationParent;
    if (destinationSide.needsAdjust)
        destinationParent = shifted(destinationParent, -count);
    if (sourceSide.needsAdjust)
        sourceParent = shifted(sourceParent, count);

    Collection toDestination = std::move(m_pendingShift.back());
    m_pendingShift.pop_back();
    Collection others = std::move(m_pendingShift.back());
    m_pendingShift.pop_back();
    Collection moved = std::move(m_pendingShift.back());
    m_pendingShift.pop_back();

    const int first = sourceSide.first;
    const int last = sourceSide.last;
    const int d = destinationSide.first;
    std::vector<ModelBasePending> pending;
    pending.reserve(moved.size() + others.size() + toDestination.size());
    const auto add = [&](const Collection& records, const ModelIndex& parent, int by) {
        for (const auto& record : records) {
            const ModelIndex& old = record->index;
            const int row = rows ? old.getRow() + by : old.getRow();
            const int column = rows ? old.getColumn() : old.getColumn() + by;
            ModelBasePending p{record, getIndex(row, column, parent), {}, {}};
            if (!p.next.isValid())
                p.error = fmt::format("movePersistentIndexes(): Invalid index at {}:{}", row, column);
            pending.push_back(std::move(p));
        }
    };
    add(moved, destinationParent, (same && d >= first) ? d - last - 1 : d - first);
    add(others, sourceParent, (same && d < first) ? count : -count);
    add(toDestination, destinationParent, count);
    applyPending(pending, nullptr);
}

void ModelBase::onBeginInsertRows(const ModelIndex& parent, int first, int last)
{
    beginInsertRowsSignal(parent, first, last);
    beginInsert(parent, first, true);
    m_open.push_back(Open::InsertRows);
}

void ModelBase::onEndInsertRows(const ModelIndex& parent, int first, int last)
{
    if (!closePair(Open::InsertRows, "onEndInsertRows()"))
        return;
    endInsert(parent, first, last, true);
    endInsertRowsSignal(parent, first, last);
}

void ModelBase::onBeginRemoveRows(const ModelIndex& parent, int first, int last)
{
    beginRemoveRowsSignal(parent, first, last);
    beginRemove(parent, first, last, true);
    m_open.push_back(Open::RemoveRows);
}

void ModelBase::onEndRemoveRows(const ModelIndex& parent, int first, int last)
{
    if (!closePair(Open::RemoveRows, "onEndRemoveRows()"))
        return;
    endRemove(parent, first, last, true);
    endRemoveRowsSignal(parent, first, last);
}

void ModelBase::onBeginInsertColumns(const ModelIndex& parent, int first, int last)
{
    beginInsertColumnsSignal(parent, first, last);
    beginInsert(parent, first, false);
    m_open.push_back(Open::InsertColumns);
}

void ModelBase::onEndInsertColumns(const ModelIndex& parent, int first, int last)
{
    if (!closePair(Open::InsertColumns, "onEndInsertColumns()"))
        return;
    endInsert(parent, first, last, false);
    endInsertColumnsSignal(parent, first, last);
}

void ModelBase::onBeginRemoveColumns(const ModelIndex& parent, int first, int last)
{
    beginRemoveColumnsSignal(parent, first, last);
    beginRemove(parent, first, last, false);
    m_open.push_back(Open::RemoveColumns);
}

void ModelBase::onEndRemoveColumns(const ModelIndex& parent, int first, int last)
{
    if (!closePair(Open::RemoveColumns, "onEndRemoveColumns()"))
        return;
    endRemove(parent, first, last, false);
    endRemoveColumnsSignal(parent, first, last);
}

bool ModelBase::onBeginMoveRows(const ModelIndex& sourceParent, int first, int last, const ModelIndex& destinationParent,
                                int destination)
{
    if (!isMoveAllowed(sourceParent, first, last, destinationParent, destination, true))
        return false;
    beginMoveRowsSignal(sourceParent, first, last, destinationParent, destination);
    beginMove(sourceParent, first, last, destinationParent, destination, true);
    m_open.push_back(Open::MoveRows);
    return true;
}

void ModelBase::onEndMoveRows(const ModelIndex& sourceParent, int first, int last, const ModelIndex& destinationParent,
                              int destination)
{
    if (!closePair(Open::MoveRows, "onEndMoveRows()"))
        return;
    endMove(true);
    endMoveRowsSignal(sourceParent, first, last, destinationParent, destination);
}

bool ModelBase::onBeginMoveColumns(const ModelIndex& sourceParent, int first, int last,
                                   const ModelIndex& destinationParent, int destination)
{
    if (!isMoveAllowed(sourceParent, first, last, destinationParent, destination, false))
        return false;
    beginMoveColumnsSignal(sourceParent, first, last, destinationParent, destination);
    beginMove(sourceParent, first, last, destinationParent, destination, false);
    m_open.push_back(Open::MoveColumns);
    return true;
}

void ModelBase::onEndMoveColumns(const ModelIndex& sourceParent, int first, int last,
                                 const ModelIndex& destinationParent, int destination)
{
    if (!closePair(Open::MoveColumns, "onEndMoveColumns()"))
        return;
    endMove(false);
    endMoveColumnsSignal(sourceParent, first, last, destinationParent, destination);
}

void ModelBase::onBeginReset()
{
    beginResetSignal();
    m_open.push_back(Open::Reset);
}

void ModelBase::onEndReset()
{
    if (!closePair(Open::Reset, "onEndReset()"))
        return;
    invalidatePersistentIndices();
    endResetSignal();
}

void ModelBase::onBeforeLayoutChanged(const PersistentList& parents)
{
    beforeLayoutChangedSignal(parents);
}

void ModelBase::onAfterLayoutChanged(const PersistentList& parents)
{
    afterLayoutChangedSignal(parents);
}

void ModelBase::onDataChanged(const ModelIndex& topLeft, const ModelIndex& bottomRight)
{
    dataChangedSignal(topLeft, bottomRight);
}

} // namespace F2
