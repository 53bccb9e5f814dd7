// The permessage-deflate inflater on its own, and the receiver handing messages to its
// listener: sizes around the output buffer and the copy that joins small payloads with the
// tail, streams that end with a final block, the size cap and corrupt data.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "f2/core/websocket/WebSocketDeflate.h"
#include "f2/core/websocket/WebSocketReceiver.h"

namespace F2::websocket {
namespace {

std::string randomText(std::size_t length, std::uint32_t seed)
{
    std::string text(length, '\0');
    for (char& c : text) {
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    return text;
}

std::string repeatedText(std::size_t length)
{
    std::string text;
    while (text.size() < length)
        text += "{\"quote\":1.08345,\"at\":1700000000}";
    text.resize(length);
    return text;
}

std::string view(const WebSocketInflater& inflater)
{
    return std::string(reinterpret_cast<const char*>(inflater.data()), inflater.size());
}

// Raw deflate of one message ending in a final block, as a server closing its stream sends it.
std::string deflateFinal(const std::string& text)
{
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, static_cast<uLong>(text.size())) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

TEST(WebSocketInflater, MessagesOfEverySizeRoundTrip)
{
    // Sizes around the first output buffer (16 kB) and its doublings, around the largest
    // payload joined with the tail in one call (random bytes barely compress, so their
    // payload is about as long as the text), and far past both.
    std::vector<std::string> texts = {"", "a", "Hello", repeatedText(200)};
    for (std::size_t length : {4080u, 4090u, 4095u, 4096u, 4097u, 4110u, 16383u, 16384u, 16385u, 32768u, 32769u, 100000u})
        texts.push_back(randomText(length, static_cast<std::uint32_t>(length)));
    texts.push_back(repeatedText(16384));
    texts.push_back(repeatedText(1 << 20));
    texts.push_back("Hello");

    for (const int bits : {-15, -9}) {
        for (const bool noTakeover : {false, true}) {
            SCOPED_TRACE("window " + std::to_string(-bits) + (noTakeover ? ", no context takeover" : ""));
            WebSocketDeflater deflater;
            deflater.configure(6, bits, noTakeover);
            WebSocketInflater inflater;
            inflater.configure(bits, noTakeover);
            for (const std::string& text : texts) {
                SCOPED_TRACE(text.size());
                ASSERT_TRUE(deflater.deflateMessage(text.data(), text.size()));
                const std::string packed(reinterpret_cast<const char*>(deflater.data()), deflater.size());
                ASSERT_TRUE(inflater.inflateMessage(packed.data(), packed.size(), 8u << 20));
                EXPECT_EQ(view(inflater), text);
            }
        }
    }
}

TEST(WebSocketInflater, StreamEndingInAFinalBlockIsFollowedByANewOne)
{
    WebSocketInflater inflater;
    inflater.configure(-15, false);
    for (const std::string& text : {std::string("first"), randomText(20000, 7), repeatedText(40000), std::string("last")}) {
        const std::string packed = deflateFinal(text);
        ASSERT_TRUE(inflater.inflateMessage(packed.data(), packed.size(), 1 << 20)) << text.size();
        EXPECT_EQ(view(inflater), text);
    }
}

TEST(WebSocketInflater, CapIsExactAndCorruptDataFails)
{
    struct Case {
        std::size_t length;
        std::size_t cap;
        bool accepted;
    };
    // 16384 fills the first buffer exactly, so the end of that message is found only by the
    // call without input that follows.
    const Case cases[] = {
        {16384, 16384, true}, {16385, 16384, false}, {1000, 999, false}, {1000, 1000, true}, {70000, 65536, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " within " + std::to_string(c.cap));
        WebSocketDeflater deflater;
        deflater.configure(6, -15, false);
        const std::string text = repeatedText(c.length);
        ASSERT_TRUE(deflater.deflateMessage(text.data(), text.size()));
        WebSocketInflater inflater;
        inflater.configure(-15, false);
        EXPECT_EQ(inflater.inflateMessage(reinterpret_cast<const char*>(deflater.data()), deflater.size(), c.cap), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(view(inflater), text);
        }
    }

    WebSocketInflater inflater;
    inflater.configure(-15, false);
    const std::string invalidBlockType("\xff\xff\xff\xff", 4);
    EXPECT_FALSE(inflater.inflateMessage(invalidBlockType.data(), invalidBlockType.size(), 1 << 20));
    // After a failure the stream starts over, and a good message reads again.
    WebSocketDeflater deflater;
    deflater.configure(6, -15, false);
    ASSERT_TRUE(deflater.deflateMessage("again", 5));
    ASSERT_TRUE(inflater.inflateMessage(reinterpret_cast<const char*>(deflater.data()), deflater.size(), 1 << 20));
    EXPECT_EQ(view(inflater), "again");
}

struct Recorder : WebSocketReceiver::Listener {
    std::vector<std::string> events;
    void onMessage(const char* data, std::size_t length, bool binary, std::size_t wireLength) override
    {
        events.push_back((binary ? "B" : "T") + std::string(data, length) + "/" + std::to_string(wireLength));
    }
    void onPing(const char* data, std::size_t length) override { events.push_back("P" + std::string(data, length)); }
    void onClose(std::uint16_t code, bool valid) override { events.push_back("C" + std::to_string(code) + (valid ? "v" : "i")); }
};

std::string frame(std::uint8_t first, const std::string& payload)
{
    std::string out(1, static_cast<char>(first));
    if (payload.size() < 126) {
        out += static_cast<char>(payload.size());
    } else {
        out += static_cast<char>(126);
        out += static_cast<char>(payload.size() >> 8);
        out += static_cast<char>(payload.size() & 0xFF);
    }
    return out + payload;
}

TEST(WebSocketReceiver, CompressedMessagesReachTheListenerWhateverTheReads)
{
    WebSocketDeflater deflater;
    deflater.configure(6, -15, false);
    const std::vector<std::string> texts = {"one", repeatedText(3000), randomText(5000, 3), "two"};
    std::string wire;
    std::vector<std::string> expected;
    for (const std::string& text : texts) {
        ASSERT_TRUE(deflater.deflateMessage(text.data(), text.size()));
        const std::string packed(reinterpret_cast<const char*>(deflater.data()), deflater.size());
        wire += frame(0xC1, packed);
        expected.push_back("T" + text + "/" + std::to_string(packed.size()));
    }
    wire += frame(0x89, "hi");
    expected.push_back("Phi");

    for (const std::size_t read : {wire.size(), std::size_t{1}, std::size_t{7}, std::size_t{1000}}) {
        SCOPED_TRACE(read);
        Recorder recorder;
        WebSocketReceiver receiver(recorder);
        receiver.reset();
        for (std::size_t at = 0; at < wire.size(); at += read)
            ASSERT_EQ(receiver.feed(wire.data() + at, std::min(read, wire.size() - at)), WebSocketReceiver::Result::Continue);
        EXPECT_EQ(recorder.events, expected);
    }
}

} // namespace
} // namespace F2::websocket
