#pragma once

#include <functional>
#include <string>
#include <vector>

namespace F2 {

// Restarts the application through the bundle's "relaunch" tool, which waits for this
// process to end and starts the bundle again. The tool never runs from a shared folder:
// it is copied into a fresh folder only this user can enter (0700, made with mkdtemp under
// the temporary directory) and that copy is started with an argument vector.
class Relaunch {
public:
    // The bundle's tool: <bundle>/Contents/Resources/relaunch.
    static std::string bundleTool(const std::string& bundlePath);

    // Copies tool into a new private folder under temporaryDirectory; the copy's path, or
    // empty (with a log line) on any failure.
    static std::string makePrivateCopy(const std::string& tool, const std::string& temporaryDirectory);

    // Copies the regular file from into a new file to (mode 0700). An existing file or link at
    // to is refused and left as it is: nothing is ever written through a name someone planted.
    static bool copyExecutable(const std::string& from, const std::string& to);

    // The tool's argument vector: the copy, the bundle path, the process id in decimal.
    static std::vector<std::string> arguments(const std::string& copy, const std::string& bundlePath, int pid);

    // Starts the copy in a session of its own, not through a shell; its process id, or -1.
    static int start(const std::vector<std::string>& arguments);

    // The whole relaunch: private copy, start, then terminate(). Without a usable copy or
    // start, terminate is not called and false is returned.
    static bool relaunch(const std::string& bundlePath, const std::string& temporaryDirectory,
                         const std::function<void()>& terminate);
};

} // namespace F2
