#include "mv/io/File.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <random>
#include <string_view>
#include <thread>
#include <vector>

#include "mv/io/Path.h"
#include "mv/io/Posix.h"
#include "mv/utils/log/Logger.h"

namespace F2::io {

namespace {

bool statPath(const std::string& path, struct stat& info)
{
    return ::stat(path.c_str(), &info) == 0;
}

bool isRegularFile(const std::string& path)
{
    struct stat info {};
    return statPath(path, info) && S_ISREG(info.st_mode);
}

bool writeAll(int fd, const char* data, std::int64_t length)
{
    while (length > 0) {
        const auto written = posix::retry([&] { return ::write(fd, data, static_cast<size_t>(length)); });
        if (written <= 0)
            return false;
        data += written;
        length -= written;
    }
    return true;
}

bool copyDataPlain(int in, int out)
{
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const auto got = posix::retry([&] { return ::read(in, buffer.data(), buffer.size()); });
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (!writeAll(out, buffer.data(), got))
            return false;
    }
}

// Best effort, as the attributes a file system refuses are no reason to fail a copy.
void copyExtendedAttributes(int in, int out)
{
    const auto listSize = ::flistxattr(in, nullptr, 0);
    if (listSize <= 0)
        return;
    std::vector<char> names(static_cast<size_t>(listSize));
    const auto got = ::flistxattr(in, names.data(), names.size());
    if (got <= 0)
        return;
    for (size_t at = 0; at < static_cast<size_t>(got);) {
        const char* name = names.data() + at;
        at += std::char_traits<char>::length(name) + 1;
        const auto valueSize = ::fgetxattr(in, name, nullptr, 0);
        if (valueSize < 0)
            continue;
        std::vector<char> value(static_cast<size_t>(valueSize));
        const auto valueGot = ::fgetxattr(in, name, value.data(), value.size());
        if (valueGot >= 0)
            ::fsetxattr(out, name, value.data(), static_cast<size_t>(valueGot), 0);
    }
}

// Data through copy_file_range (plain reads and writes where the kernel cannot), then the
// permission bits and extended attributes.
bool copyDescriptors(int in, int out)
{
    bool copied = false;
    bool plain = false;
    std::int64_t total = 0;
    for (;;) {
        const auto n = posix::retry([&] { return ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0); });
        if (n == 0) {
            copied = true;
            break;
        }
        if (n < 0) {
            const int error = errno;
            plain = total == 0 && (error == EXDEV || error == ENOSYS || error == EINVAL || error == EOPNOTSUPP ||
                                   error == EBADF || error == EPERM);
            break;
        }
        total += n;
    }
    if (plain)
        copied = copyDataPlain(in, out);
    if (!copied)
        return false;
    struct stat info {};
    if (::fstat(in, &info) != 0 || ::fchmod(out, info.st_mode & 07777) != 0)
        return false;
    copyExtendedAttributes(in, out);
    return true;
}

bool sameFile(const std::string& a, const std::string& b)
{
    struct stat first {}, second {};
    return statPath(a, first) && statPath(b, second) && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

constexpr std::size_t SuffixLength = 8;
constexpr std::string_view TemporaryEnding = ".tmp";

std::string randomSuffix()
{
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string suffix;
    for (std::size_t i = 0; i < SuffixLength; ++i)
        suffix += Letters[generator() % (sizeof(Letters) - 1)];
    return suffix;
}

// A symbolic link is saved through: the file it leads to is replaced, the link stays.
std::string saveTarget(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved))
            return resolved;
    }
    return path;
}

void syncFolder(const std::string& folder)
{
    const int fd = posix::retry([&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (fd == -1)
        return;
    posix::retry([fd] { return ::fsync(fd); });
    posix::closeDescriptor(fd);
}

bool saveAtomically(const std::string& path, const char* data, std::int64_t length, bool syncFolderAfter,
                    unsigned permissions)
{
    const auto target = saveTarget(path);
    auto folder = Path::parentPath(target);
    const auto base = Path::fileName(target);

    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    const auto mode = static_cast<mode_t>(replacing ? (old.st_mode & 07777) : permissions);

    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd == -1; ++attempt) {
        temporary = folder + "." + base + "." + randomSuffix() + std::string(TemporaryEnding);
        fd = posix::retry([&] { return ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode); });
        if (fd == -1 && errno != EEXIST)
            break;
    }
    if (fd == -1)
        return false;

    int failure = 0;
    auto step = [&failure](bool ok) {
        if (!ok && failure == 0)
            failure = errno ? errno : EIO;
        return failure == 0;
    };
    step(writeAll(fd, data, length));
    if (failure == 0 && replacing) {
        // The umask narrowed the create mode; an existing file keeps exactly its own bits and owner.
        step(::fchmod(fd, mode) == 0);
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
            if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
                // Only a privileged process may give a file away; the content matters more.
            }
        }
    }
    if (failure == 0)
        step(posix::retry([fd] { return ::fsync(fd); }) == 0);
    if (::close(fd) != 0 && errno != EINTR)
        step(false);
    if (failure == 0)
        step(::rename(temporary.c_str(), target.c_str()) == 0);
    if (failure != 0) {
        ::unlink(temporary.c_str());
        errno = failure;
        return false;
    }
    if (syncFolderAfter)
        syncFolder(folder.empty() ? std::string(".") : folder);
    return true;
}

} // namespace

std::unique_ptr<FileDevice> File::open(const std::string& path, IODevice::OpenMode mode)
{
    auto device = std::make_unique<FileDevice>();
    device->open(path, mode, false);
    return device;
}

bool File::isExists(const std::string& path)
{
    return isRegularFile(path);
}

bool File::isSymLink(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

std::string File::completeBaseName(const std::string& path)
{
    return Path::fileName(path);
}

ByteArray File::load(const std::string& path)
{
    FileDevice device;
    if (!device.open(path, IODevice::Read)) {
        const int error = errno;
        GetLogger()->error("Unable to load file: '{}': {}", path, posix::errorText(error));
        return {};
    }
    return device.readAll();
}

ByteArray File::load(const std::string& path, std::int64_t offset, std::int64_t count)
{
    FileDevice device;
    if (!device.open(path, IODevice::Read) || !device.seek(offset)) {
        const int error = errno;
        GetLogger()->error("Unable to load file: '{}': {}", path, posix::errorText(error));
        return {};
    }
    return device.read(count);
}

bool File::create(const std::string& path)
{
    FileDevice device;
    if (!device.open(path, IODevice::Write | IODevice::Truncate)) {
        const int error = errno;
        GetLogger()->error("Unable to create file: '{}': {}", path, posix::errorText(error));
        return false;
    }
    device.close();
    return true;
}

bool File::save(const std::string& path, const ByteArray& bytes, bool syncOnClose, unsigned permissions)
{
    return save(path, bytes.data(), static_cast<std::int64_t>(bytes.size()), syncOnClose, permissions);
}

bool File::save(const std::string& path, const char* data, std::int64_t length, bool syncOnClose, unsigned permissions)
{
    if (length < 0 || (length > 0 && !data)) {
        errno = EINVAL;
        GetLogger()->error("Unable to save file: '{}': {}", path, posix::errorText(EINVAL));
        return false;
    }
    errno = 0;
    if (!saveAtomically(path, data, length, syncOnClose, permissions)) {
        const int error = errno;
        GetLogger()->error("Unable to save file: '{}': {}", path, posix::errorText(error));
        return false;
    }
    return true;
}

bool File::append(const std::string& path, const ByteArray& bytes)
{
    return append(path, bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

bool File::append(const std::string& path, const char* data, std::int64_t length)
{
    FileDevice device;
    if (!device.open(path, IODevice::Write | IODevice::Append)) {
        const int error = errno;
        GetLogger()->error("Unable to append file: '{}': {}", path, posix::errorText(error));
        return false;
    }
    device.seek(device.size());
    device.write(data, length);
    device.close();
    return true;
}

bool File::rename(const std::string& from, const std::string& to)
{
    if (::rename(from.c_str(), to.c_str()) != 0) {
        const int error = errno;
        GetLogger()->error("Failed to rename '{}' to '{}': {}", from, to, posix::errorText(error));
        return false;
    }
    return true;
}

bool File::remove(const std::string& path)
{
    if (std::remove(path.c_str()) != 0) {
        const int error = errno;
        GetLogger()->error("Unable to remove file: '{}': {}", path, posix::errorText(error));
        return false;
    }
    return true;
}

int File::removeSaveTemporaries(const std::string& folder)
{
    // The form save() gives them: "." + file name + "." + 8 letters or digits + ".tmp".
    auto isTemporary = [](std::string_view name) {
        const std::size_t tail = 1 + SuffixLength + TemporaryEnding.size();
        if (name.size() < 2 + tail || name.front() != '.' || !name.ends_with(TemporaryEnding))
            return false;
        const std::string_view suffix = name.substr(name.size() - tail);
        if (suffix.front() != '.')
            return false;
        for (char c : suffix.substr(1, SuffixLength)) {
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
                return false;
        }
        return true;
    };
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    std::vector<std::string> found;
    while (const dirent* entry = ::readdir(dir)) {
        if (isTemporary(entry->d_name))
            found.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    int removed = 0;
    for (const auto& name : found) {
        const std::string path = Path::makePath(folder, name);
        struct stat info {};
        // Only regular files: a link of that name is not followed anywhere.
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::unlink(path.c_str()) == 0)
            ++removed;
    }
    if (removed > 0)
        GetLogger()->info("Removed {} temporary file(s) of interrupted saves in '{}'", removed, folder);
    return removed;
}

bool File::applyAttributes(const std::string& from, const std::string& to)
{
    struct stat info {};
    if (!statPath(from, info) || ::chmod(to.c_str(), info.st_mode & 07777) != 0) {
        const int error = errno;
        GetLogger()->error("Unable to apply attributes file: '{}': {}", to, posix::errorText(error));
        return false;
    }
    return true;
}

std::int64_t File::size(const std::string& path)
{
    struct stat info {};
    if (!statPath(path, info)) {
        const int error = errno;
        GetLogger()->error("Unable to get file size: '{}': {}", path, posix::errorText(error));
        return 0;
    }
    return info.st_size;
}

File::TimePoint File::modificationTime(const std::string& path)
{
    struct stat info {};
    if (!statPath(path, info))
        return TimePoint();
    return TimePoint(std::chrono::seconds(info.st_mtim.tv_sec));
}

bool File::copy(const std::string& fromPath, const std::string& toPath, bool overwrite)
{
    const auto from = Path::normalizePath(fromPath);
    const auto to = Path::normalizePath(toPath);

    if (!overwrite && isRegularFile(to)) {
        GetLogger()->error("Unable to overwrite copy file '{}' to '{}': {}", from, to, posix::errorText(EEXIST));
        return false;
    }
    struct stat existing {};
    if (::lstat(to.c_str(), &existing) != 0 && !create(to)) {
        const int error = errno;
        GetLogger()->error("Unable to create copy file '{}' to '{}': {}", from, to, posix::errorText(error));
        return false;
    }
    // Copying a file onto itself would truncate the only copy of the data.
    if (sameFile(from, to))
        return true;

    const int in = posix::retry([&] { return ::open(from.c_str(), O_RDONLY | O_CLOEXEC); });
    int out = -1;
    bool ok = in != -1;
    if (ok) {
        out = posix::retry([&] { return ::open(to.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC); });
        ok = out != -1 && copyDescriptors(in, out);
    }
    const int error = errno;
    posix::closeDescriptor(in);
    posix::closeDescriptor(out);
    if (!ok) {
        GetLogger()->error("Unable to copy file '{}' to '{}': {}", from, to, posix::errorText(error));
        return false;
    }
    return true;
}

bool File::copySync(const std::string& from, const std::string& to)
{
    if (isRegularFile(from) && isRegularFile(to)) {
        if (sameFile(from, to))
            return true;
        remove(to);
    }
    const int in = posix::retry([&] { return ::open(from.c_str(), O_RDONLY | O_CLOEXEC); });
    if (in == -1) {
        const int error = errno;
        GetLogger()->error("Failed to open file '{}' for reading: {}", from, posix::errorText(error));
        return false;
    }
    const int out = posix::retry([&] { return ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644); });
    if (out == -1) {
        const int error = errno;
        GetLogger()->error("Failed to open file '{}' for writing: {}", to, posix::errorText(error));
        posix::closeDescriptor(in);
        return false;
    }
    const bool ok = copyDescriptors(in, out) && posix::retry([out] { return ::fsync(out); }) == 0;
    if (!ok) {
        const int error = errno;
        GetLogger()->error("Failed to copy '{}' to '{}': {}", from, to, posix::errorText(error));
    }
    posix::closeDescriptor(in);
    posix::closeDescriptor(out);
    return ok;
}

namespace {

template <typename Attempt>
bool insist(int attempts, std::chrono::milliseconds total, Attempt&& attempt)
{
    if (attempt())
        return true;
    const auto pause = attempts > 0 ? total / attempts : std::chrono::milliseconds(0);
    for (int i = 0; i < attempts; ++i) {
        if (pause >= std::chrono::milliseconds(1))
            std::this_thread::sleep_for(pause);
        if (attempt())
            return true;
    }
    return false;
}

} // namespace

bool File::dieFileDie(const std::string& path, int attempts, std::chrono::milliseconds total)
{
    if (!isExists(path))
        return true;
    if (attempts <= 0)
        return remove(path);
    if (insist(attempts, total, [&] { return remove(path); }))
        return true;
    return !isExists(path);
}

bool File::forceCopyFile(const std::string& from, const std::string& to, int attempts, std::chrono::milliseconds total)
{
    if (attempts <= 0)
        return copy(from, to, true);
    return insist(attempts, total, [&] { return copy(from, to, true); });
}

} // namespace F2::io
