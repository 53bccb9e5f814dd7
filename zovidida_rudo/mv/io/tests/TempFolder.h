#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "mv/io/testing/TempFolder.h"
#include "mv/utils/log/Logger.h"

namespace F2::io::fixture {

using TempFolder = F2::testing::TempFolder;

inline void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string realPath(const std::string& path)
{
    std::error_code ignored;
    return std::filesystem::canonical(path, ignored).string();
}

inline mode_t permissionsOf(const std::string& path)
{
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

inline mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

inline bool closeOnExec(int fd)
{
    const int flags = ::fcntl(fd, F_GETFD);
    return flags != -1 && (flags & FD_CLOEXEC) != 0;
}

// Watches the memory log from the moment it is made: a marker line is logged first, and
// only lines after it count.
class LogWatch {
public:
    LogWatch() : m_marker("log-watch-" + std::to_string(++counter())) { F2::GetLogger()->info("{}", m_marker); }

    bool saw(const std::string& part) const { return since().find(part) != std::string::npos; }
    std::string since() const
    {
        const auto text = F2::GetLastLoggedMessages();
        const auto at = text.rfind(m_marker);
        if (at == std::string::npos)
            return text;
        const auto lineEnd = text.find('\n', at);
        return lineEnd == std::string::npos ? std::string() : text.substr(lineEnd + 1);
    }

private:
    static int& counter()
    {
        static int value = 0;
        return value;
    }
    std::string m_marker;
};

} // namespace F2::io::fixture
