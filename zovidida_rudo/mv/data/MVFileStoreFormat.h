#pragma once

#include <cstddef>
#include <cstdint>

namespace F2 {

// Layout of a store file: a big-endian signed 32-bit item count, a directory of fixed-size
// entries, then the items' data. Every entry starts with the item's size and offset
// (big-endian unsigned 32-bit, offset from the first byte of the file); the client's
// archive then has the item's MD5 as 32 hexadecimal digits; the name field comes last.
// A store may end with a trailer: the MD5 of every byte before it, in 32 digits.
enum class MVFileStoreLayout : std::uint32_t {
    // The client's archive: size, offset, MD5, name.
    WithMD5 = 240,
    // The update service's store: size, offset, name.
    WithoutMD5 = 208,
};

namespace filestore {

inline constexpr std::size_t CountSize = 4;
inline constexpr std::size_t SizeFieldOffset = 0;
inline constexpr std::size_t OffsetFieldOffset = 4;
inline constexpr std::size_t MD5FieldOffset = 8;
inline constexpr std::size_t MD5Length = 32;
inline constexpr std::size_t NameFieldLength = 200;
inline constexpr std::size_t SignatureLength = 32;

constexpr std::size_t entrySize(MVFileStoreLayout layout)
{
    return static_cast<std::size_t>(layout);
}

constexpr std::size_t nameFieldOffset(MVFileStoreLayout layout)
{
    return layout == MVFileStoreLayout::WithMD5 ? MD5FieldOffset + MD5Length : MD5FieldOffset;
}

} // namespace filestore

} // namespace F2
