#include "mv/utils/encrypt/MD5.h"

#include <cstring>

namespace F2 {
namespace {

// floor(|sin(i + 1)| * 2^32)
constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee,
    0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be,
    0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa,
    0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed,
    0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c,
    0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05,
    0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039,
    0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1,
    0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Left-rotation amounts, four per round.
constexpr unsigned kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

constexpr std::uint32_t rotateLeft(std::uint32_t x, unsigned n)
{
    return (x << n) | (x >> (32 - n));
}

} // namespace

MD5::MD5()
{
    init();
}

MD5::MD5(std::FILE* file)
{
    init();
    update(file);
    finalize();
}

void MD5::init()
{
    m_state[0] = 0x67452301;
    m_state[1] = 0xefcdab89;
    m_state[2] = 0x98badcfe;
    m_state[3] = 0x10325476;
    m_count[0] = m_count[1] = 0;
    std::memset(m_buffer, 0, sizeof m_buffer);
    std::memset(m_digest, 0, sizeof m_digest);
    m_finalized = false;
}

void MD5::update(const unsigned char* bytes, std::uint32_t length)
{
    if (m_finalized || length == 0) {
        return;
    }
    unsigned used = (m_count[0] >> 3) % kBlockSize;
    const std::uint32_t bitsLow = length << 3;
    m_count[0] += bitsLow;
    if (m_count[0] < bitsLow) {
        ++m_count[1];
    }
    m_count[1] += length >> 29;

    std::uint32_t i = 0;
    const unsigned room = kBlockSize - used;
    if (length >= room) {
        std::memcpy(m_buffer + used, bytes, room);
        transform(m_buffer);
        for (i = room; i + kBlockSize <= length; i += kBlockSize) {
            transform(bytes + i);
        }
        used = 0;
    }
    std::memcpy(m_buffer + used, bytes + i, length - i);
}

void MD5::update(const char* bytes, std::uint32_t length)
{
    update(reinterpret_cast<const unsigned char*>(bytes), length);
}

void MD5::update(std::FILE* file)
{
    if (!file) {
        return;
    }
    unsigned char chunk[1024];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        update(chunk, static_cast<std::uint32_t>(got));
    }
    std::fclose(file);
}

MD5& MD5::finalize()
{
    if (m_finalized) {
        return *this;
    }
    std::uint8_t bits[8];
    encode(bits, m_count, 8);

    // A one bit, zeros up to 56 bytes modulo 64, then the length.
    static constexpr std::uint8_t padding[kBlockSize] = {0x80};
    const unsigned used = (m_count[0] >> 3) % kBlockSize;
    const unsigned padLength = used < 56 ? 56 - used : 120 - used;
    update(padding, padLength);
    update(bits, 8);

    encode(m_digest, m_state, 16);
    std::memset(m_buffer, 0, sizeof m_buffer);
    m_finalized = true;
    return *this;
}

std::string MD5::hexDigest() const
{
    if (!m_finalized) {
        return {};
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(32);
    for (std::uint8_t b : m_digest) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0x0F]);
    }
    return out;
}

std::string MD5::md5(const std::string& text)
{
    return md5(text.data(), text.size());
}

std::string MD5::md5(const void* bytes, std::size_t length)
{
    MD5 hash;
    const auto* p = static_cast<const unsigned char*>(bytes);
    // update takes 32-bit lengths; feed larger inputs in pieces.
    constexpr std::size_t kPiece = 1u << 30;
    while (length > 0) {
        const std::size_t piece = length < kPiece ? length : kPiece;
        hash.update(p, static_cast<std::uint32_t>(piece));
        p += piece;
        length -= piece;
    }
    return hash.finalize().hexDigest();
}

std::string MD5::md5ToSafeLetters(std::string text)
{
    static const std::string nums = "0123456789";
    static const std::string repl = "jklwzyrtvn";
    for (char& c : text) {
        const auto at = nums.find(c);
        if (at != std::string::npos) {
            c = repl[at];
        }
    }
    return text;
}

void MD5::transform(const std::uint8_t block[kBlockSize])
{
    std::uint32_t x[16];
    decode(x, block, kBlockSize);
    std::uint32_t a = m_state[0];
    std::uint32_t b = m_state[1];
    std::uint32_t c = m_state[2];
    std::uint32_t d = m_state[3];
    for (unsigned i = 0; i < 64; ++i) {
        const unsigned round = i / 16;
        std::uint32_t f = 0;
        unsigned g = 0;
        switch (round) {
        case 0:
            f = (b & c) | (~b & d);
            g = i;
            break;
        case 1:
            f = (d & b) | (~d & c);
            g = (5 * i + 1) % 16;
            break;
        case 2:
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
            break;
        default:
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
            break;
        }
        const std::uint32_t rotated = rotateLeft(a + f + kSine[i] + x[g], kShift[round][i % 4]);
        a = d;
        d = c;
        c = b;
        b += rotated;
    }
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

void MD5::encode(std::uint8_t* output, const std::uint32_t* input, std::size_t length)
{
    for (std::size_t i = 0, j = 0; j < length; ++i, j += 4) {
        output[j] = static_cast<std::uint8_t>(input[i]);
        output[j + 1] = static_cast<std::uint8_t>(input[i] >> 8);
        output[j + 2] = static_cast<std::uint8_t>(input[i] >> 16);
        output[j + 3] = static_cast<std::uint8_t>(input[i] >> 24);
    }
}

void MD5::decode(std::uint32_t* output, const std::uint8_t* input, std::size_t length)
{
    for (std::size_t i = 0, j = 0; j < length; ++i, j += 4) {
        output[i] = static_cast<std::uint32_t>(input[j]) | static_cast<std::uint32_t>(input[j + 1]) << 8 |
                    static_cast<std::uint32_t>(input[j + 2]) << 16 |
                    static_cast<std::uint32_t>(input[j + 3]) << 24;
    }
}

} // namespace F2
