#pragma once

#include <string>

#include "f2-platforms/linux/crash/ISentry.h"

namespace F2::shell {

// The release name of this build.
inline constexpr char kReleaseName[] = "3440.4.0774.dezovoz";

// What the crash reporter is told at start-up, taken from the command line.
struct CrashSettings {
    bool integration = false;
    std::string url;
    ISentry::Environment environment = ISentry::Production;
    std::string appPath;
};

// True when an argument from the second to the last-but-one is "-target-host" (or contains
// it) and the next one names the integration host.
bool isIntegrationFromArgv(int argc, const char* const* argv);

// The ingestion addresses are build settings (empty unless configured: reports then stay on
// disk); appPath is argv[0] up to and including its last '/'.
CrashSettings crashSettingsFromArgv(int argc, const char* const* argv);

// Configures the process-wide crash reporter and installs its handler.
void launchCrashReporting(int argc, const char* const* argv, const std::string& temporary,
                          const std::string& version);

} // namespace F2::shell
