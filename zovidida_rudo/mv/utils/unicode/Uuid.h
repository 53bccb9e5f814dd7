#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace F2 {

// A 128-bit identifier, 16 bytes in the order of the canonical text form. The default
// value is the nil UUID.
class Uuid {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    Uuid() = default;
    explicit Uuid(const Bytes& bytes) : m_bytes(bytes) {}

    const Bytes& rawData() const { return m_bytes; }
    Bytes& rawData() { return m_bytes; }
    Bytes data() const { return m_bytes; }
    bool isNull() const;

    // Byte order, first byte most significant, bytes unsigned.
    friend bool operator==(const Uuid&, const Uuid&) = default;
    friend std::strong_ordering operator<=>(const Uuid& a, const Uuid& b)
    {
        return compare(a, b) <=> 0;
    }
    static int compare(const Uuid& a, const Uuid& b);

    static Uuid generate();
    // 36 upper-case characters in groups of 8-4-4-4-12; 38 with braces.
    std::string toString(bool withBraces = false) const;
    // Accepts what toString writes, with or without braces, digits of either case.
    // Anything else gives the nil UUID.
    static Uuid fromString(std::string_view text);
    static char toupper(char c);

private:
    Bytes m_bytes{};
};

} // namespace F2
