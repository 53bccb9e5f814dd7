// Receiving compressed messages over loopback, against plain zlib inflating the same
// compressed messages, both on the wall clock: the ratio shows what framing, the connection
// thread and the callbacks add to the inflating itself.
//
// The "Json" messages are 200-byte quotes that compress to about 15 bytes each with context
// takeover, so those rows measure the per-message overhead above all. The "Varied" rows send
// messages of 64 bytes to 8 kB with random digits, which compress far less: there inflating
// dominates. Every message received is checked against the text the server sent.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include "f2/core/websocket/WebSocket.h"
#include "f2/core/websocket/testing/ScriptedWebSocketServer.h"

namespace {

constexpr int kBatch = 2000;

std::string jsonMessage(int i)
{
    std::string text = "{\"name\":\"candle-generated\",\"microserviceName\":\"quotes\",\"msg\":{\"active_id\":" +
                       std::to_string(1000 + i % 50) + ",\"size\":60,\"at\":" + std::to_string(1700000000000LL + i) +
                       ",\"open\":1.08421,\"close\":1.08433,\"min\":1.08410,\"max\":1.08440,\"volume\":" +
                       std::to_string(i % 997) + "}}";
    text.resize(200, ' ');
    return text;
}

// Lists of random prices, 64 bytes to 8 kB long.
std::string variedMessage(std::uint64_t& state)
{
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    const std::size_t length = 64 + next() % (8 * 1024 - 64);
    std::string text = "{\"prices\":[";
    while (text.size() + 24 < length) {
        text += std::to_string(next() % 100000) + "." + std::to_string(next() % 1000000) + ",";
    }
    text.back() = ']';
    text += '}';
    return text;
}

struct Batch {
    std::vector<std::string> texts;
    std::vector<std::string> payloads; // compressed as a server with context takeover sends them
};

const Batch& batch(bool varied)
{
    static const auto make = [](bool v) {
        Batch b;
        F2::testing::ScriptedConnection packer(-1, nullptr);
        std::uint64_t state = 0x9E3779B97F4A7C15ull;
        for (int i = 0; i < kBatch; ++i) {
            b.texts.push_back(v ? variedMessage(state) : jsonMessage(i));
            b.payloads.push_back(packer.deflate(b.texts.back()));
        }
        return b;
    };
    static const Batch json = make(false);
    static const Batch mixed = make(true);
    return varied ? mixed : json;
}

void reportSizes(benchmark::State& state, const Batch& b)
{
    std::size_t plain = 0;
    std::size_t packed = 0;
    for (int i = 0; i < kBatch; ++i) {
        plain += b.texts[static_cast<std::size_t>(i)].size();
        packed += b.payloads[static_cast<std::size_t>(i)].size();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kBatch);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(plain));
    state.counters["wire_bytes_per_msg"] = static_cast<double>(packed) / kBatch;
}

void receive(benchmark::State& state, bool varied)
{
    const Batch& b = batch(varied);
    std::string wire;
    for (const auto& p : b.payloads)
        wire += F2::testing::ScriptedConnection::frame(0xC1, p);

    // The connection thread counts and checks messages without a lock; it takes the lock
    // only to wake the benchmark thread at the end of a batch.
    std::mutex mutex;
    std::condition_variable cv;
    std::atomic<int> received{0};
    std::atomic<int> mismatches{0};
    bool open = false;

    std::mutex askMutex;
    std::condition_variable ask;
    int asked = 0;
    bool finished = false;
    F2::testing::ScriptedWebSocketServer server({[&](F2::testing::ScriptedConnection& c) {
        c.readRequest();
        c.acceptUpgrade("permessage-deflate");
        int sent = 0;
        while (true) {
            std::unique_lock<std::mutex> lock(askMutex);
            ask.wait(lock, [&] { return asked > sent || finished; });
            if (finished)
                break;
            lock.unlock();
            c.sendRaw(wire);
            ++sent;
        }
        c.waitForDisconnect();
    }});

    F2::WebSocket socket;
    int index = 0; // the connection thread's alone
    socket.setReceiveHandler([&](const char* data, std::size_t length, bool) {
        const std::string& expected = b.texts[static_cast<std::size_t>(index)];
        if (length != expected.size() || std::memcmp(data, expected.data(), length) != 0)
            mismatches.fetch_add(1, std::memory_order_relaxed);
        index = index + 1 == kBatch ? 0 : index + 1;
        if (received.fetch_add(1, std::memory_order_release) % kBatch == kBatch - 1) {
            std::lock_guard<std::mutex> lock(mutex);
            cv.notify_all();
        }
    });
    socket.setChangeReadyStateHandler([&](F2::WebSocket::ReadyState s) {
        std::lock_guard<std::mutex> lock(mutex);
        if (s == F2::WebSocket::OPEN)
            open = true;
        cv.notify_all();
    });
    socket.connect(server.url());
    {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait(lock, [&] { return open; });
    }
    int target = 0;
    for (auto _ : state) {
        target += kBatch;
        {
            std::lock_guard<std::mutex> lock(askMutex);
            ++asked;
        }
        ask.notify_all();
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait(lock, [&] { return received.load(std::memory_order_acquire) >= target; });
    }
    {
        std::lock_guard<std::mutex> lock(askMutex);
        finished = true;
    }
    ask.notify_all();
    socket.close();
    if (mismatches.load() != 0)
        state.SkipWithError("a received message differs from the one sent");
    reportSizes(state, b);
}

void inflateLoop(benchmark::State& state, bool varied)
{
    const Batch& b = batch(varied);
    static const unsigned char tail[4] = {0x00, 0x00, 0xFF, 0xFF};
    std::vector<unsigned char> out(16 * 1024);
    int mismatches = 0;
    for (auto _ : state) {
        z_stream z{};
        inflateInit2(&z, -15);
        for (int i = 0; i < kBatch; ++i) {
            const std::string& p = b.payloads[static_cast<std::size_t>(i)];
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            for (int part = 0; part < 2; ++part) {
                z.next_in = part == 0 ? reinterpret_cast<Bytef*>(const_cast<char*>(p.data())) : const_cast<Bytef*>(tail);
                z.avail_in = part == 0 ? static_cast<uInt>(p.size()) : 4;
                inflate(&z, Z_SYNC_FLUSH);
            }
            // The same check as the receiving side makes.
            const std::string& expected = b.texts[static_cast<std::size_t>(i)];
            const std::size_t length = out.size() - z.avail_out;
            if (length != expected.size() || std::memcmp(out.data(), expected.data(), length) != 0)
                ++mismatches;
        }
        inflateEnd(&z);
    }
    if (mismatches != 0)
        state.SkipWithError("an inflated message differs from the one compressed");
    reportSizes(state, b);
}

void BM_WebSocketReceiveCompressedJson(benchmark::State& state) { receive(state, false); }
void BM_ZlibInflateSameMessages(benchmark::State& state) { inflateLoop(state, false); }
void BM_WebSocketReceiveCompressedVaried(benchmark::State& state) { receive(state, true); }
void BM_ZlibInflateSameVaried(benchmark::State& state) { inflateLoop(state, true); }

} // namespace

// The receiving work happens on the connection thread, so both sides are timed on the wall
// clock.
BENCHMARK(BM_WebSocketReceiveCompressedJson)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflateSameMessages)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WebSocketReceiveCompressedVaried)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflateSameVaried)->UseRealTime()->Unit(benchmark::kMillisecond);
