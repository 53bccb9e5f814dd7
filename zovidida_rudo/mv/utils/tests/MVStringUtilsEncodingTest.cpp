#include "mv/utils/MVStringUtils.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <random>

#include "mv/utils/unicode/UString.h"

namespace F2 {
namespace {

using S = MVStringUtils;

std::string randomBytes(std::mt19937& random, size_t size)
{
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    return bytes;
}

TEST(MVStringUtilsUrl, Encode)
{
    const std::pair<std::string, std::string> cases[] = {
        {"a b&c", "a%20b%26c"},
        {"\xC3\xA9", "%C3%A9"},
        {"-._~", "-._~"},
        {"AZaz09", "AZaz09"},
        {"+/?#\n", "%2B%2F%3F%23%0A"},
        {std::string("\0", 1), "%00"},
    };
    for (const auto& [text, encoded] : cases)
        EXPECT_EQ(S::urlEncode(text), encoded);
}

TEST(MVStringUtilsUrl, EncodeJsWorksOnUtf16Units)
{
    EXPECT_EQ(S::urlEncodeJs(UString("\xC3\xA9")), "%u00E9");
    EXPECT_EQ(S::urlEncodeJs(UString(" ")), "%20");
    EXPECT_EQ(S::urlEncodeJs(UString("~a-")), "~a-");
    EXPECT_EQ(S::urlEncodeJs(UString("\xF0\x9F\x98\x80")), "%uD83D%uDE00");
}

TEST(MVStringUtilsUrl, Decode)
{
    const std::pair<std::string, std::string> cases[] = {
        {"%u00E9", "\xC3\xA9"},
        {"%C3%A9", "\xC3\x83\xC2\xA9"}, // two Latin-1 characters, not one
        {"%uD83D%uDE00", "\xF0\x9F\x98\x80"},
        {"+", "+"},
        {"%41%62c", "Abc"},
        {"%4", "%4"},
        {"%", "%"},
        {"%zz", "%zz"},
        {"%u12", "%u12"}, // too short for %u: "%u" is no two-digit escape either
        {"%u00e9x", "\xC3\xA9x"},
        {"\xC3\xA9", "\xC3\xA9"},             // raw UTF-8 stays itself
        {"\xC3", "\xC3\x83"},                 // a truncated sequence is one Latin-1 character
        {"%uD83D", "\xEF\xBF\xBD"},           // a lone surrogate half becomes U+FFFD
        {"%uD83Dx", "\xEF\xBF\xBDx"},
        {"%00", std::string("\0", 1)},
    };
    for (const auto& [text, decoded] : cases)
        EXPECT_EQ(S::urlDecode(text), decoded) << text;
}

TEST(MVStringUtilsUrl, RoundTrips)
{
    std::mt19937 random(7);
    for (int i = 0; i < 500; ++i) {
        // Any byte string survives urlEncodeJs of its Latin-1 reading and urlDecode.
        std::string bytes = randomBytes(random, random() % 40);
        std::u16string latin1(bytes.begin(), bytes.end());
        for (auto& unit : latin1)
            unit = static_cast<unsigned char>(unit);
        EXPECT_EQ(S::urlDecode(S::urlEncodeJs(UString(latin1))), S::toUTF8(latin1));

        // Valid UTF-8 survives urlEncodeJs and urlDecode.
        std::u32string points;
        for (size_t k = random() % 20; k > 0; --k) {
            char32_t cp = random() % 0x110000;
            if (cp >= 0xD800 && cp <= 0xDFFF)
                cp = 'x';
            points.push_back(cp);
        }
        std::string utf8 = UString(points).toUtf8();
        EXPECT_EQ(S::urlDecode(S::urlEncodeJs(UString(utf8))), utf8);

        // ASCII survives urlEncode and urlDecode.
        std::string ascii = randomBytes(random, random() % 40);
        for (char& c : ascii)
            c = static_cast<char>(c & 0x7F);
        EXPECT_EQ(S::urlDecode(S::urlEncode(ascii)), ascii);
    }
}

TEST(MVStringUtilsHex, CharactersAndBytes)
{
    EXPECT_EQ(S::char2hex('\n'), "0A");
    EXPECT_EQ(S::char2hex('\xFF'), "FF");
    EXPECT_EQ(S::hexToNum('7'), 7);
    EXPECT_EQ(S::hexToNum('b'), 11);
    EXPECT_EQ(S::hexToNum('F'), 15);
    EXPECT_EQ(S::hexToNum('g'), 'g');

    EXPECT_EQ(S::toHex(std::string("\x00\xFF", 2)), "00FF");
    EXPECT_EQ(S::toHex(std::vector<unsigned char>{0x12, 0xAB}), "12AB");
    EXPECT_EQ(S::fromHex("00FF"), std::string("\x00\xFF", 2));
    EXPECT_EQ(S::fromHex("ABC"), "");
    EXPECT_EQ(S::fromHex(""), "");
    EXPECT_EQ(S::toByteVectorFromHex("0A10"), (std::vector<unsigned char>{0x0A, 0x10}));

    std::mt19937 random(3);
    for (int i = 0; i < 200; ++i) {
        std::string bytes = randomBytes(random, random() % 64);
        std::string hex = S::toHex(bytes);
        ASSERT_EQ(hex.size(), bytes.size() * 2);
        EXPECT_EQ(S::fromHex(hex), bytes);
    }
}

TEST(MVStringUtilsHex, ToIntFromHex)
{
    const std::pair<std::string, int64_t> cases[] = {
        {"ff", 255}, {"FF", 255}, {"G1", 1}, {"", 0}, {"1F", 31}, {"7FFFFFFFFFFFFFFF", INT64_MAX}, {"FFFFFFFFFFFFFFFF", -1},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(S::toIntFromHex(text), value) << text;
}

TEST(MVStringUtilsBase64, KnownValues)
{
    EXPECT_EQ(S::base64Encode("abc"), "YWJj");
    EXPECT_EQ(S::base64Encode("ab"), "YWI=");
    EXPECT_EQ(S::base64Encode("a"), "YQ==");
    EXPECT_EQ(S::base64Encode(""), "");
    EXPECT_EQ(S::base64Encode(nullptr, 0), "");

    std::string hundred(100, 'x');
    std::string encoded = S::base64Encode(hundred);
    EXPECT_EQ(encoded.size(), 136u);
    EXPECT_EQ(encoded.find('\n'), std::string::npos);

    EXPECT_EQ(S::base64Decode("YW Jj\n"), "abc");
    EXPECT_EQ(S::base64Decode("YWI="), "ab");
    EXPECT_EQ(S::base64Decode("YWI"), "ab");
    EXPECT_EQ(S::base64Decode("YWJjZ"), "abc"); // a single leftover character gives nothing
    EXPECT_EQ(S::base64Decode("YQ==YWI="), "a\x06\x16"); // "=" is skipped wherever it stands
    EXPECT_EQ(S::base64Decode("\xFF\x80YWJj"), "abc");
    EXPECT_EQ(S::base64_decode_slow("YW Jj"), "a");
    EXPECT_EQ(S::base64_decode_slow("YWJj"), "abc");
    EXPECT_EQ(S::base64_decode_slow("YWI="), "ab");
    EXPECT_EQ(S::base64_decode_slow("YQ==YWI="), "a");

    EXPECT_TRUE(S::is_base64('+'));
    EXPECT_TRUE(S::is_base64('/'));
    EXPECT_FALSE(S::is_base64('='));
    EXPECT_FALSE(S::is_base64('-'));
    EXPECT_EQ(S::base64_chars.size(), 64u);
}

TEST(MVStringUtilsBase64, RoundTripsAcrossChunkSizes)
{
    std::mt19937 random(11);
    // Sizes around the 256-byte chunks of the stream coder and the library's line length.
    for (size_t size : {0u, 1u, 2u, 3u, 53u, 54u, 55u, 255u, 256u, 257u, 511u, 768u, 1000u, 4097u}) {
        std::string data = randomBytes(random, size);
        std::string encoded = S::base64Encode(data);
        ASSERT_EQ(encoded.size(), (size + 2) / 3 * 4) << size;
        EXPECT_EQ(encoded.find('\n'), std::string::npos);
        EXPECT_EQ(encoded, S::base64_encode_slow(data)) << size;
        EXPECT_EQ(S::base64Encode(data.data(), data.size()), encoded);
        EXPECT_EQ(S::base64Decode(encoded), data) << size;
        EXPECT_EQ(S::base64_decode_slow(encoded), data) << size;
    }
}

std::string iconvFrom1251(const std::string& bytes)
{
    iconv_t cd = iconv_open("UTF-8", "CP1251");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return "?";
    std::string in = bytes;
    std::string out(in.size() * 4 + 4, '\0');
    char* inPtr = in.data();
    size_t inLeft = in.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1))
        return "?";
    out.resize(out.size() - outLeft);
    return out;
}

TEST(MVStringUtilsCodePage, Cp1251AgreesWithIconv)
{
    EXPECT_EQ(S::fromCP1251toUtf8("\xC0"), "\xD0\x90");
    EXPECT_EQ(S::fromCP1251toUtf8("\x98"), "");
    EXPECT_EQ(S::fromCP1251toUtf8(std::string("a\0b", 3)), "ab");
    if (iconvFrom1251("a") == "?")
        GTEST_SKIP() << "iconv has no CP1251";
    for (int byte = 1; byte < 256; ++byte) {
        if (byte == 0x98)
            continue;
        std::string one(1, static_cast<char>(byte));
        EXPECT_EQ(S::fromCP1251toUtf8(one), iconvFrom1251(one)) << byte;
    }
}

TEST(MVStringUtilsCodePage, Utf16Conversions)
{
    EXPECT_EQ(S::toUTF8(u"A\u00E9\u20AC"), "A\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(S::toUTF8(u"\U0001F600"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(S::fromUTF8("\xF0\x9F\x98\x80"), u"\U0001F600");
    EXPECT_EQ(S::fromUTF8("A\xC3\xA9"), u"A\u00E9");
    // Ill-formed input never reads past the end: a lone lead byte is the unit of its value.
    EXPECT_EQ(S::fromUTF8("a\xE2\x82"), (std::u16string{u'a', 0xE2, 0x82}));
    EXPECT_EQ(S::fromUTF8("\xFF"), (std::u16string{0xFF}));
    EXPECT_EQ(S::toUTF8(std::u16string{0xD83D}), "\xEF\xBF\xBD");

    std::mt19937 random(5);
    for (int i = 0; i < 300; ++i) {
        std::u16string text;
        for (size_t k = random() % 30; k > 0; --k) {
            char32_t cp = random() % 0x110000;
            if (cp >= 0xD800 && cp <= 0xDFFF)
                continue;
            if (cp >= 0x10000) {
                text.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
                text.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
            } else {
                text.push_back(static_cast<char16_t>(cp));
            }
        }
        EXPECT_EQ(S::fromUTF8(S::toUTF8(text)), text);
        EXPECT_EQ(S::toUTF8(text), UString(text).toUtf8());
    }
}

} // namespace
} // namespace F2
