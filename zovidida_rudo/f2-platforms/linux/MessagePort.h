#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace F2 {

// A local message port between the client and the tray notifier: a Unix-domain seqpacket
// socket named after the port in the user's private socket folder. A sender connects, sends
// one message (a 4-byte message id in network order, then the message's data) and closes;
// nothing is replied. Connections from another user, and messages over the size cap, are
// refused.
//
// Threads: a port receives on a thread of its own and hands each message to the dispatcher,
// which by default runs the handler on the frame thread (Timer::singleShot). send may be
// called from any thread.
class MessagePort {
public:
    static constexpr const char* ClientPortName = "com.kestrel.message.port";
    static constexpr const char* TrayPortName = "com.kestreltray.message.port";
    // Message id and data together.
    static constexpr std::size_t DefaultMaxMessageSize = 64 * 1024;

    using Handler = std::function<void(std::int32_t messageId, const std::string& data)>;
    using Dispatcher = std::function<void(std::function<void()>)>;

    struct Options {
        // Only this user may send; the default is the process's own effective uid.
        uid_t allowedUid;
        std::size_t maxMessageSize = DefaultMaxMessageSize;
        // Where handler calls run; empty means the frame thread.
        Dispatcher dispatcher;
        Options();
    };

    ~MessagePort();
    MessagePort(const MessagePort&) = delete;
    MessagePort& operator=(const MessagePort&) = delete;

    // Opens the port of that name in the per-user socket folder; null when it cannot be
    // opened, for example because another running client holds the name.
    static std::unique_ptr<MessagePort> open(const std::string& name, Handler handler, Options options = {});
    // The same at a full socket path.
    static std::unique_ptr<MessagePort> openAt(const std::string& path, Handler handler, Options options = {});

    // Sends one message to the named port; false when nobody listens there, its owner is
    // another user, the message is over the size cap or the send fails.
    static bool send(const std::string& name, std::int32_t messageId, const std::string& data);
    static bool sendTo(const std::string& path, std::int32_t messageId, const std::string& data,
                       std::size_t maxMessageSize = DefaultMaxMessageSize);

    const std::string& path() const { return m_path; }
    // Messages handed on, and connections or messages refused, so far.
    std::size_t receivedCount() const { return m_received.load(); }
    std::size_t refusedCount() const { return m_refused.load(); }

private:
    MessagePort(std::string path, int listener, int wake, Handler handler, Options options);
    void run();
    void serve(int connection);

    std::string m_path;
    int m_listener;
    int m_wake;
    std::shared_ptr<const Handler> m_handler;
    Options m_options;
    std::atomic<std::size_t> m_received{0};
    std::atomic<std::size_t> m_refused{0};
    std::thread m_thread;
};

} // namespace F2
