#include "mv/utils/Timer.h"

#include <algorithm>
#include <condition_variable>
#include <limits>
#include <thread>

#include "mv/utils/log/Logger.h"

namespace F2 {

// Constant-initialised, so timers with static storage in other files can register during
// dynamic initialisation and unregister at exit.
constinit std::vector<Timer*> Timer::m_timers;
constinit std::vector<Timer*> Timer::m_addedTimers;
constinit std::mutex Timer::m_timersMutex;

namespace {

using Int64Limits = std::numeric_limits<std::int64_t>;

constinit std::atomic<Timer::ClockFunction> s_clock{nullptr};

// Everything below is guarded by Timer::m_timersMutex.

// Emptied slots of the active list since it was last compacted.
constinit std::size_t s_emptySlots = 0;
// Passes under way (a callback may run a pass of its own); the active list is compacted
// only when this is 0, so no pass ever sees its slots move.
constinit int s_passDepth = 0;

struct Firing {
    const Timer* timer;
    std::thread::id thread;
};
// Timers whose callbacks are running now, innermost last.
constinit std::vector<Firing> s_firing;

std::condition_variable& firingDone()
{
    static std::condition_variable condition;
    return condition;
}

// Single-shot timers that have not fired yet; each owns itself until it fires or is discarded.
std::mutex& singleShotMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<Timer*>& singleShots()
{
    static std::vector<Timer*> timers;
    return timers;
}

// True when the timer was still waiting: the caller now owns it.
bool takeSingleShot(Timer* timer)
{
    std::lock_guard<std::mutex> lock(singleShotMutex());
    auto& timers = singleShots();
    const auto found = std::find(timers.begin(), timers.end(), timer);
    if (found == timers.end())
        return false;
    timers.erase(found);
    return true;
}

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b)
{
    if (b > 0 && a > Int64Limits::max() - b)
        return Int64Limits::max();
    if (b < 0 && a < Int64Limits::min() - b)
        return Int64Limits::min();
    return a + b;
}

bool isDue(std::int64_t nowUs, std::int64_t dueMs)
{
    if (dueMs > Int64Limits::max() / 1000)
        return false;
    if (dueMs < Int64Limits::min() / 1000)
        return true;
    return nowUs >= dueMs * 1000;
}

// Compaction costs one walk of the list; doing it once a quarter of the slots are empty
// keeps a pass within a third of the live timers without compacting every frame.
bool worthCompacting(std::size_t emptySlots, std::size_t slots)
{
    return emptySlots > 0 && emptySlots * 4 >= slots;
}

void releaseSpareCapacity(std::vector<Timer*>& list)
{
    if (list.capacity() > 1024 && list.capacity() > 4 * list.size())
        list.shrink_to_fit();
}

} // namespace

Timer::Timer()
{
    addTimer(this);
}

Timer::Timer(std::function<void()> callback, milliseconds interval, bool repeat, RaiseMode mode)
    : m_intervalMs(interval.count())
    , m_raiseMode(mode)
    , m_callback(callback ? std::make_shared<const std::function<void()>>(std::move(callback)) : nullptr)
    , m_repeat(repeat)
{
    addTimer(this);
}

Timer::~Timer()
{
    Callback callback;
    {
        std::unique_lock<std::mutex> lock(m_timersMutex);
        removeLocked(this);
        // A callback destroying its own timer runs on the pass's thread and must not wait
        // for itself; any other thread waits until the callback is over.
        firingDone().wait(lock, [this] { return !firingElsewhereLocked(this); });
        callback = std::move(m_callback);
    }
    // The callable is freed outside the lock: its captures may own timers of their own.
}

void Timer::setCallback(std::function<void()> callback)
{
    Callback next = callback ? std::make_shared<const std::function<void()>>(std::move(callback)) : nullptr;
    {
        std::lock_guard<std::mutex> lock(m_timersMutex);
        m_callback.swap(next);
    }
}

bool Timer::hasCallback() const
{
    std::lock_guard<std::mutex> lock(m_timersMutex);
    return m_callback != nullptr;
}

void Timer::setInterval(milliseconds interval)
{
    m_intervalMs.store(interval.count(), std::memory_order_relaxed);
}

Timer::milliseconds Timer::getInterval() const
{
    return milliseconds(m_intervalMs.load(std::memory_order_relaxed));
}

void Timer::setRepeat(bool repeat)
{
    m_repeat.store(repeat, std::memory_order_relaxed);
}

void Timer::setRaiseMode(RaiseMode mode)
{
    m_raiseMode.store(mode, std::memory_order_relaxed);
}

void Timer::start()
{
    // A pass looks at a timer only under this lock, so a timer started on another thread
    // is never seen started without its due time.
    std::lock_guard<std::mutex> lock(m_timersMutex);
    bool expected = false;
    if (m_started.compare_exchange_strong(expected, true, std::memory_order_acq_rel))
        m_dueTimeMs.store(saturatingAdd(nowMicros() / 1000, m_intervalMs.load(std::memory_order_relaxed)),
                          std::memory_order_relaxed);
}

void Timer::stop()
{
    bool expected = true;
    m_started.compare_exchange_strong(expected, false, std::memory_order_acq_rel);
}

void Timer::restart()
{
    stop();
    start();
}

bool Timer::isStarted() const
{
    return m_started.load(std::memory_order_acquire);
}

void Timer::processTimers(RaiseMode mode)
{
    std::unique_lock<std::mutex> lock(m_timersMutex);
    mergePendingLocked();

    // Timers registered from here on wait for the next pass.
    const std::size_t extent = m_timers.size();
    if (extent == 0)
        return;

    const std::int64_t nowUs = nowMicros();
    const std::int64_t nowMs = nowUs / 1000;

    struct PassScope {
        PassScope() { ++s_passDepth; }
        ~PassScope() { --s_passDepth; } // runs with the lock held again
    } pass;

    for (std::size_t i = 0; i < extent; ++i) {
        // The slot is read afresh: a callback or another thread may have emptied it.
        Timer* timer = m_timers[i];
        if (!timer || !timer->m_started.load(std::memory_order_acquire)
            || timer->m_raiseMode.load(std::memory_order_relaxed) != mode
            || !isDue(nowUs, timer->m_dueTimeMs.load(std::memory_order_relaxed)))
            continue;

        // Re-arm or stop before the callback runs, so the callback may stop a repeating
        // timer or start a one-shot again.
        if (timer->m_repeat.load(std::memory_order_relaxed))
            timer->m_dueTimeMs.store(saturatingAdd(nowMs, timer->m_intervalMs.load(std::memory_order_relaxed)),
                                     std::memory_order_relaxed);
        else
            timer->stop();

        if (!timer->m_callback)
            continue;

        struct FiringScope {
            std::unique_lock<std::mutex>& lock;
            Callback callback;
            const Timer* timer;

            FiringScope(std::unique_lock<std::mutex>& held, const Timer* firing)
                : lock(held), callback(firing->m_callback), timer(firing)
            {
                s_firing.push_back({timer, std::this_thread::get_id()});
                lock.unlock();
            }
            ~FiringScope()
            {
                // After the call the timer may be gone: only our own copy is touched.
                callback.reset();
                lock.lock();
                auto it = std::find_if(s_firing.rbegin(), s_firing.rend(),
                                       [this](const Firing& entry) { return entry.timer == timer; });
                if (it != s_firing.rend())
                    s_firing.erase(std::next(it).base());
                firingDone().notify_all();
            }
        } firing(lock, timer);

        (*firing.callback)();
    }
}

void Timer::singleShot(milliseconds delay, std::function<void()> callback)
{
    if (!callback) {
        F2::GetLogger()->error("Timer::singleShot: an empty callback was ignored");
        return;
    }
    auto owned = std::make_unique<Timer>();
    Timer* timer = owned.get();
    timer->setInterval(delay);
    timer->setRepeat(false);
    timer->setCallback([timer, callback = std::move(callback)] {
        // The timer owns itself until it fires; it goes once the callback is over, even
        // when the callback throws. When discardPending took it first, that call deletes it.
        std::unique_ptr<Timer> self(takeSingleShot(timer) ? timer : nullptr);
        callback();
    });
    {
        std::lock_guard<std::mutex> lock(singleShotMutex());
        singleShots().push_back(timer);
    }
    timer->start();
    owned.release();
}

void Timer::discardPending()
{
    std::vector<Timer*> waiting;
    {
        std::lock_guard<std::mutex> lock(singleShotMutex());
        waiting.swap(singleShots());
    }
    // The destructor unregisters each, waiting for one whose callback is running right now.
    for (Timer* timer : waiting)
        delete timer;
}

void Timer::addTimer(Timer* timer)
{
    if (!timer)
        return;
    std::lock_guard<std::mutex> lock(m_timersMutex);
    if (timer->m_registration != Registration::None)
        return;
    timer->m_registration = Registration::Pending;
    timer->m_slot = m_addedTimers.size();
    m_addedTimers.push_back(timer);
}

void Timer::removeTimer(Timer* timer)
{
    if (!timer)
        return;
    std::lock_guard<std::mutex> lock(m_timersMutex);
    removeLocked(timer);
}

void Timer::setClock(ClockFunction clock)
{
    s_clock.store(clock, std::memory_order_release);
}

std::size_t Timer::activeSlotCount()
{
    std::lock_guard<std::mutex> lock(m_timersMutex);
    return m_timers.size();
}

std::int64_t Timer::nowMicros()
{
    if (ClockFunction clock = s_clock.load(std::memory_order_acquire))
        return clock();
    // Monotonic, so a change of the system time neither fires nor holds back any timer.
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void Timer::removeLocked(Timer* timer)
{
    switch (timer->m_registration) {
    case Registration::Active:
        m_timers[timer->m_slot] = nullptr;
        ++s_emptySlots;
        break;
    case Registration::Pending:
        // The merge skips emptied pending entries, so the others keep their order.
        m_addedTimers[timer->m_slot] = nullptr;
        break;
    case Registration::None:
        break;
    }
    timer->m_registration = Registration::None;
}

void Timer::mergePendingLocked()
{
    if (s_passDepth == 0 && worthCompacting(s_emptySlots, m_timers.size())) {
        std::size_t kept = 0;
        for (Timer* timer : m_timers) {
            if (!timer)
                continue;
            timer->m_slot = kept;
            m_timers[kept++] = timer;
        }
        m_timers.resize(kept);
        s_emptySlots = 0;
        releaseSpareCapacity(m_timers);
    }

    for (Timer* timer : m_addedTimers) {
        if (!timer)
            continue;
        timer->m_registration = Registration::Active;
        timer->m_slot = m_timers.size();
        m_timers.push_back(timer);
    }
    m_addedTimers.clear();
    releaseSpareCapacity(m_addedTimers);
}

bool Timer::firingElsewhereLocked(const Timer* timer)
{
    const std::thread::id self = std::this_thread::get_id();
    return std::any_of(s_firing.begin(), s_firing.end(),
                       [&](const Firing& entry) { return entry.timer == timer && entry.thread != self; });
}

} // namespace F2
