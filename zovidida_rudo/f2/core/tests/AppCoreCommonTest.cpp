#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "f2/core/AppCoreCommon.h"
#include "f2/core/Signal.h"
#include "f2/core/UpdateSystem.h"
#include "f2/core/testing/FakeAppCore.h"
#include "mv/utils/Timer.h"

using F2::connection_manager;
using F2::testing::FakeAppCore;

TEST(Signal, HoldsCallbacksWeaklyAndCallsThemInOrder)
{
    F2::signal<void(int)> changed;
    std::vector<int> calls;
    auto first = changed.connect([&](int v) { calls.push_back(v); });
    {
        auto dropped = changed.connect([&](int v) { calls.push_back(100 + v); });
        changed.invoke(1);
    }
    auto third = changed.connect([&](int v) { calls.push_back(300 + v); });
    changed.invoke(2);
    first.disconnect();
    changed(3);
    EXPECT_EQ(calls, (std::vector<int>{1, 101, 2, 302, 303}));
    third.disconnect();
    EXPECT_TRUE(changed.empty());
}

TEST(Signal, CallbackMayConnectAndDisconnectDuringInvoke)
{
    F2::signal<void()> fired;
    connection_manager connections;
    int outer = 0;
    int inner = 0;
    int self = 0;
    self = connections.connect(fired, [&] {
        ++outer;
        connections.connect(fired, [&] { ++inner; });
        connections.disconnect(self);
    });
    fired.invoke();
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(inner, 0) << "connected during the call: runs from the next invoke";
    fired.invoke();
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(inner, 1);
}

TEST(AppCoreCommon, RegistersItselfWhileItLives)
{
    EXPECT_EQ(APPCORE, nullptr);
    {
        FakeAppCore core;
        EXPECT_EQ(APPCORE, &core);
        EXPECT_EQ(core.getApplication(), nullptr);
        F2::IApplication application;
        core.setApplication(&application);
        EXPECT_EQ(APPCORE->getApplication(), &application);
    }
    EXPECT_EQ(APPCORE, nullptr);
}

TEST(AppCoreCommon, FrameEndOneShotsRunOnceAtTheNextFrameEnd)
{
    FakeAppCore core;
    std::vector<std::string> order;
    connection_manager::connect(core.frameEndConnections, core.frameEndSignal, [&] {
        order.push_back("a");
        // Connected from inside the run: lands in the next frame.
        connection_manager::connect(core.frameEndConnections, core.frameEndSignal, [&] { order.push_back("c"); });
    });
    const int cancelled =
        connection_manager::connect(core.frameEndConnections, core.frameEndSignal, [&] { order.push_back("x"); });
    connection_manager::connect(core.frameEndConnections, core.frameEndSignal, [&] { order.push_back("b"); });
    core.frameEndConnections.disconnect(cancelled);

    // A timer of the third pass fires after the one-shots of the same frame end.
    F2::Timer endTimer([&] { order.push_back("timer"); }, std::chrono::milliseconds(0), false, F2::Timer::EndFrame);
    endTimer.start();

    core.runFrameEnd();
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "timer"}));
    core.runFrameEnd();
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "timer", "c"}));
    core.runFrameEnd();
    EXPECT_EQ(order.size(), 4u) << "each ran once";
}

TEST(AppCoreCommon, OneShotsMayBeConnectedFromOtherThreads)
{
    FakeAppCore core;
    std::atomic<int> runs{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 100; ++i)
                connection_manager::connect(core.frameEndConnections, core.frameEndSignal, [&] { ++runs; });
        });
    }
    for (auto& thread : threads)
        thread.join();
    core.runFrameEnd();
    core.runFrameEnd();
    EXPECT_EQ(runs.load(), 400);
}

TEST(UpdateSystem, NamesSharedWithTheService)
{
    EXPECT_EQ(F2::UpdateCommand::Ready.type(), "update-ready");
    EXPECT_EQ(F2::UpdateCommand::RestartAfterDisconnect.type(), "update-restart-after-disconnect");
    EXPECT_EQ(F2::UpdateCommand::InstallForce.type(), "update-force");
    EXPECT_EQ(F2::UpdateCommand::Reinstall.type(), "update-reinstall");
    EXPECT_EQ(F2::UpdateCommand::Finished.type(), "update-finished");
    EXPECT_EQ(F2::UpdateCommand::RingOff.type(), "update-close");
    EXPECT_EQ(F2::UpdateCommand::UpdateFailed.type(), "update-failed");
    EXPECT_EQ(F2::UpdateCommand::UpdateFound.type(), "update-found");
    EXPECT_EQ(F2::UpdateCommand::UpdateNotFound.type(), "update-not-found");
    EXPECT_EQ(F2::UpdateCommand::ForceUpdateReady.type(), "update-force-ready");
    EXPECT_EQ(F2::UpdateAnswer::AcceptNormalUpdate.type(), "accept-normal-update");
    EXPECT_EQ(F2::UpdateAnswer::AcceptForceUpdate.type(), "accept-force-update");
    EXPECT_EQ(F2::UpdateAnswer::Bay.type(), "bay");
    EXPECT_EQ(F2::UpdateAnswer::Hello.type(), "hello");
    EXPECT_EQ(F2::UpdateAnswer::RestartAfterUpdate.type(), "restart-after-update");
    EXPECT_TRUE(F2::UpdateAnswer::Hello.parameters().empty());
    EXPECT_EQ(F2::ServerInfo::fileFilter().size(), 67u);
    EXPECT_EQ(F2::ServerInfo::updateTaskName, "KestrelUpdateTask");
    EXPECT_EQ(F2::ClientInfo::ProxyServerParameter, "Proxy Server");
    EXPECT_EQ(F2::ClientInfo::UserIdParameter, "User Id");

    // The socket keeps its name but lives in the user's private runtime folder.
    const char* base = std::getenv("TMPDIR");
    std::string runtime = std::string(base && *base ? base : "/tmp") + "/kestrel-core-XXXXXX";
    ASSERT_NE(::mkdtemp(runtime.data()), nullptr);
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string previous = saved ? saved : "";
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const auto path = F2::UpdateSystem::socketPath();
    if (saved)
        ::setenv("XDG_RUNTIME_DIR", previous.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
    ::rmdir(runtime.c_str());
    EXPECT_EQ(path, runtime + "/kestrel.updateservice.socket");
}
