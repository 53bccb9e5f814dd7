#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <string>

namespace F2::io {

// An IPv4 stream socket for the loopback HTTP listener. Reads and waits go through
// poll(2), so a descriptor of any number works; writes never raise SIGPIPE.
class TcpSocket {
public:
    TcpSocket() = default;
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;
    virtual ~TcpSocket();

    bool create();
    // Binds the loopback address: nothing here is meant to be reached from elsewhere.
    bool bind(std::uint16_t port);
    // Binds a dotted IPv4 address.
    bool bind(const std::string& address, std::uint16_t port);
    bool listen(int backlog);
    // Accepts one connection into `client` (non-blocking, close-on-exec).
    bool accept(TcpSocket& client);
    // Waits until the socket is readable (or writable); a negative time waits without limit.
    bool wait(int milliseconds, bool forReading);

    std::int64_t read(char* buffer, std::int64_t size);
    // Writes everything, waiting up to `milliseconds` each time the peer takes no more.
    std::int64_t write(const char* data, std::int64_t size, int milliseconds = 5000);

    std::uint16_t localPort() const;
    bool isValid() const { return m_fd != -1; }
    bool isError() const { return m_error; }
    int socketError() const;
    void close();
    int descriptor() const { return m_fd; }

private:
    int m_fd = -1;
    sockaddr_in m_address {};
    bool m_error = false;
};

} // namespace F2::io
