#include "mv/data/MVInputFileStream.h"

#include <algorithm>
#include <limits>

#include "mv/io/FileDevice.h"

namespace F2 {

namespace {

// The device counts in signed 64-bit numbers.
constexpr std::uint64_t kMaxDeviceCount = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

} // namespace

MVInputFileStream::MVInputFileStream(const std::string& path, std::uint64_t offset, std::uint64_t length)
    : m_position(offset), m_mark(offset), m_start(offset)
{
    m_end = offset + length < offset ? offset : offset + length;
    auto device = std::make_unique<io::FileDevice>();
    if (!device->open(path, io::IODevice::Read))
        return;
    if (offset > kMaxDeviceCount || !device->seek(static_cast<std::int64_t>(offset)))
        return;
    m_device = std::move(device);
}

MVInputFileStream::~MVInputFileStream() = default;

std::shared_ptr<MVDataSourceFactory> MVInputFileStream::CreateFactory(const std::string& path, std::uint64_t offset,
                                                                      std::uint64_t length)
{
    return std::make_shared<MVInputFileStreamFactory>(std::string(), path, offset, length);
}

std::shared_ptr<MVDataSourceFactory> MVInputFileStream::CreateFactory(const std::string& uri, const std::string& path,
                                                                      std::uint64_t offset, std::uint64_t length)
{
    return std::make_shared<MVInputFileStreamFactory>(uri, path, offset, length);
}

std::uint64_t MVInputFileStream::window(std::uint64_t count) const
{
    const auto left = m_position < m_end ? m_end - m_position : 0;
    return std::min({count, left, kMaxDeviceCount});
}

std::uint64_t MVInputFileStream::read(void* destination, std::uint64_t count)
{
    if (!m_device)
        return 0;
    const auto wanted = window(count);
    if (wanted == 0)
        return 0;
    const auto got = m_device->read(static_cast<char*>(destination), static_cast<std::int64_t>(wanted));
    if (got <= 0)
        return 0;
    m_position += static_cast<std::uint64_t>(got);
    return static_cast<std::uint64_t>(got);
}

std::uint64_t MVInputFileStream::peek(void* destination, std::uint64_t count)
{
    if (!m_device)
        return 0;
    const auto wanted = window(count);
    if (wanted == 0)
        return 0;
    const auto got = m_device->peek(static_cast<char*>(destination), static_cast<std::int64_t>(wanted));
    return got <= 0 ? 0 : static_cast<std::uint64_t>(got);
}

bool MVInputFileStream::mark(std::uint64_t position)
{
    if (!m_device || position < m_start || position >= m_end)
        return false;
    m_mark = position;
    return true;
}

bool MVInputFileStream::reset()
{
    if (!m_device)
        return false;
    m_position = m_mark;
    m_device->seek(static_cast<std::int64_t>(m_mark));
    return true;
}

void MVInputFileStream::close()
{
    m_device.reset();
}

MVInputFileStreamFactory::MVInputFileStreamFactory(std::string uri, std::string path, std::uint64_t offset,
                                                   std::uint64_t length)
    : m_path(std::move(path)), m_uri(std::move(uri)), m_offset(offset), m_length(length)
{
}

std::string MVInputFileStreamFactory::uri() const
{
    return m_uri.empty() ? m_path : m_uri;
}

std::shared_ptr<MVDataSource> MVInputFileStreamFactory::createDataSource()
{
    return std::make_shared<MVInputFileStream>(m_path, m_offset, m_length);
}

} // namespace F2
