#include <gtest/gtest.h>

#include "f2/renderer/textures/TextureMemoryManager.h"

using F2::renderer::TextureMemoryManager;
using Rect = TextureMemoryManager::TextureRect;

namespace {
bool same(const Rect& a, const Rect& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
} // namespace

TEST(TextureMemoryManager, TallRequestTakesTwoByThreeCellsAndFreesBack)
{
    TextureMemoryManager manager(2048, 2048, 16);
    const Rect rect = manager.allocate({0, 0, 20, 40});
    EXPECT_TRUE(same(rect, {0, 0, 20, 40}));
    EXPECT_EQ(manager.usedCells(), 6);
    EXPECT_TRUE(same(manager.allocate({0, 0, 20, 40}), {0, 48, 20, 40})); // columns first: below the first
    EXPECT_TRUE(manager.deallocate({0, 0, 20, 40}));
    EXPECT_EQ(manager.usedCells(), 6);
    EXPECT_TRUE(same(manager.allocate({0, 0, 20, 40}), {0, 0, 20, 40}));
}

TEST(TextureMemoryManager, RefusedRequests)
{
    struct Case {
        const char* what;
        Rect request;
    } cases[] = {
        {"wider than the texture", {0, 0, 2049, 1}},
        {"taller than the texture", {0, 0, 1, 2049}},
        {"empty", {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TextureMemoryManager manager(2048, 2048, 16);
        EXPECT_TRUE(same(manager.allocate(c.request), {}));
        EXPECT_EQ(manager.usedCells(), 0);
    }
}

TEST(TextureMemoryManager, DoubleOrForeignFreeIsRefused)
{
    TextureMemoryManager manager(256, 256, 16);
    const Rect a = manager.allocate({0, 0, 32, 32});
    const Rect b = manager.allocate({0, 0, 32, 32});
    EXPECT_FALSE(manager.deallocate({0, 0, 64, 32})) << "spans two allocations";
    EXPECT_FALSE(manager.deallocate({0, 0, 16, 16})) << "only part of one";
    EXPECT_FALSE(manager.deallocate({128, 128, 16, 16})) << "never allocated";
    EXPECT_TRUE(manager.deallocate(a));
    EXPECT_FALSE(manager.deallocate(a)) << "double free";
    EXPECT_EQ(manager.usedCells(), 4);
    EXPECT_TRUE(manager.deallocate(b));
    EXPECT_EQ(manager.usedCells(), 0);
}

TEST(TextureMemoryManager, FillsUpThenFails)
{
    TextureMemoryManager manager(64, 64, 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_NE(manager.allocate({0, 0, 16, 16}).width, 0u) << i;
    EXPECT_TRUE(same(manager.allocate({0, 0, 16, 16}), {}));
}

TEST(TextureMemoryManager, TallRequestSkipsAColumnWhoseFirstRunIsTooNarrow)
{
    TextureMemoryManager manager(64, 64, 16);
    // Column 1 is blocked at the top, so the 2-wide run starting in column 0 fails there
    // and the scan moves on to column 1, whose first free run starts at row 1.
    ASSERT_TRUE(same(manager.allocate({0, 0, 16, 16}), {0, 0, 16, 16}));
    ASSERT_TRUE(same(manager.allocate({0, 0, 16, 16}), {16, 0, 16, 16}));
    ASSERT_TRUE(manager.deallocate({0, 0, 16, 16}));
    EXPECT_TRUE(same(manager.allocate({0, 0, 20, 40}), {16, 16, 20, 40}));
}
