#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mv/utils/log/Logger.h"
#include "updater/utils/UpdateApplier.h"

namespace fs = std::filesystem;
using F2::old::UpdateApplier;

namespace {

class Tree {
public:
    Tree()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/kestrel-applier-XXXXXX";
        m_root = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~Tree()
    {
        std::error_code ignored;
        // Permissions a test took away must come back before the folder can go.
        for (auto it = fs::recursive_directory_iterator(m_root, ignored); it != fs::recursive_directory_iterator();
             it.increment(ignored)) {
            if (!it->is_symlink(ignored))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
        fs::remove_all(m_root, ignored);
    }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    std::string operator/(const std::string& name) const { return m_root + "/" + name; }
    const std::string& root() const { return m_root; }

    void file(const std::string& name, const std::string& content = "x") const
    {
        fs::create_directories(fs::path(*this / name).parent_path());
        std::ofstream(*this / name, std::ios::binary) << content;
    }
    void folder(const std::string& name) const { fs::create_directories(*this / name); }
    void link(const std::string& target, const std::string& name) const
    {
        ASSERT_EQ(::symlink(target.c_str(), (*this / name).c_str()), 0);
    }
    std::string read(const std::string& name) const
    {
        std::ifstream in(*this / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool has(const std::string& name) const
    {
        struct stat info {};
        return ::lstat((*this / name).c_str(), &info) == 0;
    }
    // Every item below the root, as sorted relative paths, folders ending in "/".
    std::vector<std::string> listing(const std::string& under = std::string()) const
    {
        std::vector<std::string> items;
        const fs::path base = under.empty() ? fs::path(m_root) : fs::path(*this / under);
        for (const auto& entry : fs::recursive_directory_iterator(base)) {
            auto name = fs::relative(entry.path(), base).string();
            if (entry.is_directory() && !entry.is_symlink())
                name += "/";
            items.push_back(name);
        }
        std::sort(items.begin(), items.end());
        return items;
    }

private:
    std::string m_root;
};

// Lines logged from the moment it is made (the memory sink keeps the last 32).
class LogWatch {
public:
    LogWatch() : m_marker("applier-log-watch-" + std::to_string(++s_count)) { F2::GetLogger()->error("{}", m_marker); }
    std::string since() const
    {
        const auto text = F2::GetLastLoggedMessages();
        const auto at = text.rfind(m_marker);
        const auto end = at == std::string::npos ? std::string::npos : text.find('\n', at);
        return end == std::string::npos ? std::string() : text.substr(end + 1);
    }

private:
    static inline int s_count = 0;
    std::string m_marker;
};

// Makes a folder refuse changes to its entries: by its mode for a user, by the immutable
// flag for root (whom modes do not bind). False when neither is possible here.
bool lockFolder(const std::string& path, bool lock)
{
    if (::geteuid() != 0) {
        return ::chmod(path.c_str(), lock ? 0500 : 0700) == 0;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = lock ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

using Pass = std::function<void(const std::string& root)>;

struct PassCase {
    const char* name;
    Pass run;
};

const PassCase BothPasses[] = {
    {"CleanUp", [](const std::string& root) { UpdateApplier::cleanUp(root); }},
    {"Repair", [](const std::string& root) { postupdate::repair(root); }},
};

class BothPassesTest : public ::testing::TestWithParam<PassCase> {
protected:
    void run() const { GetParam().run(tree.root()); }
    Tree tree;
};

} // namespace

TEST_P(BothPassesTest, TreeWithoutMarkersIsUntouched)
{
    tree.file("Contents/MacOS/Kestrel", "exe");
    tree.file("Contents/Resources/x__rn__.bak", "mid");
    tree.file("Contents/Resources/__rm__x");
    tree.link("../MacOS/Kestrel", "Contents/Resources/link");
    const auto before = tree.listing();
    const LogWatch log;
    run();
    EXPECT_EQ(tree.listing(), before);
    EXPECT_EQ(tree.read("Contents/Resources/x__rn__.bak"), "mid");
    EXPECT_EQ(log.since(), "");
}

TEST_P(BothPassesTest, MarkersTakeEffect)
{
    tree.file("lib/lib.so", "old");
    tree.file("lib/lib.so__rn__", "new");
    tree.file("lib/fresh.so__rn__", "fresh");
    tree.file("Frameworks/Old.framework__rm__/Versions/A/Old", "o");
    tree.link("A", "Frameworks/Old.framework__rm__/Versions/Current");
    tree.file("a.txt", "a");
    tree.file("a.txt__rm_dup", "dup");
    tree.file("b.txt__rm_dup", "dup");
    tree.folder("Plugins/P.bundle");
    tree.file("Plugins/P.bundle/old", "old");
    tree.file("Plugins/P.bundle__rn__/new", "new");
    const LogWatch log;
    run();
    EXPECT_EQ(tree.listing(), (std::vector<std::string>{"Frameworks/", "Plugins/", "Plugins/P.bundle/",
                                                        "Plugins/P.bundle/new", "lib/", "lib/fresh.so", "lib/lib.so"}));
    EXPECT_EQ(tree.read("lib/lib.so"), "new");
    EXPECT_EQ(tree.read("lib/fresh.so"), "fresh");
    EXPECT_EQ(log.since(), "");

    run();
    EXPECT_EQ(tree.listing().size(), 7u) << "a second run finds nothing to do";
}

// Names are used as the folder lists them: a "%" sequence is never decoded, so it cannot
// turn into "/" or ".." or name another item.
TEST_P(BothPassesTest, PercentNamesAreUsedAsTheyAre)
{
    tree.file("a%2Fb", "keep");
    tree.file("a%2Fb__rn__", "new");
    tree.file("x%zz__rm__");
    tree.file("victim", "keep");
    tree.file("victim%00__rm__");
    tree.file("%2E%2E__rm_dup");
    tree.folder("sub");
    tree.file("sub/%2e%2e%2fvictim__rm__");
    const LogWatch log;
    run();
    EXPECT_EQ(tree.listing(), (std::vector<std::string>{"a%2Fb", "sub/", "victim"}));
    EXPECT_EQ(tree.read("a%2Fb"), "new");
    EXPECT_EQ(tree.read("victim"), "keep");
    EXPECT_EQ(log.since(), "");
}

// A link is an item of its own: removing or replacing it never reaches what it points to,
// and a link to a folder is never entered.
TEST_P(BothPassesTest, LinksOutOfTheTreeAreNotFollowed)
{
    const Tree outside;
    outside.file("secret", "secret");
    outside.file("inner__rm__", "keep");
    outside.file("lib.so__rn__", "keep");
    outside.folder("deep__rm__");
    outside.file("deep__rm__/file", "keep");
    const auto outsideBefore = outside.listing();

    tree.folder("Contents");
    tree.link(outside.root(), "Contents/Shared");           // entered would mean harm
    tree.link(outside.root(), "Contents/Gone__rm__");       // removed as a link
    tree.link(outside / "deep__rm__", "Contents/Deep__rm_dup");
    tree.link(outside / "secret", "Contents/Deep");         // base of the dup marker
    tree.link(outside.root(), "Contents/Data");             // replaced by a real folder
    tree.file("Contents/Data__rn__/own", "own");
    tree.file("Contents/Lib__rn__", "lib");
    tree.link(outside / "secret", "Contents/Lib");

    run();
    EXPECT_EQ(outside.listing(), outsideBefore);
    EXPECT_EQ(outside.read("secret"), "secret");
    EXPECT_FALSE(tree.has("Contents/Gone__rm__"));
    EXPECT_FALSE(tree.has("Contents/Deep__rm_dup"));
    EXPECT_FALSE(tree.has("Contents/Deep"));
    EXPECT_TRUE(fs::is_symlink(tree / "Contents/Shared"));
    EXPECT_FALSE(fs::is_symlink(tree / "Contents/Data"));
    EXPECT_EQ(tree.read("Contents/Data/own"), "own");
    EXPECT_FALSE(fs::is_symlink(tree / "Contents/Lib"));
    EXPECT_EQ(tree.read("Contents/Lib"), "lib");
}

TEST_P(BothPassesTest, MarkerLinkTakesTheNameAsALink)
{
    const Tree outside;
    outside.file("target", "t");
    tree.file("Current", "old");
    tree.link(outside / "target", "Current__rn__");
    run();
    EXPECT_TRUE(fs::is_symlink(tree / "Current"));
    EXPECT_EQ(fs::read_symlink(tree / "Current").string(), outside / "target");
    EXPECT_EQ(outside.read("target"), "t");
}

TEST_P(BothPassesTest, FailedOperationsAreLoggedAndKeepTheirMarker)
{
    tree.folder("locked");
    tree.file("locked/a__rm__");
    tree.file("locked/b__rn__", "b");
    tree.file("free__rm__");
    if (!lockFolder(tree / "locked", true))
        GTEST_SKIP() << "this file system cannot lock a folder";
    const LogWatch log;
    run();
    lockFolder(tree / "locked", false);
    EXPECT_TRUE(tree.has("locked/a__rm__"));
    EXPECT_TRUE(tree.has("locked/b__rn__"));
    EXPECT_FALSE(tree.has("free__rm__")) << "the pass goes on after a failure";
    EXPECT_NE(log.since().find("a__rm__"), std::string::npos);
    EXPECT_NE(log.since().find("b__rn__"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(UpdateApplier, BothPassesTest, ::testing::ValuesIn(BothPasses),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UpdateApplierRepair, HandlesContentBeforeTheFolderAndTmpMarkers)
{
    const Tree tree;
    tree.file("D__rn__/x__rm__");
    tree.file("D__rn__/keep", "k");
    tree.file("D", "a file in the way");
    tree.file("lib.so", "old");
    tree.file("lib.so__tmp__", "tmp");
    tree.file("two", "old");
    tree.file("two__rn__", "rn");
    tree.file("two__tmp__", "tmp");
    postupdate::repair(tree.root());
    EXPECT_EQ(tree.listing(), (std::vector<std::string>{"D/", "D/keep", "lib.so", "two"}));
    EXPECT_EQ(tree.read("lib.so"), "tmp");
    // Whichever marker is listed first wins; the other is cleared.
    const auto two = tree.read("two");
    EXPECT_TRUE(two == "rn" || two == "tmp") << two;
}

TEST(UpdateApplierCleanUp, TmpMarkerHasNoMeaningAndRenamedFoldersAreNotEnteredUnderTheOldName)
{
    const Tree tree;
    tree.file("lib.so__tmp__", "tmp");
    tree.file("D__rn__/x", "x");
    UpdateApplier::cleanUp(tree.root());
    EXPECT_EQ(tree.listing(), (std::vector<std::string>{"D/", "D/x", "lib.so__tmp__"}));
}

TEST(UpdateApplierHelpers, PathTexts)
{
    EXPECT_EQ(postupdate::removePostfixString("x/lib.dylib__rn__", "__rn__"), "x/lib.dylib");
    EXPECT_EQ(postupdate::removePostfixString("x/a__rn____rn__", "__rn__"), "x/a__rn__");
    EXPECT_EQ(postupdate::removePostfixString("x/a__rn__.bak", "__rn__"), "x/a__rn__.bak");
    EXPECT_EQ(postupdate::parentDir("/a/b/c"), "/a/b");
    EXPECT_EQ(postupdate::parentDir("/a"), "/");
    EXPECT_EQ(postupdate::parentDir("a"), "");
    EXPECT_TRUE(postupdate::endsWith("Kestrel.app", ".app"));
    EXPECT_FALSE(postupdate::endsWith("app", ".app"));
    EXPECT_EQ(UpdateApplier::renameSuffix, "__rn__");
    EXPECT_EQ(UpdateApplier::removeSuffix, "__rm__");
    EXPECT_EQ(UpdateApplier::rmDupSuffix, "__rm_dup");
}

TEST(UpdateApplierHelpers, RemoveAndRenameItems)
{
    const Tree tree;
    tree.file("f", "f");
    tree.file("d/inner/x", "x");
    tree.file("g", "g");
    const LogWatch log;
    EXPECT_TRUE(postupdate::removeFile(tree / "missing"));
    EXPECT_TRUE(postupdate::removeFile(tree / "d"));
    EXPECT_FALSE(postupdate::isFileExist(tree / "d"));
    EXPECT_TRUE(postupdate::renameFile(tree / "g", tree / "f"));
    EXPECT_EQ(tree.read("f"), "g");
    EXPECT_FALSE(postupdate::renameFile(tree / "none", tree / "f"));
    EXPECT_NE(log.since().find("Couldn't rename file '" + (tree / "none") + "'"), std::string::npos);
}
