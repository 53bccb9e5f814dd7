#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mv/io/Directory.h"
#include "mv/io/File.h"
#include "TempFolder.h"

using namespace F2::io;
using F2::io::fixture::LogWatch;
using F2::io::fixture::TempFolder;
using F2::io::fixture::permissionsOf;
using F2::io::fixture::readFile;
using F2::io::fixture::writeFile;

namespace {

class FileTest : public ::testing::Test {
protected:
    TempFolder dir;
    const mode_t mask = fixture::currentUmask();

    // Names in the folder other than the ones given.
    std::vector<std::string> strayFiles(std::initializer_list<std::string> expected)
    {
        std::vector<std::string> stray;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            const auto name = entry.path().filename().string();
            if (std::find(expected.begin(), expected.end(), name) == expected.end())
                stray.push_back(name);
        }
        return stray;
    }
};

// Makes writes past a few bytes fail with EFBIG, as a full disk would, for one scope.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        ::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old {};
    sighandler_t m_oldHandler;
};

} // namespace

TEST_F(FileTest, LoadWholeAndPart)
{
    writeFile(dir / "f", "abc");
    EXPECT_EQ(File::load(dir / "f").toStdString(), "abc");
    const auto part = File::load(dir / "f", 0, 8);
    EXPECT_EQ(part.toStdString(), std::string("abc") + std::string(5, '\0'));
    EXPECT_EQ(File::load(dir / "f", 1, 1).toStdString(), "b");

    LogWatch log;
    EXPECT_TRUE(File::load(dir / "missing").empty());
    EXPECT_TRUE(log.saw("Unable to load file: '" + (dir / "missing") + "': No such file or directory"));
}

TEST_F(FileTest, OpenGivesACloseOnExecDeviceEvenWhenItFails)
{
    writeFile(dir / "f", "abc");
    auto device = File::open(dir / "f", IODevice::Read);
    ASSERT_TRUE(device);
    EXPECT_TRUE(device->isOpen());
    EXPECT_TRUE(fixture::closeOnExec(device->handle()));
    auto missing = File::open(dir / "missing", IODevice::Read);
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->isOpen());
}

TEST_F(FileTest, SaveCreatesWithDefaultOrPrivateModes)
{
    ASSERT_TRUE(File::save(dir / "plain", ByteArray::fromString("one")));
    EXPECT_EQ(readFile(dir / "plain"), "one");
    EXPECT_EQ(permissionsOf(dir / "plain"), 0644 & ~mask);

    ASSERT_TRUE(File::save(dir / "secret", "two", 3, true, FileDevice::PrivatePermissions));
    EXPECT_EQ(permissionsOf(dir / "secret"), 0600 & ~mask);

    ASSERT_TRUE(File::save(dir / "empty", ByteArray()));
    EXPECT_EQ(File::size(dir / "empty"), 0);
    EXPECT_TRUE(strayFiles({"plain", "secret", "empty"}).empty());
}

TEST_F(FileTest, SaveReplacesTheFileAndKeepsItsModeAndLinks)
{
    writeFile(dir / "f", "a much longer old content");
    ::chmod((dir / "f").c_str(), 0640);
    ASSERT_EQ(::symlink("f", (dir / "link").c_str()), 0);

    ASSERT_TRUE(File::save(dir / "link", ByteArray::fromString("new")));
    EXPECT_EQ(readFile(dir / "f"), "new");
    EXPECT_TRUE(File::isSymLink(dir / "link"));
    EXPECT_EQ(permissionsOf(dir / "f"), 0640u);
    EXPECT_TRUE(strayFiles({"f", "link"}).empty());
}

TEST_F(FileTest, FailedSaveLeavesTheOldContent)
{
    writeFile(dir / "f", "old");
    const std::string big(4096, 'n');
    {
        FileSizeLimit limit(16);
        LogWatch log;
        EXPECT_FALSE(File::save(dir / "f", big.data(), static_cast<std::int64_t>(big.size())));
        EXPECT_TRUE(log.saw("Unable to save file: '" + (dir / "f") + "': File too large"));
    }
    EXPECT_EQ(readFile(dir / "f"), "old");
    EXPECT_TRUE(strayFiles({"f"}).empty());

    LogWatch log;
    EXPECT_FALSE(File::save(dir / "no/such/folder", ByteArray::fromString("x")));
    EXPECT_TRUE(log.saw("Unable to save file: '" + (dir / "no/such/folder") + "': No such file or directory"));
}

TEST_F(FileTest, CreateAppendRenameRemove)
{
    writeFile(dir / "f", "content");
    ASSERT_TRUE(File::create(dir / "f"));
    EXPECT_EQ(File::size(dir / "f"), 0);
    ASSERT_TRUE(File::append(dir / "f", ByteArray::fromString("ab")));
    ASSERT_TRUE(File::append(dir / "f", "cd", 2));
    EXPECT_EQ(readFile(dir / "f"), "abcd");
    ASSERT_TRUE(File::append(dir / "new", "x", 1));
    EXPECT_EQ(permissionsOf(dir / "new"), 0644 & ~mask);

    ASSERT_TRUE(File::rename(dir / "f", dir / "g"));
    EXPECT_FALSE(File::isExists(dir / "f"));
    EXPECT_TRUE(File::isExists(dir / "g"));

    LogWatch log;
    EXPECT_FALSE(File::rename(dir / "f", dir / "h"));
    EXPECT_TRUE(log.saw("Failed to rename '" + (dir / "f") + "' to '" + (dir / "h") + "': No such file or directory"));
    EXPECT_FALSE(File::remove(dir / "f"));
    EXPECT_TRUE(log.saw("Unable to remove file: '" + (dir / "f") + "'"));
    EXPECT_EQ(File::size(dir / "f"), 0);
    EXPECT_TRUE(log.saw("Unable to get file size: '" + (dir / "f") + "'"));
    EXPECT_EQ(File::modificationTime(dir / "f").time_since_epoch().count(), 0);
    EXPECT_GT(File::modificationTime(dir / "g").time_since_epoch().count(), 0);
    EXPECT_TRUE(File::remove(dir / "g"));
    EXPECT_FALSE(File::create(dir / "no/such/file"));
    EXPECT_TRUE(log.saw("Unable to create file: '" + (dir / "no/such/file") + "'"));
}

TEST_F(FileTest, CopyWithoutOverwriteLeavesTheTarget)
{
    writeFile(dir / "from", "source");
    writeFile(dir / "to", "target");
    LogWatch log;
    EXPECT_FALSE(File::copy(dir / "from", dir / "to", false));
    EXPECT_TRUE(log.saw("Unable to overwrite copy file '" + (dir / "from") + "' to '" + (dir / "to") + "'"));
    EXPECT_EQ(readFile(dir / "to"), "target");

    ::chmod((dir / "from").c_str(), 0755);
    EXPECT_TRUE(File::copy(dir / "from", dir / "to", true));
    EXPECT_EQ(readFile(dir / "to"), "source");
    EXPECT_EQ(permissionsOf(dir / "to"), 0755u);

    EXPECT_TRUE(File::copy(dir / "from", dir.path() + "//fresh", false));
    EXPECT_EQ(readFile(dir / "fresh"), "source");
}

TEST_F(FileTest, CopyOntoItselfKeepsTheData)
{
    writeFile(dir / "f", "precious");
    EXPECT_TRUE(File::copy(dir / "f", dir / "f", true));
    EXPECT_EQ(readFile(dir / "f"), "precious");
    EXPECT_TRUE(File::copySync(dir / "f", dir / "f"));
    EXPECT_EQ(readFile(dir / "f"), "precious");
}

TEST_F(FileTest, CopyOfMissingSourceFails)
{
    LogWatch log;
    EXPECT_FALSE(File::copy(dir / "missing", dir / "to", true));
    EXPECT_TRUE(log.saw("Unable to copy file '" + (dir / "missing") + "' to '" + (dir / "to") + "'"));
    EXPECT_FALSE(File::copySync(dir / "missing", dir / "to2"));
    EXPECT_TRUE(log.saw("Failed to open file '" + (dir / "missing") + "' for reading"));
    EXPECT_FALSE(File::copySync(dir / "to", dir / "no/such/target"));
    EXPECT_TRUE(log.saw("Failed to open file '" + (dir / "no/such/target") + "' for writing"));
}

TEST_F(FileTest, CopySyncMakesANewFile)
{
    writeFile(dir / "from", std::string(200000, 's'));
    writeFile(dir / "to", "old");
    // A second name for the old target shows whether it was replaced or written through.
    ASSERT_EQ(::link((dir / "to").c_str(), (dir / "old-link").c_str()), 0);
    EXPECT_TRUE(File::copySync(dir / "from", dir / "to"));
    EXPECT_EQ(readFile(dir / "to"), std::string(200000, 's'));
    EXPECT_EQ(readFile(dir / "old-link"), "old");
    EXPECT_EQ(permissionsOf(dir / "to"), permissionsOf(dir / "from"));

    EXPECT_TRUE(File::copySync(dir / "from", dir / "new"));
    EXPECT_EQ(permissionsOf(dir / "new"), 0644 & ~mask);
}

TEST_F(FileTest, ApplyAttributesCopiesPermissionBits)
{
    writeFile(dir / "a", "");
    writeFile(dir / "b", "");
    ::chmod((dir / "a").c_str(), 0700);
    EXPECT_TRUE(File::applyAttributes(dir / "a", dir / "b"));
    EXPECT_EQ(permissionsOf(dir / "b"), 0700u);
    LogWatch log;
    EXPECT_FALSE(File::applyAttributes(dir / "missing", dir / "b"));
    EXPECT_TRUE(log.saw("Unable to apply attributes file: '" + (dir / "b") + "'"));
}

TEST_F(FileTest, InsistentRemovalAndCopy)
{
    EXPECT_TRUE(File::dieFileDie(dir / "missing", 3, std::chrono::milliseconds(300)));
    writeFile(dir / "f", "x");
    EXPECT_TRUE(File::dieFileDie(dir / "f", 3, std::chrono::milliseconds(300)));
    EXPECT_FALSE(File::isExists(dir / "f"));

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(File::forceCopyFile(dir / "missing", dir / "to", 2, std::chrono::milliseconds(40)));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(40));
    writeFile(dir / "from", "data");
    EXPECT_TRUE(File::forceCopyFile(dir / "from", dir / "to", 0, std::chrono::milliseconds(0)));
    EXPECT_EQ(readFile(dir / "to"), "data");
}

// A save killed midway leaves its temporary file beside the target; removeSaveTemporaries
// takes exactly those away and nothing else.
TEST_F(FileTest, TemporariesOfKilledSavesAreRemoved)
{
    const std::string target = dir / "localstorage";
    const std::string big(4 << 20, 's');
    bool leftOne = false;
    for (int attempt = 0; attempt < 100 && !leftOne; ++attempt) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;)
                File::save(target, big.data(), static_cast<std::int64_t>(big.size()));
        }
        // Kill it while a temporary is there.
        for (int wait = 0; wait < 20000; ++wait) {
            bool temporary = false;
            for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
                temporary = temporary || entry.path().filename().string().rfind(".localstorage.", 0) == 0;
            if (temporary)
                break;
            ::usleep(100);
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            leftOne = leftOne || entry.path().filename().string().rfind(".localstorage.", 0) == 0;
    }
    ASSERT_TRUE(leftOne) << "no kill landed during a save";

    // Names that only look alike stay.
    const std::vector<std::string> others = {"localstorage", ".localstorage", ".localstorage.tmp",
                                             ".x.abc.tmp", ".x.abcdefgh.tmpx", "x.abcdefgh.tmp",
                                             ".x.abcd-fgh.tmp", "desktop.cfg"};
    for (const auto& name : others)
        writeFile(dir / name, "keep");
    writeFile(dir / ".desktop.cfg.Ab3dE9xZ.tmp", "stale");
    ::symlink((dir / "desktop.cfg").c_str(), (dir / ".link.Ab3dE9xZ.tmp").c_str());

    EXPECT_GE(File::removeSaveTemporaries(dir.path()), 2);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected = others;
    expected.push_back(".link.Ab3dE9xZ.tmp"); // a link is not a save's temporary
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
    EXPECT_EQ(readFile(dir / "desktop.cfg"), "keep");
}
