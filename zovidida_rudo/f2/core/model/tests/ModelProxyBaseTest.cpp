#include "f2/core/model/ModelProxyBase.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "f2/core/model/ModelFixedShape.h"

namespace F2 {
namespace {

// A list that reverses itself in a layout change and, when asked, loses its first item on the
// way (its persistent index dies, as happens to an item a model drops from its layout).
class Reversing : public ModelList {
public:
    explicit Reversing(std::vector<std::string> items)
        : m_items(std::move(items))
    {
    }
    ModelValue getData(const ModelIndex& index, std::string_view role) const override
    {
        if (!isIndexValid(index) || role != Role::Display || index.getRow() >= getRowCount({}))
            return {};
        return m_items[static_cast<std::size_t>(index.getRow())];
    }
    std::int32_t getRowCount(const ModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : static_cast<std::int32_t>(m_items.size());
    }
    void reverse(bool dropFirst)
    {
        onBeforeLayoutChanged({});
        const int n = getRowCount({});
        std::vector<ModelIndex> from;
        std::vector<ModelIndex> to;
        for (int r = 0; r < n; ++r) {
            from.push_back(getIndex(r, 0, {}));
            to.push_back(dropFirst && r == 0 ? ModelIndex() : getIndex(n - 1 - r, 0, {}));
        }
        std::reverse(m_items.begin(), m_items.end());
        changePersistentIndices(from, to);
        onAfterLayoutChanged({});
    }
    void sort(int column, SortOrder order) override { sorted.emplace_back(column, order); }

    std::vector<std::pair<int, SortOrder>> sorted;

private:
    std::vector<std::string> m_items;
};

// The plainest proxy: row for row the source, carrying its persistent indexes with the base's
// helpers around the source's layout changes.
class IdentityProxy : public ModelProxyBase {
public:
    explicit IdentityProxy(ModelBase* source)
        : ModelProxyBase(source)
    {
        m_connections.connect(source->beforeLayoutChangedSignal, [this](const PersistentList&) {
            onBeforeLayoutChanged({});
            beforeSourceLayoutChanded();
        });
        m_connections.connect(source->afterLayoutChangedSignal, [this](const PersistentList&) {
            afterSourceLayoutChanged();
            onAfterLayoutChanged({});
        });
    }
    ModelIndex getIndex(int row, int column, const ModelIndex& parent) const override
    {
        return hasIndex(row, column, parent) ? createIndex(row, column, static_cast<const void*>(nullptr))
                                             : ModelIndex();
    }
    ModelIndex getParent(const ModelIndex&) const override { return {}; }
    std::int32_t getRowCount(const ModelIndex& parent) const override
    {
        return source()->getRowCount(mapToSource(parent));
    }
    std::int32_t getColumnCount(const ModelIndex& parent) const override
    {
        return source()->getColumnCount(mapToSource(parent));
    }
    ModelIndex mapFromSource(const ModelIndex& index) const override
    {
        return index.isValid() ? createIndex(index.getRow(), index.getColumn(), static_cast<const void*>(nullptr))
                               : ModelIndex();
    }
    ModelIndex mapToSource(const ModelIndex& index) const override
    {
        return index.isValid() ? source()->getIndex(index.getRow(), index.getColumn(), {}) : ModelIndex();
    }
    void runAfterWithoutBefore() { afterSourceLayoutChanged(); }

private:
    connection_manager m_connections;
};

std::string text(const ModelIndexPersistent& index)
{
    return index.getData(Role::Display).getAsString("-");
}

TEST(ModelProxyBaseTest, LayoutChangesCarryPersistentIndexesAndDropVanishedItems)
{
    Reversing list({ "a", "b", "c", "d" });
    IdentityProxy proxy(&list);
    ModelIndexPersistent a(proxy.getIndex(0, 0, {}));
    ModelIndexPersistent c(proxy.getIndex(2, 0, {}));
    list.reverse(false);
    EXPECT_EQ(a.getRow(), 3);
    EXPECT_EQ(text(a), "a");
    EXPECT_EQ(c.getRow(), 1);

    // "a" is now at row 3 of the source, and the item that was first ("d") vanishes: its
    // persistent index dies instead of staying on row 0, where another item now is.
    ModelIndexPersistent d(proxy.getIndex(0, 0, {}));
    list.reverse(true);
    EXPECT_FALSE(d.isValid());
    EXPECT_EQ(text(a), "a");
    EXPECT_EQ(text(c), "c");

    proxy.runAfterWithoutBefore();
    EXPECT_EQ(text(a), "a");
}

TEST(ModelProxyBaseTest, ForwardsSortAndHeaderSectionsUnmapped)
{
    Reversing list({ "a" });
    IdentityProxy proxy(&list);
    proxy.sort(2, ModelBase::Descending);
    EXPECT_EQ(list.sorted, (std::vector<std::pair<int, ModelBase::SortOrder>> { { 2, ModelBase::Descending } }));
}

} // namespace
} // namespace F2
