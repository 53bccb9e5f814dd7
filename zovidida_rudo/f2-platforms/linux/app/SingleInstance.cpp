#include "f2-platforms/linux/app/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "f2-platforms/linux/MessagePort.h"
#include "mv/io/Directory.h"
#include "mv/io/Path.h"
#include "mv/io/Posix.h"
#include "mv/utils/log/Logger.h"

namespace F2::shell {

InstanceLock::~InstanceLock()
{
    io::posix::closeDescriptor(m_fd);
}

InstanceClaim ClaimDataFolder(const std::string& folder, std::chrono::milliseconds waitForRelease)
{
    InstanceClaim claim;
    io::Directory::createDirectories(folder);
    const std::string path = io::Path::makePath(folder, InstanceLock::FileName);
    const int fd = io::posix::retry([&] { return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600); });
    if (fd < 0) {
        const int error = errno;
        GetLogger()->error("Can't open the instance lock '{}': {}", path, io::posix::errorText(error));
        return claim;
    }
    // A restarted client follows its predecessor, which is still on its way out.
    const bool restarted = std::getenv(RestartVariable) != nullptr;
    // Not handed on to programs this client starts, its own restarts included.
    if (restarted)
        ::unsetenv(RestartVariable);
    const auto giveUp = std::chrono::steady_clock::now() + (restarted ? waitForRelease : std::chrono::milliseconds(0));
    int locked = io::posix::retry([fd] { return ::flock(fd, LOCK_EX | LOCK_NB); });
    while (locked != 0 && errno == EWOULDBLOCK && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        locked = io::posix::retry([fd] { return ::flock(fd, LOCK_EX | LOCK_NB); });
    }
    if (locked != 0) {
        const int error = errno;
        io::posix::closeDescriptor(fd);
        if (error == EWOULDBLOCK)
            claim.otherRunning = true;
        else
            GetLogger()->error("Can't lock '{}': {}", path, io::posix::errorText(error));
        return claim;
    }
    claim.lock.reset(new InstanceLock(fd));
    return claim;
}

bool ActivateRunningClient()
{
    using namespace std::chrono_literals;
    // The first client takes the folder before it opens its port; give it a moment.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (MessagePort::send(MessagePort::ClientPortName, ActivateMessageId, ActivateMessage))
            return true;
        std::this_thread::sleep_for(100ms);
    }
    GetLogger()->error("Another client runs on this data folder but did not take the activate message");
    return false;
}

} // namespace F2::shell
