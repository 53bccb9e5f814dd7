#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "f2/core/http/curl/testing/ScriptedServer.h"
#include "f2/core/http/CookieJar.h"
#include "f2/core/http/HTTPCache.h"
#include "f2/core/http/curl/CurlRequestManager.h"

namespace F2::core::http::curl {
namespace {

using testing::Action;
using testing::ReceivedRequest;
using testing::ScriptedServer;
using testing::TempDir;

// Ends the process when the test does not get past its work in time: a deadlock never returns,
// so a plain assertion after it would never run.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit)
        : m_thread([this, limit] {
              const auto deadline = std::chrono::steady_clock::now() + limit;
              while (!m_done.load()) {
                  if (std::chrono::steady_clock::now() > deadline) {
                      std::fputs("watchdog: the exchange made no progress (deadlock)\n", stderr);
                      std::abort();
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          })
    {
    }
    ~Watchdog()
    {
        m_done = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

// An owner such as a media stream subscribes to its response while holding its own lock, and
// its callbacks take that lock (recursively: one added after the end runs at once). The worker finishing the response must not hold the response's
// lock while it calls back, or the two threads wait on each other.
TEST(CurlCallbackLockTest, CallbacksAddedUnderTheOwnersLockWhileResponsesFinishNeverDeadlock)
{
    ScriptedServer server([](const ReceivedRequest&) { return Action::response(200, "short"); });
    TempDir dir;
    CookieJar jar;
    HTTPCache cache(dir.path());
    CurlRequestManager manager(&jar, &cache, {}, 4);

    constexpr int kResponses = 150;
    constexpr int kMaxBeforeEnd = 2000;
    std::recursive_mutex ownerMutex; // recursive: a callback added after the end runs at once, on this thread
    std::atomic<int> finished{0};
    std::atomic<int> progress{0};
    int subscribed = 0;
    std::vector<std::shared_ptr<IResponse>> responses;
    {
        Watchdog watchdog(std::chrono::seconds(90));
        for (int i = 0; i < kResponses; ++i) {
            auto response = manager.getRequest(Request{URL(server.url("/item" + std::to_string(i)))});
            // Keeps subscribing while the worker may be busy with the exchange or its callbacks,
            // and a little after it is done. Paced and capped: everything added before the end
            // is more work for the worker this loop waits on, so an unpaced loop that retakes
            // the lock at once feeds the worker faster than it can call back and never ends.
            int beforeEnd = 0;
            for (int extra = 0; extra < 5;) {
                std::this_thread::sleep_for(std::chrono::microseconds(50));
                const bool ended = response->isFinished();
                if (!ended && beforeEnd >= kMaxBeforeEnd)
                    continue;
                ++(ended ? extra : beforeEnd);
                std::lock_guard<std::recursive_mutex> lock(ownerMutex);
                response->addFinishedCallback([&](IResponse*) {
                    std::lock_guard<std::recursive_mutex> inner(ownerMutex);
                    ++finished;
                });
                response->addDownloadProgressCallback([&](IResponse*, uint64_t, uint64_t) {
                    std::lock_guard<std::recursive_mutex> inner(ownerMutex);
                    ++progress;
                });
                response->addErrorCallback([&](IResponse*, IResponse::NetworkError) {
                    std::lock_guard<std::recursive_mutex> inner(ownerMutex);
                });
                ++subscribed;
            }
            responses.push_back(std::move(response));
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(80);
        while (finished.load() < subscribed && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    // Every callback fires exactly once: registered before the end it is called by the worker,
    // registered after it is replayed at once; never both.
    EXPECT_EQ(finished.load(), subscribed);
    for (const auto& response : responses) {
        EXPECT_TRUE(response->isFinished());
        EXPECT_EQ(response->getError(), IResponse::NoError);
    }
}

} // namespace
} // namespace F2::core::http::curl
