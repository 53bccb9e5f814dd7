#include "f2/core/model/ModelIndex.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "f2/core/model/ModelItemsList.h"

namespace F2 {
namespace {

std::unique_ptr<ModelItemsList> makeList(const std::vector<std::string>& ids)
{
    return std::make_unique<ModelItemsList>(ids, Role::Display);
}

// Counts the calls that reach it, to show which answers the index gives by itself.
class CountingList : public ModelItemsList {
public:
    using ModelItemsList::ModelItemsList;
    ModelIndex getSibling(int row, int column, const ModelIndex& index) const override
    {
        ++siblingCalls;
        return ModelItemsList::getSibling(row, column, index);
    }
    mutable int siblingCalls = 0;
};

TEST(ModelIndexTest, EqualityHashOrderAndDefaults)
{
    auto a = makeList({"a", "b"});
    auto b = makeList({"a", "b"});
    const ModelIndex ia = a->getIndex(1, 0, {});
    const ModelIndex ib = b->getIndex(1, 0, {});
    EXPECT_NE(ia, ib) << "another model";
    EXPECT_EQ(ia.getHash(), ib.getHash()) << "the model takes no part in the hash";
    EXPECT_EQ(ia, a->getIndex(1, 0, {})) << "taken at another time";
    EXPECT_TRUE(a->getIndex(0, 0, {}) < ia);
    EXPECT_FALSE(ia < ia);

    const ModelIndex invalid;
    EXPECT_FALSE(invalid.isValid());
    EXPECT_EQ(invalid.getRow(), -1);
    EXPECT_EQ(invalid.getColumn(), -1);
    EXPECT_EQ(invalid.getInternalId(), 0U);
    EXPECT_TRUE(invalid.getData(Role::Display).isEmpty());
    EXPECT_FALSE(invalid.getParent().isValid());
    EXPECT_FALSE(invalid.getSibling(0, 0).isValid());
    EXPECT_FALSE(invalid.getChild(0, 0).isValid());
    EXPECT_EQ(ia.getData(Role::Display).getAsString(""), "b");

    // The hash mixes column, row and internal pointer in that order.
    const ModelIndex manual(2, 3, 5, nullptr);
    std::uint64_t seed = 0;
    for (std::uint64_t v : {3ULL, 2ULL, 5ULL})
        seed ^= v + 2654435769ULL + (seed << 24) + (seed >> 2);
    EXPECT_EQ(manual.getHash(), seed);
}

TEST(ModelIndexTest, SiblingOfItselfDoesNotAskTheModel)
{
    CountingList list(std::vector<std::string>{"a", "b", "c"}, Role::Display);
    const ModelIndex index = list.getIndex(1, 0, {});
    EXPECT_EQ(index.getSibling(1, 0), index);
    EXPECT_EQ(list.siblingCalls, 0);
    EXPECT_EQ(index.getSibling(2, 0), list.getIndex(2, 0, {}));
    EXPECT_EQ(list.siblingCalls, 1);
    EXPECT_TRUE(index.isSibling(list.getIndex(0, 0, {})));
}

TEST(ModelIndexTest, PersistentIndexStatesAndComparisons)
{
    auto list = makeList({"a", "b", "c", "d"});
    ModelIndexPersistent tracked(list->getIndex(3, 0, {}));
    ModelIndexPersistent dead(list->getIndex(1, 0, {}));
    ModelIndexPersistent none;
    ASSERT_TRUE(list->removeRows(1, 1, {}));

    EXPECT_TRUE(tracked.isValid());
    EXPECT_EQ(tracked.getRow(), 2);
    EXPECT_EQ(tracked.getData(Role::Display).getAsString(""), "d");

    EXPECT_FALSE(dead.isValid());
    EXPECT_FALSE(dead.hasIndex());
    EXPECT_EQ(dead.getRow(), -1);
    EXPECT_EQ(dead.getModel(), nullptr);
    EXPECT_TRUE(dead == ModelIndex());
    EXPECT_TRUE(dead != list->getIndex(1, 0, {}));
    EXPECT_TRUE(dead == none);
    EXPECT_TRUE(dead != tracked);
    EXPECT_TRUE(dead < tracked) << "a dead index sorts first";
    EXPECT_FALSE(tracked < dead);
    EXPECT_FALSE(dead < none);
    EXPECT_FALSE(dead < list->getIndex(0, 0, {}));
    EXPECT_EQ(dead.getHash(), 0U);

    ModelIndexPersistent copy = tracked;
    EXPECT_EQ(copy.getPtr(), tracked.getPtr()) << "one record per item";
    EXPECT_EQ(tracked.getPtr()->holderCount, 2);
    copy = ModelIndexPersistent();
    EXPECT_FALSE(copy.hasIndex());
    EXPECT_EQ(tracked.getPtr()->holderCount, 1);
}

TEST(ModelIndexTest, RecordsAreCountedPerHolderAndDieWithTheModel)
{
    auto list = makeList({"a", "b"});
    const ModelIndex index = list->getIndex(1, 0, {});
    auto first = std::make_unique<ModelIndexPersistent>(index);
    auto second = std::make_unique<ModelIndexPersistent>(index);
    EXPECT_EQ(first->getPtr(), second->getPtr());
    EXPECT_EQ(list->persistentIndexCount(), 1U);
    first.reset();
    EXPECT_TRUE(second->isValid());
    EXPECT_EQ(list->persistentIndexCount(), 1U);
    second.reset();
    EXPECT_EQ(list->persistentIndexCount(), 0U);

    ModelIndexPersistent survivor(list->getIndex(0, 0, {}));
    list.reset();
    EXPECT_FALSE(survivor.isValid());
    EXPECT_EQ(survivor.getModel(), nullptr);
    EXPECT_FALSE(survivor.getSibling(0, 0).isValid());
    survivor = ModelIndex();
}

TEST(ModelIndexTest, PersistentSetKeepsInsertionOrder)
{
    auto list = makeList({"a", "b", "c", "d"});
    ModelIndexPersistentSet set;
    for (int r : {2, 0, 3, 1})
        EXPECT_TRUE(set.insert(ModelIndexPersistent(list->getIndex(r, 0, {}))));
    EXPECT_FALSE(set.insert(ModelIndexPersistent(list->getIndex(3, 0, {}))));
    EXPECT_TRUE(set.erase(ModelIndexPersistent(list->getIndex(0, 0, {}))));
    EXPECT_FALSE(set.erase(ModelIndexPersistent(list->getIndex(0, 0, {}))));
    std::vector<int> rows;
    for (const auto& item : set)
        rows.push_back(item.getRow());
    EXPECT_EQ(rows, (std::vector<int>{2, 3, 1}));
    EXPECT_TRUE(set.contains(ModelIndexPersistent(list->getIndex(1, 0, {}))));
    set.clear();
    EXPECT_TRUE(set.empty());
    EXPECT_EQ(list->persistentIndexCount(), 0U);
}

} // namespace
} // namespace F2
