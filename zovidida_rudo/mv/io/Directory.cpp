#include "mv/io/Directory.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <utility>

#include "mv/io/File.h"
#include "mv/io/Path.h"
#include "mv/io/Posix.h"
#include "mv/utils/log/Logger.h"

namespace F2::io {

namespace {

constexpr std::string_view WhiteSpace = " \t\n\v\f\r";

using NodeId = std::pair<dev_t, ino_t>;

void walkInto(const std::string& path, const Directory::Callback& onFile, const Directory::Callback& onDirectory,
              bool linksAsFiles, std::set<NodeId>& visited)
{
    for (const auto& name : Directory::list(path)) {
        if (name == "." || name == "..")
            continue;
        const auto full = Path::makePath(path, name);
        struct stat info {};
        struct stat linkInfo {};
        const bool found = ::stat(full.c_str(), &info) == 0;
        const bool isLink = linksAsFiles && ::lstat(full.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode);
        if (!found || !S_ISDIR(info.st_mode) || isLink) {
            if (onFile)
                onFile(full);
            continue;
        }
        if (onDirectory)
            onDirectory(full);
        // The callback may have moved or removed the directory: look again before entering.
        struct stat now {};
        if (::stat(full.c_str(), &now) != 0 || !S_ISDIR(now.st_mode))
            continue;
        if (!visited.insert({now.st_dev, now.st_ino}).second)
            continue;
        walkInto(full, onFile, onDirectory, linksAsFiles, visited);
    }
}

void walkTree(const std::string& path, const Directory::Callback& onFile, const Directory::Callback& onDirectory,
              bool linksAsFiles)
{
    std::set<NodeId> visited;
    struct stat root {};
    if (::stat(path.c_str(), &root) == 0)
        visited.insert({root.st_dev, root.st_ino});
    walkInto(path, onFile, onDirectory, linksAsFiles, visited);
}

// lstat of the path itself: with a trailing slash the system would look through a link.
bool lstatItself(const std::string& path, struct stat& info)
{
    std::string name = path;
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    return ::lstat(name.c_str(), &info) == 0;
}

bool isLink(const std::string& path)
{
    struct stat info {};
    return lstatItself(path, info) && S_ISLNK(info.st_mode);
}

// A real folder, not a link to one: only such a folder is ever entered to delete.
bool isRealDirectory(const std::string& path)
{
    struct stat info {};
    return lstatItself(path, info) && S_ISDIR(info.st_mode);
}

bool copyLink(const std::string& link, const std::string& target)
{
    struct stat info {};
    if (::lstat(link.c_str(), &info) != 0) {
        const int error = errno;
        GetLogger()->error("Can't lstat symlink {}. {}", link, posix::errorText(error));
        return false;
    }
    std::string text(static_cast<size_t>(info.st_size) + 1, '\0');
    const auto length = ::readlink(link.c_str(), text.data(), text.size());
    if (length < 0 || static_cast<std::uint64_t>(length) != static_cast<std::uint64_t>(info.st_size)) {
        const int error = length < 0 ? errno : EIO;
        GetLogger()->error("Can't read symlink {}. {}", link, posix::errorText(error));
        return false;
    }
    text.resize(static_cast<size_t>(length));

    struct stat existing {};
    if (::lstat(target.c_str(), &existing) == 0 && (S_ISREG(existing.st_mode) || S_ISLNK(existing.st_mode))) {
        if (::unlink(target.c_str()) != 0) {
            GetLogger()->error("Can't remove old symlink {}", target);
            return false;
        }
    }
    if (::symlink(text.c_str(), target.c_str()) != 0) {
        const int error = errno;
        GetLogger()->error("Can't create symlink {} to {}. {}", text, target, posix::errorText(error));
        return false;
    }
    return true;
}

} // namespace

Directory::Directory() : m_path(Path::normalizePath(Path::currentPath())) {}

Directory::Directory(const std::string& path) : m_path(Path::normalizePath(path)) {}

bool Directory::isRoot() const
{
    return isRoot(m_path);
}

bool Directory::isExists() const
{
    return isExists(m_path);
}

std::string Directory::name() const
{
    return m_path;
}

std::vector<std::string> Directory::list() const
{
    return list(m_path);
}

std::string Directory::cd(const std::string& path) const
{
    return isRoot() ? std::string("/") : Path::normalizePath(path);
}

std::string Directory::parentDirectory() const
{
    if (isRoot())
        return "/";
    return Path::normalizePath(Path::parentPath(m_path));
}

bool Directory::create(const std::string& name) const
{
    return make(Path::makePath(m_path, name));
}

bool Directory::rename(const std::string& newPath)
{
    if (!rename(m_path, newPath))
        return false;
    m_path = newPath;
    return true;
}

bool Directory::isRoot(const std::string& path)
{
    return path == "/";
}

bool Directory::isExists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Directory::isDirectory(const std::string& path)
{
    return isExists(path);
}

std::vector<std::string> Directory::list(const std::string& path, const std::string&)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(path.c_str());
    if (!dir) {
        GetLogger()->error("List path not found: {}", path);
        return names;
    }
    while (const dirent* entry = ::readdir(dir))
        names.emplace_back(entry->d_name);
    ::closedir(dir);
    return names;
}

bool Directory::make(const std::string& path)
{
    if (isExists(path))
        return true;
    if (::mkdir(path.c_str(), 0775) != 0) {
        const int error = errno;
        GetLogger()->error("Unable to create directory '{}': {}", path, posix::errorText(error));
        return false;
    }
    return true;
}

bool Directory::createDirectories(const std::string& path)
{
    if (isExists(path))
        return true;
    const auto normalized = Path::normalizePath(path);
    for (auto slash = normalized.find('/', 1); slash != std::string::npos; slash = normalized.find('/', slash + 1)) {
        if (!make(normalized.substr(0, slash)))
            return false;
    }
    return make(normalized);
}

bool Directory::rename(const std::string& from, const std::string& to)
{
    if (::rename(from.c_str(), to.c_str()) != 0) {
        const int error = errno;
        GetLogger()->error("Failed to rename '{}' to '{}': {}", from, to, posix::errorText(error));
        return false;
    }
    return true;
}

bool Directory::remove(const std::string& path)
{
    if (::rmdir(path.c_str()) != 0) {
        const int error = errno;
        GetLogger()->error("Can't remove dir '{}': {}", path, posix::errorText(error));
        return false;
    }
    return true;
}

void Directory::walk(const std::string& path, const Callback& onFile, const Callback& onDirectory, bool linksAsFiles)
{
    walkTree(path, onFile, onDirectory, linksAsFiles);
}

void Directory::observeFolders(const std::string& path, const Callback& onFile, const Callback& onDirectory)
{
    walkTree(path, onFile, onDirectory, false);
}

bool Directory::copy(const std::string& from, const std::string& to, bool sync)
{
    bool result = true;
    auto copyOne = [&](const std::string& file) {
        const auto relative = Path::relativePath(from, Path::parentPath(file));
        const auto folder = Path::makePath(to, relative);
        // A link standing where a sub-folder goes is replaced too: writing through it would put
        // the copy, and any later clean-up, outside the target.
        std::string step = to;
        std::size_t start = 0;
        while (start < relative.size()) {
            std::size_t end = relative.find('/', start);
            if (end == std::string::npos)
                end = relative.size();
            if (end > start) {
                step = Path::makePath(step, relative.substr(start, end - start));
                if (isLink(step))
                    ::unlink(step.c_str());
            }
            start = end + 1;
        }
        if (!createDirectories(folder)) {
            const int error = errno;
            GetLogger()->error("Can't create directory '{}' for copy: {}", folder, posix::errorText(error));
            result = false;
            return;
        }
        const auto target = Path::makePath(folder, File::completeBaseName(file));
        // A link standing where the file goes is replaced, never written or emptied through.
        if (isLink(target))
            ::unlink(target.c_str());
        else if (isRealDirectory(target))
            deleteIfExists(target);
        if (File::isSymLink(file)) {
            copyLink(file, target);
            return;
        }
        const bool copied = sync ? File::copySync(file, target) : File::copy(file, target, true);
        if (!copied) {
            const int error = errno;
            GetLogger()->error("Can't copy file '{}': {}", target, posix::errorText(error));
            result = false;
        }
    };
    walk(from, copyOne, nullptr, true);
    return result;
}

bool Directory::cleanup(const std::string& path, const std::string& keep)
{
    // A link to a folder is not entered: what it leads to is not ours to empty.
    if (!isRealDirectory(path)) {
        if (isLink(path))
            GetLogger()->error("Not cleaning '{}': it is a symbolic link", path);
        return false;
    }
    bool result = true;
    std::vector<std::string> folders;
    walk(
        path,
        [&](const std::string& file) {
            if (file != keep && !File::remove(file))
                result = false;
        },
        [&](const std::string& folder) { folders.push_back(folder); }, true);
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
        if (!remove(*it))
            result = false;
    }
    return result;
}

bool Directory::deleteIfExists(const std::string& path)
{
    // A link to a folder goes as a link; the folder it leads to is left alone.
    if (isLink(path)) {
        if (!isDirectory(path))
            return false;
        std::string link = path;
        while (link.size() > 1 && link.back() == '/')
            link.pop_back();
        if (::unlink(link.c_str()) != 0) {
            const int error = errno;
            GetLogger()->error("Can't remove link '{}': {}", path, posix::errorText(error));
            return false;
        }
        return true;
    }
    if (!isRealDirectory(path))
        return false;
    cleanup(path, std::string());
    return remove(path);
}

bool Directory::makePrivate(const std::string& given)
{
    // "name/" would follow a link where "name" sees it.
    std::string path = given;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        if (!createDirectories(path))
            return false;
        ::chmod(path.c_str(), 0700);
        if (::lstat(path.c_str(), &info) != 0) {
            const int error = errno;
            GetLogger()->error("Can't check folder '{}': {}", path, posix::errorText(error));
            return false;
        }
    }
    if (S_ISLNK(info.st_mode)) {
        GetLogger()->error("Refusing folder '{}': it is a symbolic link", path);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        GetLogger()->error("Refusing folder '{}': it is not a folder", path);
        return false;
    }
    if (info.st_uid != ::geteuid()) {
        GetLogger()->error("Refusing folder '{}': it belongs to uid {}", path, info.st_uid);
        return false;
    }
    if ((info.st_mode & 022) != 0 && ::chmod(path.c_str(), info.st_mode & 07755) != 0) {
        const int error = errno;
        GetLogger()->error("Refusing folder '{}': others may write to it ({})", path, posix::errorText(error));
        return false;
    }
    return true;
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(WhiteSpace);
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(WhiteSpace);
    return text.substr(first, last - first + 1);
}

bool isUncPath(const std::string& text)
{
    if (text.rfind("\\\\", 0) != 0)
        return false;
    const auto next = text.find('\\', 2);
    if (next == std::string::npos)
        return true;
    return text.find_first_not_of(WhiteSpace, next + 1) == std::string::npos;
}

} // namespace F2::io
