#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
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

__attribute__((noinline)) void crashHere(int signal)
{
    if (signal == SIGSEGV) {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    }
    ::raise(signal);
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

        std::ifstream in(found[0]);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_NE(text.find("version: 1.2.3\n"), std::string::npos) << text;
        EXPECT_NE(text.find("environment: integration\n"), std::string::npos) << text;
        EXPECT_NE(text.find("signal: " + std::to_string(signal) + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find("frames:\n#0 0x"), std::string::npos) << text;
        // Named frames prove the walk went past the handler into the crashing code.
        EXPECT_NE(text.find("ChildCrashWritesPrivateReportWithStack"), std::string::npos) << text;
    }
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
