#pragma once

#include <atomic>
#include <memory>

#include "mv/io/polling/PollSet.h"

namespace F2::io {

// A poll loop on a thread of its own, woken through a pipe. Subclasses say which
// descriptors to watch and what to do when they are ready; the loop calls them on its
// thread. A subclass must call stop() in its destructor.
class UnixPollSystem {
public:
    // period: whole seconds between timeouts; below 1 the loop waits without a limit.
    explicit UnixPollSystem(int period);
    UnixPollSystem(const UnixPollSystem&) = delete;
    UnixPollSystem& operator=(const UnixPollSystem&) = delete;
    virtual ~UnixPollSystem();

    // Starts the thread; a system that finished before is given a fresh private part.
    bool start();
    // From another thread: ends the loop and joins the thread. From the poll thread: only
    // wakes the loop, which ends at once.
    void stop();
    // Ends the loop without waiting for it: sets the finished flag and wakes the thread,
    // which is joined when this system is stopped from another thread or destroyed.
    // Safe under a lock that the loop's handlers take.
    void requestStop();
    bool isRunning() const;
    // True only before the first start.
    bool canRun() const;
    int timeout() const;
    // True when called from this system's poll thread.
    bool isPollThread() const;

    // For an owner destroyed on this system's own poll thread, which cannot be joined:
    // the loop is told to end and the thread frees this object once the loop has returned.
    // Call it on the poll thread only, and touch the object no more afterwards.
    void deleteWhenFinished();

    virtual bool isFinished() const;
    // The loop; runs on the poll thread.
    virtual int poll();
    virtual int beforePollHook();
    virtual int afterPollHook();
    // Fills the set for the next pass; a negative result ends the loop.
    virtual int fillDescriberSets(PollSet& sets) = 0;
    // Called when poll(2) fails with anything but EINTR.
    virtual void checkParameters(int error, PollSet& sets) = 0;
    virtual void processDescriberSets(PollSet& sets) = 0;
    // Called when the period passes without an event; returns the next limit in
    // milliseconds, a negative value meaning no limit for the rest of the run.
    virtual int onTimeout(int milliseconds);

protected:
    void setFinished(bool finished) { m_finished.exchange(finished); }
    bool finishedFlag() const { return m_finished.load(); }

private:
    class UnixPollSystemPrivate;
    friend class UnixPollSystemPrivate;

    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_deleteWhenFinished{false};
    std::unique_ptr<UnixPollSystemPrivate> m_d;
};

} // namespace F2::io
