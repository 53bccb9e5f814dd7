#include "mv/io/compression/Deflate.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace F2::compression {

namespace {

constexpr std::uint8_t FlagHeaderCrc = 2;
constexpr std::uint8_t FlagExtra = 4;
constexpr std::uint8_t FlagName = 8;
constexpr std::uint8_t FlagComment = 16;
constexpr std::size_t GzipHeaderSize = 10;
constexpr std::size_t GzipMinimumSize = 16;

class InflateStream {
public:
    InflateStream() { m_ok = inflateInit2(&m_stream, -MAX_WBITS) == Z_OK; }
    ~InflateStream()
    {
        if (m_ok)
            inflateEnd(&m_stream);
    }
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;

    bool ok() const { return m_ok; }
    z_stream* operator->() { return &m_stream; }
    z_stream* get() { return &m_stream; }

private:
    z_stream m_stream {};
    bool m_ok = false;
};

} // namespace

io::ByteArray Deflate::unPack(const void* data, std::size_t length, std::size_t maxOutput)
{
    if (!data || length == 0)
        return {};
    InflateStream stream;
    if (!stream.ok())
        return {};

    auto* next = static_cast<const Bytef*>(data);
    std::size_t inputLeft = length;
    auto feed = [&] {
        if (stream->avail_in == 0 && inputLeft > 0) {
            const auto chunk = static_cast<uInt>(std::min<std::size_t>(inputLeft, UINT_MAX));
            stream->next_in = const_cast<Bytef*>(next);
            stream->avail_in = chunk;
            next += chunk;
            inputLeft -= chunk;
        }
    };

    io::ByteArray output;
    std::size_t produced = 0;
    for (;;) {
        feed();
        output.resize(produced + Step);
        stream->next_out = reinterpret_cast<Bytef*>(output.data() + produced);
        stream->avail_out = static_cast<uInt>(Step);
        const int result = inflate(stream.get(), Z_NO_FLUSH);
        produced += Step - stream->avail_out;
        if (produced > maxOutput)
            return {};
        // Z_BUF_ERROR: the input ran out exactly where an earlier call filled its space, which
        // is a stream cut short, not a corrupt one.
        if (result == Z_BUF_ERROR && stream->avail_in == 0 && inputLeft == 0)
            break;
        if (result != Z_OK && result != Z_STREAM_END)
            return {};
        const bool filled = stream->avail_out == 0;
        if (!filled && !(result == Z_OK && stream->avail_in == 0 && inputLeft > 0))
            break;
    }
    output.resize(produced);
    return output;
}

io::ByteArray Deflate::unPack(const io::ByteArray& bytes, std::size_t maxOutput)
{
    return unPack(bytes.data(), bytes.size(), maxOutput);
}

io::ByteArray Deflate::unGZip(const void* data, std::size_t length, std::size_t maxOutput)
{
    if (!data || length < GzipMinimumSize)
        return {};
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (bytes[0] != 0x1F || bytes[1] != 0x8B || bytes[2] != Z_DEFLATED)
        return {};
    const std::uint8_t flags = bytes[3];
    std::size_t at = GzipHeaderSize;

    if (flags & FlagExtra) {
        if (length - at < 2)
            return {};
        const std::size_t extra = bytes[at] | (std::size_t(bytes[at + 1]) << 8);
        at += 2;
        if (length - at < extra)
            return {};
        at += extra;
    }
    for (const auto flag : {FlagName, FlagComment}) {
        if (!(flags & flag))
            continue;
        while (at < length && bytes[at] != 0)
            ++at;
        if (at == length)
            return {};
        ++at;
    }
    if (flags & FlagHeaderCrc) {
        if (length - at < 2)
            return {};
        at += 2;
    }
    return unPack(bytes + at, length - at, maxOutput);
}

io::ByteArray Deflate::unGZip(const io::ByteArray& bytes, std::size_t maxOutput)
{
    return unGZip(bytes.data(), bytes.size(), maxOutput);
}

} // namespace F2::compression
