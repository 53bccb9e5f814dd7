#include <gtest/gtest.h>

#include <vector>

#include "mv/utils/MVStringUtils.h"
#include "updater/update-service/updater/server/UpdaterProtocolParser.h"

namespace {

class ParserTest : public ::testing::Test {
protected:
    ParserTest()
    {
        parser.setMessageHandler([this](const Message& message) { received.push_back(message); });
    }
    void feed(const std::string& bytes) { parser.parseMessage(bytes.data(), bytes.data() + bytes.size()); }

    UpdaterProtocolParser parser;
    std::vector<Message> received;
};

TEST_F(ParserTest, StreamCutAtEveryOffsetGivesTheSameMessages)
{
    const std::vector<Message> sent = {
        Message("hello", {{"application-path", "/A"}, {"update-source", "s"}}),
        Message("update-ready"),
        Message("update-parameter", {{"Proxy Server", "http://proxy:8080"}, {"User Id", "42"}}),
    };
    std::string stream = "noise}";
    for (const auto& message : sent)
        stream += message.pack() + "\r\n}junk";

    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        for (size_t second = cut; second <= stream.size(); second += 7) {
            UpdaterProtocolParser fresh;
            std::vector<Message> got;
            fresh.setMessageHandler([&](const Message& message) { got.push_back(message); });
            const char* data = stream.data();
            fresh.parseMessage(data, data + cut);
            fresh.parseMessage(data + cut, data + second);
            fresh.parseMessage(data + second, data + stream.size());
            ASSERT_EQ(got, sent) << "cut at " << cut << " and " << second;
        }
    }

    for (char byte : stream)
        parser.parseMessage(&byte, &byte + 1);
    EXPECT_EQ(received, sent) << "one byte at a time";
}

TEST_F(ParserTest, BadBodiesGiveEmptyMessagesAndBracesDoNotRestartFrames)
{
    feed("{!!!}");
    feed("{" + F2::MVStringUtils::base64Encode("[1,2]") + "}");
    ASSERT_EQ(received.size(), 2u);
    EXPECT_TRUE(received[0].isEmpty());
    EXPECT_TRUE(received[1].isEmpty());

    // A "{" inside a body is collected and ignored by the decoder; the next "}" ends it.
    const std::string frame = Message("t", {{"k", "v"}}).pack();
    feed(frame.substr(0, 5) + "{" + frame.substr(5));
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[2], Message("t", {{"k", "v"}}));
}

TEST_F(ParserTest, ClearBufferKeepsTheFrameOpen)
{
    const std::string frame = Message("t", {{"k", "v"}}).pack();
    feed(frame.substr(0, 10));
    EXPECT_EQ(parser.state(), 1);
    parser.clearBuffer();
    EXPECT_EQ(parser.state(), 1);
    feed(frame.substr(10));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_NE(received[0], Message("t", {{"k", "v"}})) << "the first ten bytes were dropped";
    EXPECT_EQ(parser.state(), 0);
    EXPECT_TRUE(parser.buffer().empty());
}

TEST_F(ParserTest, OversizedFramesAreDroppedAndTheStreamRecovers)
{
    parser.setMaxFrameSize(64);
    const Message big("big", {{"data", std::string(200, 'x')}});
    const Message small("small");
    std::string stream = big.pack() + small.pack() + big.pack() + small.pack();
    // In pieces, so that the limit is crossed in the middle of a call and across calls.
    for (size_t at = 0; at < stream.size(); at += 13)
        feed(stream.substr(at, 13));
    EXPECT_EQ(received, (std::vector<Message>{small, small}));
    EXPECT_LE(parser.buffer().capacity(), 128u);

    UpdaterProtocolParser defaults;
    EXPECT_EQ(UpdaterProtocolParser::DefaultMaxFrameSize, 4u * 1024 * 1024);
    defaults.parseMessage(nullptr, nullptr);
    EXPECT_EQ(defaults.state(), 0);
}

} // namespace
