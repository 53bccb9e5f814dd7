#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "brand/Brand.h"

namespace F2 {
namespace {

TEST(BrandTest, IdentityValues)
{
    EXPECT_EQ(PlatformId::Unknown(), 0);
    EXPECT_EQ(PlatformId::Osx(), 351);
    EXPECT_EQ(PlatformId::Windows(), 353);
    EXPECT_EQ(PlatformId::Web(), 352);
    EXPECT_EQ(PlatformId::Linux(), 0);
    EXPECT_EQ(PlatformId::WebMobile(), 355);
    EXPECT_EQ(PlatformId::PWAAndroid(), 352);
    EXPECT_EQ(PlatformId::PWAIos(), 352);
    EXPECT_EQ(BrandId, 44);
    EXPECT_STREQ(BrandName, "kestrel");
}

TEST(BrandTest, EndpointDefaults)
{
    EXPECT_EQ(ServerInfo::protocol, "https:");
    EXPECT_EQ(ServerInfo::protocolSocket, "wss");
    EXPECT_EQ(ServerInfo::portSocket, "443");
    EXPECT_EQ(ServerInfo::currentApi, "/api/v1/");
    EXPECT_FALSE(ServerInfo::hostName.empty());
    EXPECT_EQ(ServerInfo::urlSocket, ServerInfo::hostName);
    EXPECT_EQ(ServerInfo::statsUrl.rfind("https://", 0), 0u);
    EXPECT_EQ(ServerInfo::statsUrl.back(), '/');
    EXPECT_EQ(ServerInfo::updateServiceName, "KestrelUpdateService");
    EXPECT_EQ(ServerInfo::updateServiceId, "com.kestrel.updateservice");
    EXPECT_EQ(ServerInfo::updateServicePlistName, ServerInfo::updateServiceId + ".plist");
    EXPECT_EQ(ServerInfo::updateTaskPlistName, ServerInfo::updateTaskId + ".plist");
    EXPECT_EQ(ServerInfo::oldUpdateServicePlistName, ServerInfo::oldUpdateServiceId + ".plist");
    EXPECT_EQ(ServerInfo::lockFileName, "update");
    EXPECT_EQ(ServerInfo::noDaemonModeKey, "--nodaemon");
    EXPECT_NE(ServerInfo::updateServiceDescription.find("your {} platform"), std::string::npos);
    EXPECT_NE(ServerInfo::updateTaskDescription.find("your {} platform"), std::string::npos);
    EXPECT_FALSE(ServerInfo::debugLog);
    EXPECT_FALSE(ServerInfo::develPanel);
    EXPECT_EQ(ServerInfo::versionToUpdate, 0u);
}

TEST(BrandTest, ProcessSetsIgnoreLetterCase)
{
    struct Case {
        const char* path;
        bool service;
        bool auxiliary;
    } cases[] = {
        {"/opt/x/kestrelupdateservice", true, false},
        {"KESTRELUPDATESERVICE", true, false},
        {"/opt/KestrelUpdateService/other", false, false},
        {"kestreltray", false, false},
        {"contents/library/loginitems/kestrel.app/contents/macos/KESTRELTRAY", false, true},
        {"/Contents/Library/LoginItems/Kestrel.app/Contents/MacOS/kestreltray", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UpdateSystem::isService(c.path), c.service) << c.path;
        EXPECT_EQ(UpdateSystem::isAuxiliaryProcess(c.path), c.auxiliary) << c.path;
    }
    EXPECT_EQ(UpdateSystem::getAuxiliaryProcesses().size(), 1u);
}

TEST(BrandTest, FallbackDomain)
{
    EXPECT_EQ(UpdateSystem::getFallbackDomain("int.foo.example"), "int." + ServerInfo::hostName);
    EXPECT_EQ(UpdateSystem::getFallbackDomain("foo.int.example"), ServerInfo::hostName);
    EXPECT_EQ(UpdateSystem::getFallbackDomain(""), ServerInfo::hostName);
}

TEST(BrandTest, SharedFoldersUnderCacheHome)
{
    const char* old = std::getenv("XDG_CACHE_HOME");
    const std::string saved = old ? old : "";
    ::setenv("XDG_CACHE_HOME", "/tmp/kestrel-brand-cache", 1);
    EXPECT_EQ(UpdateSystem::cacheDirectory(), "/tmp/kestrel-brand-cache/Kestrel/cache/");
    EXPECT_EQ(UpdateSystem::temporaryDirectoryPath(), "/tmp/kestrel-brand-cache/Kestrel/temp/");
    EXPECT_EQ(UpdateSystem::backupDirectory(), "/tmp/kestrel-brand-cache/Kestrel/backup/");
    EXPECT_EQ(UpdateSystem::updateDirectory(), "/tmp/kestrel-brand-cache/Kestrel/updates/");
    if (old)
        ::setenv("XDG_CACHE_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(UpdateSystem::getFileVersion("/nonexistent/Nothing.app"), "");
    EXPECT_EQ(UpdateSystem::getClientExeFileName(), "Kestrel");
    EXPECT_EQ(UpdateSystem::getBundlePath().back(), '/');
}

} // namespace
} // namespace F2
