#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "UpdateLinkFixture.h"
#include "f2/core/Signal.h"
#include "mv/utils/MVStringUtils.h"
#include "mv/utils/log/Logger.h"
#include "utils/updater/MVGlobalTasks.h"
#include "utils/updater/UpdateManager.h"
#include "utils/updater/UpdateTaskLauncher.h"

using namespace std::chrono_literals;
using updatertest::FakeService;
using updatertest::UpdateLinkTest;

namespace {

// Counts the state signal and checks it is raised on the frame thread.
class StateWatch {
public:
    StateWatch(UpdateManager& manager, std::thread::id frameThread)
        : m_connection(manager.stateChanged.connect([this, frameThread] {
              ++count;
              if (std::this_thread::get_id() != frameThread)
                  ++offFrame;
          }))
    {
    }
    std::atomic<int> count{0};
    std::atomic<int> offFrame{0};

private:
    F2::connection m_connection;
};

} // namespace

TEST_F(UpdateLinkTest, HelloIntroducesTheClient)
{
    FakeService service(socketPath());
    ASSERT_TRUE(service.listening);
    ZrAppConfig::versionToUpdate = "5.0.1";
    ZrAppConfig::setProxyServerSettings("proxy.example.test:3128");
    UpdateManager manager;
    manager.setUserId(4242);
    EXPECT_TRUE(manager.start());
    EXPECT_TRUE(manager.isRunning());

    const auto hello = service.waitFor("hello");
    ASSERT_EQ(hello.type(), "hello");
    const PropertyMap expected = {
        {"version", "4_12_3 (77)"},
        {"bundle", bundle},
        {"application-path", macos + "/Kestrel"},
        {"application-dir", macos + "/"},
        {"file-filter", "/Contents/Frameworks/libEGL.dylib,/Contents/Frameworks/libEGL.dylib"},
        {"exe-name", "Kestrel"},
        {"user-id", "4242"},
        {"update-source", "example.test"},
        {"gatewayapi-url", "https://gateway.example.test"},
        {"analytics-url", "https://analytics.example.test"},
        {"proxy-server", "proxy.example.test:3128"},
        {"target-version", "5_0_1"},
        {"source-version", "4_12_3 (77)"},
    };
    EXPECT_EQ(hello.parameters(), expected);

    // Started while connected: no new attempt.
    EXPECT_FALSE(manager.start());
    EXPECT_EQ(service.connectionCount(), 1u);

    // A proxy change resends the whole introduction, from the frame thread.
    ZrAppConfig::setProxyServerSettings("other:8080");
    ASSERT_TRUE(frameUntil([] { return true; }));
    const auto again = service.waitFor("hello");
    EXPECT_EQ(again.parameter("proxy-server"), "other:8080");
    manager.stop();
}

TEST_F(UpdateLinkTest, HelloLeavesOutTargetVersionAndNeedsAVersion)
{
    FakeService service(socketPath());
    ZrAppConfig::updatesUrl = "feed.example.test";
    {
        UpdateManager manager;
        ASSERT_TRUE(manager.start());
        const auto hello = service.waitFor("hello");
        EXPECT_FALSE(hello.hasParameter("target-version"));
        EXPECT_FALSE(hello.hasParameter("source-version"));
        EXPECT_EQ(hello.parameter("update-source"), "feed.example.test");
    }
    writeInfo("version four");
    UpdateManager manager;
    ASSERT_TRUE(manager.start());
    EXPECT_EQ(service.waitFor("hello", 300ms).type(), "") << "no hello without a dotted version";
    EXPECT_NE(F2::GetLastLoggedMessages().find("Updater: can't extract product version info for"),
              std::string::npos);
    EXPECT_TRUE(manager.isRunning()) << "the link stays open";
}

struct CommandCase {
    const char* command;
    UpdateManager::State state;
};

TEST_F(UpdateLinkTest, CommandsBecomeStatesOnTheFrameThread)
{
    FakeService service(socketPath());
    UpdateManager manager;
    ASSERT_TRUE(manager.start());
    ASSERT_EQ(service.waitFor("hello").type(), "hello");
    StateWatch watch(manager, frameThread);

    const CommandCase cases[] = {
        {"update-force", UpdateManager::InstallForce},   {"update-reinstall", UpdateManager::Reinstall},
        {"update-force-ready", UpdateManager::ForceUpdateReady}, {"update-found", UpdateManager::UpdateFound},
        {"update-ready", UpdateManager::Ready},           {"update-ready", UpdateManager::Ready},
        {"update-close", UpdateManager::RingOff},
    };
    int expectedSignals = 0;
    for (const auto& c : cases) {
        manager.setState(UpdateManager::Idle);
        ++expectedSignals;
        ASSERT_TRUE(service.send(Message(c.command)));
        ++expectedSignals;
        ASSERT_TRUE(frameUntil([&] { return watch.count.load() == expectedSignals; })) << c.command;
        EXPECT_EQ(manager.getState(), c.state) << c.command;
    }
    EXPECT_EQ(watch.offFrame.load(), 0) << "states reach the frame thread only";

    // No state change: a failed download, an unknown word, a restart request.
    manager.setState(UpdateManager::UpdateFound);
    const int before = watch.count.load();
    for (const char* command : {"update-failed", "no-such-command", "update-finished"})
        ASSERT_TRUE(service.send(Message(command)));
    // A marker command after them shows they have all been handled.
    ASSERT_TRUE(service.send(Message("update-close")));
    ASSERT_TRUE(frameUntil([&] { return watch.count.load() == before + 1; }));
    EXPECT_EQ(manager.getState(), UpdateManager::RingOff);
}

TEST_F(UpdateLinkTest, NotFoundResetsTheUpdateControllerASecondLater)
{
    FakeService service(socketPath());
    UpdateManager manager;
    ASSERT_TRUE(manager.start());
    auto controller = application.getMainController()->appUpdate;
    controller->setState(F2::CAppUpdate::UPDATE_FOUND);
    ASSERT_TRUE(service.send(Message("update-not-found")));
    ASSERT_TRUE(service.send(Message("update-found")));
    StateWatch watch(manager, frameThread);
    ASSERT_TRUE(frameUntil([&] { return watch.count.load() > 0; }));
    frame();
    EXPECT_EQ(controller->getState(), F2::CAppUpdate::UPDATE_FOUND) << "not before the second has passed";
    updatertest::advance(1000ms);
    frame();
    EXPECT_EQ(controller->getState(), F2::CAppUpdate::NOT_UPDATED);
}

TEST_F(UpdateLinkTest, RestartHappensOnceAtTheEndOfAFrame)
{
    FakeService service(socketPath());
    UpdateManager manager;
    ASSERT_TRUE(manager.start());
    ASSERT_TRUE(service.send(Message("update-restart-after-disconnect")));
    ASSERT_TRUE(service.send(Message("update-restart-after-disconnect")));
    ASSERT_TRUE(service.send(Message("update-found")));
    StateWatch watch(manager, frameThread);
    // Only the platform core's frame end restarts: a first-pass-only frame does not.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (watch.count.load() == 0 && std::chrono::steady_clock::now() < deadline) {
        F2::Timer::processTimers(F2::Timer::StartFrame);
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(watch.count.load(), 1);
    EXPECT_EQ(core.restartCount(), 0);
    core.runFrameEnd();
    EXPECT_EQ(core.restartCount(), 1);
    EXPECT_EQ(core.restartArguments(), std::vector<std::string>{""});
    frame();
    frame();
    EXPECT_EQ(core.restartCount(), 1) << "a repeated request restarts once";
}

TEST_F(UpdateLinkTest, AnswersAndParametersReachTheService)
{
    FakeService service(socketPath());
    UpdateManager manager;
    manager.setUserId(77);
    ASSERT_TRUE(manager.start());
    ASSERT_EQ(service.waitFor("hello").type(), "hello");

    F2::MVGlobalTasks::instance().execute("accept-normal-update", "ignored");
    F2::MVGlobalTasks::instance().execute("accept-force-update", "");
    EXPECT_EQ(service.waitFor("accept-normal-update").type(), "accept-normal-update");
    EXPECT_EQ(service.waitFor("accept-force-update").type(), "accept-force-update");

    ZrAppConfig::setProxyServerSettings("user;pass\nhost:1");
    manager.sendProxySettings();
    auto parameter = service.waitFor("update-parameter");
    EXPECT_EQ(F2::MVStringUtils::base64Decode(parameter.parameter("Proxy Server")), "user;pass\nhost:1");
    manager.sendUserId();
    parameter = service.waitFor("update-parameter");
    EXPECT_EQ(F2::MVStringUtils::base64Decode(parameter.parameter("User Id")), "77");

    // After the link is gone the answers go nowhere, quietly.
    manager.stop();
    EXPECT_FALSE(manager.isRunning());
    F2::MVGlobalTasks::instance().execute("accept-normal-update", "");
    EXPECT_EQ(service.waitFor("accept-normal-update", 200ms).type(), "");
}

TEST_F(UpdateLinkTest, ClosedLinkIsReopenedByTheNextTick)
{
    FakeService service(socketPath());
    UpdateManager manager;
    ASSERT_TRUE(manager.start());
    ASSERT_EQ(service.waitFor("hello").type(), "hello");
    service.closeConnections();
    ASSERT_TRUE(frameUntil([&] { return !manager.isRunning(); }));
    updatertest::advance(UpdateManager::ReconnectInterval);
    ASSERT_TRUE(frameUntil([&] { return manager.isRunning(); }));
    EXPECT_EQ(service.waitFor("hello").type(), "hello");
    EXPECT_EQ(service.connectionCount(), 2u);
}

TEST_F(UpdateLinkTest, FailedConnectStartsTheTaskOneAtATimeWithBackOff)
{
    auto& launcher = F2::UpdateTaskLauncher::instance();
    ASSERT_TRUE(frameUntil([&] { return !launcher.isRunning(); }));
    // The task runs until the test lets it end.
    const auto release = macos + "/release";
    writeTask("while [ ! -e \"$(dirname \"$0\")/release\" ]; do sleep 0.05; done");
    const int launchesBefore = launcher.launchCount();

    UpdateManager manager;
    EXPECT_EQ(manager.currentReconnectInterval(), UpdateManager::ReconnectInterval);
    EXPECT_FALSE(manager.start());
    ASSERT_TRUE(frameUntil([&] { return taskStarts() == 1; }));
    EXPECT_TRUE(launcher.isRunning());
    EXPECT_EQ(manager.currentReconnectInterval(), UpdateManager::ReconnectInterval * 2);

    // While it runs, further failures start no second copy, and the wait keeps growing.
    EXPECT_FALSE(manager.start());
    EXPECT_FALSE(manager.start());
    EXPECT_EQ(launcher.launchCount(), launchesBefore + 1);
    EXPECT_EQ(manager.currentReconnectInterval(), UpdateManager::ReconnectInterval * 8);
    for (int i = 0; i < 10; ++i)
        manager.start();
    EXPECT_EQ(manager.currentReconnectInterval(), UpdateManager::MaxReconnectInterval);

    // The task ends and is reaped; the next failure starts it again.
    std::ofstream(release) << "";
    ASSERT_TRUE(frameUntil([&] { return !launcher.isRunning(); }));
    EXPECT_FALSE(manager.start());
    ASSERT_TRUE(frameUntil([&] { return taskStarts() == 2; }));
    ASSERT_TRUE(frameUntil([&] { return !launcher.isRunning(); }));

    // The timer follows the back-off: nothing before the current wait has passed.
    StateWatch watch(manager, frameThread);
    updatertest::advance(UpdateManager::ReconnectInterval);
    frame();
    EXPECT_EQ(watch.count.load(), 0);
    updatertest::advance(UpdateManager::MaxReconnectInterval);
    frame();
    EXPECT_EQ(watch.count.load(), 1) << "one attempt, which sets the state to Idle";

    // A connection brings the wait back to the base interval.
    FakeService service(socketPath());
    EXPECT_TRUE(manager.start());
    EXPECT_EQ(manager.currentReconnectInterval(), UpdateManager::ReconnectInterval);
    manager.stop();
    ASSERT_TRUE(frameUntil([&] { return !launcher.isRunning(); }));
}

TEST_F(UpdateLinkTest, MissingTaskIsLoggedAndRetriesGoOn)
{
    UpdateManager manager;
    EXPECT_FALSE(manager.start());
    EXPECT_NE(F2::GetLastLoggedMessages().find("Updater: update task is not exists!"), std::string::npos);
    EXPECT_EQ(manager.getState(), UpdateManager::Idle);
}

TEST_F(UpdateLinkTest, StopEndsRetries)
{
    UpdateManager manager;
    StateWatch watch(manager, frameThread);
    // No attempt before start or the first tick.
    frame();
    EXPECT_EQ(watch.count.load(), 0);
    updatertest::advance(UpdateManager::ReconnectInterval);
    frame();
    EXPECT_EQ(watch.count.load(), 1) << "the first tick makes an attempt";

    manager.stop();
    updatertest::advance(UpdateManager::MaxReconnectInterval * 4);
    frame();
    frame();
    EXPECT_EQ(watch.count.load(), 1);

    // A service that starts later is not found until start() is called again.
    FakeService service(socketPath());
    updatertest::advance(UpdateManager::MaxReconnectInterval * 4);
    frame();
    EXPECT_FALSE(manager.isRunning());
    EXPECT_TRUE(manager.start());
    EXPECT_EQ(service.waitFor("hello").type(), "hello");
}

TEST_F(UpdateLinkTest, SetStateAlwaysRaisesTheSignal)
{
    UpdateManager manager;
    StateWatch watch(manager, frameThread);
    manager.setState(UpdateManager::Idle);
    manager.setState(UpdateManager::Idle);
    EXPECT_EQ(watch.count.load(), 2);
}

TEST_F(UpdateLinkTest, NotifierWithoutConnection)
{
    UpdateNotifier notifier(nullptr);
    EXPECT_FALSE(notifier.connectToServer(socketPath()));
    EXPECT_FALSE(notifier.isConnected());
    notifier.sendParameter("User Id", "1");
    notifier.ping();
    notifier.disconnect();

    // Commands for a notifier without a manager are handled without one.
    FakeService service(socketPath());
    ASSERT_TRUE(notifier.connectToServer(socketPath()));
    EXPECT_EQ(service.waitFor("hello").parameter("user-id"), "0");
    ASSERT_TRUE(service.send(Message("update-ready")));
    ASSERT_TRUE(frameUntil([&] { return notifier.isReadyToUpdate(); }));
}

// The task gets only the standard descriptors: a descriptor the client opened without
// close-on-exec (as libraries do) does not reach it.
TEST_F(UpdateLinkTest, TheTaskInheritsNoDescriptorsAboveTwo)
{
    auto& launcher = F2::UpdateTaskLauncher::instance();
    ASSERT_TRUE(frameUntil([&] { return !launcher.isRunning(); }));
    const int leaky = ::open("/dev/null", O_RDONLY);
    ASSERT_GT(leaky, 2);
    // The shell looks at its own descriptors with no redirection in force (a redirection
    // would keep a saved copy of stdout open); its hold on the script is its own.
    writeTask("d=$(dirname \"$0\")\nn=0\nwhile [ $n -le 255 ]; do\n"
              "  if [ -e /proc/$$/fd/$n ]; then t=$(readlink /proc/$$/fd/$n); echo \"$n -> $t\" >> \"$d/fds.part\"; fi\n"
              "  n=$((n+1))\ndone\nmv \"$d/fds.part\" \"$d/fds\"");
    const std::string task = macos + "/KestrelUpdateTask";
    ASSERT_TRUE(launcher.launch(task));
    ::close(leaky);
    ASSERT_TRUE(frameUntil([&] { return !launcher.isRunning(); }));

    std::ifstream in(macos + "/fds");
    ASSERT_TRUE(in.good());
    int listed = 0;
    for (std::string line; std::getline(in, line);) {
        const auto arrow = line.find(" -> ");
        if (arrow == std::string::npos)
            continue;
        const int fd = std::stoi(line.substr(0, arrow));
        const std::string target = line.substr(arrow + 4);
        ++listed;
        if (fd > 2) {
            EXPECT_EQ(target, std::filesystem::canonical(task).string()) << line;
        }
    }
    EXPECT_GE(listed, 1);
}

// A service that stops reading costs a sender a short wait and a log line, not ten seconds.
TEST_F(UpdateLinkTest, ASendToAServiceThatStoppedReadingIsDroppedSoon)
{
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    auto socket = std::make_shared<F2::io::LocalSocket>();
    ASSERT_TRUE(socket->setHandle(ends[0]));
    UpdateNotifier notifier(nullptr);
    notifier.setSocket(socket);
    ASSERT_TRUE(notifier.isConnected());

    const std::string value(64 * 1024, 'v');
    const auto start = std::chrono::steady_clock::now();
    // Enough to fill any socket buffer several times over.
    for (int i = 0; i < 64; ++i)
        notifier.sendParameter("parameter", value);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_NE(F2::GetLastLoggedMessages().find("parameter 'parameter' dropped"), std::string::npos);
    notifier.disconnect();
    ::close(ends[1]);
}
