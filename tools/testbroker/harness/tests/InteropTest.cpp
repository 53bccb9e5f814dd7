// The project's HTTP request manager and WebSocket against the loopback broker, over plain
// http/ws and over https/wss with the test authority given the way "ca-file" gives it.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <rapidjson/document.h>

#include "TestBroker.h"
#include "f2/core/http/CookieJar.h"
#include "f2/core/http/HTTPCache.h"
#include "f2/core/http/curl/CurlEnvironment.h"
#include "f2/core/http/curl/CurlRequestManager.h"
#include "f2/core/websocket/WebSocket.h"
#include "f2/core/websocket/tests/WebSocketClientFixture.h"
#include "mv/io/ByteArray.h"

namespace {

using namespace std::chrono_literals;
using F2::WebSocket;
using F2::core::http::CookieJar;
using F2::core::http::HTTPCache;
using F2::core::http::IResponse;
using F2::core::http::Request;
using F2::core::http::URL;
using F2::core::http::curl::CurlRequestManager;
using kestrel::testbroker::Options;
using kestrel::testbroker::TestBroker;
namespace environment = F2::core::http::curl::environment;

bool waitFinished(const std::shared_ptr<IResponse>& response)
{
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (!response->isFinished()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

std::string bodyOf(const std::shared_ptr<IResponse>& response)
{
    const F2::io::ByteArray bytes = response->readAll();
    return std::string(bytes.data(), bytes.size());
}

rapidjson::Document parse(const std::string& text)
{
    rapidjson::Document d;
    d.Parse(text.c_str());
    return d;
}

class TempDir {
public:
    TempDir()
    {
        char pattern[] = "/tmp/testbroker-interop-XXXXXX";
        m_path = mkdtemp(pattern) ? pattern : "";
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// What the application does with "ca-file": the HTTP layer and every new WebSocket trust it.
void trustOnly(const std::string& caFile)
{
    environment::setCAInfo(caFile);
    WebSocket::setDefaultCaBundle(caFile);
}

class InteropTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        Options options;
        options.tls = GetParam();
        broker = TestBroker::start(options);
        ASSERT_TRUE(broker);
        trustOnly(broker->caFile());
        cache = std::make_unique<HTTPCache>(dir.path());
        manager = std::make_unique<CurlRequestManager>(&jar, cache.get(), std::vector<std::string>{}, 2);
    }
    void TearDown() override
    {
        manager.reset();
        trustOnly("");
    }

    // Logs in through the request manager; returns the session id.
    std::string login()
    {
        Request request{URL(broker->httpBase() + "/auth/api/v2/login")};
        request.setHeader("Content-Type", "application/json");
        auto response = manager->postRequest(
            request, F2::io::ByteArray::fromString(R"({"identifier":"trader@kestrel.test","password":"loopback-pass-1"})"));
        EXPECT_TRUE(waitFinished(response));
        EXPECT_EQ(response->getError(), IResponse::NoError) << response->getErrorString();
        const auto doc = parse(bodyOf(response));
        if (!doc.IsObject() || !doc.HasMember("ssid"))
            return {};
        return doc["ssid"].GetString();
    }

    TempDir dir;
    CookieJar jar;
    std::unique_ptr<HTTPCache> cache;
    std::unique_ptr<CurlRequestManager> manager;
    std::unique_ptr<TestBroker> broker;
};

TEST_P(InteropTest, ConfigurationNamesTheBrokersOwnAddress)
{
    auto response = manager->getRequest(Request{URL(broker->httpBase() + "/api/configuration")});
    ASSERT_TRUE(waitFinished(response));
    ASSERT_EQ(response->getError(), IResponse::NoError) << response->getErrorString();
    EXPECT_EQ(response->getHTTPCode(), 200);
    const auto doc = parse(bodyOf(response));
    ASSERT_TRUE(doc.IsObject());
    EXPECT_TRUE(doc["isSuccessful"].GetBool());
    EXPECT_EQ(std::string(doc["result"]["socket_url"].GetString()), broker->wsUrl());
    EXPECT_EQ(std::string(doc["result"]["hosts"]["auth"].GetString()), broker->httpBase() + "/auth/");
}

TEST_P(InteropTest, LoginCookieGoesBackOnTheTokenRequest)
{
    const std::string ssid = login();
    ASSERT_FALSE(ssid.empty());
    bool found = false;
    for (const auto& cookie : jar.cookiesForURL(URL(broker->httpBase() + "/auth/api/v2/login/token")))
        found = found || (cookie.getName() == "ssid" && cookie.getValue() == ssid);
    EXPECT_TRUE(found) << "the jar keeps the ssid cookie of a host with a port";

    auto response = manager->postRequest(Request{URL(broker->httpBase() + "/auth/api/v2/login/token")},
                                         F2::io::ByteArray());
    ASSERT_TRUE(waitFinished(response));
    EXPECT_EQ(response->getHTTPCode(), 200);
    const auto doc = parse(bodyOf(response));
    ASSERT_TRUE(doc.IsObject());
    EXPECT_EQ(std::string(doc["code"].GetString()), "success");
    EXPECT_TRUE(doc.HasMember("token"));
    const auto entry = broker->waitFor("POST /auth/api/v2/login/token", 5s);
    ASSERT_TRUE(entry);
    const auto traced = parse(*entry);
    ASSERT_TRUE(traced["headers"].HasMember("Cookie"));
    EXPECT_NE(std::string(traced["headers"]["Cookie"].GetString()).find("ssid=" + ssid), std::string::npos);
}

TEST_P(InteropTest, SocketSignsInAndMovesLargeFramesBothWays)
{
    const std::string ssid = login();
    ASSERT_FALSE(ssid.empty());
    // The recorder outlives the socket, whose teardown still reports its last state to it.
    F2::testing::WebSocketRecorder recorder;
    WebSocket socket;
    recorder.attach(socket);
    socket.setCompression(true);
    ASSERT_TRUE(socket.connect(broker->wsUrl()));
    ASSERT_TRUE(recorder.waitForState(WebSocket::OPEN)) << socket.getErrorText();
    ASSERT_TRUE(recorder.waitForMessages(2));
    {
        std::lock_guard<std::mutex> lock(recorder.mutex);
        EXPECT_NE(recorder.messages[0].data.find(R"("name":"front")"), std::string::npos);
        EXPECT_NE(recorder.messages[1].data.find(R"("name":"timeSync")"), std::string::npos);
    }
    const auto opened = broker->waitFor("ws-open", 5s);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(parse(*opened)["deflate"].GetBool()) << "permessage-deflate was negotiated";

    ASSERT_TRUE(socket.sendText(R"({"name":"authenticate","request_id":"a1","local_time":1,"msg":{"ssid":")" + ssid +
                                R"(","protocol":3,"session_id":"","client_session_id":"c1"}})"));
    const auto auth = broker->waitFor("authenticated", 5s);
    ASSERT_TRUE(auth);
    EXPECT_TRUE(parse(*auth)["frame"]["msg"].GetBool());

    // 100 KB out: a command the broker does not know, traced whole.
    const std::string big(100 * 1024, 'k');
    ASSERT_TRUE(socket.sendText(R"({"name":"sendMessage","request_id":"b1","local_time":1,"msg":{"name":"big-frame","body":{"data":")" +
                                big + R"("}}})"));
    const auto in = broker->waitFor("big-frame", 5s);
    ASSERT_TRUE(in);
    EXPECT_EQ(std::string(parse(*in)["frame"]["msg"]["body"]["data"].GetString()).size(), big.size());

    // 100 KB in: a push the control port asks for.
    broker->inject(R"({"action":"push","name":"big-push","msg":{"data":")" + big + R"("}})");
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    bool received = false;
    while (!received && std::chrono::steady_clock::now() < deadline) {
        {
            std::lock_guard<std::mutex> lock(recorder.mutex);
            for (const auto& m : recorder.messages)
                received = received || (m.data.find("big-push") != std::string::npos && m.data.size() > big.size());
        }
        if (!received)
            std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(received);
    socket.close();
}

TEST_P(InteropTest, BrokersCloseCodeComesBack)
{
    // The recorder outlives the socket, whose teardown still reports its last state to it.
    F2::testing::WebSocketRecorder recorder;
    WebSocket socket;
    recorder.attach(socket);
    ASSERT_TRUE(socket.connect(broker->wsUrl()));
    ASSERT_TRUE(recorder.waitForState(WebSocket::OPEN)) << socket.getErrorText();
    broker->inject(R"({"action":"close","code":4001})");
    ASSERT_TRUE(recorder.waitForState(WebSocket::CLOSED));
    EXPECT_EQ(socket.getLastError(), 0) << socket.getErrorText();
    const auto closed = broker->waitFor("ws-close", 5s);
    ASSERT_TRUE(closed);
    EXPECT_EQ(parse(*closed)["code_sent"].GetInt(), 4001);
}

INSTANTIATE_TEST_SUITE_P(PlainAndTls, InteropTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Tls" : "Plain"; });

// Each certificate the client must refuse fails both stacks with a certificate error.
class RefusedCertificateTest : public ::testing::TestWithParam<const char*> {};

TEST_P(RefusedCertificateTest, BothStacksRefuse)
{
    Options options;
    options.tls = true;
    options.certificate = GetParam();
    auto broker = TestBroker::start(options);
    ASSERT_TRUE(broker);
    trustOnly(TestBroker::certificateDir() + "/ca.crt");

    TempDir dir;
    CookieJar jar;
    HTTPCache cache(dir.path());
    {
        CurlRequestManager manager(&jar, &cache, {}, 1);
        auto response = manager.getRequest(Request{URL(broker->httpBase() + "/api/configuration")});
        ASSERT_TRUE(waitFinished(response));
        EXPECT_EQ(response->getError(), IResponse::SSLHandshakeFailed) << response->getErrorString();
    }
    // The recorder outlives the socket, whose teardown still reports its last state to it.
    F2::testing::WebSocketRecorder recorder;
    WebSocket socket;
    recorder.attach(socket);
    ASSERT_TRUE(socket.connect(broker->wsUrl()));
    ASSERT_TRUE(recorder.waitForState(WebSocket::CLOSED));
    EXPECT_EQ(socket.getLastError(), 1);
    EXPECT_NE(socket.getErrorText().find("SSL"), std::string::npos) << socket.getErrorText();
    trustOnly("");
}

INSTANTIATE_TEST_SUITE_P(Refused, RefusedCertificateTest, ::testing::Values("bad-other", "bad-expired", "bad-name"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             name.erase(0, 4);
                             return name;
                         });

} // namespace
