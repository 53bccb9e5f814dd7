#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include "ScriptedServer.h"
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
