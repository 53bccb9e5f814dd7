#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "f2-platforms/linux/MessagePort.h"
#include "f2-platforms/linux/app/SingleInstance.h"
#include "mv/io/testing/TempFolder.h"

namespace F2::shell {
namespace {

// Two clients on one data folder: the second finds the folder taken, sends the first
// "activate" through the client's message port, and ends with status 0.
TEST(SingleInstance, TheSecondClientOnADataFolderActivatesTheFirstAndEnds)
{
    F2::testing::TempFolder root;
    ASSERT_FALSE(root.path().empty());
    const std::string runtime = root / "run";
    ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const std::string data = root / "data/Kestrel/";

    InstanceClaim first = ClaimDataFolder(data);
    ASSERT_TRUE(first.lock);
    ASSERT_FALSE(first.otherRunning);

    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::pair<std::int32_t, std::string>> messages;
    MessagePort::Options options;
    options.dispatcher = [](std::function<void()> work) { work(); };
    auto port = MessagePort::open(
        MessagePort::ClientPortName,
        [&](std::int32_t id, const std::string& text) {
            std::lock_guard<std::mutex> lock(mutex);
            messages.emplace_back(id, text);
            arrived.notify_all();
        },
        options);
    ASSERT_TRUE(port);

    const pid_t second = ::fork();
    ASSERT_GE(second, 0);
    if (second == 0) {
        ::closefrom(3);
        InstanceClaim claim = ClaimDataFolder(data);
        if (!claim.otherRunning || claim.lock)
            ::_exit(2);
        ::_exit(ActivateRunningClient() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(second, &status, 0), second);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    {
        std::unique_lock<std::mutex> lock(mutex);
        arrived.wait_for(lock, std::chrono::seconds(10), [&] { return !messages.empty(); });
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].first, ActivateMessageId);
        EXPECT_EQ(messages[0].second, ActivateMessage);
    }

    // A client that the first starts to replace itself waits for the folder instead.
    const pid_t restarted = ::fork();
    ASSERT_GE(restarted, 0);
    if (restarted == 0) {
        // A started program has none of its parent's descriptors; a forked test child must
        // let go of its copy of the parent's lock itself.
        ::closefrom(3);
        ::setenv(RestartVariable, "1", 1);
        InstanceClaim claim = ClaimDataFolder(data, std::chrono::seconds(60));
        ::_exit(claim.lock && !claim.otherRunning && !std::getenv(RestartVariable) ? 0 : 1);
    }
    ::usleep(200 * 1000);
    // Once the first client is gone (the lock goes with it), the folder is free again.
    port.reset();
    first.lock.reset();
    ASSERT_EQ(::waitpid(restarted, &status, 0), restarted);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(messages.size(), 1u) << "the restarted client sends nothing";
    }
    InstanceClaim next = ClaimDataFolder(data);
    EXPECT_TRUE(next.lock);
    EXPECT_FALSE(next.otherRunning);
    ::unsetenv("XDG_RUNTIME_DIR");
}

} // namespace
} // namespace F2::shell
