#include "utils/updater/UpdateTaskLauncher.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

#include "mv/arch/VSingletonHolder.h"
#include "mv/io/Posix.h"
#include "mv/utils/log/Logger.h"

extern char** environ;

namespace F2 {

UpdateTaskLauncher& UpdateTaskLauncher::instance()
{
    return VSingletonHolder<UpdateTaskLauncher>::Instance();
}

bool UpdateTaskLauncher::isRunning() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_running && m_running->load();
}

bool UpdateTaskLauncher::launch(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_running && m_running->load()) {
        GetLogger()->info("Updater: the update task started earlier is still running");
        return false;
    }

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The task outlives the client if need be: a session of its own keeps the client's
    // terminal and process group signals away from it, and it starts with the default
    // disposition of SIGPIPE (which the client ignores) and an empty signal mask.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigset_t noMask;
    sigemptyset(&noMask);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &noMask);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::string program = path;
    char* const argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    // Only the standard descriptors reach the task: the log file, sockets and pipes of the
    // client stay ours.
    F2::io::posix::SpawnFileActions actions;
    const int error = ::posix_spawn(&pid, program.c_str(), actions.closeTheRest(), &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        GetLogger()->error("Updater: can't start the update task '{}': {}", path, std::strerror(error));
        return false;
    }

    ++m_launches;
    auto running = std::make_shared<std::atomic<bool>>(true);
    m_running = running;
    std::thread([pid, running] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        running->store(false);
    }).detach();
    return true;
}

} // namespace F2
