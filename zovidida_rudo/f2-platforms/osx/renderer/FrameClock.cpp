#include "f2-platforms/osx/renderer/FrameClock.h"

namespace F2::renderer::osx {

DisplayLink::DisplayLink(FrameClock& clock, double refreshHz)
    : m_clock(clock),
      m_period(std::chrono::nanoseconds(static_cast<std::int64_t>(1e9 / (refreshHz > 0 ? refreshHz : 60.0))))
{
}

DisplayLink::~DisplayLink()
{
    stop();
}

void DisplayLink::start()
{
    if (m_running.exchange(true))
        return;
    m_thread = std::thread([this] {
        FrameClock::TimePoint deadline = m_clock.now();
        while (m_running.load()) {
            deadline += m_period;
            m_clock.sleepUntil(deadline);
            if (!m_running.load())
                break;
            if (m_callback)
                m_callback();
            // After a stall (a long frame, a suspended process) the periods that went by are
            // skipped: the next tick is the next period boundary still ahead, not one tick per
            // missed period in a burst.
            const auto late = m_clock.now() - deadline;
            if (late >= m_period)
                deadline += (late / m_period) * m_period;
        }
    });
}

void DisplayLink::stop()
{
    m_running.exchange(false);
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace F2::renderer::osx
