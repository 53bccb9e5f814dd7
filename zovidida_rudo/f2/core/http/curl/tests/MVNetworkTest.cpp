#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "ScriptedServer.h"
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

TEST_F(MVNetworkTest, GetDeliversErrorPagesAndAppliesHeadersInKeyOrder)
{
    ScriptedServer server([](const ReceivedRequest&) { return Action::response(404, "error page"); });
    std::atomic<bool> done{false};
    std::string text;
    network.getRequest(server.url("/x"), [&](std::string body) {
        text = std::move(body);
        done = true;
    }, {{"X-B", "2"}, {"X-A", "1"}});
    ASSERT_TRUE(waitFor([&] { return done.load(); }));
    EXPECT_EQ(text, "error page");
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
