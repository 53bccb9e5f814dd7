#include "mv/io/polling/UnixPollSystem.h"

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <thread>

#include "mv/io/Pipe.h"
#include "mv/io/Posix.h"

namespace F2::io {

namespace {
// What a stop writes into the wake pipe; any byte would do, the loop only drains it.
constexpr char WakeMessage[5] = {'s', 't', 'o', 'p', '\0'};
} // namespace

class UnixPollSystem::UnixPollSystemPrivate {
public:
    UnixPollSystemPrivate(UnixPollSystem* owner, int period) : owner(owner), period(period) {}

    ~UnixPollSystemPrivate()
    {
        try {
            wakeup();
            joinOrDetach();
            if (pipe)
                pipe->closePipe();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "unhandled exception: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "undefined exception\n");
        }
    }

    bool start()
    {
        if (thread)
            return false;
        pipe = Pipe::createPipe();
        if (!pipe)
            return false;
        UnixPollSystem* system = owner;
        thread = std::make_unique<std::thread>([system] {
            system->poll();
            // The owner gave itself to this thread: nobody else will free it.
            if (system->m_deleteWhenFinished.load())
                delete system;
        });
        threadId.store(thread->get_id());
        return true;
    }

    void wakeup()
    {
        if (pipe && pipe->writeChannel() >= 0)
            pipe->write(WakeMessage, sizeof(WakeMessage));
    }

    void joinOrDetach()
    {
        if (!thread)
            return;
        if (thread->get_id() == std::this_thread::get_id())
            thread->detach();
        else if (thread->joinable())
            thread->join();
        thread.reset();
    }

    UnixPollSystem* owner;
    int period;
    std::unique_ptr<Pipe> pipe;
    std::unique_ptr<std::thread> thread;
    std::atomic<std::thread::id> threadId{};
    PollSet sets;
};

UnixPollSystem::UnixPollSystem(int period) : m_d(std::make_unique<UnixPollSystemPrivate>(this, period)) {}

UnixPollSystem::~UnixPollSystem()
{
    m_finished.exchange(true);
    m_d.reset();
}

bool UnixPollSystem::start()
{
    if (m_finished.load()) {
        const int period = m_d->period;
        m_d.reset();
        m_d = std::make_unique<UnixPollSystemPrivate>(this, period);
        m_finished.exchange(false);
    }
    return m_d->start();
}

void UnixPollSystem::stop()
{
    if (isPollThread()) {
        if (!m_finished.load())
            m_d->wakeup();
        return;
    }
    // A loop that already finished on its own still has a thread to join: subclasses rely
    // on stop() in their destructors so that the loop never runs into a half-destroyed object.
    m_finished.exchange(true);
    if (!m_d->thread)
        return;
    m_d->wakeup();
    m_d->joinOrDetach();
    if (m_d->pipe)
        m_d->pipe->closePipe();
}

void UnixPollSystem::requestStop()
{
    m_finished.exchange(true);
    m_d->wakeup();
}

bool UnixPollSystem::isRunning() const
{
    return m_d->thread != nullptr && !isFinished();
}

bool UnixPollSystem::canRun() const
{
    return !m_d->pipe && !m_d->thread;
}

int UnixPollSystem::timeout() const
{
    return m_d->period;
}

bool UnixPollSystem::isPollThread() const
{
    return m_d->threadId.load() == std::this_thread::get_id();
}

void UnixPollSystem::deleteWhenFinished()
{
    m_deleteWhenFinished.exchange(true);
    m_finished.exchange(true);
    m_d->wakeup();
}

bool UnixPollSystem::isFinished() const
{
    return m_finished.load();
}

int UnixPollSystem::beforePollHook()
{
    return 0;
}

int UnixPollSystem::afterPollHook()
{
    return 0;
}

int UnixPollSystem::onTimeout(int milliseconds)
{
    return milliseconds;
}

int UnixPollSystem::poll()
{
    using Clock = std::chrono::steady_clock;

    const int hook = beforePollHook();
    if (hook < 0)
        return hook;
    UnixPollSystemPrivate& d = *m_d;
    if (!d.pipe || d.pipe->readChannel() < 0)
        return -1;
    const int wakeFd = d.pipe->readChannel();

    const auto period = std::chrono::milliseconds(d.period > 0 ? d.period * 1000LL : 0);
    auto periodStart = Clock::now();
    int limit = d.period > 0 ? static_cast<int>(period.count()) : -1;

    while (!isFinished()) {
        d.sets.clear();
        if (fillDescriberSets(d.sets) < 0)
            break;
        d.sets.addRead(wakeFd);

        const int ready = posix::retry([&] { return ::poll(d.sets.data(), d.sets.size(), limit); });
        if (ready < 0) {
            checkParameters(errno, d.sets);
        } else if (ready == 0) {
            limit = onTimeout(limit);
        } else {
            if (d.sets.isReadable(wakeFd) && d.pipe->clean() > 0) {
                m_finished.exchange(true);
                return afterPollHook();
            }
            d.sets.remove(wakeFd);
            processDescriberSets(d.sets);
        }

        if (limit >= 0 && d.period > 0) {
            const auto now = Clock::now();
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(periodStart + period - now);
            if (left.count() <= 0) {
                periodStart = now;
                limit = static_cast<int>(period.count());
            } else {
                limit = static_cast<int>(left.count());
            }
        }
    }
    m_finished.exchange(true);
    return afterPollHook();
}

} // namespace F2::io
