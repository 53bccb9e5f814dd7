#include "f2/parsing/Allocator.h"

#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include <gtest/gtest.h>

namespace F2::parsing {
namespace {

std::uintptr_t address(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p);
}

TEST(AllocatorTest, PoolObjectsAreExactlyOneBlockInSize)
{
    EXPECT_EQ(sizeof(Allocator::ParserPool), 4096u);
    EXPECT_EQ(sizeof(Allocator::MessagePool), 240u);
}

TEST(AllocatorTest, MessageObjectsBumpInsideTheInlineBlockAndRoundToEight)
{
    Allocator allocator;
    char* a = static_cast<char*>(allocator.allocateMessageObject(3));
    char* b = static_cast<char*>(allocator.allocateMessageObject(0));
    char* c = static_cast<char*>(allocator.allocateMessageObject(0));
    char* d = static_cast<char*>(allocator.allocateMessageObject(9));
    EXPECT_EQ(b - a, 8);
    EXPECT_EQ(c, b) << "a zero-byte request does not advance";
    EXPECT_EQ(address(d) % 8, address(a) % 8);
    EXPECT_EQ(allocator.messagePool().used(), 24);
    EXPECT_TRUE(allocator.messagePool().usesInlineBlock());
    EXPECT_GE(address(a), address(&allocator));
    EXPECT_LT(address(a), address(&allocator) + sizeof(Allocator));
}

TEST(AllocatorTest, MessageRequestThatDoesNotFitStartsANewBlockOfItsOwnSize)
{
    Allocator allocator;
    allocator.allocateMessageObject(200);
    allocator.allocateMessageObject(16); // 216 > 208: a fresh 240-byte block
    EXPECT_FALSE(allocator.messagePool().usesInlineBlock());
    EXPECT_EQ(allocator.messagePool().capacity(), 240);
    EXPECT_EQ(allocator.messagePool().used(), 16);

    allocator.allocateMessageObject(1000);
    EXPECT_EQ(allocator.messagePool().capacity(), 1000) << "an oversized request gets exactly its rounded size";
    EXPECT_EQ(allocator.messagePool().used(), 1000);
    allocator.allocateMessageObject(8); // the older block still has room, but is never used again
    EXPECT_EQ(allocator.messagePool().capacity(), 240);
    EXPECT_EQ(allocator.messagePool().used(), 8);
}

TEST(AllocatorTest, ParserObjectsCarryASizeWordAndAPoolIsMadeOnDemand)
{
    Allocator allocator;
    EXPECT_EQ(allocator.parserPool(), nullptr);
    void* zero = allocator.allocateParserObject(0);
    ASSERT_NE(allocator.parserPool(), nullptr);
    EXPECT_EQ(allocator.parserPool()->used(), 8) << "a zero-byte request takes just the size word";
    EXPECT_EQ(Allocator::ParserPool::usableSize(zero), 0u);

    void* big = allocator.allocateParserObject(5000);
    EXPECT_EQ(allocator.parserPool()->capacity(), 5008);
    EXPECT_EQ(allocator.parserPool()->used(), 5008);
    EXPECT_EQ(Allocator::ParserPool::usableSize(big), 5000u);

    allocator.parsingFinished();
    EXPECT_EQ(allocator.parserPool(), nullptr);
    allocator.freeParserObject(nullptr);
}

TEST(AllocatorTest, ReallocationKeepsWhatFitsAndCopiesExactlyTheUsableBytes)
{
    Allocator allocator;
    auto* p = static_cast<unsigned char*>(allocator.reAllocateParserObject(nullptr, 5));
    EXPECT_EQ(Allocator::ParserPool::usableSize(p), 8u);
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<unsigned char>(i + 1);
    EXPECT_EQ(allocator.reAllocateParserObject(p, 8), p);
    EXPECT_EQ(allocator.reAllocateParserObject(p, 2), p);

    auto* grown = static_cast<unsigned char*>(allocator.reAllocateParserObject(p, 40));
    ASSERT_NE(grown, p);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(grown[i], i + 1);
    allocator.freeParserObject(p);
    EXPECT_EQ(p[0], 1) << "freed parser objects stay in place until the parse ends";
}

TEST(AllocatorTest, MessageObjectsOutliveTheParse)
{
    Allocator allocator;
    char* text = allocator.copyString("hello");
    allocator.allocateParserObject(10000);
    allocator.parsingFinished();
    allocator.allocateParserObject(16);
    EXPECT_STREQ(text, "hello");
}

TEST(AllocatorTest, StandardContainersRunOnBothPools)
{
    Allocator allocator;
    {
        std::vector<int, Allocator::allocator<int>> values{Allocator::allocator<int>(&allocator)};
        for (int i = 0; i < 500; ++i)
            values.push_back(i);
        EXPECT_EQ(values[499], 499);
    }
    {
        std::deque<int, Allocator::parser_allocator<int>> queue{Allocator::parser_allocator<int>(&allocator)};
        for (int i = 0; i < 500; ++i)
            queue.push_back(i);
        EXPECT_EQ(queue.back(), 499);
    }
    allocator.parsingFinished();
}

TEST(AllocatorTest, SizesThatWouldWrapAreRefusedWithBadAlloc)
{
    // Rounding up, adding the size word or the signed comparison would turn each of these into a
    // small request that then writes far past its block.
    Allocator allocator;
    for (const std::size_t size : {SIZE_MAX, SIZE_MAX - 7, SIZE_MAX - 8, SIZE_MAX / 2 + 1, std::size_t(INT64_MAX)}) {
        EXPECT_THROW(allocator.allocateMessageObject(size), std::bad_alloc) << size;
        EXPECT_THROW(allocator.allocateParserObject(size), std::bad_alloc) << size;
    }
    void* object = allocator.allocateParserObject(16);
    EXPECT_THROW(allocator.reAllocateParserObject(object, SIZE_MAX - 3), std::bad_alloc);
    EXPECT_NE(allocator.allocateMessageObject(8), nullptr) << "the pools stay usable";
    allocator.parsingFinished();
}

} // namespace
} // namespace F2::parsing
