#include <gtest/gtest.h>

#include <algorithm>

#include <spdlog/sinks/base_sink.h>

#include "command/ZrCommand.h"
#include "model/ModelMessages.h"
#include "mv/utils/log/Logger.h"

using namespace F2;

namespace {

class CaptureSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<std::string> lines;

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override
    {
        lines.emplace_back(msg.payload.data(), msg.payload.size());
    }
    void flush_() override {}
};

class ZrCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sink = std::make_shared<CaptureSink>();
        GetLogger()->sinks().push_back(sink);
    }
    void TearDown() override
    {
        auto& sinks = GetLogger()->sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
    }

    // Each function records its index into `called`.
    std::vector<ZrCommand::SendingFunction> functions(size_t count)
    {
        std::vector<ZrCommand::SendingFunction> out;
        for (size_t i = 0; i < count; ++i)
            out.push_back([this, i](std::shared_ptr<MVMessageData>) { called.push_back(static_cast<int>(i)); });
        return out;
    }

    std::shared_ptr<CaptureSink> sink;
    std::vector<int> called;
};

class Builder : public ZrCommand {
public:
    using ZrCommand::Channel;
    using ZrCommand::send;
};

} // namespace

TEST_F(ZrCommandTest, AttachOrder)
{
    Builder builder;
    builder.attachSendingFunctions(functions(6));
    const auto record = toMsg("n", "", "", 0);
    builder.forwardToSocket(record);
    builder.sendToCache(record);
    builder.sendToHttps(record);
    builder.sendToSocket(record);
    builder.sendToRest(record);
    EXPECT_EQ(called, (std::vector<int>{0, 1, 2, 3, 4})); // the sixth was ignored
    EXPECT_TRUE(sink->lines.empty());
}

TEST_F(ZrCommandTest, ShortListSetsWhatItHasAndLogsOnce)
{
    Builder builder;
    builder.attachSendingFunctions(functions(4));
    EXPECT_TRUE(builder.forwardToSocket && builder.sendToCache && builder.sendToHttps && builder.sendToSocket);
    EXPECT_FALSE(builder.sendToRest);
    EXPECT_EQ(sink->lines.size(), 1u);
}

TEST_F(ZrCommandTest, UnattachedFunctionDropsAndLogsOnce)
{
    Builder builder;
    builder.send(Builder::Channel::SendToHttps, toMsg("a", "", "", 0));
    builder.send(Builder::Channel::SendToHttps, toMsg("b", "", "", 0));
    EXPECT_EQ(sink->lines.size(), 1u);
    builder.attachSendingFunctions(functions(5));
    builder.send(Builder::Channel::SendToHttps, toMsg("c", "", "", 0));
    builder.send(Builder::Channel::SendToSocket, toMsg("c", "", "", 0));
    EXPECT_EQ(called, (std::vector<int>{2, 3}));
}
