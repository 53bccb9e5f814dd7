#include "f2/core/model/ModelTreeItem.h"

#include <mutex>
#include <unordered_set>

namespace F2 {

namespace {

#ifndef NDEBUG
struct LiveItems {
    std::mutex mutex;
    std::unordered_set<const ModelTreeItemBase*> items;
};

LiveItems& liveItems()
{
    static LiveItems* instance = new LiveItems;
    return *instance;
}
#endif

} // namespace

ModelTreeItemBase::ModelTreeItemBase(const Ptr& parent)
    : m_parent(parent)
{
#ifndef NDEBUG
    std::lock_guard<std::mutex> lock(liveItems().mutex);
    liveItems().items.insert(this);
#endif
}

ModelTreeItemBase::~ModelTreeItemBase()
{
#ifndef NDEBUG
    std::lock_guard<std::mutex> lock(liveItems().mutex);
    liveItems().items.erase(this);
#endif
}

bool ModelTreeItemBase::isAlive([[maybe_unused]] const ModelTreeItemBase* item)
{
#ifndef NDEBUG
    std::lock_guard<std::mutex> lock(liveItems().mutex);
    return liveItems().items.count(item) != 0;
#else
    return true;
#endif
}

ModelTreeItemBase::Ptr ModelTreeItemBase::getParent() const
{
    return m_parent.lock();
}

ModelTreeItem::ModelTreeItem(const Ptr& parent)
    : ModelTreeItemBase(parent)
{
}

ModelTreeItem::~ModelTreeItem()
{
    m_values.clear();
    m_children.clear();
}

void ModelTreeItem::allocRow(Row& row, std::size_t first, std::size_t count)
{
    const Ptr self = shared_from_this(); // throws std::bad_weak_ptr for an item nobody owns
    for (std::size_t i = first; i < first + count; ++i)
        row[i] = std::make_shared<ModelTreeItem>(self);
}

std::int32_t ModelTreeItem::getRowCount() const
{
    return static_cast<std::int32_t>(m_children.size());
}

std::int32_t ModelTreeItem::getColumnCount() const
{
    return m_children.empty() ? 0 : static_cast<std::int32_t>(m_children.front().size());
}

bool ModelTreeItem::insertRows(int row, int count)
{
    if (count < 1 || row < 0 || row > getRowCount())
        return false;
    const auto columns = static_cast<std::size_t>(getColumnCount());
    m_children.insert(m_children.begin() + row, static_cast<std::size_t>(count), Row());
    for (int p = 0; p < count; ++p) {
        Row& added = m_children[static_cast<std::size_t>(row + p)];
        added.resize(columns);
        allocRow(added, 0, columns);
    }
    return true;
}

bool ModelTreeItem::removeRows(int row, int count)
{
    if (row < 0 || row >= getRowCount() || count < 1 || static_cast<long long>(row) + count > getRowCount())
        return false;
    m_children.erase(m_children.begin() + row, m_children.begin() + row + count);
    return true;
}

bool ModelTreeItem::insertColumns(int column, int count)
{
    if (m_children.empty() || column < 0 || column > getColumnCount() || count < 1)
        return false;
    for (Row& row : m_children) {
        row.insert(row.begin() + column, static_cast<std::size_t>(count), nullptr);
        allocRow(row, static_cast<std::size_t>(column), static_cast<std::size_t>(count));
    }
    return true;
}

bool ModelTreeItem::removeColumns(int column, int count)
{
    if (m_children.empty() || column < 0 || column >= getColumnCount() || count < 1
        || static_cast<long long>(column) + count > getColumnCount())
        return false;
    for (Row& row : m_children)
        row.erase(row.begin() + column, row.begin() + column + count);
    return true;
}

bool ModelTreeItem::insertRows(int row, int count, const Grid& items)
{
    if (row < 0 || row > getRowCount() || count < 1 || items.empty())
        return false;
    // Every row that will be read must exist and be as long as the first.
    if (items.size() < static_cast<std::size_t>(count))
        return false;
    const std::size_t columns = items.front().size();
    for (int p = 0; p < count; ++p) {
        const Row& given = items[static_cast<std::size_t>(p)];
        if (given.size() != columns)
            return false;
        for (const Ptr& item : given)
            if (!item)
                return false;
    }
    if (!m_children.empty() && columns != static_cast<std::size_t>(getColumnCount()))
        return false;
    m_children.insert(m_children.begin() + row, static_cast<std::size_t>(count), Row());
    if (columns == 0)
        return true;
    for (int p = 0; p < count; ++p)
        m_children[static_cast<std::size_t>(row + p)] = items[static_cast<std::size_t>(p)];
    return true;
}

bool ModelTreeItem::insertColumns(int column, int count, const Grid& items)
{
    if (column < 0 || count < 1 || items.empty())
        return false;
    if (!m_children.empty()) {
        if (column > getColumnCount() || items.size() != m_children.size())
            return false;
    } else if (column > 0) {
        return false;
    }
    for (const Row& given : items) {
        if (given.size() != static_cast<std::size_t>(count))
            return false;
        for (const Ptr& item : given)
            if (!item)
                return false;
    }
    if (m_children.empty())
        m_children.resize(items.size());
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        Row& row = m_children[i];
        row.insert(row.begin() + column, items[i].begin(), items[i].end());
    }
    return true;
}

ModelTreeItemBase::Ptr ModelTreeItem::getChild(int row, int column) const
{
    if (row < 0 || column < 0 || row >= getRowCount())
        return nullptr;
    const Row& entries = m_children[static_cast<std::size_t>(row)];
    if (static_cast<std::size_t>(column) >= entries.size())
        return nullptr;
    return entries[static_cast<std::size_t>(column)];
}

ModelValue ModelTreeItem::getData(std::string_view role) const
{
    auto it = m_values.find(role);
    return it != m_values.end() ? it->second : ModelValue();
}

bool ModelTreeItem::setData(const ModelValue& value, std::string_view role)
{
    auto it = m_values.find(role);
    if (it != m_values.end())
        it->second = value;
    else
        m_values.emplace(std::string(role), value);
    return true;
}

std::pair<std::int32_t, std::int32_t> ModelTreeItem::getIndex() const
{
    const Ptr parent = getParent();
    if (!parent)
        return {0, 0};
    // All items of one tree are of this class.
    const auto* holder = dynamic_cast<const ModelTreeItem*>(parent.get());
    if (!holder)
        return {0, 0};
    for (std::size_t r = 0; r < holder->m_children.size(); ++r) {
        const Row& row = holder->m_children[r];
        for (std::size_t c = 0; c < row.size(); ++c)
            if (row[c].get() == this)
                return {static_cast<std::int32_t>(r), static_cast<std::int32_t>(c)};
    }
    return {0, 0};
}

} // namespace F2
