#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mv/io/testing/TempFolder.h"
#include "mv/data/MVInputFileStream.h"
#include "mv/data/MVMemoryDataSource.h"
#include "mv/io/ByteArray.h"

namespace F2 {
namespace {

using testing::TempFolder;

std::string readSome(MVDataSource& source, std::uint64_t count)
{
    std::string out(count, '\0');
    out.resize(source.read(out.data(), count));
    return out;
}

std::string peekSome(MVDataSource& source, std::uint64_t count)
{
    std::string out(count, '\0');
    out.resize(source.peek(out.data(), count));
    return out;
}

TEST(MVMemoryDataSourceTest, ReadPeekMarkReset)
{
    const std::string bytes = "0123456789";
    MVMemoryDataSource source(bytes.data(), bytes.size(), false);

    EXPECT_EQ(peekSome(source, 3), "012");
    EXPECT_EQ(readSome(source, 4), "0123");
    EXPECT_TRUE(source.reset()); // mark defaults to 0
    EXPECT_EQ(readSome(source, 2), "01");

    EXPECT_TRUE(source.mark(5));
    EXPECT_FALSE(source.mark(bytes.size()));
    EXPECT_EQ(readSome(source, 100), "23456789");
    EXPECT_EQ(readSome(source, 1), "");
    EXPECT_EQ(peekSome(source, 1), "");
    EXPECT_TRUE(source.reset());
    EXPECT_EQ(readSome(source, 100), "56789");

    source.close();
    EXPECT_TRUE(source.reset() == false);
    EXPECT_EQ(readSome(source, 1), "");
    EXPECT_FALSE(source.mark(0));
}

TEST(MVMemoryDataSourceTest, CopyOwnsItsBytes)
{
    std::string bytes = "original";
    MVMemoryDataSource copied(bytes.data(), bytes.size(), true);
    MVMemoryDataSource borrowed(bytes.data(), bytes.size(), false);
    bytes[0] = 'X';
    EXPECT_EQ(copied.readAll<std::string>(), "original");
    EXPECT_EQ(borrowed.readAll<std::string>(), "Xriginal");
}

TEST(MVMemoryDataSourceTest, FactoryStreamsAreIndependent)
{
    std::string bytes = "factory";
    auto copying = MVMemoryDataSource::CreateFactory("mem://copy", bytes.data(), bytes.size(), true);
    auto borrowing = MVMemoryDataSource::CreateFactory("mem://borrow", bytes.data(), bytes.size(), false);
    bytes[0] = 'F';
    EXPECT_EQ(copying->uri(), "mem://copy");

    auto first = copying->createDataSource();
    auto second = copying->createDataSource();
    EXPECT_EQ(readSome(*first, 3), "fac");
    EXPECT_EQ(readSome(*second, 3), "fac");
    first->close();
    EXPECT_EQ(readSome(*second, 10), "tory");
    EXPECT_EQ(borrowing->createDataSource()->readAll<std::string>(), "Factory");
}

TEST(MVMemoryDataSourceTest, ReadAllCrossesBlockBoundaries)
{
    for (std::size_t size : {0u, 1u, 4095u, 4096u, 4097u, 3 * 4096u}) {
        SCOPED_TRACE(size);
        std::vector<char> bytes(size);
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(i * 7);
        MVMemoryDataSource source(bytes.data(), bytes.size(), false);
        const auto all = source.readAll<io::ByteArray>();
        EXPECT_EQ(std::vector<char>(all.begin(), all.end()), bytes);
    }
}

TEST(MVInputFileStreamTest, WindowOfAFile)
{
    TempFolder folder;
    std::string content(105, '\0');
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>('a' + i % 26);
    const std::string path = folder.write("data.bin", content);

    MVInputFileStream tail(path, 100, 10);
    EXPECT_EQ(readSome(tail, 10), content.substr(100, 5));

    MVInputFileStream window(path, 10, 20);
    EXPECT_EQ(peekSome(window, 5), content.substr(10, 5));
    EXPECT_EQ(readSome(window, 5), content.substr(10, 5));
    EXPECT_FALSE(window.mark(9));
    EXPECT_FALSE(window.mark(30));
    EXPECT_TRUE(window.mark(12));
    EXPECT_EQ(readSome(window, 100), content.substr(15, 15));
    EXPECT_EQ(readSome(window, 1), "");
    EXPECT_TRUE(window.reset());
    EXPECT_EQ(readSome(window, 3), content.substr(12, 3));

    MVInputFileStream whole(path, 0, MVInputFileStream::WholeFile);
    EXPECT_EQ(whole.readAll<std::string>(), content);

    // offset + length wraps: the window is empty rather than the whole file.
    MVInputFileStream wrapped(path, 50, ~std::uint64_t(0));
    EXPECT_EQ(readSome(wrapped, 10), "");

    window.close();
    EXPECT_EQ(readSome(window, 1), "");
    EXPECT_FALSE(window.reset());
}

TEST(MVInputFileStreamTest, MissingFileReadsNothing)
{
    TempFolder folder;
    MVInputFileStream stream(folder.file("absent"), 0, MVInputFileStream::WholeFile);
    EXPECT_EQ(readSome(stream, 10), "");
    EXPECT_EQ(peekSome(stream, 10), "");
    EXPECT_FALSE(stream.reset());
    EXPECT_FALSE(stream.mark(0));
}

TEST(MVInputFileStreamTest, Factories)
{
    TempFolder folder;
    const std::string path = folder.write("f.txt", "abcdef");
    auto plain = MVInputFileStream::CreateFactory(path, 2, 3);
    auto named = MVInputFileStream::CreateFactory("res://f", path, 0, MVInputFileStream::WholeFile);
    EXPECT_EQ(plain->uri(), path);
    EXPECT_EQ(named->uri(), "res://f");
    EXPECT_EQ(plain->createDataSource()->readAll<std::string>(), "cde");
    EXPECT_EQ(plain->createDataSource()->readAll<std::string>(), "cde");
    EXPECT_EQ(named->createDataSource()->readAll<std::string>(), "abcdef");
}

} // namespace
} // namespace F2
