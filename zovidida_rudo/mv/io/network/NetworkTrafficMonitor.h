#pragma once

// Diagnostics of network traffic: request and response records paired by id, handed to
// analytics or, in file mode, appended to a tab-separated file every second.
//
// Threads: records arrive from any thread; the file writer runs on the frame thread. One
// mutex guards everything but the flags, which isEnabled() reads without it.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <queue>
#include <string>
#include <unordered_map>

namespace F2 {

class Timer;

enum class NetworkTrafficProtocol : int32_t {
    HTTP = 0,
    WebSocket = 1,
};

struct NetworkTrafficEvent {
    NetworkTrafficEvent() = default;
    NetworkTrafficEvent(std::string eventId, NetworkTrafficProtocol eventProtocol, std::string eventHost,
                        std::string eventName, int64_t eventT0, int64_t eventT1, uint64_t eventSend,
                        uint64_t eventReceive)
        : id(std::move(eventId))
        , protocol(eventProtocol)
        , host(std::move(eventHost))
        , name(std::move(eventName))
        , t0(eventT0)
        , t1(eventT1)
        , send(eventSend)
        , receive(eventReceive)
    {
    }

    std::string id; // pairs a request with its response; empty for a record on its own
    NetworkTrafficProtocol protocol = NetworkTrafficProtocol::HTTP;
    std::string host;
    std::string name;
    int64_t t0 = 0; // ms, request start
    int64_t t1 = 0; // ms, answer; 0 before it arrives
    uint64_t send = 0;
    uint64_t receive = 0;
    std::string error;
};

class NetworkTrafficMonitor {
public:
    // A request left without its response this long is completed as it is.
    static constexpr int64_t kRequestExpiryMs = 30'000;
    // Completed records wait here until analytics or the file writer takes them; beyond
    // this many the oldest are dropped, so a collector that never comes cannot exhaust memory.
    static constexpr size_t kMaxCompleted = 10'000;
    static constexpr int kFileIntervalMs = 1'000;

    static NetworkTrafficMonitor& getInstance();

    // Collecting from start-up until the application decides, and always in file mode.
    static bool isEnabled();

    // False when ignored (file mode, or the same decision again). Turning collection off
    // drops every record held.
    bool setFeature(bool enabled);
    // A non-empty path starts file mode (".csv" is appended when the path has no "."); an
    // empty one ends it.
    void setFileMode(const std::string& path);

    void addRequest(const NetworkTrafficEvent& record);
    void addResponse(const NetworkTrafficEvent& record);

    size_t getDataCount();
    std::queue<NetworkTrafficEvent> getData();

    // What the file timer runs each second; public so that a final flush can be forced.
    void writeToFile();
    std::string getFilePath();

    // Back to the start-up state; only for tests, which share the process-wide flags.
    static void resetForTesting();

    NetworkTrafficMonitor();
    ~NetworkTrafficMonitor();
    NetworkTrafficMonitor(const NetworkTrafficMonitor&) = delete;
    NetworkTrafficMonitor& operator=(const NetworkTrafficMonitor&) = delete;

private:
    void updateRequests(int64_t now);
    void pushCompleted(NetworkTrafficEvent record);

    std::mutex m_mutex;
    std::unordered_multimap<std::string, NetworkTrafficEvent> m_pending;
    std::deque<NetworkTrafficEvent> m_completed;
    std::unique_ptr<Timer> m_fileTimer;
    std::string m_filePath;

    static std::atomic<bool> m_bFileMode;
    static std::atomic<bool> m_bFeatureSetted;
    static std::atomic<bool> m_bFeatureEnabled;
};

} // namespace F2
