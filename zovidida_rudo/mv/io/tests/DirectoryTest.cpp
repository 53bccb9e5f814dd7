#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "mv/io/Directory.h"
#include "mv/io/File.h"
#include "mv/io/Path.h"
#include "TempFolder.h"

using namespace F2::io;
using F2::io::fixture::LogWatch;
using F2::io::fixture::TempFolder;
using F2::io::fixture::readFile;
using F2::io::fixture::writeFile;

namespace {

class DirectoryTest : public ::testing::Test {
protected:
    void mkdir(const std::string& name) { ASSERT_EQ(::mkdir((dir / name).c_str(), 0755), 0) << name; }
    void symlink(const std::string& text, const std::string& name)
    {
        ASSERT_EQ(::symlink(text.c_str(), (dir / name).c_str()), 0) << name;
    }

    static std::vector<std::string> sorted(std::vector<std::string> items)
    {
        std::sort(items.begin(), items.end());
        return items;
    }

    TempFolder dir;
};

} // namespace

TEST_F(DirectoryTest, CreateDirectoriesMakesEachMissingLevel)
{
    mkdir("a");
    EXPECT_TRUE(Directory::createDirectories(dir / "a/b/c"));
    EXPECT_TRUE(Directory::isExists(dir / "a/b"));
    EXPECT_TRUE(Directory::isExists(dir / "a/b/c"));
    EXPECT_TRUE(Directory::createDirectories(dir / "a/b/c"));
    EXPECT_TRUE(Directory::createDirectories(dir.path() + "//x///y/"));
    EXPECT_TRUE(Directory::isDirectory(dir / "x/y"));
    EXPECT_EQ(fixture::permissionsOf(dir / "x/y"), 0775 & ~fixture::currentUmask());

    writeFile(dir / "file", "");
    LogWatch log;
    EXPECT_FALSE(Directory::createDirectories(dir / "file/sub/deeper"));
    EXPECT_TRUE(log.saw("Unable to create directory '" + (dir / "file") + "'"));
    EXPECT_FALSE(Directory::isExists(dir / "file"));
}

TEST_F(DirectoryTest, ListGivesEveryEntryOrLogs)
{
    mkdir("empty");
    EXPECT_EQ(sorted(Directory::list(dir / "empty", "*.ignored")), (std::vector<std::string>{".", ".."}));
    LogWatch log;
    EXPECT_TRUE(Directory::list(dir / "missing").empty());
    EXPECT_TRUE(log.saw("List path not found: " + (dir / "missing")));
}

TEST_F(DirectoryTest, MembersWorkOnTheNormalisedPath)
{
    Directory d(dir.path() + "//sub/");
    EXPECT_EQ(d.name(), dir / "sub");
    EXPECT_FALSE(d.isExists());
    EXPECT_TRUE(Directory(dir.path()).create("sub"));
    EXPECT_TRUE(d.isExists());
    EXPECT_TRUE(d.create("inner"));
    EXPECT_EQ(d.parentDirectory(), dir.path());
    EXPECT_EQ(d.cd("/x//y"), "/x/y");
    EXPECT_TRUE(Directory("/").isRoot());
    EXPECT_EQ(Directory("/").cd("/x"), "/");
    EXPECT_EQ(Directory("/").parentDirectory(), "/");
    EXPECT_TRUE(d.rename(dir / "renamed"));
    EXPECT_EQ(d.name(), dir / "renamed");
    EXPECT_TRUE(Directory::isExists(dir / "renamed/inner"));
    LogWatch log;
    EXPECT_FALSE(Directory::remove(dir / "renamed"));
    EXPECT_TRUE(log.saw("Can't remove dir '" + (dir / "renamed") + "'"));
    EXPECT_EQ(Directory().name(), Path::normalizePath(Path::currentPath()));
}

TEST_F(DirectoryTest, WalkReportsDirectoriesBeforeContentsAndLinksAsFiles)
{
    mkdir("d");
    writeFile(dir / "d/f", "");
    symlink("d", "link");
    std::vector<std::string> files, folders, order;
    Directory::walk(
        dir.path(), [&](const std::string& p) { files.push_back(p); order.push_back(p); },
        [&](const std::string& p) { folders.push_back(p); order.push_back(p); }, true);
    EXPECT_EQ(sorted(files), sorted({dir / "d/f", dir / "link"}));
    EXPECT_EQ(folders, (std::vector<std::string>{dir / "d"}));
    EXPECT_LT(std::find(order.begin(), order.end(), dir / "d"), std::find(order.begin(), order.end(), dir / "d/f"));

    files.clear();
    folders.clear();
    Directory::observeFolders(dir.path(), [&](const std::string& p) { files.push_back(p); },
                              [&](const std::string& p) { folders.push_back(p); });
    EXPECT_EQ(sorted(folders), sorted({dir / "d", dir / "link"}));
    // Entered once through whichever name came first; the second name is not walked again.
    EXPECT_EQ(files.size(), 1u);
}

TEST_F(DirectoryTest, LinkCyclesEnd)
{
    mkdir("a");
    writeFile(dir / "a/f", "");
    symlink("..", "a/up");   // back to the walk's root
    symlink(".", "a/self");  // to its own folder
    int files = 0;
    std::vector<std::string> folders;
    Directory::observeFolders(dir.path(), [&](const std::string&) { ++files; },
                              [&](const std::string& p) { folders.push_back(p); });
    EXPECT_EQ(files, 1);
    EXPECT_EQ(sorted(folders), sorted({dir / "a", dir / "a/up", dir / "a/self"}));

    folders.clear();
    Directory::walk(dir / "a", nullptr, [&](const std::string& p) { folders.push_back(p); }, false);
    EXPECT_LE(folders.size(), 4u);
}

TEST_F(DirectoryTest, WalkSkipsADirectoryItsCallbackRemoved)
{
    mkdir("gone");
    writeFile(dir / "gone/f", "");
    int files = 0;
    Directory::observeFolders(dir.path(), [&](const std::string&) { ++files; },
                              [&](const std::string& p) { EXPECT_TRUE(Directory::deleteIfExists(p)); });
    EXPECT_EQ(files, 0);
}

TEST_F(DirectoryTest, CopyKeepsTreeAndLinks)
{
    mkdir("src");
    mkdir("src/sub");
    mkdir("src/empty");
    writeFile(dir / "src/top.txt", "top");
    writeFile(dir / "src/sub/inner.txt", "inner");
    ::chmod((dir / "src/sub/inner.txt").c_str(), 0750);
    symlink("sub/inner.txt", "src/link");
    symlink("../nowhere", "src/sub/dangling");
    mkdir("dst");
    writeFile(dir / "dst/link", "a regular file where the link goes");
    mkdir("dst/top.txt"); // a folder where a file goes

    for (bool sync : {false, true}) {
        EXPECT_TRUE(Directory::copy(dir / "src", dir / "dst", sync));
        EXPECT_EQ(readFile(dir / "dst/top.txt"), "top");
        EXPECT_EQ(readFile(dir / "dst/sub/inner.txt"), "inner");
        EXPECT_EQ(fixture::permissionsOf(dir / "dst/sub/inner.txt"), 0750u);
        ASSERT_TRUE(File::isSymLink(dir / "dst/link"));
        char text[64] = {};
        ASSERT_GT(::readlink((dir / "dst/link").c_str(), text, sizeof(text) - 1), 0);
        EXPECT_STREQ(text, "sub/inner.txt");
        EXPECT_TRUE(File::isSymLink(dir / "dst/sub/dangling"));
        EXPECT_FALSE(Directory::isExists(dir / "dst/empty")); // empty folders are not copied
    }
}

TEST_F(DirectoryTest, CopyReportsAFailureButGoesOn)
{
    mkdir("src");
    mkdir("src/a");
    writeFile(dir / "src/a/first", "1");
    writeFile(dir / "src/b", "b");
    mkdir("dst");
    // A file where the folder "a" must go: that folder cannot be made.
    writeFile(dir / "dst/a", "in the way");
    LogWatch log;
    EXPECT_FALSE(Directory::copy(dir / "src", dir / "dst", false));
    EXPECT_TRUE(log.saw("Can't create directory '" + (dir / "dst/a") + "' for copy"));
    EXPECT_EQ(readFile(dir / "dst/b"), "b");
}

TEST_F(DirectoryTest, CleanupKeepsOneFile)
{
    mkdir("c");
    mkdir("c/sub");
    writeFile(dir / "c/keep.txt", "k");
    writeFile(dir / "c/other.txt", "o");
    writeFile(dir / "c/sub/x", "x");
    symlink("/", "c/rootlink");
    EXPECT_TRUE(Directory::cleanup(dir / "c", dir / "c/keep.txt"));
    EXPECT_EQ(sorted(Directory::list(dir / "c")), (std::vector<std::string>{".", "..", "keep.txt"}));

    mkdir("c/sub");
    writeFile(dir / "c/sub/kept", "");
    EXPECT_FALSE(Directory::cleanup(dir / "c", dir / "c/sub/kept")); // its folder cannot go
    EXPECT_TRUE(File::isExists(dir / "c/sub/kept"));
    EXPECT_FALSE(Directory::cleanup(dir / "c/keep.txt", ""));
}

TEST_F(DirectoryTest, DeleteIfExists)
{
    writeFile(dir / "file", "f");
    EXPECT_FALSE(Directory::deleteIfExists(dir / "file"));
    EXPECT_TRUE(File::isExists(dir / "file"));
    mkdir("tree");
    mkdir("tree/a");
    writeFile(dir / "tree/a/b", "");
    EXPECT_TRUE(Directory::deleteIfExists(dir / "tree"));
    EXPECT_FALSE(Directory::isExists(dir / "tree"));
    EXPECT_FALSE(Directory::deleteIfExists(dir / "tree"));
}

// A link to an outside folder, met where a folder is deleted, emptied or copied over, goes
// as a link: the outside folder and its file survive.
TEST_F(DirectoryTest, LinksToOutsideFoldersAreNeverEntered)
{
    mkdir("outside");
    writeFile(dir / "outside/precious", "keep me");
    auto outsideIntact = [&] { return readFile(dir / "outside/precious") == "keep me"; };

    symlink(dir / "outside", "linked");
    EXPECT_FALSE(Directory::cleanup(dir / "linked", ""));
    EXPECT_TRUE(outsideIntact());
    EXPECT_TRUE(Directory::deleteIfExists(dir / "linked"));
    EXPECT_FALSE(File::isSymLink(dir / "linked"));
    EXPECT_TRUE(outsideIntact());

    // Copy: the source has a file where the target has a link to the outside folder, and
    // another file where the target has a link to the outside file.
    mkdir("src");
    writeFile(dir / "src/item", "new");
    writeFile(dir / "src/other", "new");
    mkdir("dst");
    symlink(dir / "outside", "dst/item");
    symlink(dir / "outside/precious", "dst/other");
    EXPECT_TRUE(Directory::copy(dir / "src", dir / "dst", false));
    EXPECT_TRUE(outsideIntact());
    EXPECT_EQ(readFile(dir / "dst/item"), "new");
    EXPECT_EQ(readFile(dir / "dst/other"), "new");

    // A sub-folder of the source meets a link to the outside folder in the target.
    mkdir("src/sub");
    writeFile(dir / "src/sub/precious", "overwritten");
    symlink(dir / "outside", "dst/sub");
    EXPECT_TRUE(Directory::copy(dir / "src", dir / "dst", false));
    EXPECT_TRUE(outsideIntact());
    EXPECT_FALSE(File::isSymLink(dir / "dst/sub"));
    EXPECT_EQ(readFile(dir / "dst/sub/precious"), "overwritten");

    // Inside a tree being deleted the same holds.
    mkdir("tree");
    symlink(dir / "outside", "tree/inner");
    EXPECT_TRUE(Directory::deleteIfExists(dir / "tree"));
    EXPECT_FALSE(Directory::isExists(dir / "tree"));
    EXPECT_TRUE(outsideIntact());
}

TEST(DirectoryText, TrimmedAndUncPaths)
{
    EXPECT_EQ(trimmed(" \t a b \r\n"), "a b");
    EXPECT_EQ(trimmed(" \v\f "), "");
    EXPECT_TRUE(isUncPath("\\\\server"));
    EXPECT_TRUE(isUncPath("\\\\server\\  "));
    EXPECT_FALSE(isUncPath("\\\\server\\share"));
    EXPECT_FALSE(isUncPath("\\server"));
}
