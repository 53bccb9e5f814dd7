#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace F2 {

// MD5 (RFC 1321). Used for names and integrity checks, never for security.
class MD5 {
public:
    MD5();
    // Hashes the rest of file and closes it.
    explicit MD5(std::FILE* file);

    void init();
    // Ignored once finalized.
    void update(const unsigned char* bytes, std::uint32_t length);
    void update(const char* bytes, std::uint32_t length);
    // Hashes file from its current position to its end, then closes it.
    void update(std::FILE* file);
    // Pads and computes the digest; later calls do nothing.
    MD5& finalize();
    // 32 lower-case hexadecimal digits; empty before finalize.
    std::string hexDigest() const;

    static std::string md5(const std::string& text);
    static std::string md5(const void* bytes, std::size_t length);
    // Every decimal digit replaced by a letter, so a digest becomes a name of letters only.
    static std::string md5ToSafeLetters(std::string text);

private:
    static constexpr unsigned kBlockSize = 64;

    void transform(const std::uint8_t block[kBlockSize]);
    static void encode(std::uint8_t* output, const std::uint32_t* input, std::size_t length);
    static void decode(std::uint32_t* output, const std::uint8_t* input, std::size_t length);

    std::uint32_t m_state[4];
    std::uint32_t m_count[2];  // message length in bits, low word first
    std::uint8_t m_buffer[kBlockSize];
    std::uint8_t m_digest[16];
    bool m_finalized;
};

} // namespace F2
