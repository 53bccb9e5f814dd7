#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace F2::websocket {

// Raw-deflate streams of permessage-deflate. Each keeps its stream (the sliding window
// carries over between messages unless no-context-takeover was settled) and its output
// buffer, which only grows.
class WebSocketInflater {
public:
    WebSocketInflater();
    ~WebSocketInflater();
    WebSocketInflater(const WebSocketInflater&) = delete;
    WebSocketInflater& operator=(const WebSocketInflater&) = delete;

    // windowBits negated (-8 to -15). Takes effect for the next stream created.
    void configure(int windowBits, bool noContextTakeover);

    // Inflates one message (its frames' payload, without the 0x00 0x00 0xFF 0xFF tail).
    // False when the data is corrupt or inflates to more than maxSize bytes.
    bool inflateMessage(const char* data, std::size_t length, std::size_t maxSize);

    const std::uint8_t* data() const { return output.data(); }
    std::size_t size() const { return outputSize; }
    std::size_t capacity() const { return output.size(); }

    void reset();

private:
    bool run(const std::uint8_t* data, std::size_t length, std::size_t maxSize);
    // Makes room for more output; false once the output passed maxSize.
    bool grow(std::size_t maxSize);

    struct Stream;
    std::unique_ptr<Stream> stream;
    std::vector<std::uint8_t> output;
    std::size_t outputSize = 0;
    std::vector<std::uint8_t> joined; // a small payload followed by the tail
    int windowBits = -15;
    bool noContextTakeover = false;
};

class WebSocketDeflater {
public:
    WebSocketDeflater();
    ~WebSocketDeflater();
    WebSocketDeflater(const WebSocketDeflater&) = delete;
    WebSocketDeflater& operator=(const WebSocketDeflater&) = delete;

    void configure(int level, int windowBits, bool noContextTakeover);

    // Compresses one message; the result has the sync-flush tail already removed.
    bool deflateMessage(const char* data, std::size_t length);

    const std::uint8_t* data() const { return output.data(); }
    std::size_t size() const { return outputSize; }

    void reset();

private:
    struct Stream;
    std::unique_ptr<Stream> stream;
    std::vector<std::uint8_t> output;
    std::size_t outputSize = 0;
    int level = 1;
    int windowBits = -15;
    bool noContextTakeover = false;
};

} // namespace F2::websocket
