#include <gtest/gtest.h>

#include <algorithm>

#include "command/ZrCommand.h"
#include "model/ModelMessages.h"
#include "mv/utils/log/testing/LogCapture.h"

using namespace F2;

namespace {

class ZrCommandTest : public ::testing::Test {
protected:
    // Each function records its index into `called`.
    std::vector<ZrCommand::SendingFunction> functions(size_t count)
    {
        std::vector<ZrCommand::SendingFunction> out;
        for (size_t i = 0; i < count; ++i)
            out.push_back([this, i](std::shared_ptr<MVMessageData>) { called.push_back(static_cast<int>(i)); });
        return out;
    }

    F2::testing::LogCapture log;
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
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(ZrCommandTest, ShortListSetsWhatItHasAndLogsOnce)
{
    Builder builder;
    builder.attachSendingFunctions(functions(4));
    EXPECT_TRUE(builder.forwardToSocket && builder.sendToCache && builder.sendToHttps && builder.sendToSocket);
    EXPECT_FALSE(builder.sendToRest);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(ZrCommandTest, UnattachedFunctionDropsAndLogsOnce)
{
    Builder builder;
    builder.send(Builder::Channel::SendToHttps, toMsg("a", "", "", 0));
    builder.send(Builder::Channel::SendToHttps, toMsg("b", "", "", 0));
    EXPECT_EQ(log.lines().size(), 1u);
    builder.attachSendingFunctions(functions(5));
    builder.send(Builder::Channel::SendToHttps, toMsg("c", "", "", 0));
    builder.send(Builder::Channel::SendToSocket, toMsg("c", "", "", 0));
    EXPECT_EQ(called, (std::vector<int>{2, 3}));
}
