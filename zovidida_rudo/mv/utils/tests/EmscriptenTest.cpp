#include <functional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "mv/utils/MVEmscripten.h"

namespace {

TEST(EmscriptenTest, CallbacksGetIncreasingIdsAndRunOnce)
{
    F2::MVEmscripten bridge;
    std::string calls;
    bridge.callJsWithCallback("first()", [&] { calls += "a"; });
    bridge.callJsWithCallback("second()", [&] { calls += "b"; });

    bridge.executeCallback(0);
    EXPECT_EQ(calls, "a");
    try {
        bridge.executeCallback(0);
        FAIL() << "an executed callback must be gone";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "map::at:  key not found");
    }

    bridge.executeCallback(1);
    EXPECT_EQ(calls, "ab");
    EXPECT_THROW(bridge.executeCallback(7), std::out_of_range);
}

TEST(EmscriptenTest, EmptyCallableRaisesBadFunctionCall)
{
    F2::MVEmscripten bridge;
    bridge.callJsWithCallback("", nullptr);
    EXPECT_THROW(bridge.executeCallback(0), std::bad_function_call);
}

TEST(EmscriptenTest, CallbackMayRegisterAnotherWhileRunning)
{
    F2::MVEmscripten bridge;
    int runs = 0;
    bridge.callJsWithCallback("", [&] {
        ++runs;
        bridge.callJsWithCallback("", [&] { runs += 10; });
    });
    bridge.executeCallback(0);
    bridge.executeCallback(1);
    EXPECT_EQ(runs, 11);
}

TEST(EmscriptenTest, DesktopBuildIsInert)
{
    F2::MVEmscripten bridge;
    EXPECT_FALSE(bridge.isEmscripten());
    EXPECT_TRUE(bridge.getUrlParams().empty());
    EXPECT_TRUE(bridge.getUrlPathname().empty());
    EXPECT_TRUE(bridge.getGlobalString("url").empty());
    EXPECT_FALSE(bridge.getGlobalBool("flag"));
    EXPECT_EQ(bridge.getGlobalInt("n"), 0);
    EXPECT_EQ(bridge.getCurrentImgWidth(), 0);
    EXPECT_EQ(bridge.getCurrentImgHeight(), 0);
    EXPECT_EQ(bridge.getModuleVarInt("n"), 0);
    EXPECT_EQ(bridge.getModuleVarDouble("x"), 0.0);

    bool blockerRan = false;
    bridge.pushMainLoopBlockers(1, [&] { blockerRan = true; });
    EXPECT_FALSE(blockerRan);
}

} // namespace
