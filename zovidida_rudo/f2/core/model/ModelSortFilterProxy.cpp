#include "f2/core/model/ModelSortFilterProxy.h"

#include <algorithm>

#include "f2/core/model/ModelFixedShape.h"
#include "f2/core/model/ModelRoles.h"
#include "f2/core/model/StableSort.h"
#include "mv/utils/log/Logger.h"

namespace F2 {

namespace {

// Deeper than any real tree; stops a walk up a model whose parents form a cycle.
constexpr int kMaxDepth = 10000;

void rebuild(std::vector<std::int32_t>& proxyOf, const std::vector<std::int32_t>& sourceOf)
{
    std::fill(proxyOf.begin(), proxyOf.end(), -1);
    for (std::size_t i = 0; i < sourceOf.size(); ++i) {
        const std::int32_t s = sourceOf[i];
        if (s >= 0 && static_cast<std::size_t>(s) < proxyOf.size())
            proxyOf[static_cast<std::size_t>(s)] = static_cast<std::int32_t>(i);
    }
}

int positionOf(const ModelIndex& index, bool rows)
{
    return rows ? index.getRow() : index.getColumn();
}

} // namespace

ModelSortFilterProxy::ModelSortFilterProxy()
{
    m_mappings.max_load_factor(1.0f);
}

ModelSortFilterProxy::ModelSortFilterProxy(ModelBase* model)
    : ModelSortFilterProxy()
{
    // Virtual calls from a constructor reach this class's own operations, as wanted here.
    ModelSortFilterProxy::setSourceModel(model);
}

ModelSortFilterProxy::~ModelSortFilterProxy()
{
    m_mappings.clear();
    m_bySerial.clear();
    m_connections.clear();
    // Proxy persistent indexes die while the proxy can still answer for them.
    invalidatePersistentIndices();
}

// --- mappings ---

ModelSortFilterProxy::MappingPtr ModelSortFilterProxy::findMapping(const ModelIndex& sourceParent) const
{
    auto it = m_mappings.find(sourceParent);
    return it == m_mappings.end() ? nullptr : it->second;
}

ModelSortFilterProxy::MappingPtr ModelSortFilterProxy::mappingOf(const ModelIndex& proxyIndex) const
{
    auto it = m_bySerial.find(static_cast<std::uint32_t>(proxyIndex.getInternalId()));
    return it == m_bySerial.end() ? nullptr : it->second;
}

ModelSortFilterProxy::MappingPtr ModelSortFilterProxy::createMapping(const ModelIndex& sourceParent) const
{
    if (auto found = findMapping(sourceParent))
        return found;
    ModelBase* src = source();
    auto mapping = std::make_shared<Mapping>();
    const int rows = src->getRowCount(sourceParent);
    for (int r = 0; r < rows; ++r)
        if (filterAcceptsRowInternal(r, sourceParent))
            mapping->sourceRows.push_back(r);
    const int columns = src->getColumnCount(sourceParent);
    for (int c = 0; c < columns; ++c)
        if (filterAcceptsColumn(c, sourceParent))
            mapping->sourceColumns.push_back(c);
    sortSourceRows(mapping->sourceRows, sourceParent);
    mapping->proxyRows.assign(static_cast<std::size_t>(std::max(rows, 0)), -1);
    mapping->proxyColumns.assign(static_cast<std::size_t>(std::max(columns, 0)), -1);
    rebuild(mapping->proxyRows, mapping->sourceRows);
    rebuild(mapping->proxyColumns, mapping->sourceColumns);
    mapping->sourceParent = sourceParent;
    if (sourceParent.isValid()) {
        MappingPtr parentMapping = createMapping(src->getParent(sourceParent));
        if (!parentMapping) {
            GetLogger()->error(
                "Failed to create mapping for the parent of ({}, {}", sourceParent.getRow(), sourceParent.getColumn());
            return nullptr;
        }
        parentMapping->mappedChildren.push_back(sourceParent);
    }
    // Filters and sorts above may have made this very mapping through a nested question.
    if (auto made = findMapping(sourceParent))
        return made;
    mapping->serial = m_nextSerial++;
    if (mapping->serial == 0)
        mapping->serial = m_nextSerial++;
    m_mappings.emplace(sourceParent, mapping);
    m_bySerial.emplace(mapping->serial, mapping);
    return mapping;
}

bool ModelSortFilterProxy::canCreateMapping(const ModelIndex& sourceIndex) const
{
    if (!sourceIndex.isValid())
        return true;
    MappingPtr parentMapping = findMapping(source()->getParent(sourceIndex));
    if (!parentMapping)
        return false;
    const int r = sourceIndex.getRow();
    const int c = sourceIndex.getColumn();
    return r < static_cast<int>(parentMapping->proxyRows.size())
        && c < static_cast<int>(parentMapping->proxyColumns.size())
        && parentMapping->proxyRows[static_cast<std::size_t>(r)] >= 0
        && parentMapping->proxyColumns[static_cast<std::size_t>(c)] >= 0;
}

void ModelSortFilterProxy::removeFromMapping(const ModelIndex& sourceParent) const
{
    auto it = m_mappings.find(sourceParent);
    if (it == m_mappings.end())
        return;
    MappingPtr mapping = std::move(it->second);
    m_mappings.erase(it);
    m_bySerial.erase(mapping->serial);
    for (const ModelIndex& child : mapping->mappedChildren)
        removeFromMapping(child);
}

void ModelSortFilterProxy::dropSubtree(const ModelIndex& sourceParent) const
{
    MappingPtr mapping = findMapping(sourceParent);
    if (!mapping)
        return;
    if (sourceParent.isValid()) {
        if (MappingPtr up = findMapping(source()->getParent(sourceParent))) {
            auto& children = up->mappedChildren;
            children.erase(std::remove(children.begin(), children.end(), sourceParent), children.end());
        }
    }
    removeFromMapping(sourceParent);
}

void ModelSortFilterProxy::clearMapping()
{
    const Pairs pairs = getPersistentIndices();
    m_mappings.clear();
    m_bySerial.clear();
    if (m_dynamicSortFilter) {
        if (updateSourceSortColumn() && !m_mappings.empty()) {
            m_mappings.clear();
            m_bySerial.clear();
        }
    }
    updatePersistentIndices(pairs);
}

bool ModelSortFilterProxy::rowLess(int a, int b, const ModelIndex& sourceParent) const
{
    if (m_sourceSortColumn >= 0) {
        const ModelIndex ka = source()->getIndex(a, m_sourceSortColumn, sourceParent);
        const ModelIndex kb = source()->getIndex(b, m_sourceSortColumn, sourceParent);
        if (m_sortOrder == Ascending) {
            if (isLeftLess(ka, kb))
                return true;
            if (isLeftLess(kb, ka))
                return false;
        } else {
            if (isLeftLess(kb, ka))
                return true;
            if (isLeftLess(ka, kb))
                return false;
        }
    }
    return a < b;
}

void ModelSortFilterProxy::sortSourceRows(std::vector<std::int32_t>& rows, const ModelIndex& sourceParent) const
{
    if (m_sourceSortColumn < 0) {
        std::sort(rows.begin(), rows.end());
        return;
    }
    stableMergeSort(rows, [&](std::int32_t a, std::int32_t b) { return rowLess(a, b, sourceParent); });
}

bool ModelSortFilterProxy::filterAcceptsRowInternal(int row, const ModelIndex& sourceParent) const
{
    if (filterAcceptsRow(row, sourceParent))
        return true;
    if (!m_recursiveFiltering)
        return false;
    ModelBase* src = source();
    const int columns = src->getColumnCount(sourceParent);
    for (int c = 0; c < columns; ++c) {
        const ModelIndex child = src->getIndex(row, c, sourceParent);
        if (!child.isValid())
            continue;
        const int rows = src->getRowCount(child);
        for (int j = 0; j < rows; ++j)
            if (filterAcceptsRow(j, child))
                return true;
    }
    return false;
}

ModelSortFilterProxy::Pairs ModelSortFilterProxy::getPersistentIndices() const
{
    Pairs pairs;
    for (const ModelIndex& index : getPersistentIndexes())
        pairs.emplace_back(index, ModelIndexPersistent(mapToSource(index)));
    return pairs;
}

void ModelSortFilterProxy::updatePersistentIndices(const Pairs& pairs)
{
    if (pairs.empty())
        return;
    std::vector<ModelIndex> from;
    std::vector<ModelIndex> to;
    from.reserve(pairs.size());
    to.reserve(pairs.size());
    for (const auto& [proxyIndex, sourceIndex] : pairs) {
        from.push_back(proxyIndex);
        to.push_back(sourceIndex.isValid() ? mapFromSource(sourceIndex.toIndex()) : ModelIndex());
    }
    changePersistentIndices(from, to);
}

// --- source ---

void ModelSortFilterProxy::setSourceModel(ModelBase* model)
{
    if (isSameModel(model))
        return;
    onBeginReset();
    invalidatePersistentIndices();
    ModelProxyBase::setSourceModel(model);
    clearMapping();
    subscribe();
    onEndReset();
}

void ModelSortFilterProxy::subscribe()
{
    m_connections.clear();
    ModelBase* src = source();
    m_connections.push_back(src->beginInsertRowsSignal.connect(
        [this](const ModelIndex& parent, int, int) { sourceBeginInsertRows(parent); }));
    m_connections.push_back(src->endInsertRowsSignal.connect(
        [this](const ModelIndex& parent, int first, int last) { sourceEndInsertRows(parent, first, last); }));
    m_connections.push_back(src->beginRemoveRowsSignal.connect(
        [this](const ModelIndex& parent, int first, int last) { sourceBeginRemoveRows(parent, first, last); }));
    m_connections.push_back(src->endRemoveRowsSignal.connect(
        [this](const ModelIndex& parent, int first, int last) { sourceEndRemoveRows(parent, first, last); }));
    m_connections.push_back(src->beginInsertColumnsSignal.connect(
        [this](const ModelIndex& parent, int, int) { sourceBeginInsertColumns(parent); }));
    m_connections.push_back(src->endInsertColumnsSignal.connect(
        [this](const ModelIndex& parent, int first, int last) { sourceEndInsertColumns(parent, first, last); }));
    m_connections.push_back(src->beginRemoveColumnsSignal.connect(
        [this](const ModelIndex& parent, int first, int last) { sourceBeginRemoveColumns(parent, first, last); }));
    m_connections.push_back(src->endRemoveColumnsSignal.connect(
        [this](const ModelIndex& parent, int first, int last) { sourceEndRemoveColumns(parent, first, last); }));
    const auto moveBegin = [this](const ModelIndex& sourceParent, int, int, const ModelIndex& destinationParent, int) {
        sourceBeginMove(sourceParent, destinationParent);
    };
    const auto moveEnd = [this](const ModelIndex&, int, int, const ModelIndex&, int) { sourceEndMove(); };
    m_connections.push_back(src->beginMoveRowsSignal.connect(moveBegin));
    m_connections.push_back(src->beginMoveColumnsSignal.connect(moveBegin));
    m_connections.push_back(src->endMoveRowsSignal.connect(moveEnd));
    m_connections.push_back(src->endMoveColumnsSignal.connect(moveEnd));
    m_connections.push_back(src->beginResetSignal.connect([this] { onBeginReset(); }));
    m_connections.push_back(src->endResetSignal.connect([this] { sourceEndReset(); }));
    m_connections.push_back(src->beforeLayoutChangedSignal.connect(
        [this](const PersistentList& parents) { sourceBeforeLayoutChanged(parents); }));
    m_connections.push_back(src->afterLayoutChangedSignal.connect(
        [this](const PersistentList& parents) { sourceAfterLayoutChanged(parents); }));
    m_connections.push_back(src->dataChangedSignal.connect(
        [this](const ModelIndex& topLeft, const ModelIndex& bottomRight) { sourceDataChanged(topLeft, bottomRight); }));
    m_connections.push_back(src->headerDataChangedSignal.connect(
        [this](std::int32_t first, std::int32_t last) { headerDataChangedSignal(first, last); }));
}

// --- indexes ---

ModelIndex ModelSortFilterProxy::getIndex(int row, int column, const ModelIndex& parent) const
{
    if (row < 0 || column < 0 || (parent.isValid() && parent.getModel() != this))
        return {};
    const ModelIndex sourceParent = mapToSource(parent);
    if (parent.isValid() && !sourceParent.isValid())
        return {};
    MappingPtr mapping = createMapping(sourceParent);
    if (!mapping || row >= static_cast<int>(mapping->sourceRows.size())
        || column >= static_cast<int>(mapping->sourceColumns.size()))
        return {};
    return createIndex(row, column, mapping->serial);
}

ModelIndex ModelSortFilterProxy::getParent(const ModelIndex& index) const
{
    if (!isIndexValid(index))
        return {};
    MappingPtr mapping = mappingOf(index);
    if (!mapping || !mapping->sourceParent.isValid())
        return {};
    return mapFromSource(mapping->sourceParent);
}

ModelIndex ModelSortFilterProxy::getSibling(int row, int column, const ModelIndex& index) const
{
    if (!isIndexValid(index))
        return {};
    MappingPtr mapping = mappingOf(index);
    if (!mapping || row < 0 || column < 0 || row >= static_cast<int>(mapping->sourceRows.size())
        || column >= static_cast<int>(mapping->sourceColumns.size()))
        return {};
    return createIndex(row, column, mapping->serial);
}

std::int32_t ModelSortFilterProxy::getRowCount(const ModelIndex& parent) const
{
    if (parent.isValid() && parent.getModel() != this)
        return 0;
    const ModelIndex sourceParent = mapToSource(parent);
    if (parent.isValid() && !sourceParent.isValid())
        return 0;
    MappingPtr mapping = createMapping(sourceParent);
    return mapping ? static_cast<std::int32_t>(mapping->sourceRows.size()) : 0;
}

std::int32_t ModelSortFilterProxy::getColumnCount(const ModelIndex& parent) const
{
    if (parent.isValid() && parent.getModel() != this)
        return 0;
    const ModelIndex sourceParent = mapToSource(parent);
    if (parent.isValid() && !sourceParent.isValid())
        return 0;
    MappingPtr mapping = createMapping(sourceParent);
    return mapping ? static_cast<std::int32_t>(mapping->sourceColumns.size()) : 0;
}

bool ModelSortFilterProxy::hasChildren(const ModelIndex& parent) const
{
    if (parent.isValid() && parent.getModel() != this)
        return false;
    const ModelIndex sourceParent = mapToSource(parent);
    if (parent.isValid() && !sourceParent.isValid())
        return false;
    if (!source()->hasChildren(sourceParent))
        return false;
    MappingPtr mapping = createMapping(sourceParent);
    return mapping && !mapping->sourceRows.empty() && !mapping->sourceColumns.empty();
}

ModelValue ModelSortFilterProxy::getData(const ModelIndex& index, std::string_view role) const
{
    if (index.isValid() && index.getModel() != this)
        return {};
    const ModelIndex sourceIndex = mapToSource(index);
    if (index.isValid() && !sourceIndex.isValid())
        return {};
    return source()->getData(sourceIndex, role);
}

bool ModelSortFilterProxy::setData(const ModelIndex& index, const ModelValue& value, std::string_view role)
{
    if (index.isValid() && index.getModel() != this)
        return false;
    const ModelIndex sourceIndex = mapToSource(index);
    if (index.isValid() && !sourceIndex.isValid())
        return false;
    return source()->setData(sourceIndex, value, role);
}

bool ModelSortFilterProxy::canFetchData(const ModelIndex& parent) const
{
    return source()->canFetchData(isIndexValid(parent) ? mapToSource(parent) : ModelIndex());
}

void ModelSortFilterProxy::fetchData(const ModelIndex& parent)
{
    source()->fetchData(isIndexValid(parent) ? mapToSource(parent) : ModelIndex());
}

void ModelSortFilterProxy::reset()
{
    source()->reset();
}

ModelIndex ModelSortFilterProxy::mapToSource(const ModelIndex& index) const
{
    if (!index.isValid())
        return {};
    if (index.getModel() != this) {
        GetLogger()->error("Wrong proxy model!");
        return {};
    }
    MappingPtr mapping = mappingOf(index);
    if (!mapping)
        return {};
    const int row = index.getRow();
    const int column = index.getColumn();
    if (row >= static_cast<int>(mapping->sourceRows.size())
        || column >= static_cast<int>(mapping->sourceColumns.size()))
        return {};
    return source()->getIndex(mapping->sourceRows[static_cast<std::size_t>(row)],
        mapping->sourceColumns[static_cast<std::size_t>(column)], mapping->sourceParent);
}

ModelIndex ModelSortFilterProxy::mapFromSource(const ModelIndex& index) const
{
    if (!index.isValid())
        return {};
    if (index.getModel() != source()) {
        GetLogger()->error("Wrong source model!");
        return {};
    }
    MappingPtr mapping = createMapping(source()->getParent(index));
    if (!mapping)
        return {};
    const int row = index.getRow();
    const int column = index.getColumn();
    if (row >= static_cast<int>(mapping->proxyRows.size()) || column >= static_cast<int>(mapping->proxyColumns.size()))
        return {};
    const int proxyRow = mapping->proxyRows[static_cast<std::size_t>(row)];
    const int proxyColumn = mapping->proxyColumns[static_cast<std::size_t>(column)];
    if (proxyRow < 0 || proxyColumn < 0)
        return {};
    return createIndex(proxyRow, proxyColumn, mapping->serial);
}

bool ModelSortFilterProxy::proxyParentOf(const ModelIndex& sourceParent, ModelIndex& proxyParent) const
{
    if (!sourceParent.isValid()) {
        proxyParent = ModelIndex();
        return true;
    }
    proxyParent = mapFromSource(sourceParent);
    return proxyParent.isValid();
}

// --- structural edits, forwarded ---

namespace {

// Splits ascending numbers into runs of consecutive ones, as (start, length).
std::vector<std::pair<int, int>> runsOf(const std::vector<int>& sorted)
{
    std::vector<std::pair<int, int>> runs;
    for (int v : sorted) {
        if (!runs.empty() && runs.back().first + runs.back().second == v)
            ++runs.back().second;
        else
            runs.emplace_back(v, 1);
    }
    return runs;
}

} // namespace

bool ModelSortFilterProxy::sourceInsertPosition(
    bool rows, int position, int count, const ModelIndex& parent, int& at, ModelIndex& sourceParent) const
{
    if (position < 0 || count < 1 || (parent.isValid() && parent.getModel() != this))
        return false;
    sourceParent = mapToSource(parent);
    if (parent.isValid() && !sourceParent.isValid())
        return false;
    MappingPtr mapping = createMapping(sourceParent);
    if (!mapping)
        return false;
    const auto& sourceSide = rows ? mapping->sourceRows : mapping->sourceColumns;
    const auto& proxySide = rows ? mapping->proxyRows : mapping->proxyColumns;
    if (position > static_cast<int>(sourceSide.size()))
        return false;
    at = position == static_cast<int>(sourceSide.size()) ? static_cast<int>(proxySide.size())
                                                          : sourceSide[static_cast<std::size_t>(position)];
    return true;
}

bool ModelSortFilterProxy::insertRows(int row, int count, const ModelIndex& parent)
{
    int at = 0;
    ModelIndex sourceParent;
    return sourceInsertPosition(true, row, count, parent, at, sourceParent)
        && source()->insertRows(at, count, sourceParent);
}

bool ModelSortFilterProxy::insertColumns(int column, int count, const ModelIndex& parent)
{
    int at = 0;
    ModelIndex sourceParent;
    return sourceInsertPosition(false, column, count, parent, at, sourceParent)
        && source()->insertColumns(at, count, sourceParent);
}

bool ModelSortFilterProxy::removeRows(int row, int count, const ModelIndex& parent)
{
    if (row < 0 || count < 1 || (parent.isValid() && parent.getModel() != this))
        return false;
    const ModelIndex sourceParent = mapToSource(parent);
    if (parent.isValid() && !sourceParent.isValid())
        return false;
    MappingPtr mapping = createMapping(sourceParent);
    if (!mapping || static_cast<long long>(row) + count > static_cast<long long>(mapping->sourceRows.size()))
        return false;
    if (count == 1 || (m_sourceSortColumn < 0 && mapping->proxyRows.size() == mapping->sourceRows.size()))
        return source()->removeRows(mapping->sourceRows[static_cast<std::size_t>(row)], count, sourceParent);
    std::vector<int> rows(mapping->sourceRows.begin() + row, mapping->sourceRows.begin() + row + count);
    std::sort(rows.begin(), rows.end());
    const auto runs = runsOf(rows);
    for (auto it = runs.rbegin(); it != runs.rend(); ++it)
        if (!source()->removeRows(it->first, it->second, sourceParent))
            return false;
    return true;
}

bool ModelSortFilterProxy::removeColumns(int column, int count, const ModelIndex& parent)
{
    if (column < 0 || count < 1 || (parent.isValid() && parent.getModel() != this))
        return false;
    const ModelIndex sourceParent = mapToSource(parent);
    if (parent.isValid() && !sourceParent.isValid())
        return false;
    MappingPtr mapping = createMapping(sourceParent);
    if (!mapping || static_cast<long long>(column) + count > static_cast<long long>(mapping->sourceColumns.size()))
        return false;
    const std::vector<int> columns(
        mapping->sourceColumns.begin() + column, mapping->sourceColumns.begin() + column + count);
    const auto runs = runsOf(columns);
    for (auto it = runs.rbegin(); it != runs.rend(); ++it)
        if (!source()->removeColumns(it->first, it->second, sourceParent))
            return false;
    return true;
}

// --- sorting and options ---

int ModelSortFilterProxy::sourceSortColumnFor(int column) const
{
    if (column < 0)
        return -1;
    MappingPtr root = createMapping({});
    if (!root || column >= static_cast<int>(root->sourceColumns.size()))
        return -1;
    return root->sourceColumns[static_cast<std::size_t>(column)];
}

void ModelSortFilterProxy::sort(int column, SortOrder order)
{
    m_sortOrder = order;
    m_sortColumn = column;
    m_sourceSortColumn = sourceSortColumnFor(column);
    sortProxy();
}

bool ModelSortFilterProxy::updateSourceSortColumn()
{
    const int before = m_sourceSortColumn;
    m_sourceSortColumn = sourceSortColumnFor(m_sortColumn);
    return before != m_sourceSortColumn;
}

void ModelSortFilterProxy::sortProxy()
{
    onBeforeLayoutChanged({});
    const Pairs pairs = getPersistentIndices();
    for (auto& [parent, mapping] : m_mappings) {
        sortSourceRows(mapping->sourceRows, mapping->sourceParent);
        rebuild(mapping->proxyRows, mapping->sourceRows);
    }
    updatePersistentIndices(pairs);
    onAfterLayoutChanged({});
}

bool ModelSortFilterProxy::isLeftLess(const ModelIndex& left, const ModelIndex& right) const
{
    // An invalid index sorts before every valid one, so the order stays strict.
    if (left.isValid() != right.isValid())
        return !left.isValid();
    if (!left.isValid())
        return false;
    return source()->getData(left, Role::Display) < source()->getData(right, Role::Display);
}

void ModelSortFilterProxy::setDynamicSortFilter(bool dynamic)
{
    m_dynamicSortFilter = dynamic;
    if (dynamic)
        sortProxy();
}

void ModelSortFilterProxy::setRecursiveFiltering(bool recursive)
{
    m_recursiveFiltering = recursive;
}

void ModelSortFilterProxy::invalidate()
{
    onBeforeLayoutChanged({});
    clearMapping();
    onAfterLayoutChanged({});
}

bool ModelSortFilterProxy::filterAcceptsRow(int, const ModelIndex&) const
{
    return true;
}

bool ModelSortFilterProxy::filterAcceptsColumn(int, const ModelIndex&) const
{
    return true;
}

// --- following source changes: intervals ---

std::vector<std::pair<int, int>> ModelSortFilterProxy::getProxyIntervalsForSource(
    const std::vector<std::int32_t>& proxyOf, const std::vector<std::int32_t>& items)
{
    std::vector<std::pair<int, int>> intervals;
    for (std::int32_t item : items) {
        if (item < 0 || static_cast<std::size_t>(item) >= proxyOf.size())
            continue;
        const int at = proxyOf[static_cast<std::size_t>(item)];
        if (at < 0)
            continue;
        if (!intervals.empty() && intervals.back().second + 1 == at)
            intervals.back().second = at;
        else
            intervals.emplace_back(at, at);
    }
    std::stable_sort(intervals.begin(), intervals.end());
    return intervals;
}

void ModelSortFilterProxy::removeProxyInterval(const MappingPtr& mapping, const ProxyParentInfo& info)
{
    auto& sourceOf = info.rows ? mapping->sourceRows : mapping->sourceColumns;
    auto& proxyOf = info.rows ? mapping->proxyRows : mapping->proxyColumns;
    if (info.notify) {
        if (info.rows)
            onBeginRemoveRows(info.parent, info.first, info.last);
        else
            onBeginRemoveColumns(info.parent, info.first, info.last);
    }
    sourceOf.erase(sourceOf.begin() + info.first, sourceOf.begin() + info.last + 1);
    rebuild(proxyOf, sourceOf);
    if (info.notify) {
        if (info.rows)
            onEndRemoveRows(info.parent, info.first, info.last);
        else
            onEndRemoveColumns(info.parent, info.first, info.last);
    }
}

void ModelSortFilterProxy::removeSourceItems(
    const MappingPtr& mapping, const std::vector<std::int32_t>& items, const SourceInfo& info)
{
    ProxyParentInfo proxyInfo;
    proxyInfo.rows = info.rows;
    // Under a parent the proxy does not show, the mapping still follows, silently.
    proxyInfo.notify = info.notify && proxyParentOf(info.parent, proxyInfo.parent);
    const auto& proxyOf = info.rows ? mapping->proxyRows : mapping->proxyColumns;
    const auto intervals = getProxyIntervalsForSource(proxyOf, items);
    for (auto it = intervals.rbegin(); it != intervals.rend(); ++it) {
        proxyInfo.first = it->first;
        proxyInfo.last = it->second;
        removeProxyInterval(mapping, proxyInfo);
    }
}

std::vector<std::pair<int, std::vector<std::int32_t>>> ModelSortFilterProxy::getProxyIntervalsForSourceToAdd(
    const std::vector<std::int32_t>& sourceOf, const std::vector<std::int32_t>& items, const ModelIndex& parent,
    bool rows) const
{
    std::vector<std::pair<int, std::vector<std::int32_t>>> groups;
    const bool sorted = rows && m_sourceSortColumn >= 0 && m_dynamicSortFilter;
    const auto before = [&](int item, int entry) { return sorted ? rowLess(item, entry, parent) : item < entry; };
    const int n = static_cast<int>(sourceOf.size());
    std::size_t i = 0;
    int lower = 0;
    while (i < items.size()) {
        const int item = items[i];
        int lo = lower;
        int hi = n;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (before(item, sourceOf[static_cast<std::size_t>(mid)]))
                hi = mid;
            else
                lo = mid + 1;
        }
        std::vector<std::int32_t> group { item };
        ++i;
        while (i < items.size() && (lo == n || before(items[i], sourceOf[static_cast<std::size_t>(lo)])))
            group.push_back(items[i++]);
        groups.emplace_back(lo, std::move(group));
        lower = lo;
    }
    return groups;
}

void ModelSortFilterProxy::insertSourceItems(
    const MappingPtr& mapping, const std::vector<std::int32_t>& items, const SourceInfo& info)
{
    if (items.empty())
        return;
    ModelIndex proxyParent;
    const bool notify = info.notify && proxyParentOf(info.parent, proxyParent);
    auto& sourceOf = info.rows ? mapping->sourceRows : mapping->sourceColumns;
    auto& proxyOf = info.rows ? mapping->proxyRows : mapping->proxyColumns;
    if (info.rows && info.notify) {
        // Rows that become shown may have mappings made while they were hidden, which nothing
        // kept in step since: they go and are made again on first use.
        auto& children = mapping->mappedChildren;
        for (std::size_t i = children.size(); i-- > 0;) {
            if (std::find(items.begin(), items.end(), children[i].getRow()) != items.end()) {
                const ModelIndex child = children[i];
                children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
                removeFromMapping(child);
            }
        }
    }
    const auto groups = getProxyIntervalsForSourceToAdd(sourceOf, items, info.parent, info.rows);
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
        const int at = it->first;
        const int last = at + static_cast<int>(it->second.size()) - 1;
        if (notify) {
            if (info.rows)
                onBeginInsertRows(proxyParent, at, last);
            else
                onBeginInsertColumns(proxyParent, at, last);
        }
        sourceOf.insert(sourceOf.begin() + at, it->second.begin(), it->second.end());
        rebuild(proxyOf, sourceOf);
        if (notify) {
            if (info.rows)
                onEndInsertRows(proxyParent, at, last);
            else
                onEndInsertColumns(proxyParent, at, last);
        }
    }
}

void ModelSortFilterProxy::updateChildrenMapping(const MappingInfo& info)
{
    ModelBase* src = source();
    std::vector<std::pair<ModelIndex, MappingPtr>> moved;
    auto& children = info.mapping->mappedChildren;
    for (std::size_t i = 0; i < children.size();) {
        const ModelIndex child = children[i];
        const int at = positionOf(child, info.rows);
        if (at < info.first) {
            ++i;
            continue;
        }
        if (info.removal && at <= info.last) {
            children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
            removeFromMapping(child);
            continue;
        }
        const int next = info.removal ? at - info.delta : at + info.delta;
        const ModelIndex renamed = info.rows ? src->getIndex(next, child.getColumn(), info.sourceParent)
                                             : src->getIndex(child.getRow(), next, info.sourceParent);
        children[i] = renamed;
        auto it = m_mappings.find(child);
        if (it == m_mappings.end()) {
            GetLogger()->error(
                "Failed to find child index ({}, {}) in the source mapping", child.getRow(), child.getColumn());
        } else {
            moved.emplace_back(renamed, std::move(it->second));
            m_mappings.erase(it);
        }
        ++i;
    }
    for (auto& [key, mapping] : moved) {
        mapping->sourceParent = key;
        if (!key.isValid() || !m_mappings.emplace(key, mapping).second)
            m_bySerial.erase(mapping->serial);
    }
}

// --- following source changes: handlers ---

void ModelSortFilterProxy::rebuildColumnsForRows(const MappingPtr& mapping, const ModelIndex& parent)
{
    // A mapping made while its parent had no columns gets them once rows arrive.
    if (!mapping->sourceColumns.empty())
        return;
    const int columns = source()->getColumnCount(parent);
    if (columns <= 0)
        return;
    std::vector<std::int32_t> shown;
    for (int c = 0; c < columns; ++c)
        if (filterAcceptsColumn(c, parent))
            shown.push_back(c);
    mapping->proxyColumns.assign(static_cast<std::size_t>(columns), -1);
    if (shown.empty())
        return;
    ModelIndex proxyParent;
    const bool notify = proxyParentOf(parent, proxyParent);
    if (notify)
        onBeginInsertColumns(proxyParent, 0, static_cast<int>(shown.size()) - 1);
    mapping->sourceColumns = std::move(shown);
    rebuild(mapping->proxyColumns, mapping->sourceColumns);
    if (notify)
        onEndInsertColumns(proxyParent, 0, static_cast<int>(mapping->sourceColumns.size()) - 1);
}

void ModelSortFilterProxy::sourceItemsInserted(const ModelIndex& parent, int first, int last, bool rows)
{
    if (first < 0 || last < 0 || last < first)
        return;
    MappingPtr mapping = findMapping(parent);
    if (!mapping) {
        // Nobody has asked about this parent yet: its mapping, made on first use, will hold
        // the new items, and no listener has seen a count to correct.
        return;
    }
    const int delta = last - first + 1;
    MappingInfo info;
    info.rows = rows;
    info.sourceParent = parent;
    info.mapping = mapping;
    info.first = first;
    info.last = last;
    info.delta = delta;
    updateChildrenMapping(info);
    auto& proxyOf = rows ? mapping->proxyRows : mapping->proxyColumns;
    auto& sourceOf = rows ? mapping->sourceRows : mapping->sourceColumns;
    if (static_cast<int>(proxyOf.size()) < first) {
        GetLogger()->error("Invalid inserted rows by source model!");
        dropSubtree(parent);
        return;
    }
    const int oldLength = static_cast<int>(proxyOf.size());
    proxyOf.insert(proxyOf.begin() + first, static_cast<std::size_t>(delta), -1);
    if (first < oldLength) {
        for (auto& s : sourceOf)
            if (s >= first)
                s += delta;
        rebuild(proxyOf, sourceOf);
    }
    std::vector<std::int32_t> items;
    for (int i = first; i <= last; ++i) {
        if (rows ? filterAcceptsRowInternal(i, parent) : filterAcceptsColumn(i, parent))
            items.push_back(i);
    }
    if (rows) {
        sortSourceRows(items, parent);
        rebuildColumnsForRows(mapping, parent);
    }
    insertSourceItems(mapping, items, SourceInfo { true, rows, parent });
}

void ModelSortFilterProxy::sourceBeginInsertRows(const ModelIndex& parent)
{
    ModelBase* src = source();
    if (m_recursiveFiltering && parent.isValid()
        && !filterAcceptsRowInternal(parent.getRow(), src->getParent(parent))) {
        ModelIndex highest = parent;
        ModelIndex up = src->getParent(parent);
        for (int depth = 0; up.isValid() && depth < kMaxDepth; ++depth) {
            if (filterAcceptsRowInternal(up.getRow(), src->getParent(up)))
                break;
            highest = up;
            up = src->getParent(up);
        }
        m_pendingInsertAncestor = highest;
        m_insertParentAccepted = false;
        return;
    }
    if (canCreateMapping(parent))
        createMapping(parent);
    if (m_recursiveFiltering)
        m_insertParentAccepted = true;
}

void ModelSortFilterProxy::sourceEndInsertRows(const ModelIndex& parent, int first, int last)
{
    if (m_recursiveFiltering && !m_insertParentAccepted) {
        // The parent's own mapping, if one was made, would miss the new rows: it goes, and is
        // made again when the parent is shown.
        dropSubtree(parent);
        if (last < first)
            return;
        for (int r = first; r <= last; ++r) {
            if (filterAcceptsRowInternal(r, parent)) {
                const ModelIndex ancestor = m_pendingInsertAncestor;
                sourceDataChanged(ancestor, ancestor);
                break;
            }
        }
        return;
    }
    if (m_recursiveFiltering)
        m_insertParentAccepted = false;
    sourceItemsInserted(parent, first, last, true);
    if (updateSourceSortColumn() && m_dynamicSortFilter)
        sortProxy();
}

void ModelSortFilterProxy::sourceBeginInsertColumns(const ModelIndex& parent)
{
    if (canCreateMapping(parent))
        createMapping(parent);
}

void ModelSortFilterProxy::updateSortColumnAfterColumns()
{
    const ModelIndex at = source()->getIndex(0, m_sourceSortColumn, {});
    const ModelIndex shown = at.isValid() ? mapFromSource(at) : ModelIndex();
    m_sortColumn = shown.isValid() ? shown.getColumn() : -1;
}

void ModelSortFilterProxy::sourceEndInsertColumns(const ModelIndex& parent, int first, int last)
{
    sourceItemsInserted(parent, first, last, false);
    if (parent.isValid())
        return;
    if (m_sourceSortColumn != -1) {
        if (m_sourceSortColumn >= first)
            m_sourceSortColumn += last - first + 1;
        updateSortColumnAfterColumns();
    } else if (m_sortColumn != -1) {
        m_sourceSortColumn = sourceSortColumnFor(m_sortColumn);
        if (m_sourceSortColumn != -1 && m_dynamicSortFilter)
            sortProxy();
    }
}

void ModelSortFilterProxy::sourceBeginRemoveRows(const ModelIndex& parent, int first, int last)
{
    m_pendingRemoval = RowsRemoval { parent, first, last };
    sourceBeginRemoveItems(parent, first, last, true);
}

void ModelSortFilterProxy::sourceBeginRemoveColumns(const ModelIndex& parent, int first, int last)
{
    sourceBeginRemoveItems(parent, first, last, false);
}

void ModelSortFilterProxy::sourceBeginRemoveItems(const ModelIndex& parent, int first, int last, bool rows)
{
    if (first < 0 || last < 0)
        return;
    MappingPtr mapping = findMapping(parent);
    if (!mapping)
        return;
    std::vector<std::int32_t> collected;
    for (std::int32_t s : rows ? mapping->sourceRows : mapping->sourceColumns)
        if (s >= first && s <= last)
            collected.push_back(s);
    removeSourceItems(mapping, collected, SourceInfo { true, rows, parent });
}

void ModelSortFilterProxy::sourceEndRemoveRows(const ModelIndex& parent, int first, int last)
{
    m_pendingRemoval = RowsRemoval {};
    sourceEndRemoveItems(parent, first, last, true);
    if (!m_recursiveFiltering)
        return;
    ModelBase* src = source();
    ModelIndex highest;
    ModelIndex walk = parent;
    for (int depth = 0; walk.isValid() && depth < kMaxDepth; ++depth) {
        const ModelIndex up = src->getParent(walk);
        if (filterAcceptsRowInternal(walk.getRow(), up))
            break;
        highest = walk;
        walk = up;
    }
    if (highest.isValid())
        sourceDataChanged(highest, highest);
}

void ModelSortFilterProxy::sourceEndRemoveColumns(const ModelIndex& parent, int first, int last)
{
    sourceEndRemoveItems(parent, first, last, false);
    if (parent.isValid())
        return;
    if (m_sourceSortColumn >= first) {
        m_sourceSortColumn = m_sourceSortColumn > last ? m_sourceSortColumn - (last - first + 1) : -1;
    }
    updateSortColumnAfterColumns();
}

void ModelSortFilterProxy::sourceEndRemoveItems(const ModelIndex& parent, int first, int last, bool rows)
{
    if (first < 0 || last < 0)
        return;
    MappingPtr mapping = findMapping(parent);
    if (!mapping)
        return;
    auto& proxyOf = rows ? mapping->proxyRows : mapping->proxyColumns;
    auto& sourceOf = rows ? mapping->sourceRows : mapping->sourceColumns;
    const int length = static_cast<int>(proxyOf.size());
    if (first >= length)
        return;
    const int lastKnown = last < length ? last : length - 1;
    proxyOf.erase(proxyOf.begin() + first, proxyOf.begin() + lastKnown + 1);
    if (sourceOf.size() > proxyOf.size()) {
        GetLogger()->error("Inconsistent changes from source model!");
        onBeginReset();
        dropSubtree(parent);
        onEndReset();
        return;
    }
    const int removed = lastKnown - first + 1;
    for (auto& s : sourceOf)
        if (s >= first)
            s -= removed;
    rebuild(proxyOf, sourceOf);
    MappingInfo info;
    info.rows = rows;
    info.removal = true;
    info.sourceParent = parent;
    info.mapping = mapping;
    info.first = first;
    info.last = lastKnown;
    info.delta = removed;
    updateChildrenMapping(info);
}

void ModelSortFilterProxy::sourceBeginMove(const ModelIndex& sourceParent, const ModelIndex& destinationParent)
{
    m_moveParents.clear();
    m_moveParents.emplace_back(sourceParent);
    if (sourceParent != destinationParent)
        m_moveParents.emplace_back(destinationParent);
    sourceBeforeLayoutChanged(m_moveParents);
}

void ModelSortFilterProxy::sourceEndMove()
{
    const PersistentList parents = std::move(m_moveParents);
    m_moveParents.clear();
    sourceAfterLayoutChanged(parents);
}

void ModelSortFilterProxy::sourceBeforeLayoutChanged(const PersistentList& parents)
{
    m_savedPersistentIndexes.clear();
    m_savedProxyParents.clear();
    for (const ModelIndexPersistent& parent : parents) {
        const ModelIndex at = parent.toIndex();
        if (!parent.hasIndex() || !at.isValid()) {
            m_savedProxyParents.emplace_back();
            continue;
        }
        const ModelIndex shown = mapFromSource(at);
        if (shown.isValid())
            m_savedProxyParents.emplace_back(shown);
    }
    m_layoutConcernsProxy = parents.empty() || !m_savedProxyParents.empty();
    if (!m_layoutConcernsProxy)
        return;
    onBeforeLayoutChanged(m_savedProxyParents);
    if (persistentIndexCount() != 0)
        m_savedPersistentIndexes = getPersistentIndices();
}

void ModelSortFilterProxy::sourceAfterLayoutChanged(const PersistentList& parents)
{
    if (!parents.empty() && !m_layoutConcernsProxy) {
        // Hidden parents: nothing to announce, but their mappings no longer match the source.
        for (const ModelIndexPersistent& parent : parents)
            if (parent.isValid())
                dropSubtree(parent.toIndex());
        return;
    }
    m_mappings.clear();
    m_bySerial.clear();
    if (m_dynamicSortFilter && updateSourceSortColumn() && !m_mappings.empty()) {
        m_mappings.clear();
        m_bySerial.clear();
    }
    // Persistent indexes are carried over last, so that they name mappings that stay.
    const Pairs saved = std::move(m_savedPersistentIndexes);
    m_savedPersistentIndexes.clear();
    updatePersistentIndices(saved);
    const PersistentList announced = std::move(m_savedProxyParents);
    m_savedProxyParents.clear();
    onAfterLayoutChanged(announced);
}

void ModelSortFilterProxy::sourceEndReset()
{
    invalidatePersistentIndices();
    clearMapping();
    onEndReset();
    updateSourceSortColumn();
}

// --- data and filter changes ---

bool ModelSortFilterProxy::inPendingRemoval(int row, const ModelIndex& parent) const
{
    const RowsRemoval& removal = m_pendingRemoval;
    if (removal.first < 0 || removal.last < 0)
        return false;
    if (parent == removal.parent)
        return row >= removal.first && row <= removal.last;
    ModelBase* src = source();
    ModelIndex walk = parent;
    for (int depth = 0; walk.isValid() && depth < kMaxDepth; ++depth) {
        const ModelIndex up = src->getParent(walk);
        if (up == removal.parent)
            return walk.getRow() >= removal.first && walk.getRow() <= removal.last;
        walk = up;
    }
    return false;
}

void ModelSortFilterProxy::sourceDataChanged(const ModelIndex& topLeft, const ModelIndex& bottomRight)
{
    if (!topLeft.isValid() || !bottomRight.isValid())
        return;
    ModelBase* src = source();
    std::vector<std::pair<ModelIndex, ModelIndex>> ranges { { topLeft, bottomRight } };
    if (m_recursiveFiltering) {
        ModelIndex up = src->getParent(topLeft);
        for (int depth = 0; up.isValid() && depth < kMaxDepth; ++depth) {
            ranges.emplace_back(up, up);
            up = src->getParent(up);
        }
    }
    for (const auto& [rangeTopLeft, rangeBottomRight] : ranges) {
        const ModelIndex parent = src->getParent(rangeTopLeft);
        MappingPtr mapping = findMapping(parent);
        if (!mapping)
            continue;
        const int lastRow = std::min(rangeBottomRight.getRow(), static_cast<int>(mapping->proxyRows.size()) - 1);
        std::vector<std::int32_t> toInsert;
        std::vector<std::int32_t> toRemove;
        std::vector<std::int32_t> toResort;
        std::vector<std::int32_t> changed;
        for (int r = rangeTopLeft.getRow(); r <= lastRow; ++r) {
            const bool shown = mapping->proxyRows[static_cast<std::size_t>(r)] >= 0;
            if (!m_dynamicSortFilter) {
                if (shown)
                    changed.push_back(r);
                continue;
            }
            if (!shown) {
                if (!inPendingRemoval(r, parent) && filterAcceptsRowInternal(r, parent))
                    toInsert.push_back(r);
            } else if (!filterAcceptsRowInternal(r, parent)) {
                toRemove.push_back(r);
            } else if (m_sourceSortColumn >= rangeTopLeft.getColumn()
                && m_sourceSortColumn <= rangeBottomRight.getColumn()) {
                toResort.push_back(r);
            } else {
                changed.push_back(r);
            }
        }
        removeSourceRowsDataChange(mapping, toRemove, SourceInfo { true, true, parent });
        if (resortSourceRowsDataChange(mapping, toResort, parent))
            changed.insert(changed.end(), toResort.begin(), toResort.end());
        changeSourceRowsDataChange(mapping, changed, rangeTopLeft, rangeBottomRight);
        if (!toInsert.empty()) {
            sortSourceRows(toInsert, parent);
            insertSourceItems(mapping, toInsert, SourceInfo { true, true, parent });
        }
    }
}

void ModelSortFilterProxy::removeSourceRowsDataChange(
    const MappingPtr& mapping, const std::vector<std::int32_t>& rows, const SourceInfo& info)
{
    if (rows.empty())
        return;
    removeSourceItems(mapping, rows, info);
    auto& children = mapping->mappedChildren;
    for (std::size_t i = children.size(); i-- > 0;) {
        if (std::find(rows.begin(), rows.end(), children[i].getRow()) != rows.end()) {
            const ModelIndex child = children[i];
            children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
            removeFromMapping(child);
        }
    }
}

bool ModelSortFilterProxy::needsReorder(const std::vector<std::int32_t>& rows, const ModelIndex& sourceParent) const
{
    MappingPtr mapping = findMapping(sourceParent);
    if (!mapping)
        return false;
    const int n = static_cast<int>(mapping->sourceRows.size());
    for (std::int32_t r : rows) {
        const int p = mapping->proxyRows[static_cast<std::size_t>(r)];
        if (p < 0)
            continue;
        if (p > 0 && rowLess(r, mapping->sourceRows[static_cast<std::size_t>(p - 1)], sourceParent))
            return true;
        if (p < n - 1 && rowLess(mapping->sourceRows[static_cast<std::size_t>(p + 1)], r, sourceParent))
            return true;
    }
    return false;
}

// One changed row, the common case of a ticking list: it leaves its place and goes to the place
// a sorted insertion would give it, and only the rows between the two places are renumbered.
void ModelSortFilterProxy::moveToSortedPlace(
    const MappingPtr& mapping, std::int32_t row, const ModelIndex& sourceParent)
{
    auto& sourceOf = mapping->sourceRows;
    auto& proxyOf = mapping->proxyRows;
    const int from = proxyOf[static_cast<std::size_t>(row)];
    if (from < 0)
        return;
    sourceOf.erase(sourceOf.begin() + from);
    int lo = 0;
    int hi = static_cast<int>(sourceOf.size());
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (rowLess(row, sourceOf[static_cast<std::size_t>(mid)], sourceParent))
            hi = mid;
        else
            lo = mid + 1;
    }
    sourceOf.insert(sourceOf.begin() + lo, row);
    for (int i = std::min(from, lo); i <= std::max(from, lo); ++i)
        proxyOf[static_cast<std::size_t>(sourceOf[static_cast<std::size_t>(i)])] = i;
}

bool ModelSortFilterProxy::resortSourceRowsDataChange(
    const MappingPtr& mapping, const std::vector<std::int32_t>& rows, const ModelIndex& sourceParent)
{
    if (rows.empty())
        return false;
    if (needsReorder(rows, sourceParent)) {
        ModelIndex proxyParent;
        proxyParentOf(sourceParent, proxyParent);
        const PersistentList parents { ModelIndexPersistent(proxyParent) };
        onBeforeLayoutChanged(parents);
        const Pairs pairs = getPersistentIndices();
        if (rows.size() == 1) {
            moveToSortedPlace(mapping, rows.front(), sourceParent);
        } else {
            removeSourceItems(mapping, rows, SourceInfo { false, true, sourceParent });
            std::vector<std::int32_t> sorted = rows;
            sortSourceRows(sorted, sourceParent);
            insertSourceItems(mapping, sorted, SourceInfo { false, true, sourceParent });
        }
        updatePersistentIndices(pairs);
        onAfterLayoutChanged(parents);
    }
    return true;
}

void ModelSortFilterProxy::changeSourceRowsDataChange(const MappingPtr& mapping, const std::vector<std::int32_t>& rows,
    const ModelIndex& topLeft, const ModelIndex& bottomRight)
{
    if (rows.empty())
        return;
    int low = -1;
    int high = -1;
    for (std::int32_t r : rows) {
        const int p = mapping->proxyRows[static_cast<std::size_t>(r)];
        if (p < 0)
            continue;
        low = low < 0 ? p : std::min(low, p);
        high = std::max(high, p);
    }
    if (high < 0)
        return;
    const int columns = static_cast<int>(mapping->proxyColumns.size());
    int left = -1;
    for (int c = topLeft.getColumn(); c <= bottomRight.getColumn() && c < columns; ++c) {
        if (mapping->proxyColumns[static_cast<std::size_t>(c)] >= 0) {
            left = mapping->proxyColumns[static_cast<std::size_t>(c)];
            break;
        }
    }
    int right = -1;
    for (int c = std::min(bottomRight.getColumn(), columns - 1); c >= topLeft.getColumn(); --c) {
        if (mapping->proxyColumns[static_cast<std::size_t>(c)] >= 0) {
            right = mapping->proxyColumns[static_cast<std::size_t>(c)];
            break;
        }
    }
    // Every changed column hidden: nothing shown changed.
    if (left < 0 || right < 0)
        return;
    onDataChanged(createIndex(low, left, mapping->serial), createIndex(high, right, mapping->serial));
}

void ModelSortFilterProxy::invalidateFilter()
{
    filterChanged({});
}

std::set<std::int32_t> ModelSortFilterProxy::handleFilterChanged(
    const MappingPtr& mapping, const ModelIndex& sourceParent, bool rows)
{
    const auto& sourceOf = rows ? mapping->sourceRows : mapping->sourceColumns;
    const auto& proxyOf = rows ? mapping->proxyRows : mapping->proxyColumns;
    const auto accepts = [&](int i) {
        return rows ? filterAcceptsRowInternal(i, sourceParent) : filterAcceptsColumn(i, sourceParent);
    };
    std::vector<std::int32_t> toRemove;
    for (std::int32_t s : sourceOf)
        if (!accepts(s))
            toRemove.push_back(s);
    std::vector<std::int32_t> toInsert;
    for (int i = 0; i < static_cast<int>(proxyOf.size()); ++i)
        if (proxyOf[static_cast<std::size_t>(i)] < 0 && accepts(i))
            toInsert.push_back(i);
    if (toRemove.empty() && toInsert.empty())
        return {};
    removeSourceItems(mapping, toRemove, SourceInfo { true, rows, sourceParent });
    if (rows)
        sortSourceRows(toInsert, sourceParent);
    insertSourceItems(mapping, toInsert, SourceInfo { true, rows, sourceParent });
    return std::set<std::int32_t>(toRemove.begin(), toRemove.end());
}

void ModelSortFilterProxy::filterChanged(const ModelIndex& sourceParent)
{
    MappingPtr mapping = findMapping(sourceParent);
    if (!mapping)
        return;
    const std::set<std::int32_t> removedRows = handleFilterChanged(mapping, sourceParent, true);
    const std::set<std::int32_t> removedColumns = handleFilterChanged(mapping, sourceParent, false);
    const std::vector<ModelIndex> children = mapping->mappedChildren;
    std::vector<ModelIndex> dropped;
    for (const ModelIndex& child : children) {
        if (removedRows.count(child.getRow()) || removedColumns.count(child.getColumn())) {
            dropped.push_back(child);
            removeFromMapping(child);
        } else {
            filterChanged(child);
        }
    }
    auto& list = mapping->mappedChildren;
    for (auto it = dropped.rbegin(); it != dropped.rend(); ++it)
        list.erase(std::remove(list.begin(), list.end(), *it), list.end());
}

} // namespace F2
