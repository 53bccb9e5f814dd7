#include "mv/io/FileDevice.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "mv/io/Posix.h"
#include "mv/utils/log/Logger.h"

namespace F2::io {

namespace {

int openFlags(IODevice::OpenMode mode)
{
    int flags = O_CLOEXEC;
    const bool read = mode.testFlag(IODevice::Read);
    const bool write = mode.testFlag(IODevice::Write);
    if (read && write)
        flags |= O_RDWR;
    else if (write)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    if (mode.testFlag(IODevice::Truncate))
        flags |= O_CREAT | O_TRUNC;
    if (mode.testFlag(IODevice::Append))
        flags |= O_CREAT | O_APPEND;
    return flags;
}

} // namespace

FileDevice::~FileDevice()
{
    if (m_handle != -1)
        nativeClose();
}

bool FileDevice::open(const std::string& path, OpenMode mode, bool syncOnClose)
{
    if (m_handle != -1)
        return false;
    setName(path);
    const int flags = openFlags(mode);
    const auto permissions = static_cast<mode_t>(m_createPermissions);
    const int fd = posix::retry([&] { return ::open(path.c_str(), flags, permissions); });
    const int error = errno;
    m_handle = fd;
    m_syncOnClose = syncOnClose;
    setOpenMode(mode);
    m_openedPath = fd != -1 ? path : std::string();
    if (fd == -1) {
        GetLogger()->error("Can't open file '{}': {}", path, posix::errorText(error));
        return false;
    }
    return true;
}

std::int64_t FileDevice::readData(char* buffer, std::int64_t count)
{
    if (count < 0)
        return -1;
    return posix::retry([&] { return ::read(m_handle, buffer, static_cast<size_t>(count)); });
}

std::int64_t FileDevice::writeData(const char* data, std::int64_t count)
{
    if (count < 0)
        return -1;
    return posix::retry([&] { return ::write(m_handle, data, static_cast<size_t>(count)); });
}

std::int64_t FileDevice::peekData(char* buffer, std::int64_t count)
{
    const auto start = position();
    const auto got = readData(buffer, count);
    if (got < 0 || start < 0 || !seek(start))
        return -1;
    return got;
}

bool FileDevice::seek(std::int64_t position)
{
    if (m_handle == -1)
        return false;
    return ::lseek(m_handle, static_cast<off_t>(position), SEEK_SET) == position;
}

std::int64_t FileDevice::position() const
{
    if (m_handle == -1)
        return -1;
    return ::lseek(m_handle, 0, SEEK_CUR);
}

std::int64_t FileDevice::size() const
{
    struct stat info {};
    if (m_handle == -1 || ::fstat(m_handle, &info) != 0)
        return -1;
    return info.st_size;
}

std::int64_t FileDevice::availableBytes()
{
    return size();
}

bool FileDevice::resize(std::int64_t length)
{
    if (m_handle == -1)
        return false;
    if (posix::retry([&] { return ::ftruncate(m_handle, static_cast<off_t>(length)); }) != 0) {
        const int error = errno;
        GetLogger()->error("Failed to resize '{}': {}", path(), posix::errorText(error));
        return false;
    }
    return true;
}

bool FileDevice::isSequential() const
{
    return false;
}

std::string FileDevice::name() const
{
    if (m_handle == -1)
        return {};
    const auto full = path();
    const auto slash = full.rfind('/');
    return slash == std::string::npos ? full : full.substr(slash + 1);
}

std::string FileDevice::path() const
{
    if (m_handle == -1)
        return {};
    // The kernel's view of the descriptor follows renames, as the path query of other systems does.
    char target[PATH_MAX];
    const auto link = "/proc/self/fd/" + std::to_string(m_handle);
    const auto length = ::readlink(link.c_str(), target, sizeof(target));
    if (length > 0 && target[0] == '/')
        return std::string(target, static_cast<size_t>(length));
    return m_openedPath;
}

void FileDevice::closeDevice()
{
    nativeClose();
}

void FileDevice::nativeClose()
{
    if (m_handle == -1)
        return;
    if (m_syncOnClose)
        posix::retry([this] { return ::fsync(m_handle); });
    posix::closeDescriptor(m_handle);
    m_handle = -1;
}

} // namespace F2::io
