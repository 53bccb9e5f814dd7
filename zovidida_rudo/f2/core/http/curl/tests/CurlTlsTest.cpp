#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <fmt/format.h>

#include "f2/core/http/curl/testing/ScriptedServer.h"
#include "f2/core/http/CookieJar.h"
#include "f2/core/http/HTTPCache.h"
#include "f2/core/http/curl/CurlEnvironment.h"
#include "f2/core/http/curl/CurlRequestManager.h"

extern char** environ;

namespace F2::core::http::curl {
namespace {

using testing::TempDir;

int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

bool canConnect(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return ok;
}

// A TLS server made of the openssl command: a CA and a certificate for 127.0.0.1 made
// here, and "s_server -HTTP", which answers each path with the file of that name as a
// complete HTTP response.
class TlsPeer {
public:
    explicit TlsPeer(const std::string& dir) : m_dir(dir)
    {
        const std::string script = fmt::format(
            "cd '{0}' && "
            "openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj '/CN=Kestrel Test CA' && "
            "openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj '/CN=127.0.0.1' && "
            "printf 'subjectAltName=IP:127.0.0.1' > ext.cnf && "
            "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 "
            "-extfile ext.cnf",
            dir);
        m_ready = std::system(("(" + script + ") >/dev/null 2>&1").c_str()) == 0;
        if (!m_ready)
            return;
        m_port = freePort();
        const std::string command = fmt::format(
            "cd '{}' && exec openssl s_server -accept 127.0.0.1:{} -cert server.pem -key server.key -HTTP -quiet "
            ">/dev/null 2>&1",
            dir, m_port);
        const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
        m_ready = posix_spawn(&m_pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) == 0;
        for (int i = 0; m_ready && i < 200 && !canConnect(m_port); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        m_ready = m_ready && canConnect(m_port);
    }

    ~TlsPeer()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    bool ready() const { return m_ready; }
    std::string caPath() const { return m_dir + "ca.pem"; }
    std::string url(const std::string& file) const { return fmt::format("https://127.0.0.1:{}/{}", m_port, file); }
    void serve(const std::string& file, const std::string& response) const { std::ofstream(m_dir + file) << response; }

private:
    std::string m_dir;
    pid_t m_pid = -1;
    int m_port = 0;
    bool m_ready = false;
};

bool waitFinished(const std::shared_ptr<IResponse>& response)
{
    for (int i = 0; i < 2000 && !response->isFinished(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return response->isFinished();
}

TEST(CurlTlsTest, PeerIsVerifiedAndRedirectsNeverDowngrade)
{
    TempDir dir;
    TlsPeer peer(dir.path());
    if (!peer.ready())
        GTEST_SKIP() << "openssl command not usable";
    testing::ScriptedServer plain(
        [](const testing::ReceivedRequest&) { return testing::Action::response(200, "plain"); });
    peer.serve("hello", "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nsecure");
    peer.serve("down", fmt::format("HTTP/1.0 302 Found\r\nLocation: {}\r\n\r\n", plain.url("/leak")));

    CookieJar jar;
    TempDir cacheDir;
    HTTPCache cache(cacheDir.path());
    CurlRequestManager manager(&jar, &cache, {}, 1);

    // The test CA is not trusted by the system: the handshake fails.
    auto untrusted = manager.getRequest(Request{URL(peer.url("hello"))});
    ASSERT_TRUE(waitFinished(untrusted));
    EXPECT_EQ(untrusted->getError(), IResponse::SSLHandshakeFailed);

    environment::setCAInfo(peer.caPath());
    auto trusted = manager.getRequest(Request{URL(peer.url("hello"))});
    ASSERT_TRUE(waitFinished(trusted));
    EXPECT_EQ(trusted->getError(), IResponse::NoError) << trusted->getErrorString();
    const io::ByteArray body = trusted->readAll();
    EXPECT_EQ(std::string(body.data(), body.size()), "secure");

    Request redirect{URL(peer.url("down"))};
    redirect.setMaxRedirects(5);
    auto downgraded = manager.getRequest(redirect);
    ASSERT_TRUE(waitFinished(downgraded));
    environment::setCAInfo("");
    EXPECT_NE(downgraded->getError(), IResponse::NoError);
    EXPECT_TRUE(plain.requests().empty());
}

} // namespace
} // namespace F2::core::http::curl
