#include "mv/io/network/LocalSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "mv/io/Posix.h"
#include "mv/io/network/LocalSocketPath.h"
#include "mv/io/polling/UnixPollSystem.h"
#include "mv/utils/log/Logger.h"

namespace F2::io {

namespace {
constexpr int DiscardBlock = 512;

bool setCloseOnExecAndNonBlocking(int fd)
{
    const int fdFlags = ::fcntl(fd, F_GETFD);
    const int statusFlags = ::fcntl(fd, F_GETFL);
    return fdFlags != -1 && statusFlags != -1 && ::fcntl(fd, F_SETFD, fdFlags | FD_CLOEXEC) != -1 &&
           ::fcntl(fd, F_SETFL, statusFlags | O_NONBLOCK) != -1;
}
} // namespace

// The poll part of a socket: watches its one descriptor.
class LocalSocket::LocalSocketPrivate : public UnixPollSystem {
public:
    explicit LocalSocketPrivate(LocalSocket* socket) : UnixPollSystem(-1), m_socket(socket) {}
    ~LocalSocketPrivate() override { stop(); }

    bool setHandle(int descriptor, bool startThread)
    {
        if (isRunning() || m_fd.load() != -1)
            return fail("Socket already busy");
        m_fd.store(descriptor);
        if (!setCloseOnExecAndNonBlocking(descriptor))
            fail("Cannot set socket descriptor flags");
        return startThread ? start() : true;
    }

    bool isFinished() const override
    {
        if (finishedFlag())
            return true;
        const int fd = m_fd.load();
        if (fd < 0)
            return true;
        return posix::retry([fd] { return ::fcntl(fd, F_GETFD); }) == -1 && errno == EBADF;
    }

    int fillDescriberSets(PollSet& sets) override
    {
        if (isFinished()) {
            if (m_socket) {
                std::lock_guard lock(m_socket->m_mutex);
                m_socket->closeLocked();
            }
            return -1;
        }
        const int fd = m_fd.load();
        sets.addRead(fd);
        return fd;
    }

    void checkParameters(int, PollSet&) override
    {
        if (isFinished())
            fail("Polling failed");
    }

    void processDescriberSets(PollSet& sets) override
    {
        if (!m_socket || !sets.isReadable(m_fd.load()))
            return;
        if (auto handler = m_socket->readyReadHandlerCopy()) {
            // The handler may close or even destroy the socket: nothing here may touch it
            // afterwards.
            handler();
            return;
        }
        char discard[DiscardBlock];
        while (m_socket->read(discard, DiscardBlock) > 0) {
        }
    }

    LocalSocket* m_socket;
    std::atomic<int> m_fd{-1};
};

LocalSocket::LocalSocket() : m_expectedPeerUid(::geteuid()) {}

LocalSocket::LocalSocket(int descriptor) : m_expectedPeerUid(::geteuid())
{
    m_poll = std::make_unique<LocalSocketPrivate>(this);
    if (descriptor >= 0 && m_poll->setHandle(descriptor, false)) {
        m_handle = descriptor;
        m_descriptor.store(descriptor);
    }
}

LocalSocket::~LocalSocket()
{
    LocalSocket::closeDevice();
}

void LocalSocket::retire(std::unique_ptr<LocalSocketPrivate> part)
{
    if (!part)
        return;
    if (part->isPollThread()) {
        part->m_socket = nullptr;
        part.release()->deleteWhenFinished();
        return;
    }
    part.reset();
}

bool LocalSocket::connectToServer(const std::string& path)
{
    std::unique_ptr<LocalSocketPrivate> old;
    {
        std::lock_guard lock(m_mutex);
        if (isOpen()) {
            errno = EISCONN;
            return fail("already opened");
        }
        old = std::move(m_poll);
    }
    // Joined outside the lock: its thread may be waiting for the lock in a handler.
    retire(std::move(old));

    std::lock_guard lock(m_mutex);
    if (isOpen())
        return fail("already opened");

    sockaddr_un address {};
    socklen_t length = 0;
    if (!localsocket::makeAddress(path, address, length)) {
        errno = ENAMETOOLONG;
        return fail("socket path does not fit a socket address: '" + path + "'");
    }

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return fail("cannot create socket");
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        const int error = errno;
        posix::closeDescriptor(fd);
        errno = error;
        // Nobody listening there is an answer, not a fault: the caller decides what it means.
        if (error == ENOENT || error == ECONNREFUSED) {
            GetLogger()->debug("No server at '{}': {}", path, std::strerror(error));
            return false;
        }
        return fail("cannot connect to server");
    }
    if (!localsocket::isPeerAllowed(fd, m_expectedPeerUid)) {
        posix::closeDescriptor(fd);
        errno = EACCES;
        return fail("cannot connect to server");
    }

    m_poll = std::make_unique<LocalSocketPrivate>(this);
    if (!m_poll->setHandle(fd, true)) {
        posix::closeDescriptor(fd);
        m_poll.reset();
        return false;
    }
    m_handle = fd;
    m_descriptor.store(fd);
    return true;
}

bool LocalSocket::setHandle(int descriptor)
{
    if (descriptor < 0)
        return false;
    std::unique_ptr<LocalSocketPrivate> old;
    {
        std::lock_guard lock(m_mutex);
        if (isOpen())
            return false;
        old = std::move(m_poll);
    }
    retire(std::move(old));

    std::lock_guard lock(m_mutex);
    if (isOpen() || !localsocket::isPeerAllowed(descriptor, m_expectedPeerUid))
        return false;
    m_poll = std::make_unique<LocalSocketPrivate>(this);
    m_handle = descriptor;
    m_descriptor.store(descriptor);
    if (m_poll->setHandle(descriptor, true))
        return true;
    m_handle = -1;
    m_descriptor.store(-1);
    m_poll.reset();
    return false;
}

bool LocalSocket::isOpen() const
{
    std::lock_guard lock(m_mutex);
    if (!m_poll || m_poll->isFinished())
        return false;
    return m_handle != -1;
}

void LocalSocket::setReadyReadHandler(std::function<void()> handler)
{
    std::lock_guard lock(m_mutex);
    readyReadHandler = std::move(handler);
}

void LocalSocket::setClosedHandler(std::function<void()> handler)
{
    std::lock_guard lock(m_mutex);
    closedHandler = std::move(handler);
}

std::function<void()> LocalSocket::readyReadHandlerCopy()
{
    std::lock_guard lock(m_mutex);
    return readyReadHandler;
}

void LocalSocket::closeLocked()
{
    if (m_poll)
        m_poll->requestStop();
    const int fd = m_descriptor.exchange(-1);
    m_handle = -1;
    if (fd < 0)
        return;
    // Wakes a writer waiting for the peer; it fails at once instead of running out its time.
    ::shutdown(fd, SHUT_RDWR);
    {
        std::lock_guard writeLock(m_writeMutex);
        posix::closeDescriptor(fd);
    }
    if (m_poll)
        m_poll->m_fd.store(-1);
    auto handler = std::move(closedHandler);
    closedHandler = nullptr;
    if (handler)
        handler();
}

std::int64_t LocalSocket::readData(char* buffer, std::int64_t size)
{
    std::lock_guard lock(m_mutex);
    const int fd = m_descriptor.load();
    if (fd < 0)
        return -1;
    if (size <= 0)
        return 0;
    errno = 0;
    const auto got = posix::retry([&] { return ::recv(fd, buffer, static_cast<size_t>(size), flagsForReceive()); });
    if (got > 0)
        return got;
    const int error = errno;
    if (got == 0 || error == EBADF || error == ENOTSOCK || error == ECONNRESET || error == ENOTCONN) {
        closeLocked();
        return -1;
    }
    if (error == EAGAIN || error == EWOULDBLOCK)
        return 0;
    return got;
}

std::int64_t LocalSocket::writeData(const char* data, std::int64_t size)
{
    if (size < 0)
        return -1;
    std::lock_guard writeLock(m_writeMutex);
    const int fd = m_descriptor.load();
    if (fd < 0)
        return -1;

    std::int64_t sent = 0;
    while (sent < size) {
        const auto count = posix::retry([&] {
            return ::send(fd, data + sent, static_cast<size_t>(size - sent), flagsForTransmite());
        });
        if (count > 0) {
            sent += count;
            continue;
        }
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd entry {fd, POLLOUT, 0};
            const int ready = posix::retry([&] { return ::poll(&entry, 1, m_writeTimeoutMs); });
            if (ready > 0)
                continue;
            if (ready == 0)
                errno = ETIMEDOUT;
            fail("cannot write to socket: the peer takes no more data");
        } else {
            fail("cannot write to socket");
        }
        // The peer holds part of what was sent; nothing written after it could be read as
        // meant, so the connection is ended (the poll thread then sees the close).
        if (sent > 0)
            ::shutdown(fd, SHUT_RDWR);
        return -1;
    }
    return sent;
}

void LocalSocket::closeDevice()
{
    std::unique_ptr<LocalSocketPrivate> part;
    {
        std::lock_guard lock(m_mutex);
        if (!m_poll)
            return;
        closeLocked();
        part = std::move(m_poll);
    }
    retire(std::move(part));
}

} // namespace F2::io
