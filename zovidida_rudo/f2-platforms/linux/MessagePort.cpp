#include "f2-platforms/linux/MessagePort.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "mv/io/network/LocalSocketPath.h"
#include "mv/utils/Timer.h"
#include "mv/utils/log/Logger.h"

namespace F2 {

namespace {

constexpr std::size_t kIdSize = 4;
// A sender that connects and then stalls must not hold up the port for long.
constexpr int kReceiveTimeoutMs = 1000;

void closeQuietly(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

int bindListener(const std::string& path)
{
    sockaddr_un address {};
    socklen_t length = 0;
    if (!io::localsocket::makeAddress(path, address, length))
        return -1;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
            ::chmod(path.c_str(), 0600);
            if (::listen(fd, 16) == 0)
                return fd;
            ::close(fd);
            ::unlink(path.c_str());
            return -1;
        }
        const int error = errno;
        ::close(fd);
        if (error != EADDRINUSE || attempt > 0)
            return -1;
        // A socket file nobody answers on is left over from a client that died: replace it.
        // One that answers belongs to a running client, which keeps the name.
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode))
            return -1;
        const int probe = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        if (probe < 0)
            return -1;
        const bool alive = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), length) == 0 ||
                           errno != ECONNREFUSED;
        ::close(probe);
        if (alive)
            return -1;
        ::unlink(path.c_str());
    }
    return -1;
}

} // namespace

MessagePort::Options::Options() : allowedUid(::geteuid()) {}

MessagePort::MessagePort(std::string path, int listener, int wake, Handler handler, Options options)
    : m_path(std::move(path)), m_listener(listener), m_wake(wake),
      m_handler(std::make_shared<const Handler>(std::move(handler))), m_options(std::move(options))
{
    if (!m_options.dispatcher)
        m_options.dispatcher = [](std::function<void()> work) {
            Timer::singleShot(Timer::milliseconds(0), std::move(work));
        };
    m_thread = std::thread([this] { run(); });
}

MessagePort::~MessagePort()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(m_wake, &one, sizeof(one));
    if (m_thread.joinable())
        m_thread.join();
    closeQuietly(m_listener);
    closeQuietly(m_wake);
    ::unlink(m_path.c_str());
}

std::unique_ptr<MessagePort> MessagePort::open(const std::string& name, Handler handler, Options options)
{
    const std::string path = io::localsocket::userSocketPath(name);
    if (path.empty())
        return nullptr;
    return openAt(path, std::move(handler), std::move(options));
}

std::unique_ptr<MessagePort> MessagePort::openAt(const std::string& path, Handler handler, Options options)
{
    if (!handler || options.maxMessageSize < kIdSize)
        return nullptr;
    const int listener = bindListener(path);
    if (listener < 0)
        return nullptr;
    const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
        ::close(listener);
        ::unlink(path.c_str());
        return nullptr;
    }
    return std::unique_ptr<MessagePort>(
        new MessagePort(path, listener, wake, std::move(handler), std::move(options)));
}

void MessagePort::run()
{
    for (;;) {
        pollfd fds[2] = {{m_wake, POLLIN, 0}, {m_listener, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            GetLogger()->error("Message port '{}' stopped: {}", m_path, std::strerror(errno));
            return;
        }
        if (fds[0].revents != 0)
            return;
        if ((fds[1].revents & POLLIN) == 0)
            continue;
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        serve(connection);
        ::close(connection);
    }
}

void MessagePort::serve(int connection)
{
    uid_t peer = 0;
    if (!io::localsocket::peerUid(connection, peer) || peer != m_options.allowedUid) {
        GetLogger()->error("Message port '{}' refused a sender of uid {}", m_path, peer);
        ++m_refused;
        return;
    }
    timeval timeout {};
    timeout.tv_sec = kReceiveTimeoutMs / 1000;
    timeout.tv_usec = (kReceiveTimeoutMs % 1000) * 1000;
    ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));

    std::string buffer(m_options.maxMessageSize, '\0');
    iovec part {buffer.data(), buffer.size()};
    msghdr message {};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    ssize_t received = 0;
    do {
        received = ::recvmsg(connection, &message, 0);
    } while (received < 0 && errno == EINTR);
    if (received == 0)
        return; // connected and left without a message
    if (received < 0 || (message.msg_flags & MSG_TRUNC) != 0 || static_cast<std::size_t>(received) < kIdSize) {
        GetLogger()->error("Message port '{}' refused a message: {}", m_path,
                           received < 0 ? std::strerror(errno) : "bad size");
        ++m_refused;
        return;
    }
    std::uint32_t networkId = 0;
    std::memcpy(&networkId, buffer.data(), kIdSize);
    const auto messageId = static_cast<std::int32_t>(ntohl(networkId));
    std::string data = buffer.substr(kIdSize, static_cast<std::size_t>(received) - kIdSize);
    ++m_received;
    m_options.dispatcher([handler = m_handler, messageId, data = std::move(data)] { (*handler)(messageId, data); });
}

bool MessagePort::send(const std::string& name, std::int32_t messageId, const std::string& data)
{
    const std::string path = io::localsocket::userSocketPath(name);
    return !path.empty() && sendTo(path, messageId, data);
}

bool MessagePort::sendTo(const std::string& path, std::int32_t messageId, const std::string& data,
                         std::size_t maxMessageSize)
{
    if (data.size() > maxMessageSize || maxMessageSize - data.size() < kIdSize) {
        GetLogger()->error("Message of {} bytes for port '{}' is too big", data.size(), path);
        return false;
    }
    sockaddr_un address {};
    socklen_t length = 0;
    if (!io::localsocket::makeAddress(path, address, length))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool sent = false;
    // The receiving end must be ours too, or the data would go to whoever took the name.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
        io::localsocket::isPeerAllowed(fd, ::geteuid())) {
        std::string message(kIdSize, '\0');
        const std::uint32_t networkId = htonl(static_cast<std::uint32_t>(messageId));
        std::memcpy(message.data(), &networkId, kIdSize);
        message += data;
        ssize_t written = 0;
        do {
            written = ::send(fd, message.data(), message.size(), MSG_NOSIGNAL);
        } while (written < 0 && errno == EINTR);
        sent = written == static_cast<ssize_t>(message.size());
        if (!sent)
            GetLogger()->error("Can't send to port '{}': {}", path, std::strerror(errno));
    }
    ::close(fd);
    return sent;
}

} // namespace F2
