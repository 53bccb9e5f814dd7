#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

#include "f2/core/Signal.h"
#include "mv/utils/Timer.h"

class UpdateNotifier;

// Keeps the client connected to the update service and holds the last state the service
// reported. One per process: created at launch, started once the application runs, stopped
// at termination.
//
// While the service cannot be reached, each failed attempt starts the update task (unless
// the one started before is still running) and doubles the wait before the next attempt, up
// to MaxReconnectInterval; a connection brings the wait back to ReconnectInterval.
//
// Threads: the manager's operations run on the frame thread (the first start may come from
// the main thread before the frame loop runs). States reported by the service are handed to
// the frame thread, so stateChanged is raised there. Destroy the manager on the frame thread
// or once the frame loop has ended.
class UpdateManager {
public:
    enum State : std::int32_t {
        Idle = 0,
        InstallForce = 1,
        Reinstall = 2,
        ForceUpdateReady = 3,
        UpdateFound = 4,
        Ready = 5,
        RingOff = 6,
    };

    static constexpr std::chrono::milliseconds ReconnectInterval{5042};
    static constexpr std::chrono::milliseconds MaxReconnectInterval{ReconnectInterval * 64};

    UpdateManager();
    ~UpdateManager();
    UpdateManager(const UpdateManager&) = delete;
    UpdateManager& operator=(const UpdateManager&) = delete;

    // Connects when no connection is open; true only when this call connected.
    bool start();
    // One connection attempt with a fresh notifier; on failure starts the update task.
    bool reconnect();
    // Stops the retries and closes the link.
    void stop();
    bool isRunning() const;

    // Stores the state and raises stateChanged (also when the state is unchanged).
    void setState(State state);
    // setState on the frame thread, from any thread; dropped if the manager is gone by then.
    void postState(State state);
    State getState() const { return m_state.load(); }

    void setUserId(long long userId) { m_userId.store(userId); }
    long long getUserId() const { return m_userId.load(); }

    void sendParameters() const;
    void sendProxySettings() const;
    void sendUserId() const;

    // The wait before the next attempt.
    std::chrono::milliseconds currentReconnectInterval() const { return m_timer.getInterval(); }

    F2::signal<void()> stateChanged;

private:
    // Lets work handed to the frame thread find out whether the manager still exists.
    struct Anchor {
        std::recursive_mutex mutex;
        UpdateManager* manager = nullptr;
    };

    void noteAttempt(bool connected);

    std::atomic<State> m_state{Idle};
    std::atomic<long long> m_userId{0};
    std::unique_ptr<UpdateNotifier> m_notifier;
    F2::Timer m_timer;
    int m_failedAttempts = 0;
    std::shared_ptr<Anchor> m_anchor;
    F2::connection_manager m_connections;
};
