#include "f2/core/websocket/WebSocketDeflate.h"

#include <algorithm>
#include <cstring>

#include <zlib.h>

namespace F2::websocket {

namespace {
constexpr std::uint8_t kTail[4] = {0x00, 0x00, 0xFF, 0xFF};
constexpr std::size_t kInitialOutput = 16 * 1024;
// Payloads up to this size are copied to join them with the tail.
constexpr std::size_t kJoinLimit = 4096;
} // namespace

struct WebSocketInflater::Stream {
    z_stream z{};
    ~Stream() { inflateEnd(&z); }
};

WebSocketInflater::WebSocketInflater() = default;
WebSocketInflater::~WebSocketInflater() = default;

void WebSocketInflater::configure(int bits, bool noTakeover)
{
    windowBits = bits;
    noContextTakeover = noTakeover;
    stream.reset();
}

void WebSocketInflater::reset()
{
    stream.reset();
    outputSize = 0;
}

bool WebSocketInflater::grow(std::size_t maxSize)
{
    if (outputSize < output.size())
        return true;
    if (output.size() > maxSize)
        return false;
    output.resize(std::min(output.size() * 2, maxSize + 1));
    return true;
}

// One inflate call per slice of input, the tail included: a small message and its tail go
// in together (one call), a large one is followed by the tail without a pause. zlib flushes
// all it can under Z_SYNC_FLUSH, so once a call returns with output room left nothing is
// pending; only output that exactly filled the buffer needs a call without input after it.
bool WebSocketInflater::run(const std::uint8_t* data, std::size_t length, std::size_t maxSize)
{
    z_stream& z = stream->z;
    const std::uint8_t* segments[2] = {data, kTail};
    std::size_t lengths[2] = {length, sizeof(kTail)};
    if (length <= kJoinLimit) {
        // Joined in a scratch copy: the copy costs less than a second call into zlib.
        joined.resize(length + sizeof(kTail));
        if (length > 0)
            std::memcpy(joined.data(), data, length);
        std::memcpy(joined.data() + length, kTail, sizeof(kTail));
        segments[0] = joined.data();
        lengths[0] = joined.size();
        lengths[1] = 0;
    }
    std::size_t segment = 0;
    bool roomLeft = true;
    z.avail_in = 0;
    while (true) {
        if (z.avail_in == 0) {
            while (segment < 2 && lengths[segment] == 0)
                ++segment;
            if (segment == 2)
                break;
            // zlib counts in 32-bit units; larger inputs go in slices.
            const std::size_t slice = std::min<std::size_t>(lengths[segment], 1u << 30);
            z.next_in = const_cast<Bytef*>(segments[segment]);
            z.avail_in = static_cast<uInt>(slice);
            segments[segment] += slice;
            lengths[segment] -= slice;
        }
        if (!grow(maxSize))
            return false;
        const std::size_t room = std::min<std::size_t>(output.size() - outputSize, 1u << 30);
        z.next_out = output.data() + outputSize;
        z.avail_out = static_cast<uInt>(room);
        const int result = inflate(&z, Z_SYNC_FLUSH);
        outputSize += room - z.avail_out;
        roomLeft = z.avail_out != 0;
        if (outputSize > maxSize)
            return false;
        if (result == Z_STREAM_END) {
            // A final block ends the message and its stream; the next message starts a new
            // one. What follows it here (the tail appended above) is no deflate data: fed to
            // the fresh stream it would read as the start of a stored block and swallow the
            // next message.
            inflateReset(&z);
            z.avail_in = 0;
            return true;
        }
        if (result == Z_BUF_ERROR && roomLeft)
            return false; // no progress with room left: the input is corrupt
        if (result != Z_OK && result != Z_BUF_ERROR)
            return false;
    }
    z.next_in = nullptr;
    while (!roomLeft) {
        if (!grow(maxSize))
            return false;
        const std::size_t room = std::min<std::size_t>(output.size() - outputSize, 1u << 30);
        z.next_out = output.data() + outputSize;
        z.avail_out = static_cast<uInt>(room);
        const int result = inflate(&z, Z_SYNC_FLUSH);
        outputSize += room - z.avail_out;
        roomLeft = z.avail_out != 0;
        if (outputSize > maxSize)
            return false;
        if (result == Z_STREAM_END) {
            inflateReset(&z);
            return true;
        }
        if (result != Z_OK && result != Z_BUF_ERROR)
            return false;
    }
    return true;
}

bool WebSocketInflater::inflateMessage(const char* data, std::size_t length, std::size_t maxSize)
{
    outputSize = 0;
    if (!stream) {
        stream = std::make_unique<Stream>();
        if (inflateInit2(&stream->z, windowBits) != Z_OK) {
            stream.reset();
            return false;
        }
    }
    if (output.size() < kInitialOutput)
        output.resize(kInitialOutput);

    const bool ok = run(reinterpret_cast<const std::uint8_t*>(data), length, maxSize);
    if (!ok || noContextTakeover)
        stream.reset();
    return ok;
}

struct WebSocketDeflater::Stream {
    z_stream z{};
    ~Stream() { deflateEnd(&z); }
};

WebSocketDeflater::WebSocketDeflater() = default;
WebSocketDeflater::~WebSocketDeflater() = default;

void WebSocketDeflater::configure(int newLevel, int bits, bool noTakeover)
{
    level = newLevel;
    // zlib refuses a raw window of 8 bits; 9 bits is the smallest it writes.
    windowBits = bits == -8 ? -9 : bits;
    noContextTakeover = noTakeover;
    stream.reset();
}

void WebSocketDeflater::reset()
{
    stream.reset();
}

bool WebSocketDeflater::deflateMessage(const char* data, std::size_t length)
{
    outputSize = 0;
    if (!stream) {
        stream = std::make_unique<Stream>();
        if (deflateInit2(&stream->z, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            stream.reset();
            return false;
        }
    }
    z_stream& z = stream->z;
    if (length > (1u << 30))
        return false;
    const std::size_t bound = deflateBound(&z, static_cast<uLong>(length)) + 16;
    if (output.size() < bound)
        output.resize(bound);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z.avail_in = static_cast<uInt>(length);
    z.next_out = output.data();
    z.avail_out = static_cast<uInt>(output.size());
    const int result = deflate(&z, Z_SYNC_FLUSH);
    const std::size_t written = output.size() - z.avail_out;
    if (result == Z_STREAM_ERROR || z.avail_in != 0 || written < 4 ||
        std::memcmp(output.data() + written - 4, kTail, 4) != 0) {
        stream.reset();
        return false;
    }
    outputSize = written - 4;
    if (noContextTakeover)
        stream.reset();
    return true;
}

} // namespace F2::websocket
