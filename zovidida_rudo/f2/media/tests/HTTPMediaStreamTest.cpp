#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "f2/core/http/HTTPCache.h"
#include "f2/media/streams/HTTPMediaStream.h"
#include "f2/core/http/curl/testing/FakeRequestManager.h"
#include "mv/utils/log/Logger.h"

using F2::core::http::HTTPCache;
using F2::core::http::IResponse;
using F2::core::http::URL;
using F2::media::streams::HTTPMediaStream;
using F2::core::http::curl::testing::FakeRequestManager;
using F2::core::http::curl::testing::FakeResponse;
using Headers = std::vector<std::pair<std::string, std::string>>;

namespace {

class HTTPMediaStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "media-http-XXXXXX").string();
        root = std::string(mkdtemp(pattern.data())) + "/";
        cache = std::make_unique<HTTPCache>(root);
        manager = std::make_unique<FakeRequestManager>(cache.get());
        HTTPMediaStream::SetRetryPolicy(std::chrono::milliseconds(0), 3);
        HTTPMediaStream::SetMaxSize(1ull << 30);
    }
    void TearDown() override
    {
        manager.reset();
        cache.reset();
        std::filesystem::remove_all(root);
        HTTPMediaStream::SetRetryPolicy(std::chrono::milliseconds(100), 5);
    }

    std::unique_ptr<HTTPMediaStream> open() { return std::make_unique<HTTPMediaStream>(URL(url), manager.get()); }

    // Answers the HEAD request with range support and a length.
    void answerHead(std::uint64_t length, bool ranges = true)
    {
        auto head = manager->last();
        ASSERT_TRUE(head && head->head);
        Headers headers{{"Content-Length", std::to_string(length)}};
        if (ranges)
            headers.emplace_back("Accept-Ranges", "bytes");
        head->setStatus(ranges ? 206 : 200, headers);
        head->finish();
    }

    static std::string body(std::uint64_t from, std::uint64_t count)
    {
        std::string out;
        for (std::uint64_t i = from; i < from + count; ++i)
            out.push_back(static_cast<char>(i * 7 % 251));
        return out;
    }

    static void answerRange(FakeResponse& response, std::uint64_t first, std::uint64_t last, std::uint64_t total,
                            Headers extra = {})
    {
        extra.emplace_back("Content-Range", "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(total));
        response.setStatus(206, extra);
    }

    std::string root;
    std::string url = "http://127.0.0.1:9/video.webm?token=secret";
    std::unique_ptr<HTTPCache> cache;
    std::unique_ptr<FakeRequestManager> manager;
};

} // namespace

TEST_F(HTTPMediaStreamTest, HeadThenRangedDownload)
{
    auto stream = open();
    ASSERT_EQ(manager->responses().size(), 1u);
    EXPECT_EQ(manager->last()->request.getHeader("Range"), "bytes=0-");
    EXPECT_TRUE(stream->hasMoreData());
    answerHead(1000);
    ASSERT_EQ(manager->responses().size(), 2u);
    auto get = manager->last();
    EXPECT_FALSE(get->head);
    EXPECT_EQ(get->request.getHeader("Range"), "bytes=0-999");
    EXPECT_TRUE(stream->supportsRanges());

    EXPECT_EQ(stream->read(500'000, 10, nullptr), 0u);
    EXPECT_EQ(manager->responses().size(), 2u);
    EXPECT_FALSE(stream->canSeekToPosition(1000));
    EXPECT_TRUE(stream->canSeekToPosition(999));

    answerRange(*get, 0, 999, 1000);
    get->deliver(body(0, 300));
    EXPECT_EQ(stream->getExpectedSize(), 1000u); // grown to the announced size at once
    EXPECT_EQ(stream->getAvailableSize(), 300u);
    std::string out(400, '\0');
    // A read that finds part of the bytes returns that part; the running GET already covers the rest.
    EXPECT_EQ(stream->read(100, 400, reinterpret_cast<std::uint8_t*>(out.data())), 200u);
    EXPECT_EQ(out.substr(0, 200), body(100, 200));
    EXPECT_EQ(manager->responses().size(), 2u);
}

TEST_F(HTTPMediaStreamTest, RefusedRangeOnHeadRetriesWithoutRange)
{
    auto stream = open();
    auto head = manager->last();
    head->setStatus(416, {});
    head->finish(IResponse::HTTPError, "416");
    ASSERT_EQ(manager->responses().size(), 2u);
    EXPECT_TRUE(manager->last()->head);
    EXPECT_FALSE(manager->last()->request.hasHeader("Range"));

    // The server does not take ranges: one whole GET without a Range header.
    manager->last()->setStatus(200, {{"Content-Length", "100"}, {"Accept-Ranges", "bytes"}});
    manager->last()->finish();
    ASSERT_EQ(manager->responses().size(), 3u);
    auto get = manager->last();
    EXPECT_FALSE(get->request.hasHeader("Range"));
    EXPECT_FALSE(stream->supportsRanges());
    get->setStatus(200, {});
    get->deliver(body(0, 40));
    EXPECT_EQ(stream->read(60, 10, nullptr), 0u);
    EXPECT_EQ(manager->responses().size(), 3u); // nothing new while it runs
    EXPECT_TRUE(stream->canSeekToPosition(39));
    EXPECT_FALSE(stream->canSeekToPosition(40));
}

TEST_F(HTTPMediaStreamTest, OpenEndedRangeWithoutLength)
{
    auto stream = open();
    manager->last()->setStatus(206, {{"Accept-Ranges", "bytes"}});
    manager->last()->finish();
    EXPECT_EQ(manager->last()->request.getHeader("Range"), "bytes=0-");
}

TEST_F(HTTPMediaStreamTest, JumpsAbortOnlyBeyondSixtyFourKiB)
{
    auto stream = open();
    answerHead(200'000);
    auto first = manager->last();
    answerRange(*first, 0, 199'999, 200'000);
    first->deliver(body(0, 10'000));

    EXPECT_EQ(stream->read(70'000, 100, nullptr), 0u); // within 64 KiB of the chunk being filled
    EXPECT_EQ(manager->responses().size(), 2u);
    EXPECT_FALSE(first->aborted());

    EXPECT_EQ(stream->read(80'000, 100, nullptr), 0u);
    ASSERT_EQ(manager->responses().size(), 3u);
    EXPECT_TRUE(first->aborted());
    auto jump = manager->last();
    EXPECT_EQ(jump->request.getHeader("Range"), "bytes=80000-199999");
    const auto chunks = stream->getChunks();
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[1].offset, 80'000u);
    EXPECT_EQ(chunks[1].size, 0u);

    // Data still arriving on the abandoned response changes nothing.
    first->deliver(body(10'000, 500));
    EXPECT_EQ(stream->getAvailableSize(), 10'000u);
}

TEST_F(HTTPMediaStreamTest, GapsAreFilledThenTheFileIsCached)
{
    {
        auto stream = open();
        answerHead(200'000);
        auto first = manager->last();
        answerRange(*first, 0, 199'999, 200'000);
        first->deliver(body(0, 10'000));
        stream->read(80'000, 100, nullptr);
        auto jump = manager->last();
        answerRange(*jump, 80'000, 199'999, 200'000, {{"Cache-Control", "max-age=3600"}});
        jump->deliver(body(80'000, 120'000));
        std::string out(100, '\0');
        EXPECT_EQ(stream->read(150'000, 100, reinterpret_cast<std::uint8_t*>(out.data())), 100u);
        EXPECT_EQ(out, body(150'000, 100));
        jump->finish();

        ASSERT_EQ(manager->responses().size(), 4u);
        auto gap = manager->last();
        EXPECT_EQ(gap->request.getHeader("Range"), "bytes=10000-79999");
        answerRange(*gap, 10'000, 79'999, 200'000, {{"Cache-Control", "max-age=3600"}});
        gap->deliver(body(10'000, 70'000));
        gap->finish();

        EXPECT_FALSE(stream->hasMoreData());
        const auto chunks = stream->getChunks();
        ASSERT_EQ(chunks.size(), 1u);
        EXPECT_EQ(chunks[0].size, 200'000u);
        std::string all(200'000, '\0');
        EXPECT_EQ(stream->read(0, 200'000, reinterpret_cast<std::uint8_t*>(all.data())), 200'000u);
        EXPECT_EQ(all, body(0, 200'000));
    }
    // A second stream for the same URL is served from the cache without a request.
    const std::size_t before = manager->responses().size();
    auto again = open();
    EXPECT_EQ(manager->responses().size(), before);
    EXPECT_FALSE(again->hasMoreData());
    EXPECT_EQ(again->getAvailableSize(), 200'000u);
    std::string out(10, '\0');
    EXPECT_EQ(again->read(199'990, 10, reinterpret_cast<std::uint8_t*>(out.data())), 10u);
    EXPECT_EQ(out, body(199'990, 10));
}

TEST_F(HTTPMediaStreamTest, MismatchedOrShortBodiesAreNeverComplete)
{
    struct Case {
        const char* name;
        int status;
        std::string contentRange;
    };
    const Case cases[] = {
        {"wrong start", 206, "bytes 5-999/1000"},
        {"wrong total", 206, "bytes 0-999/2000"},
        {"malformed", 206, "bytes zero"},
        {"error status", 500, ""},
    };
    for (const Case& c : cases) {
        manager = std::make_unique<FakeRequestManager>(cache.get());
        auto stream = open();
        answerHead(1000);
        auto get = manager->last();
        get->setStatus(c.status, c.contentRange.empty() ? Headers{} : Headers{{"Content-Range", c.contentRange}});
        get->deliver(body(0, 1000));
        EXPECT_EQ(stream->getAvailableSize(), 0u) << c.name;
        EXPECT_FALSE(stream->hasMoreData()) << c.name; // final
        EXPECT_FALSE(cache->hasValidItem(URL(url).getURI(), cache->getPreferredCacheLocation(URL(url)))) << c.name;
    }

    // A body that ends early is not taken as complete; the next read asks for the rest.
    manager = std::make_unique<FakeRequestManager>(cache.get());
    auto stream = open();
    answerHead(1000);
    auto get = manager->last();
    answerRange(*get, 0, 999, 1000, {{"Cache-Control", "max-age=3600"}});
    get->deliver(body(0, 600));
    get->finish();
    EXPECT_TRUE(stream->hasMoreData());
    EXPECT_EQ(stream->read(700, 10, nullptr), 0u);
    ASSERT_EQ(manager->responses().size(), 3u);
    EXPECT_EQ(manager->last()->request.getHeader("Range"), "bytes=600-999");
}

TEST_F(HTTPMediaStreamTest, WritesAreClampedToTheDeclaredSize)
{
    auto stream = open();
    answerHead(100);
    auto get = manager->last();
    answerRange(*get, 0, 99, 100);
    get->deliver(body(0, 5000));
    EXPECT_EQ(stream->getAvailableSize(), 100u);
    EXPECT_EQ(stream->getExpectedSize(), 100u);

    HTTPMediaStream::SetMaxSize(50);
    manager = std::make_unique<FakeRequestManager>(cache.get());
    auto big = open();
    answerHead(100);
    EXPECT_FALSE(big->hasMoreData()); // larger than the cap
}

TEST_F(HTTPMediaStreamTest, ErrorsAreFinalExceptLostConnections)
{
    auto stream = open();
    manager->last()->finish(IResponse::ConnectionRefused, "refused");
    EXPECT_FALSE(stream->hasMoreData());
    EXPECT_EQ(stream->read(0, 10, nullptr), 0u);
    EXPECT_EQ(manager->responses().size(), 1u);

    manager = std::make_unique<FakeRequestManager>(cache.get());
    auto failing = open();
    answerHead(1000);
    manager->last()->setStatus(404, {});
    manager->last()->finish(IResponse::HTTPError, "404");
    EXPECT_FALSE(failing->hasMoreData());
    failing->read(0, 10, nullptr);
    EXPECT_EQ(manager->responses().size(), 2u);

    // A lost connection is retried from where the chunk ends, up to the retry limit.
    manager = std::make_unique<FakeRequestManager>(cache.get());
    auto flaky = open();
    answerHead(1000);
    auto get = manager->last();
    answerRange(*get, 0, 999, 1000);
    get->deliver(body(0, 100));
    get->finish(IResponse::RemoteHostClosed, "reset");
    EXPECT_TRUE(flaky->hasMoreData());
    flaky->read(100, 10, nullptr);
    ASSERT_EQ(manager->responses().size(), 3u);
    EXPECT_EQ(manager->last()->request.getHeader("Range"), "bytes=100-999");
    for (int i = 0; i < 3; ++i) {
        manager->last()->finish(IResponse::RemoteHostClosed, "reset");
        flaky->read(100, 10, nullptr);
    }
    EXPECT_FALSE(flaky->hasMoreData());
}

TEST_F(HTTPMediaStreamTest, BackOffDelaysTheRetry)
{
    HTTPMediaStream::SetRetryPolicy(std::chrono::milliseconds(60'000), 3);
    auto stream = open();
    answerHead(1000);
    manager->last()->finish(IResponse::RemoteHostClosed, "reset");
    stream->read(0, 10, nullptr);
    EXPECT_EQ(manager->responses().size(), 2u); // still backing off
    EXPECT_TRUE(stream->hasMoreData());
}

TEST_F(HTTPMediaStreamTest, EmptyBodiesBackOffAndGiveUp)
{
    // A server answering every GET with an empty success must not get a new GET at once.
    HTTPMediaStream::SetRetryPolicy(std::chrono::milliseconds(60'000), 3);
    auto patient = open();
    answerHead(1000);
    answerRange(*manager->last(), 0, 999, 1000);
    manager->last()->finish();
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(patient->read(0, 10, nullptr), 0u);
    EXPECT_EQ(manager->responses().size(), 2u) << "backing off";
    EXPECT_TRUE(patient->hasMoreData());

    // Without delay the retry limit still ends it: the first GET and three retries, then failure.
    HTTPMediaStream::SetRetryPolicy(std::chrono::milliseconds(0), 3);
    manager = std::make_unique<FakeRequestManager>(cache.get());
    auto stream = open();
    answerHead(1000);
    for (int i = 0; i < 50 && stream->hasMoreData(); ++i) {
        auto get = manager->last();
        if (!get->isFinished()) {
            answerRange(*get, 0, 999, 1000);
            get->finish();
        }
        stream->read(0, 10, nullptr);
    }
    EXPECT_FALSE(stream->hasMoreData());
    EXPECT_EQ(manager->responses().size(), 1u + 4u);
    EXPECT_NE(F2::GetLastLoggedMessages().find("after 3 retries (empty body)"), std::string::npos);
}

TEST_F(HTTPMediaStreamTest, NoDeadlockWithResponsesThatCallBackUnderTheirLock)
{
    // The transfer thread finishes a response while holding its lock and calls into the stream;
    // meanwhile a reader jumps, which drops that very response. Neither may wait for the other.
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 2000 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!done) {
            ADD_FAILURE() << "deadlock between the stream and a response";
            std::fflush(nullptr);
            std::_Exit(1);
        }
    });
    for (int round = 0; round < 10; ++round) {
        manager = std::make_unique<FakeRequestManager>(cache.get());
        auto stream = open();
        answerHead(10'000'000);
        auto get = manager->last();
        answerRange(*get, 0, 9'999'999, 10'000'000);
        // The transfer takes its lock and lingers there, so the reader meets it inside.
        std::atomic<bool> inside{false};
        get->whileLocked = [&inside] {
            inside = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        };
        get->callbacksUnderLock = true;
        std::thread transfer([&] {
            get->deliver(body(0, 1000));
            get->finish(IResponse::RemoteHostClosed, "reset");
        });
        while (!inside)
            std::this_thread::yield();
        stream->read(5'000'000, 10, nullptr); // a jump: the running GET is dropped
        stream->read(0, 10, nullptr);
        transfer.join();
    }
    done = true;
    watchdog.join();
}

TEST_F(HTTPMediaStreamTest, DestructionMidTransfer)
{
    std::shared_ptr<FakeResponse> get;
    {
        auto stream = open();
        answerHead(1'000'000);
        get = manager->last();
        answerRange(*get, 0, 999'999, 1'000'000);
        get->deliver(body(0, 1000));
    }
    EXPECT_TRUE(get->aborted());
    get->deliver(body(1000, 1000)); // no stream to reach

    // Data arriving on a worker thread while the stream is destroyed.
    for (int round = 0; round < 20; ++round) {
        auto stream = open();
        answerHead(10'000'000);
        auto running = manager->last();
        answerRange(*running, 0, 9'999'999, 10'000'000);
        std::atomic<bool> stop{false};
        std::thread worker([&] {
            while (!stop)
                running->deliver(std::string(512, 'x'));
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        stream.reset();
        stop = true;
        worker.join();
    }
}

TEST_F(HTTPMediaStreamTest, QueriesAreNotLogged)
{
    EXPECT_EQ(HTTPMediaStream::loggableURI(URL("http://127.0.0.1/a.webm?token=secret#t=5")), "http://127.0.0.1/a.webm");
    EXPECT_EQ(HTTPMediaStream::loggableURI(URL("http://127.0.0.1/a.webm")), "http://127.0.0.1/a.webm");
}

TEST_F(HTTPMediaStreamTest, EmptyURLIsDead)
{
    HTTPMediaStream stream(URL(""), manager.get());
    EXPECT_FALSE(stream.hasMoreData());
    EXPECT_TRUE(manager->responses().empty());
    EXPECT_EQ(stream.read(0, 10, nullptr), 0u);
}
