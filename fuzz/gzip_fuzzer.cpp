// Feeds arbitrary bytes to the raw-deflate and gzip unpackers, and checks them against zlib:
// what zlib inflates completely within the cap must come back byte for byte, nothing may
// exceed the cap, and compressing the input must round-trip through both entry points.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "mv/io/compression/Deflate.h"

namespace {

constexpr std::size_t Cap = 1 << 20;

[[noreturn]] void fail()
{
    std::abort();
}

// zlib's own view of the input: Z_STREAM_END with the bytes, or nothing when the stream is
// corrupt, cut short or larger than the cap.
bool referenceInflate(const std::uint8_t* data, std::size_t size, int windowBits, std::vector<std::uint8_t>& out)
{
    z_stream stream {};
    if (inflateInit2(&stream, windowBits) != Z_OK)
        return false;
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    out.assign(Cap + 1, 0);
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return result == Z_STREAM_END && out.size() <= Cap;
}

std::vector<std::uint8_t> compress(const std::uint8_t* data, std::size_t size, int windowBits, int level)
{
    z_stream stream {};
    if (deflateInit2(&stream, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        fail();
    std::vector<std::uint8_t> out(deflateBound(&stream, size) + 32);
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
        fail();
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

bool equal(const F2::io::ByteArray& got, const std::uint8_t* data, std::size_t size)
{
    return got.size() == size && (size == 0 || std::memcmp(got.data(), data, size) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size)
{
    if (size > (1 << 16))
        return 0;
    // An exact-size heap copy, so a read one past the end is caught.
    std::unique_ptr<std::uint8_t[]> data(new std::uint8_t[size ? size : 1]);
    if (size)
        std::memcpy(data.get(), input, size);

    const auto raw = F2::compression::Deflate::unPack(data.get(), size, Cap);
    if (raw.size() > Cap)
        fail();
    std::vector<std::uint8_t> expected;
    if (referenceInflate(data.get(), size, -MAX_WBITS, expected) && !expected.empty() &&
        !equal(raw, expected.data(), expected.size()))
        fail();

    const auto gz = F2::compression::Deflate::unGZip(data.get(), size, Cap);
    if (gz.size() > Cap)
        fail();

    if (size > 0) {
        const int level = data[0] % 10;
        const auto packed = compress(data.get(), size, -MAX_WBITS, level);
        if (!equal(F2::compression::Deflate::unPack(packed.data(), packed.size(), Cap), data.get(), size))
            fail();
        auto member = compress(data.get(), size, MAX_WBITS + 16, level);
        if (member.size() >= 16 &&
            !equal(F2::compression::Deflate::unGZip(member.data(), member.size(), Cap), data.get(), size))
            fail();
    }
    return 0;
}
