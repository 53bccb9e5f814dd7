#include "f2/core/websocket/WebSocketTransport.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/error.h>
#include <mbedtls/net_sockets.h>
#include <mbedtls/ssl.h>
#include <mbedtls/x509_crt.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace F2::websocket {

namespace {

using Clock = std::chrono::steady_clock;

std::chrono::milliseconds remaining(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? left : std::chrono::milliseconds(0);
}

std::string tlsError(int code)
{
    char text[160];
    mbedtls_strerror(code, text, sizeof(text));
    return text;
}

} // namespace

int waitOnSocket(int fd, int wakeFd, short events, std::chrono::milliseconds timeout)
{
    pollfd fds[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
    const nfds_t count = wakeFd >= 0 ? 2 : 1;
    const auto deadline = Clock::now() + timeout;
    while (true) {
        const int result = ::poll(fds, count, static_cast<int>(remaining(deadline).count()));
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            return result;
        // An error or hang-up on the socket is readiness too: the next call reports it.
        return 1;
    }
}

struct WebSocketTransport::Tls {
    mbedtls_ssl_context ssl;
    mbedtls_ssl_config config;
    mbedtls_x509_crt ca;
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context random;

    Tls()
    {
        mbedtls_ssl_init(&ssl);
        mbedtls_ssl_config_init(&config);
        mbedtls_x509_crt_init(&ca);
        mbedtls_entropy_init(&entropy);
        mbedtls_ctr_drbg_init(&random);
    }
    ~Tls()
    {
        mbedtls_ssl_free(&ssl);
        mbedtls_ssl_config_free(&config);
        mbedtls_x509_crt_free(&ca);
        mbedtls_ctr_drbg_free(&random);
        mbedtls_entropy_free(&entropy);
    }
    Tls(const Tls&) = delete;
    Tls& operator=(const Tls&) = delete;

    static int sendBio(void* context, const unsigned char* data, std::size_t length)
    {
        const int fd = *static_cast<int*>(context);
        const ssize_t sent = ::send(fd, data, length, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent >= 0)
            return static_cast<int>(sent);
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return MBEDTLS_ERR_SSL_WANT_WRITE;
        return MBEDTLS_ERR_NET_SEND_FAILED;
    }

    static int receiveBio(void* context, unsigned char* data, std::size_t length)
    {
        const int fd = *static_cast<int*>(context);
        const ssize_t got = ::recv(fd, data, length, MSG_DONTWAIT);
        if (got >= 0)
            return static_cast<int>(got);
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return MBEDTLS_ERR_SSL_WANT_READ;
        return MBEDTLS_ERR_NET_RECV_FAILED;
    }
};

WebSocketTransport::WebSocketTransport() = default;

WebSocketTransport::~WebSocketTransport()
{
    close();
}

void WebSocketTransport::close()
{
    tls.reset();
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

bool WebSocketTransport::open(const std::string& host, std::uint16_t port, bool secure, const std::string& proxy,
                              const std::string& caBundle, std::chrono::milliseconds timeout, int wakeFd,
                              std::string& error)
{
    close();
    const auto deadline = Clock::now() + timeout;
    bool ok = proxy.empty() ? connectTcp(host, port, deadline, wakeFd, error)
                            : connectProxy(proxy, host, port, deadline, wakeFd, error);
    if (ok && secure)
        ok = startTls(host, caBundle, deadline, wakeFd, error);
    if (!ok)
        close();
    return ok;
}

bool WebSocketTransport::connectTcp(const std::string& host, std::uint16_t port, Clock::time_point deadline,
                                    int wakeFd, std::string& error)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
        error = "Could not resolve host: " + host + " (" + gai_strerror(rc) + ")";
        return false;
    }
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, &::freeaddrinfo);

    error = "Failed to connect to " + host + " port " + service;
    for (addrinfo* a = found; a; a = a->ai_next) {
        const int s = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (s < 0)
            continue;
        int rc = ::connect(s, a->ai_addr, a->ai_addrlen);
        if (rc != 0 && errno == EINPROGRESS) {
            const int ready = waitOnSocket(s, wakeFd, POLLOUT, remaining(deadline));
            int soError = 0;
            socklen_t size = sizeof(soError);
            if (ready == 1 && ::getsockopt(s, SOL_SOCKET, SO_ERROR, &soError, &size) == 0 && soError == 0) {
                // A wake-up leaves the connect unfinished; a zero-length poll tells which.
                pollfd check{s, POLLOUT, 0};
                rc = ::poll(&check, 1, 0) == 1 && (check.revents & POLLOUT) ? 0 : -1;
            } else {
                if (ready == 0)
                    error = "Connection timed out to " + host;
                else if (soError != 0)
                    error += std::string(": ") + std::strerror(soError);
                rc = -1;
            }
        }
        if (rc == 0) {
            const int one = 1;
            ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
            fd = s;
            return true;
        }
        ::close(s);
    }
    return false;
}

bool WebSocketTransport::connectProxy(const std::string& proxy, const std::string& host, std::uint16_t port,
                                      Clock::time_point deadline, int wakeFd, std::string& error)
{
    std::string address = proxy;
    if (const std::size_t scheme = address.find("://"); scheme != std::string::npos)
        address.erase(0, scheme + 3);
    if (!address.empty() && address.back() == '/')
        address.pop_back();
    std::uint16_t proxyPort = 1080;
    if (const std::size_t colon = address.rfind(':'); colon != std::string::npos && address.find(']', colon) == std::string::npos) {
        const int value = std::atoi(address.c_str() + colon + 1);
        if (value <= 0 || value > 65535) {
            error = "Bad proxy address: " + proxy;
            return false;
        }
        proxyPort = static_cast<std::uint16_t>(value);
        address.erase(colon);
    }
    if (address.size() > 2 && address.front() == '[' && address.back() == ']')
        address = address.substr(1, address.size() - 2);
    if (!connectTcp(address, proxyPort, deadline, wakeFd, error)) {
        error = "Proxy: " + error;
        return false;
    }

    const std::string target = (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port);
    const std::string request = "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\nProxy-Connection: Keep-Alive\r\n\r\n";
    std::size_t offset = 0;
    while (offset < request.size()) {
        std::size_t sent = 0;
        const Io io = send(request.data() + offset, request.size() - offset, sent);
        if (io == Io::Again && waitOnSocket(fd, wakeFd, POLLOUT, remaining(deadline)) == 1)
            continue;
        if (io != Io::Done) {
            error = "Proxy: sending CONNECT failed";
            return false;
        }
        offset += sent;
    }
    // Byte by byte, so nothing past the proxy's blank line is taken from the tunnel.
    std::string reply;
    while (reply.size() < 8192 && (reply.size() < 4 || reply.compare(reply.size() - 4, 4, "\r\n\r\n") != 0)) {
        char c = 0;
        std::size_t got = 0;
        const Io io = receive(&c, 1, got);
        if (io == Io::Again && waitOnSocket(fd, wakeFd, POLLIN, remaining(deadline)) == 1)
            continue;
        if (io != Io::Done) {
            error = "Proxy: no reply to CONNECT";
            return false;
        }
        reply += c;
    }
    // "HTTP/1.x 2xx"
    if (reply.size() < 12 || reply.compare(0, 5, "HTTP/") != 0 || reply[9] != '2') {
        error = "Proxy refused CONNECT: " + reply.substr(0, reply.find('\r'));
        return false;
    }
    return true;
}

bool WebSocketTransport::startTls(const std::string& host, const std::string& caBundle, Clock::time_point deadline,
                                  int wakeFd, std::string& error)
{
    tls = std::make_unique<Tls>();
    int rc = mbedtls_ctr_drbg_seed(&tls->random, mbedtls_entropy_func, &tls->entropy, nullptr, 0);
    if (rc == 0)
        rc = mbedtls_x509_crt_parse_file(&tls->ca, caBundle.c_str());
    // The bundle may hold a few certificates mbed TLS cannot read (positive result); those
    // are skipped. Only an unreadable bundle, or one with no certificate at all, fails.
    if (rc < 0 && tls->ca.version == 0) {
        error = "SSL: cannot read CA bundle " + caBundle + ": " + tlsError(rc);
        return false;
    }
    rc = mbedtls_ssl_config_defaults(&tls->config, MBEDTLS_SSL_IS_CLIENT, MBEDTLS_SSL_TRANSPORT_STREAM,
                                     MBEDTLS_SSL_PRESET_DEFAULT);
    if (rc != 0) {
        error = "SSL: " + tlsError(rc);
        return false;
    }
    mbedtls_ssl_conf_authmode(&tls->config, MBEDTLS_SSL_VERIFY_REQUIRED);
    mbedtls_ssl_conf_ca_chain(&tls->config, &tls->ca, nullptr);
    mbedtls_ssl_conf_rng(&tls->config, mbedtls_ctr_drbg_random, &tls->random);
    mbedtls_ssl_conf_min_version(&tls->config, MBEDTLS_SSL_MAJOR_VERSION_3, MBEDTLS_SSL_MINOR_VERSION_3);
    if ((rc = mbedtls_ssl_setup(&tls->ssl, &tls->config)) != 0 || (rc = mbedtls_ssl_set_hostname(&tls->ssl, host.c_str())) != 0) {
        error = "SSL: " + tlsError(rc);
        return false;
    }
    mbedtls_ssl_set_bio(&tls->ssl, &fd, &Tls::sendBio, &Tls::receiveBio, nullptr);
    while ((rc = mbedtls_ssl_handshake(&tls->ssl)) != 0) {
        if (rc != MBEDTLS_ERR_SSL_WANT_READ && rc != MBEDTLS_ERR_SSL_WANT_WRITE) {
            error = "SSL handshake failed: " + tlsError(rc);
            if (const std::uint32_t flags = mbedtls_ssl_get_verify_result(&tls->ssl); flags != 0 && flags != static_cast<std::uint32_t>(-1)) {
                char reason[256];
                mbedtls_x509_crt_verify_info(reason, sizeof(reason), "", flags);
                error += std::string(" (") + reason + ")";
            }
            return false;
        }
        const short events = rc == MBEDTLS_ERR_SSL_WANT_READ ? POLLIN : POLLOUT;
        if (waitOnSocket(fd, wakeFd, events, remaining(deadline)) != 1 || remaining(deadline).count() == 0) {
            error = "SSL handshake timed out";
            return false;
        }
        if (wakeFd >= 0) {
            pollfd wake{wakeFd, POLLIN, 0};
            if (::poll(&wake, 1, 0) == 1) {
                error = "Cancelled";
                return false;
            }
        }
    }
    return true;
}

WebSocketTransport::Io WebSocketTransport::send(const char* data, std::size_t length, std::size_t& sent)
{
    sent = 0;
    if (fd < 0)
        return Io::Error;
    if (tls) {
        const int rc = mbedtls_ssl_write(&tls->ssl, reinterpret_cast<const unsigned char*>(data), length);
        if (rc >= 0) {
            sent = static_cast<std::size_t>(rc);
            return Io::Done;
        }
        if (rc == MBEDTLS_ERR_SSL_WANT_READ || rc == MBEDTLS_ERR_SSL_WANT_WRITE) {
            waitEvents = rc == MBEDTLS_ERR_SSL_WANT_READ ? POLLIN : POLLOUT;
            return Io::Again;
        }
        return Io::Error;
    }
    const ssize_t rc = ::send(fd, data, length, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (rc >= 0) {
        sent = static_cast<std::size_t>(rc);
        return Io::Done;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
        waitEvents = POLLOUT;
        return Io::Again;
    }
    return Io::Error;
}

WebSocketTransport::Io WebSocketTransport::receive(char* data, std::size_t length, std::size_t& received)
{
    received = 0;
    if (fd < 0)
        return Io::Error;
    if (tls) {
        const int rc = mbedtls_ssl_read(&tls->ssl, reinterpret_cast<unsigned char*>(data), length);
        if (rc > 0) {
            received = static_cast<std::size_t>(rc);
            return Io::Done;
        }
        if (rc == 0 || rc == MBEDTLS_ERR_SSL_PEER_CLOSE_NOTIFY)
            return Io::Closed;
        if (rc == MBEDTLS_ERR_SSL_WANT_READ || rc == MBEDTLS_ERR_SSL_WANT_WRITE) {
            waitEvents = rc == MBEDTLS_ERR_SSL_WANT_READ ? POLLIN : POLLOUT;
            return Io::Again;
        }
        return Io::Error;
    }
    const ssize_t rc = ::recv(fd, data, length, MSG_DONTWAIT);
    if (rc > 0) {
        received = static_cast<std::size_t>(rc);
        return Io::Done;
    }
    if (rc == 0)
        return Io::Closed;
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
        waitEvents = POLLIN;
        return Io::Again;
    }
    return Io::Error;
}

} // namespace F2::websocket
