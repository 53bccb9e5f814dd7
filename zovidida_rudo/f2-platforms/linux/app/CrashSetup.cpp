#include "f2-platforms/linux/app/CrashSetup.h"

#include <cstring>

#include "brand/Brand.h"
#include "f2-platforms/linux/crash/SentryDesktop.h"

#ifndef KESTREL_CRASH_URL
#define KESTREL_CRASH_URL ""
#endif
#ifndef KESTREL_CRASH_URL_INTEGRATION
#define KESTREL_CRASH_URL_INTEGRATION ""
#endif

namespace F2::shell {

bool isIntegrationFromArgv(int argc, const char* const* argv)
{
    if (argc < 3 || !argv)
        return false;
    const std::string integrationHost = "int." + ServerInfo::hostName;
    for (int i = 1; i + 1 < argc; ++i) {
        if (argv[i] && argv[i + 1] && std::strstr(argv[i], "-target-host") &&
            std::strstr(argv[i + 1], integrationHost.c_str()))
            return true;
    }
    return false;
}

CrashSettings crashSettingsFromArgv(int argc, const char* const* argv)
{
    CrashSettings settings;
    settings.integration = isIntegrationFromArgv(argc, argv);
    settings.url = settings.integration ? KESTREL_CRASH_URL_INTEGRATION : KESTREL_CRASH_URL;
    settings.environment = settings.integration ? ISentry::Integration : ISentry::Production;
    if (argc > 0 && argv && argv[0]) {
        const std::string first = argv[0];
        const auto slash = first.rfind('/');
        if (slash != std::string::npos)
            settings.appPath = first.substr(0, slash + 1);
    }
    return settings;
}

void launchCrashReporting(int argc, const char* const* argv, const std::string& temporary,
                          const std::string& version)
{
    const CrashSettings settings = crashSettingsFromArgv(argc, argv);
    auto& sentry = SentryDesktop::instance();
    sentry.setUrl(settings.url);
    sentry.setDbPath(temporary);
    sentry.setAppPath(settings.appPath);
    sentry.setAppVersion(version);
    sentry.setEnvironment(settings.environment);
    sentry.launch();
}

} // namespace F2::shell
