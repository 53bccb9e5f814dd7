// Receiving 200-byte compressed JSON messages over loopback, against plain zlib inflating
// the same compressed messages: the ratio shows what framing, threads and callbacks cost.
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include "f2/core/websocket/WebSocket.h"
#include "f2/core/websocket/testing/ScriptedWebSocketServer.h"

namespace {

std::string jsonMessage(int i)
{
    std::string text = "{\"name\":\"candle-generated\",\"microserviceName\":\"quotes\",\"msg\":{\"active_id\":" +
                       std::to_string(1000 + i % 50) + ",\"size\":60,\"at\":" + std::to_string(1700000000000LL + i) +
                       ",\"open\":1.08421,\"close\":1.08433,\"min\":1.08410,\"max\":1.08440,\"volume\":" +
                       std::to_string(i % 997) + "}}";
    text.resize(200, ' ');
    return text;
}

constexpr int kBatch = 2000;

// The compressed payloads a server with context takeover would send, in order.
std::vector<std::string> compressedBatch()
{
    F2::testing::ScriptedConnection packer(-1, nullptr);
    std::vector<std::string> out;
    for (int i = 0; i < kBatch; ++i)
        out.push_back(packer.deflate(jsonMessage(i)));
    return out;
}

void BM_WebSocketReceiveCompressedJson(benchmark::State& state)
{
    const std::vector<std::string> payloads = compressedBatch();
    std::string wire;
    for (const auto& p : payloads)
        wire += F2::testing::ScriptedConnection::frame(0xC1, p);

    std::mutex mutex;
    std::condition_variable cv;
    int received = 0;
    std::atomic<bool> go{false};

    // One connection; the server streams the batch once per iteration when asked.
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
    socket.setReceiveHandler([&](const char*, std::size_t length, bool) {
        benchmark::DoNotOptimize(length);
        std::lock_guard<std::mutex> lock(mutex);
        if (++received % kBatch == 0)
            cv.notify_all();
    });
    socket.setChangeReadyStateHandler([&](F2::WebSocket::ReadyState s) {
        if (s == F2::WebSocket::OPEN)
            go = true;
        cv.notify_all();
    });
    socket.connect(server.url());
    {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait(lock, [&] { return go.load(); });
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
        cv.wait(lock, [&] { return received >= target; });
    }
    {
        std::lock_guard<std::mutex> lock(askMutex);
        finished = true;
    }
    ask.notify_all();
    socket.close();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBatch);
}

void BM_ZlibInflateSameMessages(benchmark::State& state)
{
    const std::vector<std::string> payloads = compressedBatch();
    static const unsigned char tail[4] = {0x00, 0x00, 0xFF, 0xFF};
    std::vector<unsigned char> out(16 * 1024);
    for (auto _ : state) {
        z_stream z{};
        inflateInit2(&z, -15);
        for (const auto& p : payloads) {
            for (int part = 0; part < 2; ++part) {
                z.next_in = part == 0 ? reinterpret_cast<Bytef*>(const_cast<char*>(p.data())) : const_cast<Bytef*>(tail);
                z.avail_in = part == 0 ? static_cast<uInt>(p.size()) : 4;
                z.next_out = out.data();
                z.avail_out = static_cast<uInt>(out.size());
                inflate(&z, Z_SYNC_FLUSH);
            }
            benchmark::DoNotOptimize(out.data());
        }
        inflateEnd(&z);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBatch);
}

} // namespace

// The work happens on the connection thread, so wall time is what counts.
BENCHMARK(BM_WebSocketReceiveCompressedJson)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflateSameMessages)->Unit(benchmark::kMillisecond);
