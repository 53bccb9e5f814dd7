#include "f2-platforms/linux/services/Relaunch.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "mv/io/Posix.h"
#include "mv/utils/log/Logger.h"

extern char** environ;

namespace F2 {

bool Relaunch::copyExecutable(const std::string& from, const std::string& to)
{
    const int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0) {
        F2::GetLogger()->error("Can't open file '{}': {}", from, std::strerror(errno));
        return false;
    }
    struct stat info {};
    if (::fstat(source, &info) != 0 || !S_ISREG(info.st_mode)) {
        F2::GetLogger()->error("The relaunch tool '{}' is not a regular file", from);
        ::close(source);
        return false;
    }
    // O_EXCL: the target is new, in a folder nobody else can write to.
    const int target = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0700);
    if (target < 0) {
        F2::GetLogger()->error("Can't create file '{}': {}", to, std::strerror(errno));
        ::close(source);
        return false;
    }
    bool ok = true;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(source, chunk, sizeof(chunk));
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        ssize_t written = 0;
        while (written < n) {
            const ssize_t w = ::write(target, chunk + written, static_cast<std::size_t>(n - written));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            written += w;
        }
        if (!ok)
            break;
    }
    ::close(source);
    if (::close(target) != 0)
        ok = false;
    if (!ok) {
        F2::GetLogger()->error("Can't copy '{}' to '{}': {}", from, to, std::strerror(errno));
        ::unlink(to.c_str());
    }
    return ok;
}

std::string Relaunch::bundleTool(const std::string& bundlePath)
{
    return bundlePath + "/Contents/Resources/relaunch";
}

std::string Relaunch::makePrivateCopy(const std::string& tool, const std::string& temporaryDirectory)
{
    std::string base = temporaryDirectory.empty() ? std::string("/tmp") : temporaryDirectory;
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    std::string folderTemplate = base + "/kestrel-relaunch-XXXXXX";
    // mkdtemp makes a new folder with mode 0700 owned by us.
    if (::mkdtemp(folderTemplate.data()) == nullptr) {
        F2::GetLogger()->error("Can't create a private folder in '{}': {}", base, std::strerror(errno));
        return {};
    }
    const std::string copy = folderTemplate + "/relaunch";
    if (!copyExecutable(tool, copy)) {
        ::rmdir(folderTemplate.c_str());
        return {};
    }
    return copy;
}

std::vector<std::string> Relaunch::arguments(const std::string& copy, const std::string& bundlePath, int pid)
{
    return {copy, bundlePath, std::to_string(pid)};
}

int Relaunch::start(const std::vector<std::string>& arguments)
{
    if (arguments.empty() || arguments.front().empty() || arguments.front().front() != '/') {
        F2::GetLogger()->error("The relaunch tool needs an absolute path");
        return -1;
    }
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own session, so the tool outlives us and our terminal.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t child = -1;
    F2::io::posix::SpawnFileActions actions;
    const int spawned = ::posix_spawn(&child, argv[0], actions.closeTheRest(), &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        F2::GetLogger()->error("Can't start '{}': {}", arguments.front(), std::strerror(spawned));
        return -1;
    }
    return child;
}

bool Relaunch::relaunch(const std::string& bundlePath, const std::string& temporaryDirectory,
                        const std::function<void()>& terminate)
{
    const std::string copy = makePrivateCopy(bundleTool(bundlePath), temporaryDirectory);
    if (copy.empty())
        return false;
    if (start(arguments(copy, bundlePath, static_cast<int>(::getpid()))) < 0)
        return false;
    if (terminate)
        terminate();
    return true;
}

} // namespace F2
