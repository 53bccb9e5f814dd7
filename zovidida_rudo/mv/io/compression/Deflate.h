#pragma once

#include <cstddef>
#include <cstdint>

#include "mv/io/ByteArray.h"

namespace F2::compression {

// One-call inflation of a raw deflate stream (RFC 1951) or of one gzip member (RFC 1952).
// Every failure gives an empty array; nothing is logged. Stateless and thread-safe.
class Deflate {
public:
    // Output larger than this is refused (an empty array), so a small hostile input cannot
    // make the process allocate without bound.
    static constexpr std::size_t DefaultMaxOutput = std::size_t(256) << 20;

    // Inflated bytes; a stream cut short gives what was inflated before the cut, a corrupt
    // one gives an empty array.
    static io::ByteArray unPack(const void* data, std::size_t length, std::size_t maxOutput = DefaultMaxOutput);
    static io::ByteArray unPack(const io::ByteArray& bytes, std::size_t maxOutput = DefaultMaxOutput);

    // The inflated body of the first gzip member; the trailer is not checked.
    static io::ByteArray unGZip(const void* data, std::size_t length, std::size_t maxOutput = DefaultMaxOutput);
    static io::ByteArray unGZip(const io::ByteArray& bytes, std::size_t maxOutput = DefaultMaxOutput);

    // Bytes added to the output before each inflate call.
    static constexpr std::size_t Step = 32678;
};

} // namespace F2::compression
