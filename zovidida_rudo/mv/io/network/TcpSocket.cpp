#include "mv/io/network/TcpSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "mv/io/Posix.h"

namespace F2::io {

TcpSocket::~TcpSocket()
{
    close();
}

bool TcpSocket::create()
{
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    m_error = m_fd == -1;
    return !m_error;
}

bool TcpSocket::bind(std::uint16_t port)
{
    return bind("127.0.0.1", port);
}

bool TcpSocket::bind(const std::string& address, std::uint16_t port)
{
    if (m_fd == -1) {
        if (!create())
            return false;
    } else if (m_error) {
        return false;
    }
    std::memset(&m_address, 0, sizeof(m_address));
    m_address.sin_family = AF_INET;
    m_address.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &m_address.sin_addr) != 1) {
        errno = EINVAL;
        m_error = true;
        return false;
    }
    m_error = ::bind(m_fd, reinterpret_cast<const sockaddr*>(&m_address), sizeof(m_address)) != 0;
    return !m_error;
}

bool TcpSocket::listen(int backlog)
{
    if (m_fd != -1 && ::listen(m_fd, backlog) == 0) {
        // Accepting follows a wait; a client that left in between must not block the caller.
        const int flags = ::fcntl(m_fd, F_GETFL);
        if (flags != -1)
            ::fcntl(m_fd, F_SETFL, flags | O_NONBLOCK);
        return true;
    }
    m_error = true;
    close();
    m_error = true;
    return false;
}

bool TcpSocket::accept(TcpSocket& client)
{
    socklen_t length = sizeof(client.m_address);
    const int fd = posix::retry([&] {
        return ::accept4(m_fd, reinterpret_cast<sockaddr*>(&client.m_address), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    });
    if (fd == -1)
        return false;
    client.close();
    client.m_fd = fd;
    client.m_error = false;
    return true;
}

bool TcpSocket::wait(int milliseconds, bool forReading)
{
    if (m_fd == -1)
        return false;
    pollfd entry {m_fd, static_cast<short>(forReading ? POLLIN : POLLOUT), 0};
    const int ready = posix::retry([&] { return ::poll(&entry, 1, milliseconds < 0 ? -1 : milliseconds); });
    return ready > 0;
}

std::int64_t TcpSocket::read(char* buffer, std::int64_t size)
{
    const auto got = posix::retry([&] { return ::recv(m_fd, buffer, static_cast<size_t>(size), 0); });
    if (got == -1 && errno != EAGAIN && errno != EWOULDBLOCK)
        m_error = true;
    return got;
}

std::int64_t TcpSocket::write(const char* data, std::int64_t size, int milliseconds)
{
    std::int64_t sent = 0;
    while (sent < size) {
        const auto count =
            posix::retry([&] { return ::send(m_fd, data + sent, static_cast<size_t>(size - sent), MSG_NOSIGNAL); });
        if (count > 0) {
            sent += count;
            continue;
        }
        if (count == -1 && (errno == EAGAIN || errno == EWOULDBLOCK) && wait(milliseconds, false))
            continue;
        m_error = true;
        return -1;
    }
    return sent;
}

std::uint16_t TcpSocket::localPort() const
{
    sockaddr_in address {};
    socklen_t length = sizeof(address);
    if (m_fd == -1 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

int TcpSocket::socketError() const
{
    return errno;
}

void TcpSocket::close()
{
    if (m_fd == -1)
        return;
    m_error = posix::closeDescriptor(m_fd) != 0;
    m_fd = -1;
}

} // namespace F2::io
