#include <gtest/gtest.h>

#include "AllocationCount.h"
#include "f2/renderer/fonts/MVFontDataCache.h"

namespace F2 {
namespace {

struct Record {
    int value = 0;
};

TEST(FontDataCache, StoredRecordsKeepTheirAddressPastTheInlineChunk)
{
    auto cache = std::make_unique<MVFontDataCache<Record>>();
    std::vector<Record*> addresses;
    for (int key = 0; key < 200; ++key)
        addresses.push_back(cache->add(20, static_cast<std::uint32_t>(key), Record{key}));
    for (int key = 0; key < 200; ++key) {
        Record* found = cache->find(20, static_cast<std::uint32_t>(key));
        ASSERT_EQ(found, addresses[static_cast<std::size_t>(key)]) << key;
        EXPECT_EQ(found->value, key);
    }
    // More than 32 heights grow the outer storage; earlier heights keep their records.
    Record* first = cache->find(20, 5);
    for (std::uint64_t height = 100; height < 180; ++height)
        cache->add(height, 1, Record{static_cast<int>(height)});
    EXPECT_EQ(cache->find(20, 5), first);
    EXPECT_EQ(cache->find(150, 1)->value, 150);
}

TEST(FontDataCache, DuplicateKeyFindsTheNewestAndOrderDoesNotMatter)
{
    auto cache = std::make_unique<MVFontDataCache<Record>>();
    for (const std::uint32_t key : {300u, 5u, 70u})
        cache->add(12, key, Record{static_cast<int>(key)});
    cache->add(12, 70, Record{-1});
    EXPECT_EQ(cache->find(12, 300)->value, 300);
    EXPECT_EQ(cache->find(12, 5)->value, 5);
    EXPECT_EQ(cache->find(12, 70)->value, -1);
    EXPECT_EQ(cache->find(12, 71), nullptr);
    EXPECT_EQ(cache->find(13, 70), nullptr);
}

TEST(FontDataCache, MissAllocatesNothingAndClearEmptiesEverything)
{
    auto cache = std::make_unique<MVFontDataCache<Record>>();
    {
        testing::AllocationScope scope;
        EXPECT_EQ(cache->find(20, 65), nullptr);
        EXPECT_EQ(scope.count(), 0u);
    }
    cache->add(20, 65, Record{1});
    {
        testing::AllocationScope scope;
        EXPECT_EQ(cache->find(21, 65), nullptr);
        EXPECT_EQ(cache->find(20, 66), nullptr);
        EXPECT_NE(cache->find(20, 65), nullptr);
        EXPECT_EQ(scope.count(), 0u);
    }
    for (std::uint32_t key = 0; key < 100; ++key)
        cache->add(30, key, Record{2});
    cache->clear();
    EXPECT_EQ(cache->find(20, 65), nullptr);
    EXPECT_EQ(cache->find(30, 99), nullptr);
    EXPECT_EQ(cache->add(20, 65, Record{3})->value, 3);
    EXPECT_EQ(cache->find(20, 65)->value, 3);
}

} // namespace
} // namespace F2
