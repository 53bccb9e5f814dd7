#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "f2/core/http/curl/testing/ScriptedServer.h"
#include "f2/core/http/HTTPCache.h"
#include "f2/core/http/curl/CurlKeepAliveHandlesManager.h"
#include "f2/core/http/curl/CurlResponse.h"

namespace F2::core::http::curl {
namespace {

constexpr int64_t kBlock = CurlResponse::kBlockSize;

std::string pattern(size_t size, char seed = 'a')
{
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>(seed + i % 23);
    return text;
}

TEST(CurlResponseBufferTest, BlocksFillAndRecycle)
{
    CurlResponse response{Request{URL("http://127.0.0.1/")}};
    EXPECT_FALSE(response.isOpen());
    EXPECT_EQ(response.read(nullptr, 1), -1);

    const std::string first = pattern(kBlock);
    EXPECT_EQ(response.appendBody(first.data(), kBlock), kBlock);
    EXPECT_EQ(response.blockCount(), 1u);
    EXPECT_EQ(response.appendBody("x", 1), 1);
    EXPECT_EQ(response.blockCount(), 2u); // a full block leaves no tail

    std::string out(kBlock, '\0');
    EXPECT_EQ(response.read(out.data(), kBlock), kBlock);
    EXPECT_EQ(out, first);
    EXPECT_EQ(response.availableBytes(), 1);

    // The read block went to the free list and is filled again before a new one is made.
    const std::string more = pattern(kBlock, 'k');
    EXPECT_EQ(response.appendBody(more.data(), kBlock), kBlock);
    EXPECT_EQ(response.blockCount(), 2u);

    std::string rest(kBlock + 1, '\0');
    EXPECT_EQ(response.read(rest.data(), kBlock + 100), kBlock + 1);
    EXPECT_EQ(rest, "x" + more);
    EXPECT_EQ(response.availableBytes(), 0);
}

TEST(CurlResponseBufferTest, PeekCopiesWithoutConsuming)
{
    CurlResponse response{Request{URL("http://127.0.0.1/")}};
    const std::string body = pattern(kBlock * 2 + 500);
    response.appendBody(body.data(), static_cast<int64_t>(body.size()));
    std::string skip(100, '\0');
    response.read(skip.data(), 100);

    std::string peeked(body.size() + 50, '\0');
    const int64_t got = response.peek(peeked.data(), static_cast<int64_t>(peeked.size()));
    ASSERT_EQ(got, static_cast<int64_t>(body.size() - 100));
    EXPECT_EQ(peeked.substr(0, static_cast<size_t>(got)), body.substr(100));
    EXPECT_EQ(response.availableBytes(), got);

    const io::ByteArray all = response.readAll();
    EXPECT_EQ(std::string(all.data(), all.size()), body.substr(100));
}

TEST(CurlResponseBufferTest, CloseForgetsTheChainButNotTheCount)
{
    CurlResponse response{Request{URL("http://127.0.0.1/")}};
    response.appendBody("abc", 3);
    response.close();
    EXPECT_FALSE(response.isOpen());
    EXPECT_EQ(response.availableBytes(), 3);
    EXPECT_EQ(response.write("zz", 2), 0);
    EXPECT_FALSE(response.open("x", io::IODevice::Read));
}

TEST(CurlResponseBufferTest, PartlyFilledLastBlockStaysOpenAfterReading)
{
    CurlResponse response{Request{URL("http://127.0.0.1/")}};
    response.appendBody("abc", 3);
    char out[8];
    EXPECT_EQ(response.read(out, 8), 3);
    EXPECT_TRUE(response.isOpen());
    EXPECT_EQ(response.read(out, 8), 0);
}

TEST(CurlResponseRegistrationTest, RulesBeforeAndAfterCompletion)
{
    testing::TempDir dir;
    HTTPCache cache(dir.path());
    const URL url("http://127.0.0.1/cached");
    {
        std::ofstream(cache.getPreferredCacheLocation(url)) << "from disk";
    }
    CurlResponse response{Request{url}};
    EXPECT_EQ(response.addFinishedCallback({}), 0);
    int finished = 0;
    int errors = 0;
    int ready = 0;
    const int errorId = response.addErrorCallback([&](IResponse*, IResponse::NetworkError) { ++errors; });
    const int finishedId = response.addFinishedCallback([&](IResponse*) { ++finished; });
    EXPECT_EQ(errorId, 1);
    EXPECT_EQ(finishedId, 2);
    // An id of another kind still disconnects.
    response.removeFinishedCallback(errorId);
    response.addReadyReadCallback([&](IResponse*) { ++ready; });

    response.finalizeFromCache(&cache);
    EXPECT_TRUE(response.isFinished());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(response.availableBytes(), 9);

    // Late registrations replay at once and are not kept.
    EXPECT_EQ(response.addErrorCallback([&](IResponse*, IResponse::NetworkError) { ++errors; }), 0);
    EXPECT_EQ(errors, 0);
    uint64_t done = 0;
    uint64_t total = 0;
    response.addDownloadProgressCallback([&](IResponse*, uint64_t d, uint64_t t) {
        done = d;
        total = t;
    });
    EXPECT_EQ(done, 9u);
    EXPECT_EQ(total, 9u);

    const io::ByteArray body = response.readAll();
    EXPECT_EQ(std::string(body.data(), body.size()), "from disk");
    // Served from the cache, the count stays the file size.
    EXPECT_EQ(response.availableBytes(), 9);
}

TEST(CurlResponseRegistrationTest, ReadyReadReplayNeedsUnreadBytes)
{
    CurlResponse response{Request{URL("http://127.0.0.1/")}};
    testing::TempDir dir;
    HTTPCache cache(dir.path());
    response.finalizeFromCache(&cache); // no cached file: finished without a body
    int ready = 0;
    EXPECT_EQ(response.addReadyReadCallback([&](IResponse*) { ++ready; }), 0);
    EXPECT_EQ(ready, 0);
    EXPECT_EQ(response.getError(), IResponse::NoError);
}

TEST(CurlHeaderLineTest, SplitsNameAndValue)
{
    struct Case {
        const char* line;
        bool stored;
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {"HTTP/1.1 200 OK\r\n", false, "", ""},
        {"\r\n", false, "", ""},
        {"Name:\r\n", false, "", ""},
        {"Name: \r\n", false, "", ""},
        {"Name: x\r\n", true, "Name", "x"},
        {"Content-Type: text/html; charset=utf-8\r\n", true, "Content-Type", "text/html; charset=utf-8"},
        {"Tight:value\r\n", true, "Tight", "value"},
        {"Bare: value\n", true, "Bare", "value"},
        {"Time: 12:30:00\r\n", true, "Time", "12:30:00"},
        {": nameless\r\n", false, "", ""},
        {" folded: continuation\r\n", false, "", ""},
    };
    for (const auto& c : cases) {
        std::string name;
        std::string value;
        EXPECT_EQ(CurlResponse::parseHeaderLine(c.line, std::strlen(c.line), name, value), c.stored) << c.line;
        if (c.stored) {
            EXPECT_EQ(name, c.name) << c.line;
            EXPECT_EQ(value, c.value) << c.line;
        }
    }
}

TEST(CurlErrorMapTest, LibraryCodesMapToNetworkErrors)
{
    EXPECT_EQ(CurlResponse::mapCurlCode(CURLE_OK), IResponse::NoError);
    EXPECT_EQ(CurlResponse::mapCurlCode(CURLE_COULDNT_CONNECT), IResponse::ConnectionRefused);
    EXPECT_EQ(CurlResponse::mapCurlCode(CURLE_TOO_MANY_REDIRECTS), IResponse::TooManyRedirects);
    EXPECT_EQ(CurlResponse::mapCurlCode(CURLE_PEER_FAILED_VERIFICATION), IResponse::SSLHandshakeFailed);
    EXPECT_EQ(CurlResponse::mapCurlCode(CURLE_OUT_OF_MEMORY), IResponse::UnknownError);
}

TEST(CurlKeepAliveHandlesManagerTest, TakesOldestOfTheKeyAndExpiresIdleHandles)
{
    int64_t now = 1000;
    CurlKeepAliveHandlesManager pool([&] { return now; });
    EXPECT_EQ(pool.takeHandle("http h 1 0"), nullptr);

    CURL* first = curl_easy_init();
    CURL* second = curl_easy_init();
    CURL* head = curl_easy_init();
    pool.returnHandle("http h 1 0", first);
    pool.returnHandle("http h 1 0", first); // already idle: not added twice
    pool.returnHandle("http h 1 0", second);
    pool.returnHandle("http h 0 0", head);
    EXPECT_EQ(pool.idleCount(), 3u);

    EXPECT_EQ(pool.takeHandle("http h 1 0"), first);
    pool.returnHandle("http h 1 0", first);
    EXPECT_EQ(pool.takeHandle("http h 1 0"), second);
    EXPECT_EQ(pool.takeHandle("https h 1 0"), nullptr); // scheme is part of the key

    now += CurlKeepAliveHandlesManager::kIdleTimeoutMs; // exactly the timeout: kept
    EXPECT_EQ(pool.idleCount(), 2u);
    pool.checkHandles();
    EXPECT_EQ(pool.idleCount(), 2u);
    now += 1;
    EXPECT_EQ(pool.takeHandle("other"), nullptr);
    EXPECT_EQ(pool.idleCount(), 0u);
    curl_easy_cleanup(second);
    EXPECT_EQ(CurlKeepAliveHandlesManager::makeKey("http", "h", 1, 0), "http h 1 0");
}

} // namespace
} // namespace F2::core::http::curl
