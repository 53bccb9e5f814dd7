#include "mv/utils/encrypt/MD5.h"

#include <cstdio>
#include <random>
#include <string>

#include <gtest/gtest.h>
#include <mbedtls/md5.h>

namespace F2 {
namespace {

std::string reference(const std::string& data)
{
    unsigned char digest[16];
    mbedtls_md5_ret(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
    char hex[33];
    for (int i = 0; i < 16; ++i) {
        std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    }
    return std::string(hex, 32);
}

TEST(MD5, KnownDigests)
{
    struct Case {
        std::string text;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MD5::md5(c.text), c.digest) << c.text;
    }
}

TEST(MD5, PiecesAndPaddingBoundaries)
{
    std::mt19937 random(11);
    for (std::size_t length : {0u, 1u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u}) {
        std::string data(length, '\0');
        for (char& c : data) {
            c = static_cast<char>(random());
        }
        EXPECT_EQ(MD5::md5(data), reference(data)) << length;

        // Fed in uneven pieces.
        MD5 hash;
        for (std::size_t at = 0, step = 1; at < length; at += step, step = step * 2 + 1) {
            const std::size_t piece = std::min(step, length - at);
            hash.update(data.data() + at, static_cast<std::uint32_t>(piece));
        }
        EXPECT_EQ(hash.finalize().hexDigest(), reference(data)) << length;
    }
}

TEST(MD5, LifecycleAndFiles)
{
    MD5 hash;
    hash.update("abc", 3);
    EXPECT_EQ(hash.hexDigest(), "");
    hash.finalize();
    hash.update("more", 4); // ignored once finalized
    hash.finalize();
    EXPECT_EQ(hash.hexDigest(), "900150983cd24fb0d6963f7d28e17f72");
    hash.init();
    EXPECT_EQ(hash.finalize().hexDigest(), "d41d8cd98f00b204e9800998ecf8427e");

    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const std::string content(3000, 'x');
    std::fwrite(content.data(), 1, content.size(), file);
    std::fseek(file, 1000, SEEK_SET);
    EXPECT_EQ(MD5(file).hexDigest(), reference(content.substr(1000))); // closes the file
}

TEST(MD5, SafeLetters)
{
    EXPECT_EQ(MD5::md5ToSafeLetters("d41d8cd98f00b204e9800998ecf8427e"), "dzkdvcdnvfjjbljzenvjjnnvecfvzlte");
    EXPECT_EQ(MD5::md5ToSafeLetters("0123456789"), "jklwzyrtvn");
    EXPECT_EQ(MD5::md5ToSafeLetters("abcdef-XYZ"), "abcdef-XYZ");
    EXPECT_EQ(MD5::md5ToSafeLetters(""), "");
}

} // namespace
} // namespace F2
