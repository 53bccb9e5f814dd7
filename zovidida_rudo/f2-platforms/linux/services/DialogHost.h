#pragma once

#include <functional>
#include <memory>
#include <thread>

#include "f2-platforms/linux/services/FileDialogs.h"

namespace F2 {

// Where the system dialogs run and how their answers come back. Dialogs run one after
// another on a dialog thread of their own, never on the frame thread (which holds the frame
// and GL locks while it works); answers reach the frame thread through Timer::singleShot.
//
// Threads: every operation may be called from any thread.
class DialogHost {
public:
    // Replaces the dialogs in use; null restores the default (zenity when installed).
    static void setDialogs(std::shared_ptr<IFileDialogs> dialogs);
    static std::shared_ptr<IFileDialogs> dialogs();

    // Queues a job for the dialog thread (started on first use). False when the host has
    // been shut down; the job is then dropped.
    static bool post(std::function<void()> job);
    // Runs fn on the frame thread at its next frame start.
    static void deliver(std::function<void()> fn);

    // Whether a dialog is on screen now; it is modal to the client's window, so input meant for
    // the window is held back meanwhile.
    static bool isModalDialogUp();

    // The thread that runs frames: blocking dialogs refuse to run on it.
    static void setFrameThread(std::thread::id id);
    static bool onFrameThread();

    // Lets the running dialog finish, drops the queued ones and joins the dialog thread;
    // later posts are refused until restart.
    static void shutdown();
    // Accepts posts again after shutdown (tests).
    static void restart();
};

} // namespace F2
