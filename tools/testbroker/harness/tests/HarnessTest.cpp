#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "TestBroker.h"

namespace {

using namespace std::chrono_literals;
using kestrel::testbroker::Options;
using kestrel::testbroker::TestBroker;

// Running, as opposed to gone or a zombie waiting for its new parent.
bool running(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

TEST(TestBrokerHarness, NotReadyFailsWithTheBrokersStandardError)
{
    char path[] = "/tmp/testbroker-stuck-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const std::string script = "import sys, time\nsys.stderr.write('stuck before listening\\n')\nsys.stderr.flush()\n"
                               "time.sleep(60)\n";
    ASSERT_EQ(write(fd, script.data(), script.size()), static_cast<ssize_t>(script.size()));
    close(fd);
    Options options;
    options.entry = path;
    options.readyTimeout = 1500ms;
    std::unique_ptr<TestBroker> broker;
    EXPECT_NONFATAL_FAILURE(broker = TestBroker::start(options), "stuck before listening");
    EXPECT_FALSE(broker);
    unlink(path);
}

TEST(TestBrokerHarness, KilledParentLeavesNoBroker)
{
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(report[0]);
        auto broker = TestBroker::start();
        const pid_t pid = broker ? broker->pid() : -1;
        if (write(report[1], &pid, sizeof pid) != sizeof pid)
            _exit(1);
        for (;;)
            pause();
    }
    close(report[1]);
    pid_t brokerPid = -1;
    ASSERT_EQ(read(report[0], &brokerPid, sizeof brokerPid), static_cast<ssize_t>(sizeof brokerPid));
    close(report[0]);
    ASSERT_GT(brokerPid, 0);
    EXPECT_TRUE(running(brokerPid));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (running(brokerPid) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(running(brokerPid)) << "the broker outlived its test process";
}

TEST(TestBrokerHarness, TwoBrokersHaveTheirOwnPortsAndState)
{
    auto a = TestBroker::start();
    auto b = TestBroker::start();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->port(), b->port());
    EXPECT_NE(a->controlPort(), b->controlPort());
    a->inject(R"({"action":"balance","id":5101,"amount":42})");
    EXPECT_NE(a->control("GET", "/state").second.find(R"("amount": 42)"), std::string::npos);
    EXPECT_EQ(b->control("GET", "/state").second.find(R"("amount": 42)"), std::string::npos);
    const pid_t pid = a->pid();
    a.reset();
    EXPECT_FALSE(running(pid));
}

TEST(TestBrokerHarness, QuotesAndWaitThroughTheControlPort)
{
    auto broker = TestBroker::start();
    ASSERT_TRUE(broker);
    const auto series = broker->quotes(1, 0, 4102444800000LL);
    EXPECT_NE(series.find(R"("value")"), std::string::npos);
    EXPECT_FALSE(broker->waitFor("never-sent", 200ms));
    broker->inject(R"({"action":"push","name":"nobody-listens","msg":{}})");
    EXPECT_TRUE(broker->waitFor("inject", 5s));
    EXPECT_NE(broker->trace(0).find(R"("action": "push")"), std::string::npos);
}

} // namespace
