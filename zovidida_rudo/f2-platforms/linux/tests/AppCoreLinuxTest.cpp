#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "f2-platforms/linux/AppCoreLinux.h"
#include "f2/core/LocalStorage.h"
#include "f2/core/ResourceLoader.h"
#include "mv/data/MVFileStoreWriter.h"
#include "mv/io/File.h"
#include "mv/utils/MVAppHost.h"

namespace F2 {
namespace {

class AppCoreLinuxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/appcorelinux-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;

        MVFileStoreWriter writer;
        ASSERT_TRUE(writer.addItem("layout.vui", "<archive/>"));
        ASSERT_TRUE(writer.addItem("strings.txt", "from archive"));
        ASSERT_TRUE(writer.addItem("thaidictionary.txt", "\xE0\xB8\x81\xE0\xB8\xB4\xE0\xB8\x99\n"));
        std::string archive;
        ASSERT_TRUE(writer.compose(archive, false));
        ASSERT_TRUE(io::File::save(m_root + "/test.store", archive.data(), static_cast<std::int64_t>(archive.size())));

        m_options.dataPath = m_root + "/data";
        m_options.tempPath = m_root + "/cache/Kestrel";
        m_options.archivePath = m_root + "/test.store";
        m_options.relaunch = [this](const std::string& arguments) {
            m_relaunched.push_back(arguments);
            return true;
        };
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }

    std::string m_root;
    AppCoreLinux::Options m_options;
    std::vector<std::string> m_relaunched;
};

TEST_F(AppCoreLinuxTest, XdgFolders)
{
    const char* oldData = std::getenv("XDG_DATA_HOME");
    const char* oldCache = std::getenv("XDG_CACHE_HOME");
    const std::string savedData = oldData ? oldData : "", savedCache = oldCache ? oldCache : "";
    ::setenv("XDG_DATA_HOME", "/x/data/", 1);
    ::setenv("XDG_CACHE_HOME", "/x/cache", 1);
    EXPECT_EQ(AppCoreLinux::defaultDataPath(), "/x/data/Kestrel/");
    EXPECT_EQ(AppCoreLinux::defaultTempPath(), "/x/cache/Kestrel/");
    ::setenv("XDG_DATA_HOME", "relative", 1); // relative values are ignored
    ::unsetenv("XDG_CACHE_HOME");
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "/tmp";
    EXPECT_EQ(AppCoreLinux::defaultDataPath(), home + "/.local/share/Kestrel/");
    EXPECT_EQ(AppCoreLinux::defaultTempPath(), home + "/.cache/Kestrel/");
    oldData ? (void)::setenv("XDG_DATA_HOME", savedData.c_str(), 1) : (void)::unsetenv("XDG_DATA_HOME");
    oldCache ? (void)::setenv("XDG_CACHE_HOME", savedCache.c_str(), 1) : (void)::unsetenv("XDG_CACHE_HOME");
}

TEST_F(AppCoreLinuxTest, FirstStartFollowsTheLocalStorageFile)
{
    {
        AppCoreLinux core(m_options);
        EXPECT_TRUE(core.isFirstStart());
        EXPECT_EQ(core.getAppDataPath(), m_root + "/data/");
        EXPECT_TRUE(std::filesystem::is_directory(m_root + "/cache/Kestrel"));
        ASSERT_NE(core.getLocalStorage(), nullptr);
        core.getLocalStorage()->set("LimitFPS", "on");
    }
    EXPECT_EQ(io::File::load(m_root + "/data/localstorage").toStdString(), R"({"LimitFPS":"on"})");
    AppCoreLinux again(m_options);
    EXPECT_FALSE(again.isFirstStart());
    EXPECT_EQ(again.getLocalStorage()->get("LimitFPS", ""), "on");
}

TEST_F(AppCoreLinuxTest, DataFilesStayInsideTheDataFolder)
{
    AppCoreLinux core(m_options);
    EXPECT_TRUE(core.saveTextToDisk("cfg.dat", "{}"));
    EXPECT_EQ(core.loadTextFromDisk("cfg.dat"), "{}");
    EXPECT_EQ(core.loadFromDisk("missing").size(), 0u);
    EXPECT_EQ(core.loadTextFromDisk("missing"), "");
    ASSERT_NE(core.getFileStream("cfg.dat"), nullptr);
    EXPECT_EQ(core.getFileStream("cfg.dat")->readAll<std::string>(), "{}");

    for (const char* name : {"../escape", "/etc/passwd", "a/../../b", "..", ""}) {
        EXPECT_FALSE(core.saveTextToDisk(name, "x")) << name;
        EXPECT_EQ(core.loadTextFromDisk(name), "") << name;
        EXPECT_EQ(core.getFileStream(name), nullptr) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(m_root + "/escape"));
}

TEST_F(AppCoreLinuxTest, ResourcesThroughArchiveDebugLocationsAndLoader)
{
    AppCoreLinux core(m_options);
    EXPECT_TRUE(core.checkResource("layout.vui"));
    EXPECT_FALSE(core.checkResource("absent.vui"));
    EXPECT_EQ(core.getResourceMD5("strings.txt").size(), 32u);
    ASSERT_EQ(GetResourceLoader(), core.getResourceLoader());
    EXPECT_EQ(GetResourceLoader()->loadResourceAs<std::string>("strings.txt"), "from archive");

    std::filesystem::create_directories(m_root + "/debug");
    std::ofstream(m_root + "/debug/strings.txt") << "from debug";
    core.setDebugResourcesLocations({m_root + "/nothing", m_root + "/debug"});
    EXPECT_EQ(GetResourceLoader()->loadResourceAs<std::string>("strings.txt"), "from debug");
    EXPECT_EQ(GetResourceLoader()->loadResourceAs<std::string>("layout.vui"), "<archive/>");
}

TEST_F(AppCoreLinuxTest, AppHostIsInstalledAndDetached)
{
    {
        AppCoreLinux core(m_options);
        auto host = GetAppHost();
        EXPECT_TRUE(host->saveTextToDisk("translations.json", "[1]"));
        EXPECT_EQ(host->loadTextFromDisk("translations.json"), "[1]");
        EXPECT_EQ(host->loadResourceText("strings.txt"), "from archive");
        EXPECT_EQ(host->loadResourceText("absent.txt"), "");
        EXPECT_TRUE(host->getLangsList().empty());
        // The archive's word list ("กิน", eat) splits Thai text for the translation store.
        auto cutter = host->createThaiWordCutter();
        ASSERT_NE(cutter, nullptr);
        EXPECT_EQ(cutter->addWordBreaks(U"a\u0E01\u0E34\u0E19b", U'|'), U"a|\u0E01\u0E34\u0E19|b");
    }
    EXPECT_EQ(GetAppHost()->createThaiWordCutter(), nullptr);
    // The core is gone: the installed host answers nothing and no loader is left.
    EXPECT_EQ(GetAppHost()->loadTextFromDisk("translations.json"), "");
    EXPECT_EQ(GetResourceLoader(), nullptr);
}

TEST_F(AppCoreLinuxTest, RandomKeysLibrariesAndRestart)
{
    AppCoreLinux core(m_options);
    EXPECT_EQ(core.generateRandomKey(0), "");
    EXPECT_EQ(core.generateRandomKey(-1), "");
    const std::string a = core.generateRandomKey(32), b = core.generateRandomKey(32);
    EXPECT_EQ(a.size(), 32u);
    EXPECT_NE(a, b);

    EXPECT_EQ(core.loadDynamicLibrary(m_root + "/no-such-library.so"), nullptr);
    auto* library = core.loadDynamicLibrary("libm.so.6");
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(core.loadDynamicLibrary("libm.so.6"), library);
    double (*cosine)(double) = nullptr;
    ASSERT_TRUE(library->link("cos", &cosine));
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    void* missing = nullptr;
    EXPECT_FALSE(library->link("no_such_symbol_here", &missing));
    EXPECT_TRUE(library->unload());

    EXPECT_FALSE(core.getExecutableName().empty());
    EXPECT_EQ(core.getAppPath().back(), '/');
    EXPECT_FALSE(core.getSystemLocale().empty());

    core.restartApplication("--again");
    EXPECT_EQ(m_relaunched, std::vector<std::string>{"--again"});
}

} // namespace
} // namespace F2
