#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "f2-platforms/linux/crash/SentryDesktop.h"

namespace {

class TempFolder {
public:
    TempFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/crash-test-XXXXXX";
        if (char* made = ::mkdtemp(pattern.data()))
            m_path = made;
    }
    ~TempFolder()
    {
        std::error_code error;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, error);
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

std::vector<std::filesystem::path> reports(const std::string& folder)
{
    std::vector<std::filesystem::path> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        found.push_back(entry.path());
    return found;
}

// A real fault without undefined behaviour: a store to a page mapped without access.
__attribute__((noinline)) void crashHere(int signal)
{
    if (signal == SIGSEGV) {
        void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (page != MAP_FAILED)
            *static_cast<volatile int*>(page) = 1;
    }
    ::raise(signal);
}

// Recursion with a frame the compiler cannot drop, until the thread's stack runs out.
__attribute__((noinline)) int overflow(int depth)
{
    volatile int guard = depth;
    if (guard < 0)
        return 0;
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    return overflow(depth + 1) + frame[0];
}

std::string readAll(const std::filesystem::path& path)
{
    std::ifstream in(path);
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

// Each crash, whether a real fault or a raised signal, leaves one private report with a stack,
// and the process still dies of the original signal.
TEST(SentryDesktop, ChildCrashWritesPrivateReportWithStack)
{
    for (const int signal : {SIGSEGV, SIGABRT, SIGBUS}) {
        SCOPED_TRACE(signal);
        TempFolder folder;
        ASSERT_FALSE(folder.path().empty());
        const std::string db = folder.path() + "/";

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            F2::SentryDesktop sentry;
            sentry.setDbPath(db);
            sentry.setAppVersion("1.2.3");
            sentry.setEnvironment(F2::ISentry::Integration);
            if (!sentry.launch())
                ::_exit(3);
            crashHere(signal);
            ::_exit(4);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), signal);

        const auto found = reports(db + ".sentry-native");
        ASSERT_EQ(found.size(), 1u);
        struct stat info{};
        ASSERT_EQ(::stat(found[0].c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);

        const std::string text = readAll(found[0]);
        EXPECT_NE(text.find("version: 1.2.3\n"), std::string::npos) << text;
        EXPECT_NE(text.find("environment: integration\n"), std::string::npos) << text;
        EXPECT_NE(text.find("signal: " + std::to_string(signal) + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find("\nmodules:\nm0 0x"), std::string::npos) << text;
        EXPECT_NE(text.find("frames:\n#0 0x"), std::string::npos) << text;
        // The handler writes no names; they are looked up when the report is read.
        EXPECT_EQ(text.find("ChildCrashWritesPrivateReportWithStack"), std::string::npos) << text;
        const std::string named = F2::SentryDesktop::symbolize(text);
        // Named frames prove the walk went past the handler into the crashing code.
        EXPECT_NE(named.find("ChildCrashWritesPrivateReportWithStack"), std::string::npos) << named;
        if (signal == SIGSEGV) { // the raising calls end in a tail call to raise
            EXPECT_NE(named.find("crashHere"), std::string::npos) << named;
        }
    }
}

// A stack overflow on a thread other than the one that armed reporting still leaves exactly
// one report: every thread started afterwards has an alternate signal stack.
TEST(SentryDesktop, StackOverflowOnASecondThreadLeavesOneReport)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string db = folder.path() + "/";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        F2::SentryDesktop sentry;
        sentry.setDbPath(db);
        sentry.setAppVersion("1.2.3");
        if (!sentry.launch())
            ::_exit(3);
        std::thread worker([] { overflow(0); });
        worker.join();
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    const auto found = reports(db + ".sentry-native");
    ASSERT_EQ(found.size(), 1u);
    const std::string text = readAll(found[0]);
    EXPECT_NE(text.find("signal: 11\n"), std::string::npos) << text;
    EXPECT_NE(F2::SentryDesktop::symbolize(text).find("overflow"), std::string::npos);
}

TEST(SentryDesktop, UploadsOnlyOverHttps)
{
    struct Case {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://reports.example/api", true}, {"HTTPS://reports.example/", true},
        {"http://reports.example/api", false}, {"ftp://reports.example/", false},
        {"https://", false},                   {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(F2::SentryDesktop::isUploadAddress(c.url), c.allowed) << c.url;

    // An address refused before any network use leaves the reports in place.
    TempFolder folder;
    const std::string report = folder.path() + "/crash-1-1.txt";
    std::ofstream(report) << "frames:\n";
    EXPECT_EQ(F2::SentryDesktop::uploadReports(folder.path(), "http://127.0.0.1:9/"), 0);
    EXPECT_TRUE(std::filesystem::exists(report));
}

TEST(SentryDesktop, EnvironmentNames)
{
    EXPECT_STREQ(F2::SentryDesktop::environmentName(F2::ISentry::Integration), "integration");
    EXPECT_STREQ(F2::SentryDesktop::environmentName(F2::ISentry::Sandbox), "sandbox");
    EXPECT_STREQ(F2::SentryDesktop::environmentName(F2::ISentry::Production), "production");
    EXPECT_STREQ(F2::SentryDesktop::environmentName(F2::ISentry::Environment(7)), "production");
}
