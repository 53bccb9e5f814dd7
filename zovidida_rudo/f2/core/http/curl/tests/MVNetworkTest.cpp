#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "f2/core/http/curl/testing/ScriptedServer.h"
#include "f2/core/http/CookieJar.h"
#include "f2/core/http/HTTPCache.h"
#include "f2/core/http/curl/CurlEnvironment.h"
#include "f2/core/http/curl/CurlRequestManager.h"
#include "f2/core/http/curl/MVNetwork.h"

namespace F2 {
namespace {

using core::http::curl::testing::Action;
using core::http::curl::testing::ReceivedRequest;
using core::http::curl::testing::ScriptedServer;
using core::http::curl::testing::TempDir;
namespace environment = core::http::curl::environment;

class MVNetworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cache = std::make_unique<core::http::HTTPCache>(dir.path());
        manager = std::make_unique<core::http::curl::CurlRequestManager>(&jar, cache.get(), std::vector<std::string>{}, 2);
        environment::setRequestManager(manager.get());
    }
    void TearDown() override
    {
        environment::setRequestManager(nullptr);
        environment::setMainHost("https:", "");
    }

    template <typename Predicate>
    static bool waitFor(Predicate predicate)
    {
        for (int i = 0; i < 2000 && !predicate(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return predicate();
    }

    TempDir dir;
    core::http::CookieJar jar;
    std::unique_ptr<core::http::HTTPCache> cache;
    std::unique_ptr<core::http::curl::CurlRequestManager> manager;
    MVNetwork network;
};

TEST_F(MVNetworkTest, ErrorPagesAreNotContentAndTheStatusIsPassedOn)
{
    ScriptedServer server([](const ReceivedRequest& request) {
        if (request.target == "/ok")
            return Action::response(200, "content");
        return Action::response(404, "error page");
    });
    std::atomic<bool> done{false};
    std::string text = "unset";
    network.getRequest(server.url("/x"), [&](std::string body) {
        text = std::move(body);
        done = true;
    }, {{"X-B", "2"}, {"X-A", "1"}});
    ASSERT_TRUE(waitFor([&] { return done.load(); }));
    EXPECT_EQ(text, "");

    struct Seen {
        std::atomic<bool> done{false};
        int status = -1;
        std::string text;
    };
    Seen missing, found, unreachable;
    const auto into = [](Seen& seen) {
        return [&seen](int status, std::string body) {
            seen.status = status;
            seen.text = std::move(body);
            seen.done = true;
        };
    };
    network.getRequestWithStatus(server.url("/x"), into(missing));
    network.getRequestWithStatus(server.url("/ok"), into(found));
    network.getRequestWithStatus("http://127.0.0.1:1/", into(unreachable));
    ASSERT_TRUE(waitFor([&] { return missing.done && found.done && unreachable.done; }));
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.text, "error page");
    EXPECT_EQ(found.status, 200);
    EXPECT_EQ(found.text, "content");
    EXPECT_EQ(unreachable.status, 0);
    const auto request = server.requests().at(0);
    size_t a = 0;
    size_t b = 0;
    for (size_t i = 0; i < request.headers.size(); ++i) {
        if (request.headers[i].first == "X-A")
            a = i;
        if (request.headers[i].first == "X-B")
            b = i;
    }
    EXPECT_LT(a, b);
}

TEST_F(MVNetworkTest, PostFileSendsTheBaseNameAndReportsStatus)
{
    ScriptedServer server([](const ReceivedRequest&) { return Action::response(201, "stored"); });
    const std::string path = dir.path() + "report.final.txt";
    std::ofstream(path) << "file content";
    std::atomic<bool> done{false};
    int status = -1;
    std::string text;
    network.postFile(server.url("/upload"), path, [&](int code, std::string body) {
        status = code;
        text = std::move(body);
        done = true;
    }, {});
    ASSERT_TRUE(waitFor([&] { return done.load(); }));
    EXPECT_EQ(status, 201);
    EXPECT_EQ(text, "stored");
    const auto request = server.requests().at(0);
    EXPECT_NE(request.body.find("filename=\"report.final.txt\""), std::string::npos);
    EXPECT_NE(request.body.find("file content"), std::string::npos);
}

TEST_F(MVNetworkTest, PostFileEscapesTheFileName)
{
    ScriptedServer server([](const ReceivedRequest&) { return Action::response(201, "stored"); });
    const std::string path = dir.path() + "a\"b\r\nX-Injected: 1.txt";
    std::ofstream(path) << "file content";
    std::atomic<bool> done{false};
    network.postFile(server.url("/upload"), path, [&](int, std::string) { done = true; }, {});
    ASSERT_TRUE(waitFor([&] { return done.load(); }));
    const auto request = server.requests().at(0);
    EXPECT_NE(request.body.find("filename=\"a%22b%0D%0AX-Injected: 1.txt\""), std::string::npos) << request.body;
    EXPECT_EQ(request.body.find("\r\nX-Injected"), std::string::npos);
}

TEST_F(MVNetworkTest, CallbacksOfADroppedJobAreFreed)
{
    // Both workers busy; the next request waits in the queue when the manager stops.
    ScriptedServer server([](const ReceivedRequest& request) {
        Action action = Action::response(200, "late");
        if (request.target == "/slow")
            action.delayMs = 1500;
        return action;
    });
    std::vector<std::shared_ptr<core::http::IResponse>> busy;
    for (int i = 0; i < 2; ++i)
        busy.push_back(manager->getRequest(core::http::Request{core::http::URL(server.url("/slow"))}));
    ASSERT_TRUE(waitFor([&] { return server.requests().size() == 2; }));
    auto token = std::make_shared<int>(0);
    std::atomic<bool> called{false};
    network.getRequest(server.url("/queued"), [token, &called](std::string) { called = true; });
    network.getRequestWithStatus(server.url("/queued"), [token, &called](int, std::string) { called = true; });
    EXPECT_EQ(token.use_count(), 3);
    environment::setRequestManager(nullptr);
    manager.reset(); // waits for the running exchanges, drops the queued ones
    busy.clear();
    ASSERT_FALSE(called.load());
    EXPECT_EQ(token.use_count(), 1);
}

TEST_F(MVNetworkTest, PostFileOfMissingFileAnswersAtOnce)
{
    testing::internal::CaptureStderr();
    int status = -1;
    std::string text = "unset";
    network.postFile("http://127.0.0.1:1/", dir.path() + "missing", [&](int code, std::string body) {
        status = code;
        text = std::move(body);
    }, {});
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(text, "");
}

TEST_F(MVNetworkTest, CookieDomainFollowsTheMainHost)
{
    struct Case {
        const char* host;
        const char* name;
        const char* domain;
    };
    const Case cases[] = {
        {"eu.example.com", "any", ".example.com"},
        {"km.example.com", "lang", ".example.com"},
        {"km.example.com", "other", ".km.example.com"},
        {"ab", "x", ".ab"},
    };
    for (const auto& c : cases) {
        environment::setMainHost("https:", c.host);
        network.setCookie(c.name, "v");
        core::http::Cookie probe(c.name, "v");
        probe.setDomain(c.domain);
        EXPECT_TRUE(jar.hasCookie(probe)) << c.host << " " << c.name;
    }
    environment::setMainHost("https:", "eu.example.com");
    network.setCookie("Token", "secret");
    EXPECT_EQ(network.getCookie("Token"), "secret");
    EXPECT_EQ(network.getCookie("token"), "");
}

} // namespace
} // namespace F2
