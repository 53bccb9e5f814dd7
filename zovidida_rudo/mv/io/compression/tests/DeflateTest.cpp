#include <zlib.h>

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "mv/io/compression/Deflate.h"

using F2::compression::Deflate;
using F2::io::ByteArray;

namespace {

std::string randomText(size_t length, unsigned seed)
{
    std::mt19937 generator(seed);
    std::string text(length, '\0');
    for (auto& c : text)
        c = static_cast<char>('a' + generator() % 26);
    return text;
}

// A raw deflate stream (no zlib or gzip wrapper) made by zlib itself.
ByteArray rawDeflate(const std::string& plain, int level = Z_DEFAULT_COMPRESSION)
{
    z_stream stream {};
    EXPECT_EQ(deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    ByteArray out(deflateBound(&stream, plain.size()) + 16);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    stream.avail_in = static_cast<uInt>(plain.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

ByteArray gzipMember(const ByteArray& body, std::uint8_t flags)
{
    ByteArray out = {'\x1f', '\x8b', '\x08', static_cast<char>(flags), 0, 0, 0, 0, 0, '\x03'};
    if (flags & 4) {
        const std::string extra = "AB\x03\x00xyz";
        out.push_back(static_cast<char>(extra.size()));
        out.push_back(0);
        out.append(extra.data(), extra.size());
    }
    if (flags & 8)
        out.append("name.txt", 9);
    if (flags & 16)
        out.append("a comment", 10);
    if (flags & 2)
        out.append("\x12\x34", 2);
    out.append(body);
    out.append("\0\0\0\0\0\0\0\0", 8); // trailer: not checked
    return out;
}

} // namespace

TEST(Deflate, EmptyOrNullInputGivesNothing)
{
    EXPECT_TRUE(Deflate::unPack(nullptr, 10).empty());
    EXPECT_TRUE(Deflate::unPack("x", 0).empty());
    EXPECT_TRUE(Deflate::unPack(ByteArray()).empty());
    EXPECT_TRUE(Deflate::unGZip(nullptr, 100).empty());
    EXPECT_TRUE(Deflate::unGZip(ByteArray()).empty());
}

TEST(Deflate, SizesAroundTheStepComeBackComplete)
{
    for (size_t size : {size_t(1), Deflate::Step - 1, Deflate::Step, Deflate::Step + 1, 2 * Deflate::Step,
                        2 * Deflate::Step + 1, size_t(300000)}) {
        const auto plain = randomText(size, static_cast<unsigned>(size));
        for (int level : {0, 9}) {
            const auto packed = rawDeflate(plain, level);
            EXPECT_EQ(Deflate::unPack(packed).toStdString(), plain) << size << " level " << level;
        }
    }
    EXPECT_EQ(Deflate::Step, 32678u);
}

TEST(Deflate, CorruptStreamGivesNothingTruncatedGivesThePrefix)
{
    const auto plain = randomText(100000, 7);
    const auto packed = rawDeflate(plain, 0); // stored blocks: a cut keeps a known prefix

    auto corrupt = packed;
    corrupt[0] = static_cast<char>(0x07); // block type 3 is reserved
    EXPECT_TRUE(Deflate::unPack(corrupt).empty());

    const ByteArray cut(packed.data(), packed.size() / 2);
    const auto partial = Deflate::unPack(cut);
    ASSERT_FALSE(partial.empty());
    EXPECT_LT(partial.size(), plain.size());
    EXPECT_EQ(partial.toStdString(), plain.substr(0, partial.size()));

    // A cut exactly where an inflate call filled its space still gives the prefix.
    const auto longer = randomText(Deflate::Step + 10, 3);
    const auto exact = rawDeflate(longer, 0);
    const ByteArray exactCut(exact.data(), exact.size() - 10);
    EXPECT_EQ(Deflate::unPack(exactCut).toStdString(), longer.substr(0, Deflate::Step));
}

TEST(Deflate, GzipHeaderFlagsAreSkipped)
{
    const auto plain = randomText(50000, 11);
    const auto body = rawDeflate(plain);
    for (std::uint8_t flags : {0, 2, 4, 8, 16, 2 | 4 | 8 | 16}) {
        EXPECT_EQ(Deflate::unGZip(gzipMember(body, flags)).toStdString(), plain) << int(flags);
    }
}

TEST(Deflate, GzipMadeByZlibUnpacks)
{
    const auto plain = randomText(70000, 5);
    z_stream stream {};
    ASSERT_EQ(deflateInit2(&stream, 6, Z_DEFLATED, MAX_WBITS + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    ByteArray out(deflateBound(&stream, plain.size()) + 64);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    stream.avail_in = static_cast<uInt>(plain.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    ASSERT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    EXPECT_EQ(Deflate::unGZip(out).toStdString(), plain);
}

TEST(Deflate, BadGzipHeadersGiveNothing)
{
    const auto body = rawDeflate("hello hello hello");
    auto member = gzipMember(body, 0);
    ByteArray fifteen(member.data(), 15);
    EXPECT_TRUE(Deflate::unGZip(fifteen).empty());

    auto method = member;
    method[2] = 7;
    EXPECT_TRUE(Deflate::unGZip(method).empty());
    auto magic = member;
    magic[1] = 0;
    EXPECT_TRUE(Deflate::unGZip(magic).empty());

    // Header fields that run past the end.
    ByteArray extra = {'\x1f', '\x8b', '\x08', '\x04', 0, 0, 0, 0, 0, 3, '\xff', '\x7f', 'a', 'b', 'c', 'd'};
    EXPECT_TRUE(Deflate::unGZip(extra).empty());
    ByteArray name = {'\x1f', '\x8b', '\x08', '\x08', 0, 0, 0, 0, 0, 3, 'n', 'a', 'm', 'e', 'x', 'y'};
    EXPECT_TRUE(Deflate::unGZip(name).empty());
    ByteArray crc = {'\x1f', '\x8b', '\x08', '\x0a', 0, 0, 0, 0, 0, 3, 'n', 'a', 'm', 'e', 'x', 0};
    EXPECT_TRUE(Deflate::unGZip(crc).empty());
}

TEST(Deflate, OutputCapRefusesBombs)
{
    const std::string zeros(10 << 20, '\0');
    const auto bomb = rawDeflate(zeros, 9);
    ASSERT_LT(bomb.size(), 20000u);
    EXPECT_EQ(Deflate::unPack(bomb).size(), zeros.size()); // within the default cap
    EXPECT_TRUE(Deflate::unPack(bomb, 1 << 20).empty());
    EXPECT_EQ(Deflate::unPack(bomb, zeros.size()).size(), zeros.size()); // exactly at the cap
    EXPECT_TRUE(Deflate::unPack(bomb, zeros.size() - 1).empty());
    EXPECT_TRUE(Deflate::unGZip(gzipMember(bomb, 0), 1 << 20).empty());
    EXPECT_EQ(Deflate::DefaultMaxOutput, size_t(256) << 20);
}
