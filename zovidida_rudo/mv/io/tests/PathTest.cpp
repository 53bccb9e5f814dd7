#include <stdlib.h>

#include <gtest/gtest.h>

#include "mv/io/Directory.h"
#include "mv/io/FileVersionInfo.h"
#include "mv/io/Path.h"
#include "mv/io/PropertyList.h"
#include "TempFolder.h"

using namespace F2::io;
using F2::io::fixture::TempFolder;
using F2::io::fixture::writeFile;

namespace {

struct Case {
    std::string input;
    std::string expected;
};

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = ::getenv(name))
            m_old = old, m_had = true;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (m_had)
            ::setenv(m_name, m_old.c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

} // namespace

TEST(Path, NormalizePath)
{
    const Case cases[] = {
        {"", ""},          {"  /a//b/", "/a/b"}, {"   ", ""},        {"/a/b  ", "/a/b  "}, {"a//b", "a/b"},
        {"a/b/", "a/b"},   {"/", "/"},           {"//", "/"},         {"//host/x", "//host/x"},
        {"\t\n/x///", "/x"}, {"x", "x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Path::normalizePath(c.input), c.expected) << "'" << c.input << "'";
}

TEST(Path, ParentAndFileName)
{
    EXPECT_EQ(Path::parentPath("/Applications/App.app/Contents/MacOS/App"), "/Applications/App.app/Contents/MacOS/");
    EXPECT_EQ(Path::parentPath("/Applications/App.app/Contents/MacOS/"), "/Applications/App.app/Contents/");
    EXPECT_EQ(Path::parentPath("file.txt"), "");
    EXPECT_EQ(Path::parentPath("/"), "/");
    EXPECT_EQ(Path::parentPath("/a/"), "/");
    EXPECT_EQ(Path::parentPathWithoutTrailingSlash("/x"), "");
    EXPECT_EQ(Path::parentPathWithoutTrailingSlash("/x/y//z"), "/x/y");

    EXPECT_EQ(Path::fileName("x"), "x");
    EXPECT_EQ(Path::fileName("/a/b.txt"), "b.txt");
    EXPECT_EQ(Path::fileName("/a//b.txt/"), "b.txt");
}

TEST(Path, RelativePath)
{
    EXPECT_EQ(Path::relativePath("/s", "/s/x/y"), "x/y");
    EXPECT_EQ(Path::relativePath("/s", "/s"), "");
    EXPECT_EQ(Path::relativePath("/s/", "/s//x/"), "x");
    EXPECT_EQ(Path::relativePath("", "any//thing"), "any//thing");
    EXPECT_EQ(Path::relativePath("/q", "/s/x"), "");
}

TEST(Path, MakePathJoinsWithOneSlash)
{
    EXPECT_EQ(Path::makePath("/a", "b"), "/a/b");
    EXPECT_EQ(Path::makePath("/a/", "b"), "/a/b");
    EXPECT_EQ(Path::makePath("", "b"), "b");
    EXPECT_EQ(Path::makePath(std::string("/app/Contents/"), "Resources", std::string("relaunch")),
              "/app/Contents/Resources/relaunch");
    EXPECT_EQ(Path::makePath("/a", "/b"), "/a//b"); // joined as given, not normalised
}

TEST(Path, BundleAndWindowsPaths)
{
    EXPECT_EQ(Path::bundlePath("/Applications/App.APP/Contents/MacOS/App"), "/Applications/App.app");
    EXPECT_EQ(Path::bundlePath("/usr/bin/tool"), "/usr/bin/tool");
    EXPECT_EQ(Path::bundlePath("/Прило/Кестрел.app/x"), "/Прило/Кестрел.app");

    EXPECT_EQ(Path::normalizeWindowsPath("  C:\\\\a\\\\\\b\\"), "C:\\a\\b");
    EXPECT_EQ(Path::normalizeWindowsPath("\\\\server\\\\share"), "\\\\server\\share");
    EXPECT_EQ(Path::normalizeWindowsPath("\\\\?\\C:\\\\x"), "\\\\?\\C:\\x");
    EXPECT_EQ(Path::repairPathSlashes("a\\b//c"), "a\\b//c");
}

TEST(Path, AbsoluteAndCurrent)
{
    TempFolder dir;
    EXPECT_EQ(Path::absolutePath(dir.path() + "/./"), fixture::realPath(dir.path()));
    EXPECT_EQ(Path::absolutePath(dir / "missing"), "");
    EXPECT_FALSE(Path::currentPath().empty());
}

TEST(Path, PlatformFolders)
{
    ScopedEnv home("HOME", "/home/someone");
    {
        ScopedEnv tmp("TMPDIR", "/var/tmp/x");
        EXPECT_EQ(Path::temporaryPath(), "/var/tmp/x");
    }
    {
        ScopedEnv tmp("TMPDIR", "");
        EXPECT_EQ(Path::temporaryPath(), "/tmp");
    }
    EXPECT_EQ(Path::currentUserHomePath(), "/home/someone");
    {
        ScopedEnv cache("XDG_CACHE_HOME", "/c");
        ScopedEnv data("XDG_DATA_HOME", "/d");
        EXPECT_EQ(osxCacheDirectory(), "/c");
        EXPECT_EQ(Path::applicationPath(), "/d/applications");
    }
    {
        ScopedEnv cache("XDG_CACHE_HOME", "relative");
        ScopedEnv data("XDG_DATA_HOME", "");
        EXPECT_EQ(osxCacheDirectory(), "/home/someone/.cache");
        EXPECT_EQ(Path::applicationPath(), "/home/someone/.local/share/applications");
    }
    const auto executable = Path::executablePath();
    EXPECT_EQ(Path::fileName(executable), "mv_io_tests");
    EXPECT_EQ(Path::bundle(), Path::parentPathWithoutTrailingSlash(executable));
}

TEST(PropertyList, ReadsTopLevelStrings)
{
    const auto info = readPropertyListStrings(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <!-- a comment <key>Fake</key><string>no</string> -->
  <key>CFBundleName</key>
  <string>Kestrel &amp; Co &#x41;</string>
  <key>Nested</key>
  <dict><key>Inner</key><string>hidden</string></dict>
  <key>Flag</key><true/>
  <key>Empty</key><string/>
  <key>Data</key><string><![CDATA[a<b]]></string>
  <key>CFBundleShortVersionString</key><string>1.2.3</string>
</dict>
</plist>)");
    const std::map<std::string, std::string> expected = {
        {"CFBundleName", "Kestrel & Co A"}, {"Empty", ""}, {"Data", "a<b"}, {"CFBundleShortVersionString", "1.2.3"}};
    EXPECT_EQ(info, expected);
    EXPECT_TRUE(readPropertyListStrings("").empty());
    EXPECT_TRUE(readPropertyListStrings("<plist><dict><key>A</key><string>unterminated").empty());
    EXPECT_TRUE(readPropertyListStrings("bplist00\x01\x02").empty());
}

class BundleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bundle = dir / "Kestrel.app";
        ASSERT_TRUE(Directory::createDirectories(bundle + "/Contents/MacOS"));
        writeFile(bundle + "/Contents/Info.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>CFBundleExecutable</key><string>KestrelBin</string>
<key>CFBundleName</key><string>Kestrel</string>
<key>CFBundleShortVersionString</key><string>7.4.1</string>
</dict></plist>)");
        writeFile(bundle + "/Contents/MacOS/KestrelBin", "");
    }

    TempFolder dir;
    std::string bundle;
};

TEST_F(BundleTest, ExecutableAndFolderReadTheSameInfo)
{
    for (const auto& path : {bundle, bundle + "/", bundle + "/Contents/MacOS/KestrelBin"}) {
        FileVersionInfo info(path);
        EXPECT_EQ(info.productVersion(), "7.4.1") << path;
        EXPECT_EQ(info.fileVersion(), "1.0.0.0");
        EXPECT_EQ(info.productName(), "Kestrel");
        EXPECT_EQ(info.bundleName(), "Kestrel");
        EXPECT_EQ(info.applicationDirectory(), bundle);
        EXPECT_EQ(info.executablePath(), bundle + "/Contents/MacOS/KestrelBin");
        EXPECT_EQ(info.executableName(), "KestrelBin");
        EXPECT_EQ(info.packagePath(), bundle + "/Contents/MacOS/");
    }
}

TEST_F(BundleTest, MissingBundleOrPlistGivesEmptyTexts)
{
    FileVersionInfo none(dir / "Missing.app");
    EXPECT_EQ(none.productVersion(), "");
    EXPECT_EQ(none.productName(), "");
    EXPECT_EQ(none.executablePath(), "");
    EXPECT_EQ(none.packagePath(), "");
    EXPECT_EQ(none.fileVersion(), "1.0.0.0");

    ::unlink((bundle + "/Contents/Info.plist").c_str());
    FileVersionInfo bare(bundle);
    EXPECT_EQ(bare.productVersion(), "");
    EXPECT_EQ(bare.productName(), "");
    EXPECT_EQ(bare.applicationDirectory(), bundle);
    EXPECT_EQ(bare.executablePath(), bundle + "/Contents/MacOS/Kestrel");
}

TEST_F(BundleTest, LocationsComeFromDesktopEntries)
{
    const auto data = dir / "data";
    const auto system = dir / "system";
    ASSERT_TRUE(Directory::createDirectories(data + "/applications"));
    ASSERT_TRUE(Directory::createDirectories(system + "/applications"));
    writeFile(data + "/applications/kestrel.desktop",
              "[Desktop Entry]\nName=Kestrel\nExec=\"" + bundle + "/Contents/MacOS/KestrelBin\" %u\n"
              "X-Bundle-Identifier=com.kestrel.macos\n");
    writeFile(system + "/applications/other.desktop",
              "[Desktop Entry]\nExec=/opt/Other.app/Contents/MacOS/Other\nX-Bundle-Identifier=com.other\n");
    writeFile(system + "/applications/copy.desktop",
              "[Desktop Entry]\nExec=/opt/100%%/bin/kestrel --flag\nX-Bundle-Identifier=com.kestrel.macos\n"
              "[Desktop Action x]\nExec=/elsewhere/x\n");
    writeFile(system + "/applications/relative.desktop",
              "[Desktop Entry]\nExec=kestrel\nX-Bundle-Identifier=com.kestrel.macos\n");
    ScopedEnv home("XDG_DATA_HOME", data);
    ScopedEnv dirs("XDG_DATA_DIRS", system + ":relative:");
    const std::set<std::string> expected = {bundle, "/opt/100%/bin"};
    EXPECT_EQ(FileVersionInfo::locations("com.kestrel.macos"), expected);
    EXPECT_TRUE(FileVersionInfo::locations("com.unknown").empty());
    EXPECT_TRUE(FileVersionInfo::locations("").empty());
}

TEST(StringRef, NullGivesEmptyText)
{
    EXPECT_EQ(stringRefToStdString(nullptr), "");
    const F2::SystemString text = u"d\u00e9j\u00e0";
    EXPECT_EQ(stringRefToStdString(&text), "d\u00e9j\u00e0");
}
