#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <strings.h>
#include <thread>

#include <fmt/format.h>

#include "f2/core/http/curl/testing/ScriptedServer.h"
#include "f2/core/http/CookieJar.h"
#include "f2/core/http/HTTPCache.h"
#include "f2/core/http/curl/CurlEnvironment.h"
#include "f2/core/http/curl/CurlRequestManager.h"
#include "mv/io/File.h"

namespace F2::core::http::curl {
namespace {

using testing::Action;
using testing::ReceivedRequest;
using testing::ScriptedServer;
using testing::TempDir;

bool waitFinished(const std::shared_ptr<IResponse>& response, int timeoutMs = 10000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!response->isFinished()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::string bodyOf(const std::shared_ptr<IResponse>& response)
{
    const io::ByteArray bytes = response->readAll();
    return std::string(bytes.data(), bytes.size());
}

// Counts the notifications a response gives.
struct Observer {
    std::atomic<int> finished{0};
    std::atomic<int> errors{0};
    std::atomic<int> lastError{-1};

    void attach(const std::shared_ptr<IResponse>& response)
    {
        response->addFinishedCallback([this](IResponse*) { ++finished; });
        response->addErrorCallback([this](IResponse*, IResponse::NetworkError error) {
            ++errors;
            lastError = error;
        });
    }
};

class CurlExchangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cache = std::make_unique<HTTPCache>(dir.path());
        manager = std::make_unique<CurlRequestManager>(&jar, cache.get(), std::vector<std::string>{}, 2);
    }

    TempDir dir;
    CookieJar jar;
    std::unique_ptr<HTTPCache> cache;
    std::unique_ptr<CurlRequestManager> manager;
};

TEST_F(CurlExchangeTest, GetDeliversStatusHeadersAndBody)
{
    ScriptedServer server([](const ReceivedRequest&) {
        return Action::response(200, "hello", {{"X-Answer", "42"}, {"Content-Type", "text/plain"}});
    });
    Request request{URL(server.url("/path?secret=1"))};
    request.setHeader("X-Client", "kestrel");
    auto response = manager->getRequest(request);
    Observer observer;
    observer.attach(response);
    ASSERT_TRUE(waitFinished(response));

    EXPECT_EQ(response->getError(), IResponse::NoError);
    EXPECT_EQ(response->getHTTPCode(), 200);
    EXPECT_TRUE(response->headersReceived());
    EXPECT_EQ(response->getHeader("x-answer"), "42");
    EXPECT_EQ(bodyOf(response), "hello");
    EXPECT_EQ(observer.finished, 1);
    EXPECT_EQ(observer.errors, 0);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/path?secret=1");
    EXPECT_EQ(requests[0].header("X-Client"), "kestrel");
    EXPECT_NE(requests[0].header("User-Agent").find("Mozilla/5.0"), std::string::npos);
    // The traffic name never carries the query.
    EXPECT_EQ(std::static_pointer_cast<CurlResponse>(response)->getRequestName(), "GET /path");
}

TEST_F(CurlExchangeTest, PostByteArraySendsContentLengthAndNoExpect)
{
    ScriptedServer server([](const ReceivedRequest& request) { return Action::response(201, "got " + request.body); });
    const auto body = io::ByteArray::fromString("name=value&x=1");
    auto response = manager->postRequest(Request{URL(server.url("/submit"))}, body);
    ASSERT_TRUE(waitFinished(response));
    EXPECT_EQ(response->getHTTPCode(), 201);
    EXPECT_EQ(bodyOf(response), "got name=value&x=1");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].header("Content-Length"), std::to_string(body.size()));
    EXPECT_FALSE(requests[0].hasHeader("Transfer-Encoding"));
    EXPECT_FALSE(requests[0].hasHeader("Expect"));
}

// A device that can only be read forward.
class SequentialDevice : public io::IODevice {
public:
    explicit SequentialDevice(std::string data) : m_data(std::move(data)) {}
    bool open(const std::string&, OpenMode, bool) override { return true; }
    bool isOpen() const override { return true; }
    bool isSequential() const override { return true; }

protected:
    std::int64_t readData(char* buffer, std::int64_t count) override
    {
        const auto take = std::min<std::int64_t>(count, static_cast<std::int64_t>(m_data.size() - m_position));
        std::copy_n(m_data.data() + m_position, take, buffer);
        m_position += static_cast<size_t>(take);
        return take;
    }
    std::int64_t writeData(const char*, std::int64_t) override { return 0; }
    void closeDevice() override {}

private:
    std::string m_data;
    size_t m_position = 0;
};

TEST_F(CurlExchangeTest, PutFromSequentialDeviceIsChunked)
{
    ScriptedServer server([](const ReceivedRequest&) { return Action::response(200, "ok"); });
    SequentialDevice device(std::string(40000, 'q'));
    auto response = manager->putRequest(Request{URL(server.url("/upload"))}, &device);
    ASSERT_TRUE(waitFinished(response));
    EXPECT_EQ(response->getError(), IResponse::NoError);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "PUT");
    EXPECT_TRUE(requests[0].chunked);
    EXPECT_EQ(requests[0].body, std::string(40000, 'q'));
}

TEST_F(CurlExchangeTest, MultipartPartsCarryTheirHeaders)
{
    ScriptedServer server([](const ReceivedRequest&) { return Action::response(200, "ok"); });
    MultiPartData parts;
    MultiPartData::Part part;
    part.setContentType("application/octet-stream");
    part.setContentDisposition("form-data; name=\"file\"; filename=\"a.bin\"");
    part.setBody(io::ByteArray::fromString("PAYLOAD"));
    parts.append(part);
    auto response = manager->postRequest(Request{URL(server.url("/form"))}, &parts);
    ASSERT_TRUE(waitFinished(response));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].header("Content-Type").find("multipart/form-data"), std::string::npos);
    EXPECT_NE(requests[0].body.find("filename=\"a.bin\""), std::string::npos);
    EXPECT_NE(requests[0].body.find("PAYLOAD"), std::string::npos);
}

TEST_F(CurlExchangeTest, ChunkedBodyLargerThanOneBlockArrivesWhole)
{
    std::string body;
    for (int i = 0; i < 100000; ++i)
        body += static_cast<char>('a' + i % 26);
    ScriptedServer server([&](const ReceivedRequest&) {
        Action action;
        action.bytes = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
        for (size_t offset = 0; offset < body.size(); offset += 7000) {
            const std::string piece = body.substr(offset, 7000);
            action.bytes += fmt::format("{:x}\r\n{}\r\n", piece.size(), piece);
        }
        action.bytes += "0\r\n\r\n";
        return action;
    });
    auto response = manager->getRequest(Request{URL(server.url("/big"))});
    ASSERT_TRUE(waitFinished(response));
    EXPECT_EQ(response->getError(), IResponse::NoError);
    EXPECT_EQ(response->availableBytes(), static_cast<int64_t>(body.size()));
    EXPECT_EQ(bodyOf(response), body);
}

TEST_F(CurlExchangeTest, EarlyCloseIsRemoteHostClosed)
{
    ScriptedServer server([](const ReceivedRequest&) {
        Action action;
        action.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nonly a little";
        action.closeAfter = true;
        return action;
    });
    auto response = manager->getRequest(Request{URL(server.url("/cut"))});
    Observer observer;
    observer.attach(response);
    ASSERT_TRUE(waitFinished(response));
    EXPECT_EQ(response->getError(), IResponse::RemoteHostClosed);
    EXPECT_EQ(observer.errors, 1);
    EXPECT_EQ(observer.finished, 1);
    EXPECT_FALSE(response->getErrorString().empty());
    // A broken answer leaves nothing in the cache.
    EXPECT_FALSE(cache->hasCachedItem(response->getURL().getURI(), cache->getPreferredCacheLocation(response->getURL())));
}

TEST_F(CurlExchangeTest, ConnectTimeoutIsTimeout)
{
    testing::BlackHoleListener hole;
    Request request{URL(fmt::format("http://127.0.0.1:{}/", hole.port()))};
    request.setConnectionTimeout(300);
    auto response = manager->getRequest(request);
    ASSERT_TRUE(waitFinished(response));
    EXPECT_EQ(response->getError(), IResponse::Timeout);
}

TEST_F(CurlExchangeTest, RedirectsFollowUpToTheLimit)
{
    ScriptedServer server([&](const ReceivedRequest& request) {
        if (request.target == "/final")
            return Action::response(200, "arrived");
        const int hop = std::atoi(request.target.c_str() + 1);
        return Action::response(302, "", {{"Location", fmt::format("/{}", hop + 1)}, {"Content-Length", "0"}});
    });
    struct Case {
        uint32_t maxRedirects;
        IResponse::NetworkError error;
        int code;
        size_t requests;
    };
    const Case cases[] = {
        {0, IResponse::NoError, 302, 1},           // not followed
        {3, IResponse::TooManyRedirects, 302, 4}, // an endless chain stops at the limit
    };
    size_t seen = 0;
    for (const auto& c : cases) {
        Request request{URL(server.url("/0"))};
        request.setMaxRedirects(c.maxRedirects);
        // Run here, after the observer is attached: one attached after the end would be
        // replayed the finished notification whatever the outcome.
        auto response = std::make_shared<CurlResponse>(request);
        Observer observer;
        observer.attach(response);
        response->perform(CurlResponse::GET, &jar, cache.get());
        EXPECT_EQ(response->getError(), c.error) << c.maxRedirects;
        EXPECT_EQ(response->getHTTPCode(), c.code) << c.maxRedirects;
        EXPECT_EQ(server.requests().size() - seen, c.requests) << c.maxRedirects;
        seen = server.requests().size();
        // Too many redirects is an error of its own: reported once, and the exchange finishes.
        EXPECT_EQ(observer.finished, 1);
        EXPECT_EQ(observer.errors, c.error == IResponse::NoError ? 0 : 1);
        if (c.error != IResponse::NoError) {
            EXPECT_EQ(observer.lastError, c.error);
        }
    }
}

TEST_F(CurlExchangeTest, RedirectToAnotherProtocolIsRefused)
{
    ScriptedServer server([](const ReceivedRequest&) {
        return Action::response(302, "", {{"Location", "ftp://127.0.0.1/file"}, {"Content-Length", "0"}});
    });
    Request request{URL(server.url("/"))};
    request.setMaxRedirects(5);
    auto response = manager->getRequest(request);
    ASSERT_TRUE(waitFinished(response));
    EXPECT_NE(response->getError(), IResponse::NoError);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(CurlExchangeTest, StaleCopyIsRevalidatedAndServedOn304)
{
    std::atomic<int> phase{0};
    ScriptedServer server([&](const ReceivedRequest& request) {
        switch (phase.load()) {
        case 0:
            return Action::response(200, "cached body", {{"ETag", "\"v1\""}, {"Cache-Control", "no-cache"}});
        case 1:
            // An error page must not replace the stored copy.
            return Action::response(500, "server error page");
        default:
            if (request.header("If-None-Match") == "\"v1\"")
                return Action::response(304, "", {{"Content-Length", "0"}});
            return Action::response(200, "unexpected");
        }
    });
    const Request request{URL(server.url("/doc"))};
    auto first = manager->getRequest(request);
    ASSERT_TRUE(waitFinished(first));
    ASSERT_EQ(bodyOf(first), "cached body");
    ASSERT_TRUE(cache->hasCachedItem(request.getURL().getURI(), cache->getPreferredCacheLocation(request.getURL())));

    phase = 1;
    auto failed = manager->getRequest(request);
    ASSERT_TRUE(waitFinished(failed));
    EXPECT_EQ(failed->getError(), IResponse::HTTPError);
    EXPECT_EQ(bodyOf(failed), "server error page");

    phase = 2;
    auto revalidated = manager->getRequest(request);
    Observer observer;
    observer.attach(revalidated);
    ASSERT_TRUE(waitFinished(revalidated));
    EXPECT_EQ(revalidated->getError(), IResponse::NoError);
    EXPECT_EQ(revalidated->getHTTPCode(), 304);
    EXPECT_EQ(revalidated->availableBytes(), 11);
    EXPECT_EQ(bodyOf(revalidated), "cached body");
    EXPECT_EQ(observer.finished, 1);
    EXPECT_EQ(server.requests().back().header("If-None-Match"), "\"v1\"");

    // Force-disable caching: no validators go out.
    Request uncached = request;
    uncached.setForceDisableCaching(true);
    auto plain = manager->getRequest(uncached);
    ASSERT_TRUE(waitFinished(plain));
    EXPECT_FALSE(server.requests().back().hasHeader("If-None-Match"));
}

TEST_F(CurlExchangeTest, FreshCopyIsServedWithoutTraffic)
{
    ScriptedServer server(
        [](const ReceivedRequest&) { return Action::response(200, "fresh", {{"Cache-Control", "max-age=600"}}); });
    const Request request{URL(server.url("/fresh"))};
    auto first = manager->getRequest(request);
    ASSERT_TRUE(waitFinished(first));
    ASSERT_EQ(server.requests().size(), 1u);

    auto second = manager->getRequest(request);
    EXPECT_TRUE(second->isFinished());
    int calls = 0;
    EXPECT_EQ(second->addFinishedCallback([&](IResponse*) { ++calls; }), 0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(bodyOf(second), "fresh");
    EXPECT_EQ(second->getHTTPCode(), 0);
    EXPECT_EQ(server.requests().size(), 1u);

    // A request that forbids caching goes to the wire even with a fresh copy at hand.
    Request forced = request;
    forced.setForceDisableCaching(true);
    auto third = manager->getRequest(forced);
    ASSERT_TRUE(waitFinished(third));
    EXPECT_EQ(third->getHTTPCode(), 200);
    EXPECT_EQ(bodyOf(third), "fresh");
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(CurlExchangeTest, DamagedCopyIsFetchedAgainInsteadOfServedOn304)
{
    ScriptedServer server([&](const ReceivedRequest& request) {
        if (request.hasHeader("If-None-Match"))
            return Action::response(304, "", {{"Content-Length", "0"}});
        return Action::response(200, "the real body", {{"ETag", "\"v1\""}, {"Cache-Control", "no-cache"}});
    });
    const Request request{URL(server.url("/doc"))};
    auto first = manager->getRequest(request);
    ASSERT_TRUE(waitFinished(first));
    ASSERT_EQ(bodyOf(first), "the real body");
    // Same size, other bytes: only the checksum tells.
    const std::string location = cache->getPreferredCacheLocation(request.getURL());
    ASSERT_TRUE(io::File::save(location, "the fake body", 13));

    auto second = manager->getRequest(request);
    Observer observer;
    observer.attach(second);
    ASSERT_TRUE(waitFinished(second));
    EXPECT_EQ(second->getError(), IResponse::NoError);
    EXPECT_EQ(second->getHTTPCode(), 200);
    EXPECT_EQ(bodyOf(second), "the real body");
    EXPECT_EQ(observer.finished, 1);
    EXPECT_EQ(observer.errors, 0);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_TRUE(requests[1].hasHeader("If-None-Match"));
    EXPECT_FALSE(requests[2].hasHeader("If-None-Match"));
    EXPECT_FALSE(requests[2].hasHeader("If-Modified-Since"));
    EXPECT_TRUE(cache->hasIntactItem(request.getURL().getURI(), location));
}

TEST_F(CurlExchangeTest, ServerStallingAfterItsHeadersTimesOut)
{
    environment::setLowSpeedLimit(100, 1);
    ScriptedServer server([](const ReceivedRequest&) {
        // Headers and a first few bytes, then nothing more on an open connection.
        Action action;
        action.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\nabc";
        return action;
    });
    auto response = manager->getRequest(Request{URL(server.url("/stall"))});
    Observer observer;
    observer.attach(response);
    const bool finished = waitFinished(response, 20000);
    environment::setLowSpeedLimit(1, 60);
    ASSERT_TRUE(finished);
    EXPECT_EQ(response->getError(), IResponse::Timeout);
    EXPECT_EQ(observer.errors, 1);
}

TEST_F(CurlExchangeTest, CookiesGoToTheJarAndBackOut)
{
    ScriptedServer server([](const ReceivedRequest& request) {
        if (request.target == "/login")
            return Action::response(200, "in", {{"Set-Cookie", "session=abc; Path=/"}});
        if (request.target == "/missing")
            return Action::response(404, "no", {{"Set-Cookie", "bad=1; Path=/"}});
        return Action::response(200, "echo");
    });
    Cookie preset("pref", "x1");
    preset.setDomain("127.0.0.1");
    jar.setCookie(preset);

    auto login = manager->getRequest(Request{URL(server.url("/login"))});
    ASSERT_TRUE(waitFinished(login));
    auto missing = manager->getRequest(Request{URL(server.url("/missing"))});
    ASSERT_TRUE(waitFinished(missing));
    EXPECT_EQ(missing->getError(), IResponse::HTTPError);

    auto next = manager->getRequest(Request{URL(server.url("/next"))});
    ASSERT_TRUE(waitFinished(next));
    const std::string sent = server.requests().back().header("Cookie");
    EXPECT_NE(sent.find("session=abc"), std::string::npos) << sent;
    EXPECT_NE(sent.find("pref=x1"), std::string::npos) << sent;
    EXPECT_EQ(sent.find("bad=1"), std::string::npos) << sent;

    Request quiet{URL(server.url("/quiet"))};
    quiet.setSuppressCredentials(true);
    auto anonymous = manager->getRequest(quiet);
    ASSERT_TRUE(waitFinished(anonymous));
    EXPECT_FALSE(server.requests().back().hasHeader("Cookie"));
}

TEST_F(CurlExchangeTest, CookieValuesGoBackAsReceivedAndRedirectHopsObeyTheJar)
{
    ScriptedServer server([](const ReceivedRequest& request) {
        if (request.target == "/a/start")
            return Action::response(302, "", {{"Location", "/b/hop"}, {"Content-Length", "0"}});
        if (request.target == "/b/hop")
            return Action::response(302, "", {{"Location", "/api/land"},
                                              {"Content-Length", "0"},
                                              {"Set-Cookie", "t=ab/c+d==; Path=/"},
                                              {"Set-Cookie", "secret=s1; Path=/; Secure"},
                                              {"Set-Cookie", "wide=w; Domain=co.uk; Path=/"},
                                              {"Set-Cookie", "scoped=p"}});
        return Action::response(200, "ok");
    });
    Request request{URL(server.url("/a/start"))};
    request.setMaxRedirects(5);
    auto response = manager->getRequest(request);
    ASSERT_TRUE(waitFinished(response));
    ASSERT_EQ(response->getError(), IResponse::NoError);
    ASSERT_EQ(server.requests().size(), 3u);
    // No hop sent cookies the jar had not approved before the exchange (it held none).
    for (const auto& hop : server.requests())
        EXPECT_FALSE(hop.hasHeader("Cookie")) << hop.target << ": " << hop.header("Cookie");

    // The hop's cookies went into the jar, judged against the hop's own URL: the Secure one
    // (over http) and the one for a public suffix are refused, the one without a Path is
    // scoped to the hop's directory.
    const auto atRoot = jar.cookiesForURL(URL(server.url("/")));
    ASSERT_EQ(atRoot.size(), 1u);
    EXPECT_EQ(atRoot[0].getName(), "t");
    const auto underB = jar.cookiesForURL(URL(server.url("/b/x")));
    ASSERT_EQ(underB.size(), 2u);
    EXPECT_EQ(underB[1].getName(), "scoped");
    EXPECT_EQ(underB[1].getPath(), "/b");

    auto next = manager->getRequest(Request{URL(server.url("/b/x"))});
    ASSERT_TRUE(waitFinished(next));
    const auto requests = server.requests();
    EXPECT_EQ(requests.back().header("Cookie"), "t=ab/c+d==; scoped=p");
    // Only one Cookie header ever goes out (the library adds none of its own).
    for (const auto& seen : requests) {
        int cookieHeaders = 0;
        for (const auto& header : seen.headers)
            cookieHeaders += strcasecmp(header.first.c_str(), "Cookie") == 0;
        EXPECT_LE(cookieHeaders, 1);
    }
}

TEST_F(CurlExchangeTest, ConfiguredProxyCarriesTheRequest)
{
    // The scripted server plays the proxy: it receives the absolute address of a host that
    // does not exist, and answers for it.
    ScriptedServer proxy([](const ReceivedRequest& request) {
        return Action::response(200, "via proxy " + request.target);
    });
    environment::setProxy(fmt::format("http://127.0.0.1:{}", proxy.port()));
    auto response = manager->getRequest(Request{URL("http://origin.example.invalid/data?x=1")});
    const bool finished = waitFinished(response);
    environment::setProxy("");
    ASSERT_TRUE(finished);
    EXPECT_EQ(response->getError(), IResponse::NoError);
    EXPECT_EQ(bodyOf(response), "via proxy http://origin.example.invalid/data?x=1");
    ASSERT_EQ(proxy.requests().size(), 1u);
    EXPECT_EQ(proxy.requests()[0].header("Host"), "origin.example.invalid");
}

TEST_F(CurlExchangeTest, DeadKeptAliveConnectionRepeatsAGetOnANewConnection)
{
    ScriptedServer server([](const ReceivedRequest& request) {
        // The first connection answers once and then dies; so does the library's own fresh
        // attempt; the exchange's retry on a new handle gets the answer.
        if (request.connection == 0 && request.indexOnConnection == 0)
            return Action::response(200, "first");
        if (request.connection <= 1)
            return Action::hangUp();
        return Action::response(200, "second");
    });
    const Request request{URL(server.url("/a"))};
    Request uncached = request;
    uncached.setForceDisableCaching(true);
    auto first = manager->getRequest(uncached);
    ASSERT_TRUE(waitFinished(first));
    auto second = manager->getRequest(uncached);
    Observer observer;
    observer.attach(second);
    ASSERT_TRUE(waitFinished(second));
    EXPECT_EQ(second->getError(), IResponse::NoError);
    EXPECT_EQ(bodyOf(second), "second");
    EXPECT_EQ(observer.errors, 0);
    EXPECT_EQ(observer.finished, 1);
    EXPECT_EQ(server.requests().size(), 4u);
}

TEST_F(CurlExchangeTest, DeadKeptAliveConnectionNeverRepeatsAPost)
{
    ScriptedServer server([](const ReceivedRequest& request) {
        if (request.indexOnConnection == 0 && request.connection == 0)
            return Action::response(200, "first");
        return Action::hangUp();
    });
    const Request request{URL(server.url("/pay"))};
    auto first = manager->postRequest(request, io::ByteArray::fromString("one"));
    ASSERT_TRUE(waitFinished(first));
    auto second = manager->postRequest(request, io::ByteArray::fromString("two"));
    Observer observer;
    observer.attach(second);
    ASSERT_TRUE(waitFinished(second));
    EXPECT_NE(second->getError(), IResponse::NoError);
    EXPECT_EQ(observer.errors, 1);
    int posts = 0;
    for (const auto& received : server.requests())
        posts += received.body == "two" ? 1 : 0;
    EXPECT_EQ(posts, 1);
}

TEST_F(CurlExchangeTest, PartialAnswerOnReusedConnectionIsNotRepeated)
{
    ScriptedServer server([](const ReceivedRequest& request) {
        if (request.indexOnConnection == 0 && request.connection == 0)
            return Action::response(200, "first");
        Action action;
        action.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nbroken";
        action.closeAfter = true;
        return action;
    });
    Request request{URL(server.url("/p"))};
    request.setForceDisableCaching(true);
    auto first = manager->getRequest(request);
    ASSERT_TRUE(waitFinished(first));
    auto second = manager->getRequest(request);
    ASSERT_TRUE(waitFinished(second));
    EXPECT_EQ(second->getError(), IResponse::RemoteHostClosed);
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(CurlExchangeTest, AbortDuringTransferCancelsWithoutFinishedNotification)
{
    ScriptedServer server([](const ReceivedRequest&) {
        Action action;
        action.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\nstart";
        return action; // the rest never comes
    });
    auto response = manager->getRequest(Request{URL(server.url("/slow"))});
    Observer observer;
    observer.attach(response);
    std::atomic<bool> sawData{false};
    response->addReadyReadCallback([&](IResponse*) { sawData = true; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!sawData && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(sawData);
    response->abort();
    ASSERT_TRUE(waitFinished(response));
    EXPECT_EQ(response->getError(), IResponse::OperationCancelled);
    EXPECT_EQ(observer.finished, 0);
    int late = 0;
    EXPECT_EQ(response->addFinishedCallback([&](IResponse*) { ++late; }), 0);
    EXPECT_EQ(late, 1);
}

TEST_F(CurlExchangeTest, AbortBeforeTheWorkerRunsSendsNothing)
{
    ScriptedServer server([](const ReceivedRequest&) { return Action::response(200, "x"); });
    auto response = std::make_shared<CurlResponse>(Request{URL(server.url("/never"))});
    Observer observer;
    observer.attach(response);
    response->abort();
    response->perform(CurlResponse::GET, &jar, cache.get());
    EXPECT_EQ(response->getError(), IResponse::OperationCancelled);
    EXPECT_FALSE(response->isFinished());
    EXPECT_EQ(observer.finished + observer.errors, 0);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(CurlExchangeTest, BodyOverTheSizeCapFails)
{
    ScriptedServer server([](const ReceivedRequest&) {
        Action action;
        action.bytes = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
        for (int i = 0; i < 10; ++i)
            action.bytes += fmt::format("{:x}\r\n{}\r\n", 1000, std::string(1000, 'z'));
        action.bytes += "0\r\n\r\n";
        return action;
    });
    environment::setMaxBodySize(4096);
    auto response = manager->getRequest(Request{URL(server.url("/huge"))});
    Observer observer;
    observer.attach(response);
    const bool finished = waitFinished(response);
    environment::setMaxBodySize(512ull * 1024 * 1024);
    ASSERT_TRUE(finished);
    EXPECT_EQ(response->getError(), IResponse::UnknownError);
    EXPECT_LE(response->availableBytes(), 4096);
    EXPECT_EQ(observer.errors, 1);
    EXPECT_EQ(observer.finished, 1);
}

TEST_F(CurlExchangeTest, ErrorStatusKeepsBodyAndReportsOnce)
{
    ScriptedServer server([](const ReceivedRequest&) { return Action::response(404, "not here"); });
    auto response = manager->getRequest(Request{URL(server.url("/gone"))});
    Observer observer;
    observer.attach(response);
    ASSERT_TRUE(waitFinished(response));
    EXPECT_EQ(response->getError(), IResponse::HTTPError);
    EXPECT_EQ(response->getHTTPCode(), 404);
    EXPECT_EQ(bodyOf(response), "not here");
    EXPECT_EQ(observer.errors, 1);
    EXPECT_EQ(observer.lastError, IResponse::HTTPError);
    EXPECT_EQ(observer.finished, 1);
}

TEST_F(CurlExchangeTest, ConnectivityProbeWalksTheAddresses)
{
    ScriptedServer failing([](const ReceivedRequest&) { return Action::response(503, ""); });
    ScriptedServer working([](const ReceivedRequest&) { return Action::response(200, ""); });
    CurlRequestManager probe(&jar, cache.get(),
                             {failing.url("/"), working.url("/"), failing.url("/"), failing.url("/")}, 2);
    std::atomic<int> results{0};
    std::atomic<bool> online{false};
    probe.isOnline([&](bool value) {
        online = value;
        ++results;
    });
    probe.isOnline([&](bool) { ++results; });
    probe.isOnline({});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (results < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(results, 2);
    EXPECT_TRUE(online);
    EXPECT_EQ(failing.requests().size(), 1u);
    EXPECT_EQ(working.requests().size(), 1u);
    EXPECT_EQ(working.requests()[0].method, "HEAD");

    CurlRequestManager dead(&jar, cache.get(), {failing.url("/1"), failing.url("/2"), failing.url("/3"), failing.url("/4")}, 2);
    std::atomic<int> answer{-1};
    dead.isOnline([&](bool value) { answer = value ? 1 : 0; });
    const auto deadline2 = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (answer < 0 && std::chrono::steady_clock::now() < deadline2)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(failing.requests().size(), 5u);
}

TEST(CurlRequestManagerTest, WorkerCountHasAFloorOfFour)
{
    EXPECT_EQ(CurlRequestManager::workerCount(2), 4u);
    EXPECT_EQ(CurlRequestManager::workerCount(4), 4u);
    EXPECT_EQ(CurlRequestManager::workerCount(5), 5u);
    EXPECT_EQ(CurlRequestManager::workerCount(8), 8u);
}

TEST(CurlRequestManagerTest, UrlRewritingAppliesBeforeTheRequest)
{
    ScriptedServer server([](const ReceivedRequest&) { return Action::response(200, "moved"); });
    TempDir dir;
    CookieJar jar;
    HTTPCache cache(dir.path());
    CurlRequestManager manager(&jar, &cache, {}, 1);
    const std::string target = server.url("/real");
    environment::setURLResolver([&](const std::string& url) {
        return url == "http://blocked.invalid/x" ? target : url;
    });
    const Request original{URL("http://blocked.invalid/x")};
    auto response = manager.getRequest(original);
    const bool finished = waitFinished(response);
    environment::setURLResolver({});
    ASSERT_TRUE(finished);
    EXPECT_EQ(bodyOf(response), "moved");
    EXPECT_EQ(response->getURL().getURI(), target);
    EXPECT_EQ(original.getURL().getURI(), "http://blocked.invalid/x");
}

} // namespace
} // namespace F2::core::http::curl
