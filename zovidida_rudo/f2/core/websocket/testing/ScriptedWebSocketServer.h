#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace F2::testing {

// One accepted client of ScriptedWebSocketServer, driven by a test's script on the server's
// thread. Reads wait at most a few seconds, so a broken client fails a test instead of
// hanging it.
class ScriptedConnection {
public:
    struct Frame {
        std::uint8_t first = 0; // FIN, RSV and opcode bits
        bool masked = false;
        std::uint8_t lengthCode = 0; // the 7-bit length field
        std::size_t headerSize = 0;  // length fields and masking key included
        std::string payload;         // unmasked
        std::uint8_t opcode() const { return first & 0x0F; }
        bool rsv1() const { return first & 0x40; }
        bool ok = false; // false: the client closed or the read timed out
    };

    ScriptedConnection(int fd, void* tls);
    ~ScriptedConnection();

    // The upgrade request, up to its blank line.
    std::string readRequest();
    std::string header(const std::string& name) const; // from the request, name in any case
    const std::string& request() const { return requestText; }

    // 101 reply with the right accept value; extensions, when not empty, as the extensions header.
    void acceptUpgrade(const std::string& extensions = "", const std::string& trailingBytes = "");
    std::string acceptValue() const;

    void sendRaw(const std::string& bytes);
    // A frame as the server sends it; mask only to break the protocol on purpose.
    static std::string frame(std::uint8_t first, const std::string& payload, bool mask = false);
    void sendFrame(std::uint8_t first, const std::string& payload, bool mask = false);

    Frame readFrame();
    // Reads until the client closes, answering a close frame with one; true when the
    // connection ended within the time allowed.
    bool waitForDisconnect(std::chrono::milliseconds timeout = std::chrono::seconds(5));

    // Raw deflate with the given window, kept across calls unless reset.
    std::string deflate(const std::string& text, int windowBits = 15, bool resetStream = false);
    std::string inflate(const std::string& compressed);

    void drop(); // closes the socket at once

private:
    bool readExact(char* data, std::size_t length);
    long readSome(char* data, std::size_t length);

    int fd;
    void* tls;
    std::string requestText;
    std::string buffered; // bytes read past the request
    bool timedOut = false;
    struct Zlib;
    std::unique_ptr<Zlib> zlib;
};

// A WebSocket server on 127.0.0.1 that runs one script per accepted connection, in order.
class ScriptedWebSocketServer {
public:
    using Script = std::function<void(ScriptedConnection&)>;

    struct TlsFiles {
        std::string certificateChain; // PEM, server certificate first
        std::string privateKey;       // PEM
    };

    explicit ScriptedWebSocketServer(std::vector<Script> scripts, std::optional<TlsFiles> tls = std::nullopt);
    ~ScriptedWebSocketServer();

    std::uint16_t port() const { return listeningPort; }
    std::string url(const std::string& path = "/", const std::string& host = "127.0.0.1") const;
    // Blocks until every script has run (or the wait ends); false when one is missing.
    bool waitDone(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    int acceptedCount() const { return accepted; }

private:
    void serve();

    std::vector<Script> scripts;
    std::optional<TlsFiles> tlsFiles;
    int listenFd = -1;
    std::uint16_t listeningPort = 0;
    std::atomic<int> accepted{0};
    std::atomic<int> activeFd{-1};
    std::atomic<bool> finished{false};
    std::atomic<bool> stopping{false};
    std::thread thread;
};

// A certificate authority and a server certificate for "localhost", made with the openssl
// command in a fresh temporary folder that is removed with the object.
class TestCertificates {
public:
    TestCertificates();
    ~TestCertificates();
    bool ok() const { return valid; }
    std::string caFile() const { return folder + "/ca.pem"; }
    std::string otherCaFile() const { return folder + "/other-ca.pem"; }
    ScriptedWebSocketServer::TlsFiles serverFiles() const { return {folder + "/server.pem", folder + "/server.key"}; }

private:
    std::string folder;
    bool valid = false;
};

} // namespace F2::testing
