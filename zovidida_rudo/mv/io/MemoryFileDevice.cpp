#include "mv/io/MemoryFileDevice.h"

#include <algorithm>
#include <cstring>

namespace F2::io {

bool MemoryFileDevice::open(const std::string& name, OpenMode mode, bool)
{
    if (m_open || !mode.testFlag(Write))
        return false;
    m_memoryName = name;
    setName(name);
    setOpenMode(mode);
    m_open = true;
    return true;
}

bool MemoryFileDevice::isOpen() const
{
    return m_open;
}

bool MemoryFileDevice::setHandle(int)
{
    return false;
}

std::int64_t MemoryFileDevice::size() const
{
    return static_cast<std::int64_t>(m_content.size());
}

bool MemoryFileDevice::resize(std::int64_t length)
{
    if (!m_open)
        return false;
    m_content.resize(static_cast<size_t>(std::max<std::int64_t>(length, 0)), '\0');
    return true;
}

std::string MemoryFileDevice::name() const
{
    return m_memoryName;
}

bool MemoryFileDevice::isSequential() const
{
    return false;
}

bool MemoryFileDevice::seek(std::int64_t position)
{
    if (position < 0)
        return false;
    if (position > size()) {
        if (!m_open)
            return false;
        m_content.resize(static_cast<size_t>(position), '\0');
    }
    m_position = position;
    return true;
}

std::int64_t MemoryFileDevice::position() const
{
    return m_position;
}

std::int64_t MemoryFileDevice::availableBytes()
{
    return size();
}

std::int64_t MemoryFileDevice::readData(char* buffer, std::int64_t count)
{
    if (!m_open || !openMode().testFlag(Read) || count < 0)
        return -1;
    if (m_position >= size())
        return 0;
    const auto n = std::min(count, size() - m_position);
    std::memcpy(buffer, m_content.data() + m_position, static_cast<size_t>(n));
    m_position += n;
    return n;
}

std::int64_t MemoryFileDevice::writeData(const char* data, std::int64_t count)
{
    if (!m_open || count < 0)
        return -1;
    const auto end = m_position + count;
    if (end > size())
        m_content.resize(static_cast<size_t>(end), '\0');
    if (count > 0)
        std::memcpy(m_content.data() + m_position, data, static_cast<size_t>(count));
    m_position = end;
    return count;
}

std::int64_t MemoryFileDevice::peekData(char* buffer, std::int64_t count)
{
    const auto start = position();
    const auto got = readData(buffer, count);
    if (got < 0 || !seek(start))
        return -1;
    return got;
}

void MemoryFileDevice::closeDevice()
{
    m_open = false;
    std::vector<char>().swap(m_content);
    m_position = 0;
}

} // namespace F2::io
