#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "mv/io/network/HttpListener.h"

namespace F2::io {
namespace {

using namespace std::chrono_literals;

// A client on 127.0.0.1: sends the bytes, then reads the answer until the server closes.
std::string exchange(std::uint16_t port, const std::string& request, std::chrono::milliseconds pause = 0ms)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return "connect failed";
    }
    std::this_thread::sleep_for(pause);
    size_t sent = 0;
    while (sent < request.size()) {
        const auto count = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (count <= 0)
            break;
        sent += static_cast<size_t>(count);
    }
    std::string answer;
    char buffer[4096];
    for (;;) {
        const auto got = ::recv(fd, buffer, sizeof(buffer), 0);
        if (got <= 0)
            break;
        answer.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return answer;
}

class HttpListenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(listener.listen("127.0.0.1", 0, 5));
        port = listener.localPort();
        ASSERT_NE(port, 0);
        listener.GET("/", [this](HttpListener::Context& context) {
            seen = context.request;
            context.response.body = "<html>done</html>";
        });
        listener.POST("/form", [this](HttpListener::Context& context) { seen = context.request; });
        listener.OPTIONS("/", [](HttpListener::Context& context) { context.response.status = 204; });
        listener.GET("/moved", [](HttpListener::Context& context) {
            context.response.status = 302;
            context.response.headers.addHeader("Location", "/");
        });
    }

    // Serves one request sent by a client thread; returns the client's answer.
    std::string serve(const std::string& request, bool expectServed = true)
    {
        auto client = std::async(std::launch::async, [&] { return exchange(port, request); });
        EXPECT_EQ(listener.next(5000), expectServed);
        return client.get();
    }

    HttpListener listener;
    std::uint16_t port = 0;
    HttpListener::Request seen;
};

TEST_F(HttpListenerTest, GetParametersAreSplitBeforeTheyAreDecoded)
{
    const std::string answer = serve("GET /?a=1&b=x%20y&code=ab%26c%3Dd%3D&flag&&state=S1 HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(answer, "HTTP/1.0 200 OK\r\nContent-Length: 17\r\n\r\n<html>done</html>");
    EXPECT_EQ(seen.param("a"), "1");
    EXPECT_EQ(seen.param("b"), "x y");
    EXPECT_EQ(seen.param("code"), "ab&c=d=") << "an encoded & or = belongs to the value";
    EXPECT_TRUE(seen.hasParam("flag"));
    EXPECT_EQ(seen.param("flag"), "");
    EXPECT_EQ(seen.param("c"), "");
    EXPECT_FALSE(seen.hasParam("c"));
    EXPECT_EQ(seen.headers.getHeaderValue("host"), "x");

    EXPECT_TRUE(seen.stateMatches("S1"));
    EXPECT_FALSE(seen.stateMatches("S2"));
    EXPECT_FALSE(seen.stateMatches("S"));
    EXPECT_FALSE(seen.stateMatches(""));
}

TEST_F(HttpListenerTest, PostParametersNeedAFormBody)
{
    const std::string form = "POST /form HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                             "Content-Length: 13\r\n\r\na=1&b=%3D%26x";
    serve(form);
    EXPECT_EQ(seen.param("a"), "1");
    EXPECT_EQ(seen.param("b"), "=&x");
    EXPECT_EQ(seen.body, "a=1&b=%3D%26x");

    serve("POST /form HTTP/1.1\r\nContent-Type: text/plain\r\nContent-Length: 3\r\n\r\na=1");
    EXPECT_FALSE(seen.hasParam("a"));
    EXPECT_EQ(seen.body, "a=1");
}

TEST_F(HttpListenerTest, RoutesAndAnswers)
{
    struct Case {
        const char* request;
        const char* answer;
    };
    const Case cases[] = {
        {"OPTIONS / HTTP/1.1\r\n\r\n", "HTTP/1.0 204 OK\r\n\r\n"},
        {"HEAD / HTTP/1.1\r\n\r\n", "HTTP/1.0 404 OK\r\nContent-Length: 13\r\n\r\n404 Not Found"},
        {"GET /nowhere?a=1 HTTP/1.1\r\n\r\n", "HTTP/1.0 404 OK\r\nContent-Length: 13\r\n\r\n404 Not Found"},
        {"GET /moved HTTP/1.1\r\nConnection: keep-alive\r\n\r\n",
         "HTTP/1.0 302 OK\r\nLocation: /\r\nConnection: close\r\n\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(serve(c.request), c.answer) << c.request;

    listener.setNoRoutHandler([](HttpListener::Context& context) { context.response.status = 410; });
    EXPECT_EQ(serve("PUT /x HTTP/1.1\r\nContent-Length: 0\r\n\r\n"), "HTTP/1.0 410 OK\r\n\r\n");
}

TEST_F(HttpListenerTest, SilentSlowOversizedAndMalformedClientsAreDropped)
{
    listener.setRequestLimits(1024, 300);

    const auto start = std::chrono::steady_clock::now();
    auto silent = std::async(std::launch::async, [&] { return exchange(port, "", 1500ms); });
    EXPECT_FALSE(listener.next(5000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1200ms) << "a silent client must not hold the listener";
    EXPECT_EQ(silent.get(), "");

    EXPECT_EQ(serve("GET /?" + std::string(2000, 'a') + " HTTP/1.1\r\n\r\n", false), "");
    EXPECT_EQ(serve("NOT HTTP AT ALL\r\n\r\n", false), "");

    // The limits leave room for an ordinary request.
    EXPECT_EQ(serve("GET /?a=1 HTTP/1.1\r\n\r\n"), "HTTP/1.0 200 OK\r\nContent-Length: 17\r\n\r\n<html>done</html>");
}

TEST_F(HttpListenerTest, NextWaitsForAClientOnlyAsLongAsAsked)
{
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(listener.next(100));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, 90ms);
    EXPECT_LT(waited, 2s);

    auto client = std::async(std::launch::async, [&] { return exchange(port, "GET / HTTP/1.0\r\n\r\n", 100ms); });
    EXPECT_TRUE(listener.next(-1));
    EXPECT_EQ(client.get(), "HTTP/1.0 200 OK\r\nContent-Length: 17\r\n\r\n<html>done</html>");
}

TEST(HttpListenerSetupTest, ListensOnLoopbackOnly)
{
    HttpListener listener;
    EXPECT_FALSE(listener.next(0)) << "not listening yet";
    EXPECT_FALSE(listener.listen("0.0.0.0", 0, 5));
    EXPECT_FALSE(listener.listen("not an address", 0, 5));
    EXPECT_TRUE(listener.listen("127.0.0.1", 0, 5));

    const std::string state = HttpListener::generateState();
    EXPECT_EQ(state.size(), 32u);
    EXPECT_NE(state, HttpListener::generateState());
}

TEST(HttpListenerSetupTest, ServesBytesAsTheSocketPathDoes)
{
    HttpListener listener;
    listener.GET("/", [](HttpListener::Context& context) { context.response.body = context.request.param("q"); });
    EXPECT_EQ(listener.serveBytes("GET /?q=hi HTTP/1.1\r\n\r\n"), "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nhi");
    EXPECT_EQ(listener.serveBytes("GET /?q=hi HTTP/1.1\r\n"), "") << "incomplete";
    EXPECT_EQ(listener.serveBytes("\x01\x02"), "");
}

} // namespace
} // namespace F2::io
