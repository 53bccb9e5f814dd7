#include "f2/core/websocket/testing/ScriptedWebSocketServer.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <arpa/inet.h>
#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/pk.h>
#include <mbedtls/ssl.h>
#include <mbedtls/x509_crt.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <zlib.h>

#include "f2/core/websocket/WebSocketHandshake.h"

namespace F2::testing {

namespace {

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

struct ServerTls {
    mbedtls_ssl_config config;
    mbedtls_x509_crt chain;
    mbedtls_pk_context key;
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context random;
    bool ready = false;

    explicit ServerTls(const ScriptedWebSocketServer::TlsFiles& files)
    {
        mbedtls_ssl_config_init(&config);
        mbedtls_x509_crt_init(&chain);
        mbedtls_pk_init(&key);
        mbedtls_entropy_init(&entropy);
        mbedtls_ctr_drbg_init(&random);
        ready = mbedtls_ctr_drbg_seed(&random, mbedtls_entropy_func, &entropy, nullptr, 0) == 0 &&
                mbedtls_x509_crt_parse_file(&chain, files.certificateChain.c_str()) == 0 &&
                mbedtls_pk_parse_keyfile(&key, files.privateKey.c_str(), nullptr) == 0 &&
                mbedtls_ssl_config_defaults(&config, MBEDTLS_SSL_IS_SERVER, MBEDTLS_SSL_TRANSPORT_STREAM,
                                            MBEDTLS_SSL_PRESET_DEFAULT) == 0;
        if (ready) {
            mbedtls_ssl_conf_rng(&config, mbedtls_ctr_drbg_random, &random);
            ready = mbedtls_ssl_conf_own_cert(&config, &chain, &key) == 0;
        }
    }
    ~ServerTls()
    {
        mbedtls_ssl_config_free(&config);
        mbedtls_x509_crt_free(&chain);
        mbedtls_pk_free(&key);
        mbedtls_ctr_drbg_free(&random);
        mbedtls_entropy_free(&entropy);
    }
};

int tlsSend(void* context, const unsigned char* data, std::size_t length)
{
    const ssize_t n = ::send(*static_cast<int*>(context), data, length, MSG_NOSIGNAL);
    return n >= 0 ? static_cast<int>(n) : -1;
}

int tlsReceive(void* context, unsigned char* data, std::size_t length)
{
    const ssize_t n = ::recv(*static_cast<int*>(context), data, length, 0);
    return n >= 0 ? static_cast<int>(n) : -1;
}

} // namespace

struct ScriptedConnection::Zlib {
    z_stream deflater{};
    z_stream inflater{};
    int deflateBits = 0;
    bool inflating = false;
    ~Zlib()
    {
        if (deflateBits)
            deflateEnd(&deflater);
        if (inflating)
            inflateEnd(&inflater);
    }
};

ScriptedConnection::ScriptedConnection(int socket, void* ssl) : fd(socket), tls(ssl), zlib(std::make_unique<Zlib>())
{
    timeval timeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
}

ScriptedConnection::~ScriptedConnection()
{
    drop();
}

void ScriptedConnection::drop()
{
    if (tls) {
        mbedtls_ssl_free(static_cast<mbedtls_ssl_context*>(tls));
        delete static_cast<mbedtls_ssl_context*>(tls);
        tls = nullptr;
    }
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

long ScriptedConnection::readSome(char* data, std::size_t length)
{
    if (fd < 0)
        return -1;
    if (tls) {
        int n;
        do {
            n = mbedtls_ssl_read(static_cast<mbedtls_ssl_context*>(tls), reinterpret_cast<unsigned char*>(data), length);
        } while (n == MBEDTLS_ERR_SSL_WANT_READ);
        if (n == MBEDTLS_ERR_SSL_TIMEOUT || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)))
            timedOut = true;
        return n == MBEDTLS_ERR_SSL_PEER_CLOSE_NOTIFY ? 0 : n;
    }
    const long n = ::recv(fd, data, length, 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        timedOut = true;
    return n;
}

bool ScriptedConnection::readExact(char* data, std::size_t length)
{
    std::size_t done = 0;
    while (done < length && !buffered.empty()) {
        const std::size_t take = std::min(length - done, buffered.size());
        std::memcpy(data + done, buffered.data(), take);
        buffered.erase(0, take);
        done += take;
    }
    while (done < length) {
        const long n = readSome(data + done, length - done);
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string ScriptedConnection::readRequest()
{
    char chunk[4096];
    std::string text;
    while (text.find("\r\n\r\n") == std::string::npos) {
        const long n = readSome(chunk, sizeof(chunk));
        if (n <= 0)
            return {};
        text.append(chunk, static_cast<std::size_t>(n));
    }
    const std::size_t end = text.find("\r\n\r\n") + 4;
    requestText = text.substr(0, end);
    buffered = text.substr(end);
    return requestText;
}

std::string ScriptedConnection::header(const std::string& name) const
{
    const std::string wanted = "\r\n" + lower(name) + ":";
    const std::string text = lower(requestText);
    const std::size_t at = text.find(wanted);
    if (at == std::string::npos)
        return {};
    std::size_t start = at + wanted.size();
    while (start < requestText.size() && requestText[start] == ' ')
        ++start;
    return requestText.substr(start, requestText.find("\r\n", start) - start);
}

std::string ScriptedConnection::acceptValue() const
{
    return websocket::computeAcceptKey(header("Sec-WebSocket-Key"));
}

void ScriptedConnection::acceptUpgrade(const std::string& extensions, const std::string& trailingBytes)
{
    std::string reply = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                        "Sec-WebSocket-Accept: " + acceptValue() + "\r\n";
    if (!extensions.empty())
        reply += "Sec-WebSocket-Extensions: " + extensions + "\r\n";
    reply += "\r\n";
    sendRaw(reply + trailingBytes);
}

void ScriptedConnection::sendRaw(const std::string& bytes)
{
    std::size_t done = 0;
    while (fd >= 0 && done < bytes.size()) {
        long n;
        if (tls) {
            n = mbedtls_ssl_write(static_cast<mbedtls_ssl_context*>(tls),
                                  reinterpret_cast<const unsigned char*>(bytes.data() + done), bytes.size() - done);
        } else {
            n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        }
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

std::string ScriptedConnection::frame(std::uint8_t first, const std::string& payload, bool mask)
{
    std::string out(1, static_cast<char>(first));
    const std::uint8_t maskBit = mask ? 0x80 : 0;
    const std::size_t length = payload.size();
    if (length < 126) {
        out += static_cast<char>(maskBit | length);
    } else if (length < 65536) {
        out += static_cast<char>(maskBit | 126);
        out += static_cast<char>(length >> 8);
        out += static_cast<char>(length & 0xFF);
    } else {
        out += static_cast<char>(maskBit | 127);
        for (int shift = 56; shift >= 0; shift -= 8)
            out += static_cast<char>((static_cast<std::uint64_t>(length) >> shift) & 0xFF);
    }
    std::string body = payload;
    if (mask) {
        const char key[4] = {0x12, 0x34, 0x56, 0x78};
        out.append(key, 4);
        for (std::size_t i = 0; i < body.size(); ++i)
            body[i] = static_cast<char>(body[i] ^ key[i & 3]);
    }
    return out + body;
}

void ScriptedConnection::sendFrame(std::uint8_t first, const std::string& payload, bool mask)
{
    sendRaw(frame(first, payload, mask));
}

ScriptedConnection::Frame ScriptedConnection::readFrame()
{
    Frame result;
    unsigned char head[2];
    if (!readExact(reinterpret_cast<char*>(head), 2))
        return result;
    result.first = head[0];
    result.masked = head[1] & 0x80;
    result.lengthCode = head[1] & 0x7F;
    std::uint64_t length = result.lengthCode;
    result.headerSize = 2;
    if (length >= 126) {
        const std::size_t size = length == 126 ? 2 : 8;
        unsigned char wide[8];
        if (!readExact(reinterpret_cast<char*>(wide), size))
            return result;
        length = 0;
        for (std::size_t i = 0; i < size; ++i)
            length = (length << 8) | wide[i];
        result.headerSize += size;
    }
    char key[4] = {0, 0, 0, 0};
    if (result.masked) {
        if (!readExact(key, 4))
            return result;
        result.headerSize += 4;
    }
    result.payload.resize(length);
    if (!readExact(result.payload.data(), length))
        return result;
    for (std::size_t i = 0; i < length; ++i)
        result.payload[i] = static_cast<char>(result.payload[i] ^ key[i & 3]);
    result.ok = true;
    return result;
}

bool ScriptedConnection::waitForDisconnect(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (fd >= 0 && std::chrono::steady_clock::now() < deadline) {
        timedOut = false;
        const Frame next = readFrame();
        if (!next.ok) {
            if (timedOut)
                continue;
            return true;
        }
        if (next.opcode() == 8) {
            // Answer the client's close the way a server does, then hang up.
            sendFrame(0x88, next.payload.substr(0, 2));
            drop();
            return true;
        }
    }
    return fd < 0;
}

std::string ScriptedConnection::deflate(const std::string& text, int windowBits, bool resetStream)
{
    if (resetStream && zlib->deflateBits) {
        deflateEnd(&zlib->deflater);
        zlib->deflateBits = 0;
    }
    if (!zlib->deflateBits) {
        zlib->deflater = z_stream{};
        deflateInit2(&zlib->deflater, 6, Z_DEFLATED, -windowBits, 8, Z_DEFAULT_STRATEGY);
        zlib->deflateBits = windowBits;
    }
    std::string out(deflateBound(&zlib->deflater, text.size()) + 64, '\0');
    zlib->deflater.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    zlib->deflater.avail_in = static_cast<uInt>(text.size());
    zlib->deflater.next_out = reinterpret_cast<Bytef*>(out.data());
    zlib->deflater.avail_out = static_cast<uInt>(out.size());
    ::deflate(&zlib->deflater, Z_SYNC_FLUSH);
    out.resize(out.size() - zlib->deflater.avail_out);
    out.resize(out.size() - 4); // the 00 00 FF FF tail is implied on the wire
    return out;
}

std::string ScriptedConnection::inflate(const std::string& compressed)
{
    if (!zlib->inflating) {
        zlib->inflater = z_stream{};
        inflateInit2(&zlib->inflater, -15);
        zlib->inflating = true;
    }
    const std::string input = compressed + std::string("\x00\x00\xff\xff", 4);
    std::string out;
    char chunk[16384];
    zlib->inflater.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    zlib->inflater.avail_in = static_cast<uInt>(input.size());
    do {
        zlib->inflater.next_out = reinterpret_cast<Bytef*>(chunk);
        zlib->inflater.avail_out = sizeof(chunk);
        if (::inflate(&zlib->inflater, Z_SYNC_FLUSH) < 0)
            return "<inflate failed>";
        out.append(chunk, sizeof(chunk) - zlib->inflater.avail_out);
    } while (zlib->inflater.avail_in > 0 || zlib->inflater.avail_out == 0);
    return out;
}

ScriptedWebSocketServer::ScriptedWebSocketServer(std::vector<Script> list, std::optional<TlsFiles> tls)
    : scripts(std::move(list)), tlsFiles(std::move(tls))
{
    listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    ::bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::listen(listenFd, 16);
    socklen_t size = sizeof(address);
    ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&address), &size);
    listeningPort = ntohs(address.sin_port);
    thread = std::thread([this] { serve(); });
}

ScriptedWebSocketServer::~ScriptedWebSocketServer()
{
    stopping = true;
    ::shutdown(listenFd, SHUT_RDWR);
    // A script still waiting on its client sees the end of the stream at once.
    if (const int active = activeFd.load(); active >= 0)
        ::shutdown(active, SHUT_RDWR);
    if (thread.joinable())
        thread.join();
    ::close(listenFd);
}

std::string ScriptedWebSocketServer::url(const std::string& path, const std::string& host) const
{
    return std::string(tlsFiles ? "wss" : "ws") + "://" + host + ":" + std::to_string(listeningPort) + path;
}

bool ScriptedWebSocketServer::waitDone(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!finished && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return finished;
}

void ScriptedWebSocketServer::serve()
{
    std::unique_ptr<ServerTls> tls;
    if (tlsFiles) {
        tls = std::make_unique<ServerTls>(*tlsFiles);
        if (!tls->ready) {
            finished = true;
            return;
        }
    }
    for (const Script& script : scripts) {
        pollfd wait{listenFd, POLLIN, 0};
        int ready = 0;
        while (!stopping && (ready = ::poll(&wait, 1, 100)) == 0) {
        }
        if (stopping || ready < 0)
            break;
        const int client = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            break;
        ++accepted;
        const int one = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        mbedtls_ssl_context* ssl = nullptr;
        int fdStorage = client;
        if (tls) {
            ssl = new mbedtls_ssl_context;
            mbedtls_ssl_init(ssl);
            mbedtls_ssl_setup(ssl, &tls->config);
            mbedtls_ssl_set_bio(ssl, &fdStorage, tlsSend, tlsReceive, nullptr);
            timeval timeout{5, 0};
            ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
            if (mbedtls_ssl_handshake(ssl) != 0) {
                // The client refused us (as a client with the wrong authority must).
                mbedtls_ssl_free(ssl);
                delete ssl;
                ::close(client);
                continue;
            }
        }
        activeFd = client;
        {
            ScriptedConnection connection(client, ssl);
            script(connection);
            activeFd = -1;
        }
    }
    finished = true;
}

TestCertificates::TestCertificates()
{
    char pattern[] = "/tmp/kestrel-ws-certs-XXXXXX";
    if (!::mkdtemp(pattern))
        return;
    folder = pattern;
    const std::string f = folder;
    const std::string quiet = " >/dev/null 2>&1";
    const std::string commands[] = {
        "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=KestrelTestCA -keyout " + f + "/ca.key -out " + f + "/ca.pem" + quiet,
        "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=OtherCA -keyout " + f + "/other-ca.key -out " + f + "/other-ca.pem" + quiet,
        "openssl req -newkey rsa:2048 -nodes -subj /CN=localhost -keyout " + f + "/server.key -out " + f + "/server.csr" + quiet,
        "printf 'subjectAltName=DNS:localhost\\nbasicConstraints=CA:FALSE\\n' > " + f + "/ext.cnf",
        "openssl x509 -req -in " + f + "/server.csr -CA " + f + "/ca.pem -CAkey " + f + "/ca.key -CAcreateserial -days 2 -extfile " + f + "/ext.cnf -out " + f + "/server.pem" + quiet,
    };
    for (const std::string& command : commands) {
        if (std::system(command.c_str()) != 0)
            return;
    }
    valid = true;
}

TestCertificates::~TestCertificates()
{
    if (!folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}

} // namespace F2::testing
