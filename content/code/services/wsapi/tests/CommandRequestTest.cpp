#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "f2/json/JsonSerialization.h"
#include "services/wsapi/CommandRequest.h"
#include "services/wsapi/WSAPIMessage.h"

using F2::json::JsonValue;
using F2::services::wsapi::CommandRequest;
using namespace std::chrono_literals;

namespace {

std::string envelope(const std::string& id, const std::string& msg)
{
    return R"({"name":"sendMessage","request_id":")" + id + R"(","local_time":1234,"msg":)" + msg + "}";
}

} // namespace

TEST(CommandRequestTest, EnvelopeGoldenBytes)
{
    struct Case {
        const char* what;
        CommandRequest request;
        std::string msg;
    };
    std::vector<Case> cases;
    cases.push_back({"microservice and version", CommandRequest("get-presets", "presets", "deposit-bonuses", "1.0"),
                     R"({"name":"deposit-bonuses.get-presets","version":"1.0"})"});
    cases.push_back({"bare name, no version", CommandRequest("get-presets", "presets", std::string()),
                     R"({"name":"get-presets"})"});
    cases.push_back({"empty object body", CommandRequest("ping", "pong", "2.0").withBodyEmptyObject(),
                     R"({"name":"ping","version":"2.0","body":{}})"});
    cases.push_back({"members in insertion order",
                     CommandRequest("get-candles", "candles", "2.0")
                         .withBody(JsonValue::Object({{"to", 5}, {"active_id", 1}, {"size", 60}})),
                     R"({"name":"get-candles","version":"2.0","body":{"to":5,"active_id":1,"size":60}})"});
    cases.push_back({"serialised body", CommandRequest("x", "y", "1.0").withSerializedBody(R"({"a":[1,"b"]})"),
                     R"({"name":"x","version":"1.0","body":{"a":[1,"b"]}})"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.request.getJSONMessage(1234), envelope(c.request.getRequestID(), c.msg));
    }
}

TEST(CommandRequestTest, SockJSFrameEscapesTheEnvelope)
{
    auto request = CommandRequest("say", "said", std::string()).withBody(JsonValue::Object({{"t", "q\"b\\c\n\x01"}}));
    const std::string id = request.getRequestID();
    const std::string expected = R"(a["{\"name\":\"sendMessage\",\"request_id\":\")" + id +
                                 R"(\",\"local_time\":7,\"msg\":{\"name\":\"say\",\"body\":{\"t\":\"q\\\"b\\\\c\\n\\u0001\"}}}"])";
    EXPECT_EQ(request.getSockJSMessage(7), expected);
    // Unwrapping gives back exactly the envelope.
    JsonValue frame = F2::json::deserializeJSON(request.getSockJSMessage(7).substr(1));
    ASSERT_TRUE(frame.isArray());
    EXPECT_EQ(frame[0].getString(), request.getJSONMessage(7));
}

TEST(CommandRequestTest, IdentifiersAreConsecutiveAndSurviveMovesAndBuilders)
{
    CommandRequest first;
    CommandRequest second("a", "b", "1.0");
    EXPECT_EQ(std::stoi(second.getRequestID()), std::stoi(first.getRequestID()) + 1);

    const std::string id = second.getRequestID();
    CommandRequest moved(std::move(second));
    EXPECT_EQ(moved.getRequestID(), id);
    CommandRequest built = moved.withName("n")
                               .withMicroserviceName("m")
                               .withVersion("v")
                               .withResponseName("r")
                               .withResponseNames(std::vector<std::string>{"r", "s"})
                               .withBody(JsonValue(1))
                               .withBodyEmptyObject()
                               .withRetriesCount(3)
                               .withRetryTimeoutsList({1ms})
                               .withRandomRetryTimeouts()
                               .withTimeout(5ms);
    EXPECT_EQ(built.getRequestID(), id);
    EXPECT_EQ(built.getName(), "n");
    EXPECT_EQ(built.getRetriesCount(), 3u);
    EXPECT_EQ(built.getTimeout(), 5ms);
    EXPECT_EQ(built.getResponseNames().size(), 2u);
    // Nothing above consumed a number.
    CommandRequest next;
    EXPECT_EQ(std::stoi(next.getRequestID()), std::stoi(id) + 1);
    EXPECT_EQ(std::stoi(CommandRequest::getNextRequestID()), std::stoi(id) + 2);
}

TEST(CommandRequestTest, BadSerialisedBodySpoilsTheCommandForGood)
{
    CommandRequest request("x", "y", "1.0");
    request.setSerializedBody("{not json");
    EXPECT_FALSE(request.isOk());
    EXPECT_TRUE(request.getJSONMessage(1).empty());
    EXPECT_TRUE(request.getSockJSMessage(1).empty());
    request.setSerializedBody(R"({"fine":true})");
    EXPECT_FALSE(request.isOk());
    EXPECT_TRUE(request.getJSONMessage(1).empty());

    EXPECT_FALSE(CommandRequest().isOk());
    EXPECT_TRUE(CommandRequest().getJSONMessage(1).empty());
}

TEST(CommandRequestTest, EmptyResponseNamesAreSkipped)
{
    CommandRequest request("x", "y", "1.0");
    request.setResponseName("");
    EXPECT_TRUE(request.getResponseNames().empty());
    request.setResponseNames(std::vector<std::string>{"", "a", ""});
    EXPECT_EQ(request.getResponseNames(), (std::set<std::string>{"a"}));
    EXPECT_TRUE(CommandRequest("x", "", "1.0").getResponseNames().empty());
    F2::apiInfo::ApiRequestInfo info{"get-presets", "presets", "deposit-bonuses", "1.0"};
    CommandRequest fromInfo(info);
    EXPECT_EQ(fromInfo.getMicroserviceName(), "deposit-bonuses");
    EXPECT_EQ(fromInfo.getResponseNames(), (std::set<std::string>{"presets"}));
}

TEST(CommandRequestTest, RetryPausesStayInTheirRanges)
{
    struct Case {
        const char* what;
        bool random;
        bool emptyList;
        std::size_t attempt;
        long min;
        long max;
    };
    const std::vector<Case> cases{
        {"fixed first", false, false, 0, 0, 500},     {"fixed beyond list", false, false, 10, 8000, 8500},
        {"fixed second", false, false, 1, 1000, 1500}, {"empty list", false, true, 3, 0, 500},
        {"random first", true, false, 0, 1000, 1000}, {"random fourth", true, false, 4, 1000, 16000},
        {"random tenth", true, false, 10, 1000, 16000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CommandRequest request("x", "y", "1.0");
        if (c.random)
            request.setRandomRetryTimeouts();
        if (c.emptyList)
            request.setRetryTimeoutsList(std::vector<std::chrono::milliseconds>{});
        for (int draw = 0; draw < 200; ++draw) {
            const long pause = static_cast<long>(request.getRetryTimeout(c.attempt).count());
            ASSERT_GE(pause, c.min);
            ASSERT_LE(pause, c.max);
        }
    }
}

TEST(WSAPIMessageTest, DebugStringMasksSecrets)
{
    F2::services::wsapi::Message message("get-profile", 403,
                                         R"({"ssid":"abc123","user":{"token":"t0k","name":"ann"},"url":"/x?session=s1&a=1"})",
                                         "42");
    const std::string text = message.getDebugString();
    EXPECT_EQ(text.find("abc123"), std::string::npos) << text;
    EXPECT_EQ(text.find("t0k"), std::string::npos) << text;
    EXPECT_EQ(text.find("s1&"), std::string::npos) << text;
    EXPECT_NE(text.find("ann"), std::string::npos) << text;
    EXPECT_NE(text.find("403"), std::string::npos) << text;
    EXPECT_EQ(F2::services::wsapi::redactForLog("password=hunter2; x=1").find("hunter2"), std::string::npos);
    EXPECT_FALSE(F2::services::wsapi::Message::Error("cmd", -10).isStatusSuccessful());
    EXPECT_EQ(F2::services::wsapi::Message::Error("cmd", F2::services::wsapi::InternalError::ServiceNotFound).getStatus(),
              -10);
}

TEST(CommandRequestTest, EnvelopeStringsAreWrittenAsTheJsonWriterWritesThem)
{
    std::string every;
    for (int c = 1; c < 0x80; ++c)
        every += static_cast<char>(c);
    every += "\xc3\xa9";
    CommandRequest request(every, "r", every, every);
    const std::string quoted = F2::json::serializeJSONString(JsonValue(every));
    const std::string full = F2::json::serializeJSONString(JsonValue(every + "." + every));
    EXPECT_EQ(request.getJSONMessage(0), R"({"name":"sendMessage","request_id":")" + request.getRequestID() +
                                             R"(","local_time":0,"msg":{"name":)" + full + R"(,"version":)" + quoted +
                                             "}}");
}
