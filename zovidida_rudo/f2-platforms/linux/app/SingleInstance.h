#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace F2::shell {

// One client per data folder: the client holds an exclusive lock on a file of the folder for
// as long as it runs (the system drops it when the process ends, however it ends). A second
// client on the same folder would otherwise run beside the first, and the last to write
// desktop.cfg or the local storage would win.
class InstanceLock {
public:
    // Takes over a descriptor holding the lock.
    explicit InstanceLock(int fd) : m_fd(fd) {}
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    static constexpr const char* FileName = ".instance.lock";

private:
    int m_fd;
};

struct InstanceClaim {
    // Held while this client runs; null when another client holds the folder or no lock
    // could be made (the client then runs unguarded, as it did before).
    std::unique_ptr<InstanceLock> lock;
    bool otherRunning = false;
};

// Takes the data folder (creating it when missing). A client started by a restart of the
// running one (RestartVariable set in its environment) waits up to waitForRelease for the
// old client to let go, instead of handing over to it.
InstanceClaim ClaimDataFolder(const std::string& folder,
                              std::chrono::milliseconds waitForRelease = std::chrono::seconds(30));

// Set in the environment of a client that a running client starts to replace itself.
inline constexpr const char* RestartVariable = "KESTREL_RESTARTED";

// What the second client sends the first over the client's message port.
inline constexpr const char* ActivateMessage = "activate";
inline constexpr int ActivateMessageId = 0;

// For a second client: asks the running one to bring its window forward, retrying briefly
// while that one may still be opening its port. True when the message went.
bool ActivateRunningClient();

} // namespace F2::shell
