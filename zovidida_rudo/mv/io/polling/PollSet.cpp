#include "mv/io/polling/PollSet.h"

#include <algorithm>

namespace F2::io {

void PollSet::add(int fd, short events)
{
    if (fd < 0)
        return;
    for (auto& entry : m_entries) {
        if (entry.fd == fd) {
            entry.events |= events;
            return;
        }
    }
    m_entries.push_back(pollfd{fd, events, 0});
}

void PollSet::remove(int fd)
{
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [fd](const pollfd& e) { return e.fd == fd; }),
                    m_entries.end());
}

bool PollSet::has(int fd, short events) const
{
    if (fd < 0)
        return false;
    for (const auto& entry : m_entries) {
        if (entry.fd == fd)
            return (entry.revents & events) != 0;
    }
    return false;
}

} // namespace F2::io
