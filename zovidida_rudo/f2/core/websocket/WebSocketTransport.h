#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace F2::websocket {

// One TCP connection, optionally through an HTTP proxy (CONNECT) and optionally with TLS,
// on a non-blocking socket. Every wait polls the socket together with a wake descriptor so
// the owner can interrupt it.
//
// Threads: open and close on the connection thread. Once open, one thread may write while
// another reads; calls that touch TLS state must be serialised by the caller.
class WebSocketTransport {
public:
    enum class Io { Done, Again, Closed, Error };

    WebSocketTransport();
    ~WebSocketTransport();
    WebSocketTransport(const WebSocketTransport&) = delete;
    WebSocketTransport& operator=(const WebSocketTransport&) = delete;

    // TLS checks the server against this bundle of PEM certificates.
    static constexpr const char* kSystemCaBundle = "/etc/ssl/certs/ca-certificates.crt";

    // Resolves, connects (through proxy "host:port" when not empty) and, when secure, runs
    // the TLS handshake with peer and host-name verification. error gets a readable cause.
    bool open(const std::string& host, std::uint16_t port, bool secure, const std::string& proxy,
              const std::string& caBundle, std::chrono::milliseconds timeout, int wakeFd, std::string& error);
    void close();
    bool isOpen() const { return fd >= 0; }
    int descriptor() const { return fd; }

    Io send(const char* data, std::size_t length, std::size_t& sent);
    Io receive(char* data, std::size_t length, std::size_t& received);

    // After Again: the poll events (POLLIN or POLLOUT) the last call is waiting for.
    short pendingEvents() const { return waitEvents; }

private:
    bool connectTcp(const std::string& host, std::uint16_t port, std::chrono::steady_clock::time_point deadline,
                    int wakeFd, std::string& error);
    bool connectProxy(const std::string& proxy, const std::string& host, std::uint16_t port, std::chrono::steady_clock::time_point deadline,
                      int wakeFd, std::string& error);
    bool startTls(const std::string& host, const std::string& caBundle,
                  std::chrono::steady_clock::time_point deadline, int wakeFd, std::string& error);

    struct Tls;
    std::unique_ptr<Tls> tls;
    int fd = -1;
    short waitEvents = 0;
};

// Waits until fd is ready for events, or wakeFd is readable, or timeout passes.
// Returns 1 when ready (or woken), 0 on time-out, -1 on error; interrupted polls resume.
int waitOnSocket(int fd, int wakeFd, short events, std::chrono::milliseconds timeout);

} // namespace F2::websocket
