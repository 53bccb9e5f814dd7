#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace F2 {

// Records network traffic for the automation interface: a bounded buffer of timestamped
// records, optionally written live to a recording file, and dumps of a time window. Both
// files are JSON arrays ended by a "finished" record.
//
// Threads: pushes, recording changes, limit changes and dumps take the recorder's mutex;
// the enabled flag and the recording queries are read without it.
class TrafficSniffer {
public:
    // What stands in for a secret in every record.
    static constexpr const char* kRedacted = "<redacted>";
    // Names whose values are secrets (cookies, sessions, passwords, tokens, authorization),
    // matched anywhere in the name, whatever the letter case.
    static bool isSecretKey(std::string_view name);
    // Masks the value after every secret name followed by "=" or ":" in free text: query
    // strings, form bodies, headers, text that only looks like JSON.
    static std::string redactText(std::string_view text);
    // A message as recorded: JSON has its secret members masked (also inside strings that
    // hold JSON or URLs); anything else goes through redactText.
    static std::string redactMessage(const std::string& text);

    enum Direction : int32_t { Sent = 0, Received = 1 };
    enum Type : int32_t { HTTP = 0, WebSocket = 1 };
    enum Request : int32_t { GET = 0, POST = 1 };

    using TimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;

    struct BufferData {
        Direction direction = Sent;
        Type type = HTTP;
        std::string data;
        TimePoint time;
    };

    TrafficSniffer() = default;
    ~TrafficSniffer();
    TrafficSniffer(const TrafficSniffer&) = delete;
    TrafficSniffer& operator=(const TrafficSniffer&) = delete;

    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

    // WebSocket frames.
    void pushSent(const std::string& data);
    void pushReceived(const std::string& data);

    // HTTP requests and answers.
    void pushSent(const std::string& url, const std::string& cookies, Request request,
                  const std::map<std::string, std::string>& headers, const std::string& body);
    void pushSent(const std::string& url, const std::string& cookies, Request request, const char* data,
                  const std::string& body);
    void pushReceived(const std::string& url, const std::string& cookies, Request request,
                      const std::string& resultCode, const std::string& body);

    void setBufferSize(uint64_t byteLimit, uint64_t recordLimit);

    void startRecordingToFile(const std::string& path);
    void stopRecordingToFile();
    bool isRecording() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_recordingFile != nullptr && m_recording;
    }
    std::string getRecordingFileName() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_recordingFileName;
    }

    void dumpBuffer(const std::string& path, TimePoint from, TimePoint to);
    void dumpBuffer(const std::string& path);
    std::string loadBuffer(const std::string& path, bool flag = false);

    std::string jsonifyBuffer(const BufferData& record) const;
    std::string createEndOfFileString() const;

    // For tests: the records held and their charge.
    size_t recordCount();
    uint64_t chargedBytes();
    std::list<BufferData> records();

private:
    static constexpr uint64_t kRecordOverhead = 16;

    void push(Direction direction, Type type, const std::string& data);
    void pushHttp(Direction direction, const std::string& url, const std::string& cookies, Request request,
                  const std::string& resultCode, const std::map<std::string, std::string>& headers,
                  const std::string& body);
    // Caller holds the mutex.
    void checkMaxSize(uint64_t incoming);
    FILE* openFile(const std::string& path);
    void closeFile(FILE* file);

    std::atomic<bool> m_enabled{true};
    bool m_recording = false;
    std::list<BufferData> m_buffer;
    uint64_t m_charged = 0;
    uint64_t m_byteLimit = 8388608;
    uint64_t m_recordLimit = 8192;
    TimePoint m_recordingStart;
    FILE* m_recordingFile = nullptr;
    std::string m_recordingFileName;
    mutable std::mutex m_mutex;
};

} // namespace F2
