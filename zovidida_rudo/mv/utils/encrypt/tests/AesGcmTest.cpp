#include "mv/utils/encrypt/AesGcm.h"

#include <string>

#include <gtest/gtest.h>
#include <mbedtls/gcm.h>

namespace F2 {
namespace {

std::string fromHex(const std::string& hex)
{
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return out;
}

const auto* bytes(const std::string& s)
{
    return reinterpret_cast<const unsigned char*>(s.data());
}

// Encrypts with the library directly, for cases the published vectors lack.
std::string seal(const std::string& plain, const std::string& key, const std::string& iv)
{
    mbedtls_gcm_context context;
    mbedtls_gcm_init(&context);
    std::string out(plain.size() + 16, '\0');
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    EXPECT_EQ(mbedtls_gcm_setkey(&context, MBEDTLS_CIPHER_ID_AES, bytes(key),
                                 static_cast<unsigned>(key.size() * 8)),
              0);
    EXPECT_EQ(mbedtls_gcm_crypt_and_tag(&context, MBEDTLS_GCM_ENCRYPT, plain.size(), bytes(iv), iv.size(),
                                        nullptr, 0, bytes(plain), dst, 16, dst + plain.size()),
              0);
    mbedtls_gcm_free(&context);
    return out;
}

// AES-128 test cases 2 and 3 of the GCM definition (published with NIST's GCM mode).
struct Vector {
    const char* name;
    const char* key;
    const char* iv;
    const char* plain;
    const char* cipher;
    const char* tag;
};
const Vector kVectors[] = {
    {"case 2", "00000000000000000000000000000000", "000000000000000000000000",
     "00000000000000000000000000000000", "0388dace60b6a392f328c2b971b2fe78",
     "ab6e47d42cec13bdf53a67b21257bddf"},
    {"case 3", "feffe9928665731c6d6a8f9467308308", "cafebabefacedbaddecaf888",
     "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
     "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b391aafd255",
     "42831ec2217774244b7221b784d0d49ce3aa212f2c02a4e035c17e2329aca12e"
     "21d514b25466931c7d8f6a5aac84aa051ba30b396a0aac973d58e091473f5985",
     "4d5c2af327cd64a62cf35abd2ba6fab4"},
};

TEST(AesGcm, PublishedVectors)
{
    for (const Vector& v : kVectors) {
        const std::string key = fromHex(v.key);
        const std::string iv = fromHex(v.iv);
        const std::string data = fromHex(v.cipher) + fromHex(v.tag);
        const std::string plain = fromHex(v.plain);
        // The result ends at the first NUL: case 2's plaintext is all zeros.
        EXPECT_EQ(decryptAes128Gcm(data, key, bytes(iv)), plain.substr(0, plain.find('\0'))) << v.name;
        EXPECT_EQ(seal(plain, key, iv), data) << v.name;
    }
    EXPECT_EQ(decryptAes128Gcm(fromHex(kVectors[1].cipher) + fromHex(kVectors[1].tag),
                               fromHex(kVectors[1].key), bytes(fromHex(kVectors[1].iv)))
                  .size(),
              64u);
}

TEST(AesGcm, TamperingAndBadInputGiveEmptyText)
{
    const Vector& v = kVectors[1];
    const std::string key = fromHex(v.key);
    const std::string iv = fromHex(v.iv);
    const std::string good = fromHex(v.cipher) + fromHex(v.tag);
    ASSERT_FALSE(decryptAes128Gcm(good, key, bytes(iv)).empty());

    for (std::size_t at : {std::size_t{0}, good.size() - 17, good.size() - 16, good.size() - 1}) {
        std::string changed = good;
        changed[at] = static_cast<char>(changed[at] ^ 0x01);
        EXPECT_EQ(decryptAes128Gcm(changed, key, bytes(iv)), "") << "byte " << at;
    }
    std::string otherKey = key;
    otherKey[0] = static_cast<char>(otherKey[0] ^ 0x80);
    EXPECT_EQ(decryptAes128Gcm(good, otherKey, bytes(iv)), "");
    EXPECT_EQ(decryptAes128Gcm(good, key.substr(0, 15), bytes(iv)), "");
    EXPECT_EQ(decryptAes128Gcm(good.substr(0, 16), key, bytes(iv)), "");
    EXPECT_EQ(decryptAes128Gcm("", key, bytes(iv)), "");
}

TEST(AesGcm, RoundTripsAndNulEndsText)
{
    const std::string iv = fromHex("0102030405060708090a0b0c");
    for (const std::string& key : {std::string(16, 'k'), std::string(32, 'K')}) {
        EXPECT_EQ(decryptAes128Gcm(seal("endpoints", key, iv), key, bytes(iv)), "endpoints");
    }
    const std::string key(16, 'k');
    EXPECT_EQ(decryptAes128Gcm(seal(std::string("ab\0cd", 5), key, iv), key, bytes(iv)), "ab");
    EXPECT_EQ(decryptAes128Gcm(seal("x", key, iv), key, bytes(iv)), "x");
}

} // namespace
} // namespace F2
