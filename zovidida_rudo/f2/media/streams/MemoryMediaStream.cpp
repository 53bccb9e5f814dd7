#include "f2/media/streams/MemoryMediaStream.h"

#include <algorithm>
#include <cstring>

namespace F2::media::streams {

MemoryMediaStream::MemoryMediaStream(std::vector<std::uint8_t> bytes, bool complete)
    : m_bytes(std::move(bytes)), m_finished(complete)
{
}

void MemoryMediaStream::append(const std::uint8_t* data, std::size_t size)
{
    std::lock_guard lock(m_mutex);
    m_bytes.insert(m_bytes.end(), data, data + size);
}

void MemoryMediaStream::setExpectedSize(std::uint64_t size)
{
    std::lock_guard lock(m_mutex);
    m_expectedSize = size;
}

void MemoryMediaStream::finish()
{
    std::lock_guard lock(m_mutex);
    m_finished = true;
}

bool MemoryMediaStream::hasMoreData() const
{
    std::lock_guard lock(m_mutex);
    return !m_finished;
}

std::uint64_t MemoryMediaStream::getAvailableSize() const
{
    std::lock_guard lock(m_mutex);
    return m_bytes.size();
}

std::uint64_t MemoryMediaStream::getExpectedSize() const
{
    std::lock_guard lock(m_mutex);
    return m_finished ? m_bytes.size() : std::max<std::uint64_t>(m_expectedSize, m_bytes.size());
}

std::uint64_t MemoryMediaStream::read(std::uint64_t offset, std::uint64_t size, std::uint8_t* buffer) const
{
    std::lock_guard lock(m_mutex);
    if (offset >= m_bytes.size())
        return 0;
    const std::uint64_t n = std::min<std::uint64_t>(size, m_bytes.size() - offset);
    if (buffer && n)
        std::memcpy(buffer, m_bytes.data() + offset, n);
    return n;
}

bool MemoryMediaStream::canSeekToPosition(std::uint64_t position) const
{
    std::lock_guard lock(m_mutex);
    if (m_finished)
        return position < m_bytes.size();
    return m_expectedSize == 0 || position < m_expectedSize;
}

} // namespace F2::media::streams
