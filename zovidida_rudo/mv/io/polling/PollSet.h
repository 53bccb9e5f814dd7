#pragma once

#include <poll.h>

#include <vector>

namespace F2::io {

// The descriptors one pass of a poll loop waits on. Built on poll(2), so a descriptor of
// any number can be watched (a select set stops at 1,023). Clearing keeps the capacity,
// so a loop that refills it every pass allocates only while it grows.
class PollSet {
public:
    void clear() { m_entries.clear(); }
    void addRead(int fd) { add(fd, POLLIN); }
    void addWrite(int fd) { add(fd, POLLOUT); }
    void remove(int fd);

    // Readable also when the peer hung up or the descriptor is in error: the read that
    // follows reports it.
    bool isReadable(int fd) const { return has(fd, POLLIN | POLLHUP | POLLERR | POLLNVAL); }
    bool isWritable(int fd) const { return has(fd, POLLOUT | POLLHUP | POLLERR | POLLNVAL); }
    bool isEmpty() const { return m_entries.empty(); }

    pollfd* data() { return m_entries.data(); }
    nfds_t size() const { return static_cast<nfds_t>(m_entries.size()); }

private:
    void add(int fd, short events);
    bool has(int fd, short events) const;

    std::vector<pollfd> m_entries;
};

} // namespace F2::io
