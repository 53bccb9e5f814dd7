#include <cstdlib>
#include <string>

#include "f2-platforms/linux/app/AppController.h"
#include "f2-platforms/linux/app/CrashSetup.h"
#include "f2-platforms/linux/services/Relaunch.h"
#include "mv/io/File.h"
#include "mv/io/Path.h"
#include "updater/utils/UpdateApplier.h"

int main(int argc, char** argv)
{
    const char* tmp = std::getenv("TMPDIR");
    const std::string temporary = tmp ? tmp : "/tmp/";
    const std::string executable = F2::io::Path::executablePath();
    // Kestrel.app/Contents/MacOS/Kestrel: the bundle is three levels up.
    const std::string contents = F2::io::Path::parentPathWithoutTrailingSlash(
        F2::io::Path::parentPathWithoutTrailingSlash(executable));
    const std::string bundle = F2::io::Path::parentPathWithoutTrailingSlash(contents);

    // While an update is being applied the client does not start: the relaunch tool opens the
    // bundle again once the update is done.
    if (F2::io::File::isExists(F2::io::Path::makePath(bundle, "update"))) {
        F2::io::File::copy(F2::io::Path::makePath(contents, "Resources", "logobig.png"),
                           F2::io::Path::makePath(temporary, "logobig.png"), true);
        // The tool runs from a fresh private folder, never from a shared one where another user
        // could have planted a file of that name.
        if (!F2::Relaunch::relaunch(bundle, temporary, nullptr))
            return 1;
        return 0;
    }

    F2::shell::launchCrashReporting(argc, argv, temporary, F2::shell::kReleaseName);

    // Items a finished update could not put in place while the client ran.
    F2::old::UpdateApplier::repairAfterUpdate(executable);
    F2::old::UpdateApplier::cleanUp(bundle);

    F2::shell::AppController controller;
    return controller.run(argc, argv);
}
