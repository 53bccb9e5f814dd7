#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "f2-platforms/linux/AppCoreLinux.h"

namespace F2 {
namespace {

TEST(LinkAllowList, OnlyWebMailAndOwnSchemes)
{
    struct Case {
        const char* url;
        const char* expected; // empty: refused
    };
    const Case cases[] = {
        {"https://example.com/page?a=1", "https://example.com/page?a=1"},
        {"http://example.com", "http://example.com"},
        {"HTTPS://EXAMPLE.COM", "HTTPS://EXAMPLE.COM"},
        {"mailto:support@example.com", "mailto:support@example.com"},
        {"kestrel://trade/EURUSD", "kestrel://trade/EURUSD"},
        {" \t https://example.com/x \r\n", "https://example.com/x"},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"ftp://example.com", ""},
        {"httpsx://example.com", ""},
        {"kestrelx://trade", ""},
        {"smb://host/share", ""},
        {"-https://example.com", ""},
        {"/usr/bin/xterm", ""},
        {"example.com", ""},
        {"https", ""},
        {"", ""},
        {"   ", ""},
        {"https://example.com/\nfile:///etc/passwd", ""},
        {"https://example.com/\x7f", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppCoreLinux::allowedLink(c.url), c.expected) << c.url;
}

class LinkOpenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/linkopener-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        // Each call leaves its argument count and arguments, one a line, in a file of its own.
        m_opener = m_root + "/opener";
        std::ofstream(m_opener) << "#!/bin/sh\n"
                                << "printf '%s\\n' \"$#\" \"$@\" > \"" << m_root << "/tmp.$$\"\n"
                                << "mv \"" << m_root << "/tmp.$$\" \"" << m_root << "/call.$$\"\n";
        ASSERT_EQ(::chmod(m_opener.c_str(), 0700), 0);

        m_options.dataPath = m_root + "/data";
        m_options.tempPath = m_root + "/cache";
        m_options.archivePath = m_root + "/none.store";
        m_options.linkOpener = m_opener;
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }

    // The argument lines of every finished call, after waiting for `count` of them.
    std::vector<std::vector<std::string>> waitForCalls(std::size_t count)
    {
        std::vector<std::vector<std::string>> calls;
        for (int i = 0; i < 500; ++i) {
            calls.clear();
            for (const auto& entry : std::filesystem::directory_iterator(m_root)) {
                if (entry.path().filename().string().rfind("call.", 0) != 0)
                    continue;
                std::ifstream in(entry.path());
                std::vector<std::string> lines;
                for (std::string line; std::getline(in, line);)
                    lines.push_back(line);
                calls.push_back(lines);
            }
            if (calls.size() >= count)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return calls;
    }

    std::string m_root;
    std::string m_opener;
    AppCoreLinux::Options m_options;
};

TEST_F(LinkOpenerTest, OpensAllowedLinksAsOneArgument)
{
    AppCoreLinux core(m_options);
    core.openLink("file:///etc/passwd");
    core.openLink("javascript:alert(1)");
    // Shell syntax in a link stays inert text: no shell sees it.
    core.openLink("  https://example.com/a b?q=$(touch x);rm -rf ~ \n");

    const auto calls = waitForCalls(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (std::vector<std::string>{"1", "https://example.com/a b?q=$(touch x);rm -rf ~"}));
    EXPECT_FALSE(std::filesystem::exists(m_root + "/x"));
}

TEST_F(LinkOpenerTest, ObserverSeesLinksAndMayHoldThemBack)
{
    AppCoreLinux core(m_options);
    std::vector<std::string> seen;
    bool guided = true;
    core.setLinkObserver([&](const std::string& url) {
        seen.push_back(url);
        return guided;
    });
    core.openLink("https://held.example.com");
    guided = false;
    core.openLink("mailto:a@example.com");

    const auto calls = waitForCalls(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (std::vector<std::string>{"1", "mailto:a@example.com"}));
    EXPECT_EQ(seen, (std::vector<std::string>{"https://held.example.com", "mailto:a@example.com"}));
}

TEST_F(LinkOpenerTest, ChildrenAreReapedAndMissingOpenersFail)
{
    EXPECT_EQ(AppCoreLinux::startOpener(m_root + "/no-such-opener", "https://example.com"), -1);

    const pid_t child = AppCoreLinux::startOpener(m_opener, "https://example.com");
    ASSERT_GT(child, 0);
    ASSERT_EQ(waitForCalls(1).size(), 1u);
    // An exited child that nobody waits for stays a zombie and still answers signal 0.
    bool reaped = false;
    for (int i = 0; i < 500 && !reaped; ++i) {
        reaped = ::kill(child, 0) != 0 && errno == ESRCH;
        if (!reaped)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(reaped);
}

} // namespace
} // namespace F2
