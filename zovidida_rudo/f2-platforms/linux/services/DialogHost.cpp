#include "f2-platforms/linux/services/DialogHost.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "mv/utils/Timer.h"

namespace F2 {

namespace {
struct HostState {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    std::thread worker;
    bool accepting = true;
    bool stopping = false;
    std::shared_ptr<IFileDialogs> dialogs;
    std::atomic<std::thread::id> frameThread{};
    // Set while a dialog job runs: the dialog is modal to the client's window.
    std::atomic<bool> modalUp{false};
};

// Never destroyed: a dialog may still be open while the process exits.
HostState& state()
{
    static HostState* instance = new HostState();
    return *instance;
}

void workerLoop()
{
    HostState& host = state();
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(host.mutex);
            host.wake.wait(lock, [&] { return host.stopping || !host.jobs.empty(); });
            if (host.stopping)
                return;
            job = std::move(host.jobs.front());
            host.jobs.pop_front();
        }
        struct Modal {
            std::atomic<bool>& up;
            explicit Modal(std::atomic<bool>& flag) : up(flag) { up.store(true); }
            ~Modal() { up.store(false); }
        } modal(host.modalUp);
        job();
    }
}

std::shared_ptr<IFileDialogs> defaultDialogs()
{
    const std::string program = ZenityFileDialogs::findProgram();
    if (program.empty())
        return std::make_shared<UnavailableFileDialogs>();
    return std::make_shared<ZenityFileDialogs>(program);
}
} // namespace

void DialogHost::setDialogs(std::shared_ptr<IFileDialogs> dialogs)
{
    std::lock_guard lock(state().mutex);
    state().dialogs = std::move(dialogs);
}

std::shared_ptr<IFileDialogs> DialogHost::dialogs()
{
    std::lock_guard lock(state().mutex);
    if (!state().dialogs)
        state().dialogs = defaultDialogs();
    return state().dialogs;
}

bool DialogHost::post(std::function<void()> job)
{
    HostState& host = state();
    {
        std::lock_guard lock(host.mutex);
        if (!host.accepting)
            return false;
        if (!host.worker.joinable())
            host.worker = std::thread(workerLoop);
        host.jobs.push_back(std::move(job));
    }
    host.wake.notify_one();
    return true;
}

void DialogHost::deliver(std::function<void()> fn)
{
    Timer::singleShot(std::chrono::milliseconds(0), std::move(fn));
}

bool DialogHost::isModalDialogUp()
{
    return state().modalUp.load();
}

void DialogHost::setFrameThread(std::thread::id id)
{
    state().frameThread.store(id);
}

bool DialogHost::onFrameThread()
{
    const std::thread::id frame = state().frameThread.load();
    return frame != std::thread::id() && frame == std::this_thread::get_id();
}

void DialogHost::shutdown()
{
    HostState& host = state();
    std::thread worker;
    {
        std::lock_guard lock(host.mutex);
        host.accepting = false;
        host.stopping = true;
        host.jobs.clear();
        worker = std::move(host.worker);
    }
    host.wake.notify_all();
    if (worker.joinable() && worker.get_id() != std::this_thread::get_id())
        worker.join();
    else if (worker.joinable())
        worker.detach();
}

void DialogHost::restart()
{
    std::lock_guard lock(state().mutex);
    state().accepting = true;
    state().stopping = false;
}

} // namespace F2
