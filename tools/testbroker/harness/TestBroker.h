#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kestrel::testbroker {

struct Options {
    std::string scenario = "default.json"; // a file in the broker's scenarios folder, or a path
    std::optional<std::uint64_t> seed;
    bool tls = false;                       // https and wss with the test authority of mkcerts.sh
    std::string certificate = "server";     // which certificate to serve: server, bad-other, bad-expired, bad-name
    std::chrono::seconds maxSeconds{600};
    std::chrono::milliseconds readyTimeout{10000};
    std::string entry;                      // the broker's entry script; empty for the project's own
};

// One broker process on 127.0.0.1, started for a test and stopped with it. Its standard input
// stays a pipe held by this process, so a test process that dies takes its broker along.
class TestBroker {
public:
    // Spawns the broker and waits for its READY line; on failure records a test failure with the
    // broker's standard error and returns null.
    static std::unique_ptr<TestBroker> start(const Options& options = {});

    ~TestBroker();
    TestBroker(const TestBroker&) = delete;
    TestBroker& operator=(const TestBroker&) = delete;

    pid_t pid() const { return m_pid; }
    int port() const { return m_port; }
    int controlPort() const { return m_controlPort; }
    std::string httpBase() const;
    std::string wsUrl() const;
    std::string caFile() const; // empty without TLS
    std::string traceFile() const { return m_tracePath; }

    // The control API: status and body.
    std::pair<int, std::string> control(const std::string& method, const std::string& path,
                                        const std::string& body = {});
    std::string inject(const std::string& actionJson);
    std::string trace(long since = 0);
    // The first trace entry named name after entry number after, or nothing on time-out.
    std::optional<std::string> waitFor(const std::string& name, std::chrono::milliseconds timeout,
                                       long after = 0);
    std::string quotes(int activeId, std::int64_t fromMs, std::int64_t toMs);
    std::string stderrText() const;

    // Makes the test certificates (idempotent); returns their folder, or empty on failure.
    static std::string certificateDir();

private:
    TestBroker() = default;
    void stop();

    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_stdout = -1;
    int m_stderr = -1;
    int m_port = 0;
    int m_controlPort = 0;
    bool m_tls = false;
    std::string m_tracePath;
    std::thread m_stderrReader;
    mutable std::mutex m_stderrMutex;
    std::string m_stderrText;
};

} // namespace kestrel::testbroker
