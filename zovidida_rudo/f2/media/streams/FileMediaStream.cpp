#include "f2/media/streams/FileMediaStream.h"

#include <algorithm>
#include <limits>

namespace F2::media::streams {

FileMediaStream::FileMediaStream(std::unique_ptr<io::FileDevice>&& device) : m_device(std::move(device)) {}

FileMediaStream::~FileMediaStream()
{
    if (m_device)
        m_device->close();
}

std::uint64_t FileMediaStream::fileSize() const
{
    if (!m_device)
        return 0;
    const std::int64_t size = m_device->size();
    return size > 0 ? static_cast<std::uint64_t>(size) : 0;
}

std::uint64_t FileMediaStream::getAvailableSize() const
{
    std::lock_guard lock(m_mutex);
    return fileSize();
}

std::uint64_t FileMediaStream::getExpectedSize() const
{
    std::lock_guard lock(m_mutex);
    return fileSize();
}

std::uint64_t FileMediaStream::read(std::uint64_t offset, std::uint64_t size, std::uint8_t* buffer) const
{
    std::lock_guard lock(m_mutex);
    if (!m_device || offset > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return 0;
    if (!buffer) {
        const std::uint64_t total = fileSize();
        return offset >= total ? 0 : std::min(size, total - offset);
    }
    if (!m_device->seek(static_cast<std::int64_t>(offset)))
        return 0;
    const auto wanted = static_cast<std::int64_t>(std::min<std::uint64_t>(size, std::numeric_limits<std::int64_t>::max()));
    const std::int64_t got = m_device->read(reinterpret_cast<char*>(buffer), wanted);
    return got > 0 ? static_cast<std::uint64_t>(got) : 0;
}

bool FileMediaStream::canSeekToPosition(std::uint64_t position) const
{
    std::lock_guard lock(m_mutex);
    return position < fileSize();
}

} // namespace F2::media::streams
