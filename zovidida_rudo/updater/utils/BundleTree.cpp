#include "updater/utils/BundleTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "mv/io/Path.h"
#include "mv/io/Posix.h"
#include "mv/utils/log/Logger.h"

namespace F2::bundletree {

const Messages CleanUpMessages{"Unable to remove file: '{}': {}", "Can't remove dir '{}': {}",
                               "Failed to rename '{}' to '{}': {}"};
const Messages RepairMessages{"Couldn't remove file {}: {}", "Couldn't remove file {}: {}",
                              "Couldn't rename file '{}' to '{}': {}"};

namespace {

constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

bool removeFolderContent(int fd, const std::string& path, const Messages& messages);

bool removeEntry(int dirFd, const std::string& dirPath, const std::string& name, const Messages& messages)
{
    const auto full = io::Path::makePath(dirPath, name);
    struct stat info {};
    if (::fstatat(dirFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return true;
        const int error = errno;
        GetLogger()->error(fmt::runtime(messages.removeFile), full, io::posix::errorText(error));
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        if (::unlinkat(dirFd, name.c_str(), 0) != 0 && errno != ENOENT) {
            const int error = errno;
            GetLogger()->error(fmt::runtime(messages.removeFile), full, io::posix::errorText(error));
            return false;
        }
        return true;
    }
    const int fd = io::posix::retry([&] { return ::openat(dirFd, name.c_str(), FolderFlags | O_NOFOLLOW); });
    if (fd < 0) {
        const int error = errno;
        GetLogger()->error(fmt::runtime(messages.removeFolder), full, io::posix::errorText(error));
        return false;
    }
    const bool emptied = removeFolderContent(fd, full, messages);
    io::posix::closeDescriptor(fd);
    if (!emptied)
        return false;
    if (::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
        const int error = errno;
        GetLogger()->error(fmt::runtime(messages.removeFolder), full, io::posix::errorText(error));
        return false;
    }
    return true;
}

std::vector<std::string> listFolder(int fd, int& error)
{
    std::vector<std::string> names;
    // fdopendir takes over the descriptor it is given, so it gets a copy.
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    DIR* dir = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (!dir) {
        error = errno;
        io::posix::closeDescriptor(copy);
        return names;
    }
    ::rewinddir(dir);
    while (true) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            if (errno != 0)
                error = errno;
            break;
        }
        const std::string name(entry->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

bool removeFolderContent(int fd, const std::string& path, const Messages& messages)
{
    int error = 0;
    const auto names = listFolder(fd, error);
    bool result = true;
    if (error != 0) {
        GetLogger()->error(fmt::runtime(messages.removeFolder), path, io::posix::errorText(error));
        result = false;
    }
    for (const auto& name : names)
        result = removeEntry(fd, path, name, messages) && result;
    return result;
}

} // namespace

Folder::Folder(const std::string& path) : m_path(path)
{
    m_fd = io::posix::retry([&] { return ::open(path.c_str(), FolderFlags); });
    if (m_fd < 0)
        m_error = errno;
}

Folder::Folder(const Folder& parent, const std::string& name) : m_path(parent.pathOf(name))
{
    m_fd = io::posix::retry([&] { return ::openat(parent.m_fd, name.c_str(), FolderFlags | O_NOFOLLOW); });
    if (m_fd < 0)
        m_error = errno;
}

Folder::~Folder()
{
    io::posix::closeDescriptor(m_fd);
}

std::string Folder::pathOf(const std::string& name) const
{
    return io::Path::makePath(m_path, name);
}

std::vector<std::string> Folder::entries() const
{
    return listFolder(m_fd, m_error);
}

Kind Folder::kindOf(const std::string& name) const
{
    struct stat info {};
    if (::fstatat(m_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return Kind::Missing;
    return S_ISDIR(info.st_mode) ? Kind::Folder : Kind::Other;
}

bool Folder::remove(const std::string& name, const Messages& messages) const
{
    return removeEntry(m_fd, m_path, name, messages);
}

bool Folder::replace(const std::string& from, const std::string& to, const Messages& messages) const
{
    if (::renameat(m_fd, from.c_str(), m_fd, to.c_str()) == 0)
        return true;
    const int error = errno;
    // rename(2) replaces a file or an empty folder by an item of the same kind; anything
    // else at the destination has to go first.
    const bool blocked = error == EISDIR || error == ENOTDIR || error == ENOTEMPTY || error == EEXIST;
    if (blocked && removeEntry(m_fd, m_path, to, messages)) {
        if (::renameat(m_fd, from.c_str(), m_fd, to.c_str()) == 0)
            return true;
    }
    const int last = blocked ? errno : error;
    GetLogger()->error(fmt::runtime(messages.rename), pathOf(from), pathOf(to), io::posix::errorText(last));
    return false;
}

} // namespace F2::bundletree
