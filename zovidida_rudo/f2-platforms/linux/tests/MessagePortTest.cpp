#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "f2-platforms/linux/MessagePort.h"
#include "mv/io/network/LocalSocketPath.h"
#include "mv/utils/Timer.h"

namespace F2 {
namespace {

using namespace std::chrono_literals;

class MessagePortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/msgport-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        m_path = m_root + "/port";
        // Handler calls land in a list the test reads, instead of on a frame thread.
        m_options.dispatcher = [this](std::function<void()> work) {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_pending.push_back(std::move(work));
            m_changed.notify_all();
        };
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }

    std::unique_ptr<MessagePort> open()
    {
        return MessagePort::openAt(m_path, [this](std::int32_t id, const std::string& data) {
            m_messages.emplace_back(id, data);
        }, m_options);
    }

    // Runs the handler calls handed on so far, after waiting for `count` of them.
    void deliver(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, 5s, [&] { return m_pending.size() >= count; });
        auto work = std::move(m_pending);
        m_pending.clear();
        lock.unlock();
        for (auto& w : work)
            w();
    }

    static bool waitFor(const std::function<bool()>& condition)
    {
        for (int i = 0; i < 500; ++i) {
            if (condition())
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return condition();
    }

    std::string m_root;
    std::string m_path;
    MessagePort::Options m_options;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::function<void()>> m_pending;
    std::vector<std::pair<std::int32_t, std::string>> m_messages;
};

TEST_F(MessagePortTest, RoundTripKeepsIdsAndBytes)
{
    auto port = open();
    ASSERT_NE(port, nullptr);
    struct stat info {};
    ASSERT_EQ(::lstat(m_path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));

    const std::string payload = std::string("{\"push\":\"a\0b\"}", 14);
    const std::string big(MessagePort::DefaultMaxMessageSize - 4, 'x');
    EXPECT_TRUE(MessagePort::sendTo(m_path, 1, payload));
    EXPECT_TRUE(MessagePort::sendTo(m_path, 0, ""));
    EXPECT_TRUE(MessagePort::sendTo(m_path, -7, big));
    deliver(3);
    const std::vector<std::pair<std::int32_t, std::string>> expected = {{1, payload}, {0, ""}, {-7, big}};
    EXPECT_EQ(m_messages, expected);
    EXPECT_EQ(port->receivedCount(), 3u);
    EXPECT_EQ(port->refusedCount(), 0u);

    port.reset();
    EXPECT_FALSE(std::filesystem::exists(m_path));
    EXPECT_FALSE(MessagePort::sendTo(m_path, 1, "nobody listens"));
}

TEST_F(MessagePortTest, OversizeAndShortMessagesAreRefused)
{
    m_options.maxMessageSize = 4 + 10;
    auto port = open();
    ASSERT_NE(port, nullptr);

    // The sender's own cap refuses before anything is sent.
    EXPECT_FALSE(MessagePort::sendTo(m_path, 1, std::string(11, 'a'), 4 + 10));
    EXPECT_FALSE(MessagePort::sendTo(m_path, 1, "", 3));
    // A sender with a larger cap gets through to the port, which refuses the message.
    EXPECT_TRUE(MessagePort::sendTo(m_path, 1, std::string(11, 'a')));
    ASSERT_TRUE(waitFor([&] { return port->refusedCount() == 1; }));

    // Fewer bytes than a message id.
    sockaddr_un address {};
    socklen_t length = 0;
    ASSERT_TRUE(io::localsocket::makeAddress(m_path, address, length));
    const int raw = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    ASSERT_GE(raw, 0);
    ASSERT_EQ(::connect(raw, reinterpret_cast<const sockaddr*>(&address), length), 0);
    EXPECT_EQ(::send(raw, "ab", 2, MSG_NOSIGNAL), 2);
    ::close(raw);
    ASSERT_TRUE(waitFor([&] { return port->refusedCount() == 2; }));

    EXPECT_TRUE(MessagePort::sendTo(m_path, 2, std::string(10, 'b')));
    deliver(1);
    const std::vector<std::pair<std::int32_t, std::string>> expected = {{2, std::string(10, 'b')}};
    EXPECT_EQ(m_messages, expected);
}

TEST_F(MessagePortTest, SendersOfAnotherUserAreRefused)
{
    m_options.allowedUid = ::geteuid() + 1;
    auto port = open();
    ASSERT_NE(port, nullptr);
    // The port may hang up on the refused sender before its message is written, so the send
    // itself can go either way; what counts is that the port refuses it and delivers nothing.
    (void)MessagePort::sendTo(m_path, 1, "{}");
    ASSERT_TRUE(waitFor([&] { return port->refusedCount() == 1; }));
    EXPECT_EQ(port->receivedCount(), 0u);
    std::lock_guard<std::mutex> guard(m_mutex);
    EXPECT_TRUE(m_pending.empty());
}

TEST_F(MessagePortTest, NameIsHeldByOneLivePortAndStaleSocketsAreReplaced)
{
    {
        auto first = open();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(open(), nullptr);
        EXPECT_TRUE(std::filesystem::exists(m_path)); // the refused second port left it alone
    }

    // A socket file left by a process that died without removing it.
    sockaddr_un address {};
    socklen_t length = 0;
    ASSERT_TRUE(io::localsocket::makeAddress(m_path, address, length));
    const int stale = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::bind(stale, reinterpret_cast<const sockaddr*>(&address), length), 0);
    ::close(stale);
    auto port = open();
    ASSERT_NE(port, nullptr);
    EXPECT_TRUE(MessagePort::sendTo(m_path, 1, "again"));
    deliver(1);
    ASSERT_EQ(m_messages.size(), 1u);

    // A file that is not a socket is never removed to make room.
    port.reset();
    { std::ofstream(m_path) << "not a socket"; }
    EXPECT_EQ(open(), nullptr);
}

TEST_F(MessagePortTest, NamedPortsReachTheFrameThread)
{
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = old ? old : "";
    ASSERT_EQ(::chmod(m_root.c_str(), 0700), 0);
    ::setenv("XDG_RUNTIME_DIR", m_root.c_str(), 1);

    std::vector<std::pair<std::int32_t, std::string>> received;
    auto port = MessagePort::open(MessagePort::ClientPortName,
                                  [&](std::int32_t id, const std::string& data) { received.emplace_back(id, data); });
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->path(), m_root + "/" + MessagePort::ClientPortName);
    EXPECT_TRUE(MessagePort::send(MessagePort::ClientPortName, 1, "{\"id\":3}"));
    EXPECT_FALSE(MessagePort::send(MessagePort::TrayPortName, 0, "{}")); // the tray is not running
    ASSERT_TRUE(waitFor([&] { return port->receivedCount() == 1; }));
    // Nothing runs until the frame loop passes its timers.
    EXPECT_TRUE(received.empty());
    for (int i = 0; i < 500 && received.empty(); ++i) {
        Timer::processTimers(Timer::StartFrame);
        if (received.empty())
            std::this_thread::sleep_for(1ms);
    }
    const std::vector<std::pair<std::int32_t, std::string>> expected = {{1, "{\"id\":3}"}};
    EXPECT_EQ(received, expected);

    port.reset();
    old ? (void)::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1) : (void)::unsetenv("XDG_RUNTIME_DIR");
}

} // namespace
} // namespace F2
