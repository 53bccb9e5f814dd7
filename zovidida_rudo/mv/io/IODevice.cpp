#include "mv/io/IODevice.h"

#include <cerrno>
#include <cstring>

#include "mv/utils/log/Logger.h"

namespace F2::io {

namespace {
constexpr std::int64_t ReadAllBlock = 4096;
}

void IODevice::close()
{
    if (isOpen())
        closeDevice();
}

std::int64_t IODevice::write(const ByteArray& bytes)
{
    return write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

std::int64_t IODevice::write(const char* data, std::int64_t length)
{
    return isOpen() ? writeData(data, length) : -1;
}

ByteArray IODevice::readAll()
{
    ByteArray result;
    char buffer[ReadAllBlock];
    for (;;) {
        const auto got = read(buffer, ReadAllBlock);
        if (got < 1)
            break;
        result.append(buffer, static_cast<std::size_t>(got));
    }
    return result;
}

ByteArray IODevice::read(std::int64_t count)
{
    if (count < 0)
        return {};
    ByteArray result(static_cast<std::size_t>(count), '\0');
    read(result.data(), count);
    return result;
}

std::int64_t IODevice::read(char* buffer, std::int64_t count)
{
    return isOpen() ? readData(buffer, count) : -1;
}

std::int64_t IODevice::availableBytes()
{
    return -1;
}

std::int64_t IODevice::peek(char* buffer, std::int64_t count)
{
    return isOpen() ? peekData(buffer, count) : -1;
}

ByteArray IODevice::peekAll()
{
    // Only a seekable device can give its bytes back; a pipe or socket would lose them.
    if (!isOpen() || isSequential())
        return {};
    const auto start = position();
    if (start < 0)
        return {};
    auto bytes = readAll();
    if (!seek(start))
        return {};
    return bytes;
}

ByteArray IODevice::peek(std::int64_t count)
{
    if (count < 0)
        return {};
    ByteArray result(static_cast<std::size_t>(count), '\0');
    peek(result.data(), count);
    return result;
}

std::string IODevice::name() const
{
    return m_name;
}

bool IODevice::isSequential() const
{
    return true;
}

bool IODevice::seek(std::int64_t)
{
    return false;
}

std::int64_t IODevice::position() const
{
    return 0;
}

IODevice::OpenMode IODevice::openMode() const
{
    return m_openMode;
}

std::int64_t IODevice::peekData(char*, std::int64_t)
{
    return -1;
}

bool IODevice::fail(const std::string& text)
{
    const int error = errno;
    GetLogger()->error("IO error: {}: {}", text, std::strerror(error));
    return false;
}

} // namespace F2::io
