#pragma once

#include <cstdint>
#include <type_traits>

namespace F2 {

// A set of flags over an enumeration whose enumerators are single bits (or unions of them),
// stored as an unsigned number so it can be passed and compared as one value.
template <typename Enum, typename Storage = std::uint32_t>
class BitFlags {
    static_assert(std::is_enum_v<Enum>, "BitFlags needs an enumeration");

public:
    using enum_type = Enum;
    using storage_type = Storage;

    constexpr BitFlags() noexcept = default;
    constexpr BitFlags(Enum flag) noexcept : m_value(static_cast<Storage>(flag)) {}
    constexpr explicit BitFlags(Storage value) noexcept : m_value(value) {}

    constexpr Storage value() const noexcept { return m_value; }
    constexpr explicit operator bool() const noexcept { return m_value != 0; }

    // True when every bit of flag is set; a zero flag matches only the empty set.
    constexpr bool testFlag(Enum flag) const noexcept
    {
        const auto bits = static_cast<Storage>(flag);
        return bits == 0 ? m_value == 0 : (m_value & bits) == bits;
    }
    constexpr bool testAnyFlags(BitFlags other) const noexcept { return (m_value & other.m_value) != 0; }

    constexpr BitFlags& setFlag(Enum flag, bool on = true) noexcept
    {
        if (on)
            m_value |= static_cast<Storage>(flag);
        else
            m_value &= ~static_cast<Storage>(flag);
        return *this;
    }

    constexpr BitFlags& operator|=(BitFlags other) noexcept { m_value |= other.m_value; return *this; }
    constexpr BitFlags& operator&=(BitFlags other) noexcept { m_value &= other.m_value; return *this; }
    constexpr BitFlags& operator^=(BitFlags other) noexcept { m_value ^= other.m_value; return *this; }

    friend constexpr BitFlags operator|(BitFlags a, BitFlags b) noexcept { return BitFlags(Storage(a.m_value | b.m_value)); }
    friend constexpr BitFlags operator&(BitFlags a, BitFlags b) noexcept { return BitFlags(Storage(a.m_value & b.m_value)); }
    friend constexpr BitFlags operator^(BitFlags a, BitFlags b) noexcept { return BitFlags(Storage(a.m_value ^ b.m_value)); }
    friend constexpr BitFlags operator|(BitFlags a, Enum b) noexcept { return a | BitFlags(b); }
    friend constexpr BitFlags operator&(BitFlags a, Enum b) noexcept { return a & BitFlags(b); }
    constexpr BitFlags operator~() const noexcept { return BitFlags(Storage(~m_value)); }

    friend constexpr bool operator==(BitFlags a, BitFlags b) noexcept { return a.m_value == b.m_value; }
    friend constexpr bool operator==(BitFlags a, Enum b) noexcept { return a.m_value == static_cast<Storage>(b); }

private:
    Storage m_value = 0;
};

} // namespace F2

// Lets `A | B` over two enumerators of Enum give a BitFlags set rather than an int.
// Use it at namespace scope, in the namespace that holds the enumeration (or its class).
#define F2_DECLARE_BITFLAGS_OPERATORS(Enum)                                                  \
    constexpr inline ::F2::BitFlags<Enum> operator|(Enum a, Enum b) noexcept                \
    {                                                                                        \
        return ::F2::BitFlags<Enum>(a) | b;                                                  \
    }
