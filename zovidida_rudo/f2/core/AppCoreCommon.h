#pragma once

#include <atomic>
#include <string>

#include "f2/core/IApplication.h"
#include "f2/core/Signal.h"

namespace F2 {

// The platform core: the one object through which the application reaches its platform.
// One exists per process; it registers itself as APPCORE while it lives.
//
// Threads: the frame-end one-shot set may be connected to from any thread; its callbacks run
// on the frame thread, in runFrameEnd.
class AppCoreCommon {
public:
    AppCoreCommon();
    virtual ~AppCoreCommon();
    AppCoreCommon(const AppCoreCommon&) = delete;
    AppCoreCommon& operator=(const AppCoreCommon&) = delete;

    // The registered core; null before one exists and after it is destroyed.
    static AppCoreCommon* instance();

    // The running application object; null before it exists.
    IApplication* getApplication() const;
    void setApplication(IApplication* application);

    // Restarts the client, passing the argument text.
    virtual void restartApplication(const std::string& arguments) const = 0;

    // The end of a frame, after presenting: runs the frame-end one-shot set, then the
    // frame's third timer pass.
    void runFrameEnd();

    // Runs a one-shot set once: the connections made so far are taken out under the set's
    // lock, the signal is invoked, and those connections are then dropped, so each callback
    // runs exactly once. A callback that connects again lands in the next run.
    static void runOneShotSet(signal<void()>& oneShotSignal, connection_manager& connections);

    // The frame-end one-shot set: connect with
    // connection_manager::connect(frameEndConnections, frameEndSignal, fn).
    signal<void()> frameEndSignal;
    connection_manager frameEndConnections;

private:
    std::atomic<IApplication*> m_application{nullptr};
};

} // namespace F2

// The process's platform core (F2::AppCoreCommon*), null when there is none.
#define APPCORE (::F2::AppCoreCommon::instance())
