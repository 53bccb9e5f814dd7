#include <gtest/gtest.h>

#include "mv/utils/MVStringUtils.h"
#include "mv/utils/log/Logger.h"
#include "updater/update-service/updater/misc/Message.h"

namespace {

std::string frameBody(const std::string& json)
{
    return F2::MVStringUtils::base64Encode(json) + "\n";
}

TEST(MessageTest, JsonFormIsCompactAndOrderedByName)
{
    Message hello("hello", {{"update-source", "s"}, {"application-path", "/A"}});
    EXPECT_EQ(hello.toPlainJsonDocument(),
              R"({"type":"hello","parameters":[{"application-path":"/A"},{"update-source":"s"}]})");
    EXPECT_EQ(Message("bay").toPlainJsonDocument(), R"({"type":"bay","parameters":[]})");

    Message ordered("t");
    ordered.addParameter("a", "1");
    ordered.addParameter("Z", "2");
    ordered.addParameter("a", "3"); // the second value wins
    EXPECT_EQ(ordered.toPlainJsonDocument(), R"({"type":"t","parameters":[{"Z":"2"},{"a":"3"}]})");

    Message escaped("q", {{"text", std::string("say \"hi\"\\\n\x01") + "\xC3\xA9"}});
    EXPECT_EQ(escaped.toPlainJsonDocument(),
              "{\"type\":\"q\",\"parameters\":[{\"text\":\"say \\\"hi\\\"\\\\\\n\\u0001\xC3\xA9\"}]}");

    Message withNul(std::string("ty\0pe", 5), {{std::string("na\0me", 5), std::string("va\0lue", 6)}});
    EXPECT_EQ(withNul.toPlainJsonDocument(), R"({"type":"ty","parameters":[{"na":"va"}]})");
}

TEST(MessageTest, PackAndDecodeRoundTrip)
{
    Message message("update-found", {{"version", "1.2.3"}, {"path", "/Applications/K.app"}, {"empty", ""}});
    const std::string frame = message.pack();
    ASSERT_GE(frame.size(), 3u);
    EXPECT_EQ(frame.front(), '{');
    EXPECT_EQ(frame.substr(frame.size() - 2), "\n}");
    EXPECT_EQ(frame.find('{', 1), std::string::npos);

    const std::string body = frame.substr(1, frame.size() - 2);
    EXPECT_EQ(Message::decode(body), message);
    EXPECT_EQ(Message::decode(body.substr(0, body.size() - 1)), message) << "without the line feed";
    EXPECT_EQ(Message::unpack(frame), message);
    EXPECT_EQ(Message::unpack("}{" + body.substr(0, 4) + "{}" + body.substr(4) + "}"), message)
        << "braces anywhere are removed before decoding";
}

TEST(MessageTest, BadDocumentsGiveTheEmptyMessage)
{
    const char* bad[] = {
        R"({"type":"t","parameters":{"a":"1"}})",
        R"({"type":1,"parameters":[]})",
        R"({"parameters":[]})",
        R"({"type":"t"})",
        R"(["type","t"])",
        R"({"type":"t","parameters":[]} trailing)",
        "not json",
        "",
    };
    for (const char* json : bad) {
        const Message message = Message::decode(frameBody(json));
        EXPECT_TRUE(message.isEmpty()) << json;
        EXPECT_TRUE(message.parameters().empty()) << json;
    }
    EXPECT_TRUE(Message::decode("@@@ not base64 ###").isEmpty());
}

TEST(MessageTest, OnlyStringMembersOfObjectsBecomeParameters)
{
    const Message message = Message::decode(frameBody(
        R"({"type":"t","extra":5,"parameters":[{"a":"1","n":2,"b":true,"z":null,"o":{},"r":[]},"s",7,)"
        R"({"a":"later","c":"3"}]})"));
    EXPECT_EQ(message.type(), "t");
    EXPECT_EQ(message.parameters(), (PropertyMap{{"a", "later"}, {"c", "3"}}));
    EXPECT_EQ(message.parameter("c"), "3");
    EXPECT_EQ(message.parameter("missing"), "");
    EXPECT_TRUE(message.hasParameter("a"));
}

TEST(MessageTest, PrintWritesOneLine)
{
    F2::GetLogger()->info("message-print-marker");
    Message("hello", {{"a", "1"}}).print();
    const std::string log = F2::GetLastLoggedMessages();
    const auto marker = log.rfind("message-print-marker");
    ASSERT_NE(marker, std::string::npos);
    EXPECT_NE(log.find("Message[hello] = [ ('a', '1') ]", marker), std::string::npos) << log;
}

} // namespace
