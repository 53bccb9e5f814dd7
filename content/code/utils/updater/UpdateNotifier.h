#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "mv/io/network/LocalSocket.h"

class UpdateManager;

// The client's end of the link with the update service. On every connection it introduces
// the client with "hello"; it turns the service's commands into states of its manager,
// restarts the client when asked, and starts the update task when the service is missing.
//
// Threads: commands arrive on the socket's poll thread; everything they cause is handed to
// the frame thread (manager states and the update controller through Timer::singleShot,
// the restart through the platform core's frame-end one-shot set). Connecting, ping and
// disconnect come from the manager.
class UpdateNotifier {
public:
    class UpdateNotifierPrivate;

    explicit UpdateNotifier(UpdateManager* manager);
    ~UpdateNotifier();
    UpdateNotifier(const UpdateNotifier&) = delete;
    UpdateNotifier& operator=(const UpdateNotifier&) = delete;

    // One connection attempt; on success "hello" has been sent.
    bool connectToServer(const std::string& path);
    // Adopts a connected socket and introduces the client over it.
    void setSocket(std::shared_ptr<F2::io::LocalSocket> socket);
    bool isConnected() const;
    // Closes the socket and drops the link.
    void disconnect();
    // Sends "hello" again, with the current user id and proxy settings.
    void ping();
    // Sends "update-parameter" with name = base64 of value; nothing when not connected.
    void sendParameter(const std::string& name, const std::string& value);

    // Asks for a restart at the end of the next frame (once per link).
    void setNeedRestart();
    bool needRestart() const { return m_needRestart.load(); }
    void setReadyToUpdate() { m_readyToUpdate.store(true); }
    bool isReadyToUpdate() const { return m_readyToUpdate.load(); }
    UpdateManager* getManager() const { return m_manager; }

    // Starts the update task found next to the client's executable.
    bool runUpdaterTask();

    // The executable the client reports as itself and next to which the update task is
    // looked for; empty (the default) means the running executable.
    static void setExecutablePath(const std::string& path);
    static std::string executablePath();

private:
    std::unique_ptr<UpdateNotifierPrivate> d;
    UpdateManager* m_manager;
    std::atomic<bool> m_needRestart{false};
    std::atomic<bool> m_readyToUpdate{false};
};
