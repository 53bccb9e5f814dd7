#include <gtest/gtest.h>

#include <vector>

#include "brand/Brand.h"
#include "f2-platforms/linux/app/CrashSetup.h"

namespace {

TEST(CrashSetup, CommandLineSelectsEnvironmentAndAppPath)
{
    const std::string integration = "int." + F2::ServerInfo::hostName;
    const std::string production = F2::ServerInfo::hostName;
    struct Case {
        std::vector<const char*> argv;
        bool integration;
        const char* appPath;
    } cases[] = {
        {{"/opt/Kestrel.app/Contents/MacOS/Kestrel", "-target-host", integration.c_str()}, true,
         "/opt/Kestrel.app/Contents/MacOS/"},
        {{"./Kestrel", "--target-host", integration.c_str(), "-x"}, true, "./"},
        {{"/bin/Kestrel", "-target-host", production.c_str()}, false, "/bin/"},
        // The host must follow the switch, not precede it.
        {{"Kestrel", integration.c_str(), "-target-host"}, false, ""},
        {{"Kestrel", "-target-host"}, false, ""},
        {{"Kestrel"}, false, ""},
    };
    for (const auto& c : cases) {
        const auto settings = F2::shell::crashSettingsFromArgv(int(c.argv.size()), c.argv.data());
        SCOPED_TRACE(c.argv.size() > 1 ? c.argv[1] : c.argv[0]);
        EXPECT_EQ(settings.integration, c.integration);
        EXPECT_EQ(settings.environment, c.integration ? F2::ISentry::Integration : F2::ISentry::Production);
        EXPECT_EQ(settings.appPath, c.appPath);
        // No upload address is built in.
        EXPECT_TRUE(settings.url.empty());
    }
}

} // namespace
