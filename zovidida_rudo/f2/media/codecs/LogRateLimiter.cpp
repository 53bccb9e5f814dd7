#include "f2/media/codecs/LogRateLimiter.h"

namespace F2::media {

bool LogRateLimiter::allow(Clock::time_point now)
{
    if (m_any && now - m_last < m_interval) {
        ++m_suppressed;
        return false;
    }
    m_any = true;
    m_last = now;
    return true;
}

} // namespace F2::media
