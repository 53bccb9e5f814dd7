#include "mv/utils/encrypt/Crc32.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <gtest/gtest.h>
#include <zlib.h>

namespace F2 {
namespace {

constexpr std::uint32_t kCheckValue = 0xCBF43926;

TEST(Crc32, CheckValueAlsoWhenChained)
{
    const std::string digits = "123456789";
    EXPECT_EQ(crc32(digits.data(), digits.size(), 0), kCheckValue);
    for (std::size_t cut = 0; cut <= digits.size(); ++cut) {
        const std::uint32_t first = crc32(digits.data(), cut, 0);
        EXPECT_EQ(crc32(digits.data() + cut, digits.size() - cut, first), kCheckValue) << cut;
    }
    // Byte by byte, each call continuing from the last.
    std::uint32_t running = 0;
    for (char c : digits) {
        running = crc32(&c, 1, running);
    }
    EXPECT_EQ(running, kCheckValue);
    EXPECT_EQ(crc32(nullptr, 0, 0), 0u);
}

TEST(Crc32, MatchesZlibOnEveryLengthAndAlignment)
{
    std::mt19937 random(7);
    std::string data(300, '\0');
    for (char& c : data) {
        c = static_cast<char>(random());
    }
    for (std::size_t offset = 0; offset < 8; ++offset) {
        for (std::size_t length = 0; length + offset <= data.size(); length += 7) {
            const auto* p = reinterpret_cast<const Bytef*>(data.data() + offset);
            const auto expected = static_cast<std::uint32_t>(::crc32(0L, p, static_cast<uInt>(length)));
            ASSERT_EQ(crc32(data.data() + offset, length, 0), expected) << offset << "+" << length;
        }
    }
}

class Crc32File : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/crc32-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string write(const std::string& name, const std::string& content)
    {
        const std::string path = (m_dir / name).string();
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    std::filesystem::path m_dir;
};

TEST_F(Crc32File, WholeFiles)
{
    EXPECT_EQ(crc32((m_dir / "missing").string()), 0u);
    EXPECT_EQ(crc32(write("empty", "")), 0u);
    EXPECT_EQ(crc32(write("digits", "123456789")), kCheckValue);
    for (std::size_t size : {4095u, 4096u, 4097u, 3 * 4096u + 5}) {
        std::string content(size, '\0');
        for (std::size_t i = 0; i < size; ++i) {
            content[i] = static_cast<char>(i * 31 + 7);
        }
        EXPECT_EQ(crc32(write("f" + std::to_string(size), content)), crc32(content.data(), size, 0))
            << size;
    }
    // A directory cannot be read: it gives 0 like any unreadable file.
    EXPECT_EQ(crc32(m_dir.string()), 0u);
}

} // namespace
} // namespace F2
