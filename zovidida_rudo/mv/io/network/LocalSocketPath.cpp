#include "mv/io/network/LocalSocketPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "mv/utils/log/Logger.h"

namespace F2::io::localsocket {

bool isPrivateDirectory(const std::string& path, uid_t uid)
{
    struct stat info {};
    if (path.empty() || ::lstat(path.c_str(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == uid && (info.st_mode & 077) == 0;
}

std::string runtimeDirectoryFor(const char* xdgRuntimeDir, const std::string& fallbackRoot, uid_t uid)
{
    if (xdgRuntimeDir && xdgRuntimeDir[0] == '/') {
        std::string dir(xdgRuntimeDir);
        while (dir.size() > 1 && dir.back() == '/')
            dir.pop_back();
        if (isPrivateDirectory(dir, uid))
            return dir;
        F2::GetLogger()->error("Runtime directory '{}' is not private to uid {}; using the fallback", dir, uid);
    }

    const std::string dir = fallbackRoot + "/kestrel-" + std::to_string(uid);
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        F2::GetLogger()->error("Can't create socket directory '{}': {}", dir, std::strerror(errno));
        return {};
    }
    // An existing directory is taken only as we would have made it: someone else's, a
    // link, or one others may write could hold a socket planted by another user.
    if (!isPrivateDirectory(dir, uid)) {
        F2::GetLogger()->error("Socket directory '{}' is not a private directory of uid {}", dir, uid);
        return {};
    }
    return dir;
}

std::string runtimeDirectory()
{
    return runtimeDirectoryFor(std::getenv("XDG_RUNTIME_DIR"), "/tmp", ::geteuid());
}

std::string userSocketPath(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos) {
        F2::GetLogger()->error("Invalid socket name '{}'", name);
        return {};
    }
    const std::string dir = runtimeDirectory();
    if (dir.empty())
        return {};
    std::string path = dir + "/" + name;
    sockaddr_un address {};
    socklen_t length = 0;
    if (!makeAddress(path, address, length)) {
        F2::GetLogger()->error("Socket path '{}' is too long", path);
        return {};
    }
    return path;
}

bool makeAddress(const std::string& path, sockaddr_un& address, socklen_t& length)
{
    if (path.empty() || path.size() >= sizeof(address.sun_path) || path.find('\0') != std::string::npos)
        return false;
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return true;
}

bool peerUid(int fd, uid_t& uid)
{
    ucred credentials {};
    socklen_t size = sizeof(credentials);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof(credentials))
        return false;
    uid = credentials.uid;
    return true;
}

bool isPeerAllowed(int fd, uid_t expectedUid)
{
    uid_t uid = 0;
    if (!peerUid(fd, uid)) {
        F2::GetLogger()->error("Can't read the peer of socket {}: {}", fd, std::strerror(errno));
        return false;
    }
    if (uid != expectedUid) {
        F2::GetLogger()->error("Refused a local socket peer of uid {} (expected uid {})", uid, expectedUid);
        return false;
    }
    return true;
}

} // namespace F2::io::localsocket
