#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <rapidjson/document.h>

#include "f2/core/http/curl/testing/ScriptedServer.h"
#include "f2/core/http/CookieJar.h"
#include "f2/core/http/HTTPCache.h"
#include "f2/core/http/curl/CurlEnvironment.h"
#include "f2/core/http/curl/CurlRequestManager.h"
#include "f2/core/http/curl/TrafficSniffer.h"
#include "mv/arch/VSingletonHolder.h"

namespace F2 {
namespace {

rapidjson::Document parseFile(TrafficSniffer& sniffer, const std::string& path)
{
    rapidjson::Document document;
    document.Parse(sniffer.loadBuffer(path).c_str());
    return document;
}

TEST(TrafficSnifferTest, OldestRecordsGiveWayAndChargeStaysExact)
{
    TrafficSniffer sniffer;
    for (int i = 0; i < 8193; ++i)
        sniffer.pushSent("m" + std::to_string(i));
    EXPECT_EQ(sniffer.recordCount(), 8192u);
    EXPECT_EQ(sniffer.records().front().data, "m1");
    uint64_t expected = 0;
    for (const auto& record : sniffer.records())
        expected += record.data.size() + 16;
    EXPECT_EQ(sniffer.chargedBytes(), expected);

    sniffer.setBufferSize(100, 3);
    EXPECT_LE(sniffer.recordCount(), 2u);
}

TEST(TrafficSnifferTest, OversizedAndInvalidRecordsAreNotBuffered)
{
    TrafficSniffer sniffer;
    sniffer.pushSent("keep");
    sniffer.pushReceived(std::string(9 * 1024 * 1024, 'x'));
    EXPECT_EQ(sniffer.recordCount(), 0u); // the giant pushed out the rest and was not kept
    sniffer.pushReceived(std::string("\xff\xfe", 2));
    EXPECT_EQ(sniffer.recordCount(), 0u);
    sniffer.setEnabled(false);
    sniffer.pushSent("ignored");
    EXPECT_EQ(sniffer.recordCount(), 0u);
}

TEST(TrafficSnifferTest, RecordingFileIsAJsonArrayEndedByTheMark)
{
    testing::internal::CaptureStderr();
    core::http::curl::testing::TempDir dir;
    TrafficSniffer sniffer;
    const std::string first = dir.path() + "first.json";
    const std::string second = dir.path() + "second.json";
    sniffer.startRecordingToFile(first);
    EXPECT_TRUE(sniffer.isRecording());
    sniffer.pushReceived("a[1,2]");
    sniffer.pushSent("{\"x\":1}");
    sniffer.pushSent("https://h/p", "c=1", TrafficSniffer::POST, {{"B", "2"}, {"A", "1"}}, std::string("\x01\xff", 2));
    sniffer.startRecordingToFile(second); // closes the first properly
    sniffer.stopRecordingToFile();
    EXPECT_FALSE(sniffer.isRecording());
    EXPECT_EQ(sniffer.getRecordingFileName(), second);
    testing::internal::GetCapturedStderr();

    auto document = parseFile(sniffer, first);
    ASSERT_TRUE(document.IsArray());
    ASSERT_EQ(document.Size(), 4u);
    EXPECT_STREQ(document[0]["data"].GetString(), "[1,2]");
    EXPECT_STREQ(document[0]["direction"].GetString(), "received");
    EXPECT_STREQ(document[0]["type"].GetString(), "websocket");
    EXPECT_STREQ(document[1]["data"].GetString(), "{\"x\":1}");
    rapidjson::Document http;
    http.Parse(document[2]["data"].GetString());
    EXPECT_STREQ(http["request"].GetString(), "POST");
    EXPECT_STREQ(http["data"].GetString(), "Binary data (size: 2)");
    EXPECT_STREQ(http["headers"].MemberBegin()->name.GetString(), "A");
    EXPECT_STREQ(document[3]["log"].GetString(), "finished");

    auto empty = parseFile(sniffer, second);
    ASSERT_TRUE(empty.IsArray());
    EXPECT_EQ(empty.Size(), 1u);
}

TEST(TrafficSnifferTest, SecretsAreMaskedBeforeAnythingIsKept)
{
    const struct {
        const char* message;
        const char* secret; // must be gone
        const char* kept;   // must stay
    } cases[] = {
        {"{\"Password\":\"hunter2\",\"user\":\"ann\"}", "hunter2", "ann"},
        {"a[{\"SessionId\":\"s-123\"},\"x\"]", "s-123", "\"x\""},
        {"{\"url\":\"wss://h/p?TOKEN=t-456&lang=en\"}", "t-456", "lang=en"},
        {"{\"inner\":\"{\\\"Authorization\\\":\\\"Bearer b-789\\\"}\"}", "b-789", "inner"},
        // Looks like JSON but does not parse: still masked.
        {"{\"Password\": \"hunter3\", ", "hunter3", "{"},
        {"LOGIN user=ann Token=tk-1; Secret: sc-2", "tk-1", "user=ann"},
        {"LOGIN user=ann Token=tk-1; Secret: sc-2", "sc-2", "LOGIN"},
        {"plain frame", "\x01", "plain frame"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        TrafficSniffer sniffer;
        sniffer.pushSent(c.message);
        sniffer.pushReceived(c.message);
        ASSERT_EQ(sniffer.recordCount(), 2u);
        for (const auto& record : sniffer.records()) {
            EXPECT_EQ(record.data.find(c.secret), std::string::npos) << record.data;
            EXPECT_NE(record.data.find(c.kept), std::string::npos) << record.data;
        }
    }

    core::http::curl::testing::TempDir dir;
    TrafficSniffer sniffer;
    const std::string path = dir.path() + "record.json";
    sniffer.startRecordingToFile(path);
    sniffer.pushSent("https://h/api?Token=q-1&page=2", "sid=c-2", TrafficSniffer::POST,
                     {{"Authorization", "Bearer h-3"}, {"Cookie", "sid=c-2"}, {"Accept", "text/plain"}},
                     "{\"PASSWD\":\"b-4\",\"amount\":5}");
    sniffer.pushSent("https://h/Login", "", TrafficSniffer::POST, {}, "user=ann&pin=b-5");
    sniffer.stopRecordingToFile();
    const std::string written = sniffer.loadBuffer(path);
    std::string buffered;
    for (const auto& record : sniffer.records())
        buffered += record.data;
    for (const std::string& text : {written, buffered}) {
        for (const char* secret : {"q-1", "c-2", "h-3", "b-4", "b-5"})
            EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in " << text;
        EXPECT_NE(text.find("page=2"), std::string::npos);
        EXPECT_NE(text.find("text/plain"), std::string::npos);
        EXPECT_NE(text.find("amount"), std::string::npos);
    }
}

TEST(TrafficSnifferTest, FilesAreOwnerOnlyAndNeverFollowALink)
{
    testing::internal::CaptureStderr();
    core::http::curl::testing::TempDir dir;
    TrafficSniffer sniffer;
    const std::string path = dir.path() + "record.json";
    sniffer.startRecordingToFile(path);
    sniffer.pushSent("x");
    sniffer.stopRecordingToFile();
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const std::string target = dir.path() + "elsewhere";
    const std::string link = dir.path() + "dump.json";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    sniffer.dumpBuffer(link);
    sniffer.startRecordingToFile(link);
    sniffer.pushSent("y");
    sniffer.stopRecordingToFile();
    testing::internal::GetCapturedStderr();
    EXPECT_NE(::access(target.c_str(), F_OK), 0);
}

TEST(TrafficSnifferTest, DumpOfAnEmptyWindowHoldsOnlyTheMark)
{
    core::http::curl::testing::TempDir dir;
    TrafficSniffer sniffer;
    sniffer.pushSent("one");
    const std::string path = dir.path() + "dump.json";
    sniffer.dumpBuffer(path, TrafficSniffer::TimePoint(), TrafficSniffer::TimePoint(std::chrono::microseconds(1)));
    auto document = parseFile(sniffer, path);
    ASSERT_TRUE(document.IsArray());
    EXPECT_EQ(document.Size(), 1u);

    sniffer.dumpBuffer(path);
    document = parseFile(sniffer, path);
    ASSERT_TRUE(document.IsArray());
    EXPECT_EQ(document.Size(), 2u);
    EXPECT_EQ(sniffer.recordCount(), 1u);
}

TEST(TrafficSnifferTest, ExchangesFeedTheRecorderWithoutTheQuery)
{
    using namespace core::http;
    using namespace core::http::curl;
    testing::ScriptedServer server([](const testing::ReceivedRequest&) { return testing::Action::response(200, "ok"); });
    testing::TempDir dir;
    CookieJar jar;
    HTTPCache cache(dir.path());
    auto& sniffer = VSingletonHolder<TrafficSniffer>::Instance();
    const size_t before = sniffer.recordCount();
    environment::setTrafficSnifferEnabled(true);
    {
        CurlRequestManager manager(&jar, &cache, {}, 1);
        auto response = manager.postRequest(Request{URL(server.url("/api?token=secret"))}, io::ByteArray::fromString("b"));
        while (!response->isFinished())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    environment::setTrafficSnifferEnabled(false);
    const auto records = sniffer.records();
    ASSERT_EQ(records.size(), before + 2);
    for (auto it = std::next(records.begin(), static_cast<long>(before)); it != records.end(); ++it) {
        EXPECT_EQ(it->data.find("secret"), std::string::npos) << it->data;
        EXPECT_NE(it->data.find("/api"), std::string::npos) << it->data;
    }
    EXPECT_NE(records.back().data.find("\"curlcode\":\"200\""), std::string::npos);
}

} // namespace
} // namespace F2
