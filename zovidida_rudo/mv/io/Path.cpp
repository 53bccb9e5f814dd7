#include "mv/io/Path.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "mv/system/PlatformStrings.h"

namespace F2::io {

namespace {

constexpr std::string_view WhiteSpace = " \t\n\v\f\r";

std::string withoutLeadingWhiteSpace(const std::string& text)
{
    const auto first = text.find_first_not_of(WhiteSpace);
    return first == std::string::npos ? std::string() : text.substr(first);
}

// Copies the first character as it is, then replaces every run of separators by one,
// dropping a run that reaches the end: 'a//b/' -> 'a/b', '//host' keeps both leading ones.
std::string collapseSeparators(const std::string& text, char separator)
{
    if (text.empty())
        return text;
    std::string out(1, text[0]);
    size_t i = 1;
    while (i < text.size()) {
        if (text[i] != separator) {
            out += text[i++];
            continue;
        }
        size_t end = i;
        while (end < text.size() && text[end] == separator)
            ++end;
        if (end < text.size())
            out += separator;
        i = end;
    }
    return out;
}

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// XDG base folders must be absolute; relative values are ignored.
std::string xdgFolder(const char* variable, const char* fallbackUnderHome)
{
    auto value = environment(variable);
    if (!value.empty() && value.front() == '/')
        return value;
    return Path::makePath(Path::currentUserHomePath(), fallbackUnderHome);
}

} // namespace

std::string Path::normalizePath(const std::string& path)
{
    if (path.empty())
        return path;
    return collapseSeparators(withoutLeadingWhiteSpace(path), '/');
}

std::string Path::parentPath(const std::string& path)
{
    const auto normalized = normalizePath(path);
    if (normalized == "/")
        return normalized;
    const auto slash = normalized.rfind('/');
    if (slash == std::string::npos)
        return {};
    return normalized.substr(0, slash + 1);
}

std::string Path::parentPathWithoutTrailingSlash(const std::string& path)
{
    auto parent = parentPath(path);
    while (!parent.empty() && parent.back() == '/')
        parent.pop_back();
    return parent;
}

std::string Path::fileName(const std::string& path)
{
    const auto normalized = normalizePath(path);
    const auto slash = normalized.rfind('/');
    if (slash == std::string::npos)
        return path;
    return normalized.substr(slash + 1);
}

std::string Path::relativePath(const std::string& base, const std::string& path)
{
    if (base.empty())
        return path;
    const auto normalizedBase = normalizePath(base);
    const auto normalizedPath = normalizePath(path);
    const auto at = normalizedPath.find(normalizedBase);
    if (at == std::string::npos || normalizedPath.size() <= normalizedBase.size())
        return {};
    auto rest = normalizedPath.substr(at + normalizedBase.size());
    const auto first = rest.find_first_not_of('/');
    return first == std::string::npos ? std::string() : rest.substr(first);
}

std::string Path::absolutePath(const std::string& path)
{
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved))
        return {};
    return resolved;
}

std::string Path::currentPath()
{
    char buffer[1024];
    if (!::getcwd(buffer, sizeof(buffer)))
        return {};
    return buffer;
}

std::string Path::repairPathSlashes(const std::string& path)
{
    return path;
}

std::string Path::normalizeWindowsPath(const std::string& path)
{
    const auto trimmed = withoutLeadingWhiteSpace(path);
    size_t prefix = 0;
    if (trimmed.rfind("\\\\?", 0) == 0 || trimmed.rfind("\\\\.", 0) == 0)
        prefix = 3;
    else if (trimmed.rfind("\\\\", 0) == 0)
        prefix = 2;
    else if (trimmed.rfind("\\", 0) == 0)
        prefix = 1;
    return trimmed.substr(0, prefix) + collapseSeparators(trimmed.substr(prefix), '\\');
}

std::string Path::bundlePath(const std::string& path)
{
    const auto at = localizedSubstrIndex(path, ".app");
    if (at < 0)
        return path;
    return localizedTail(path, at) + ".app";
}

std::string Path::executablePath()
{
    char buffer[PATH_MAX];
    const auto length = ::readlink("/proc/self/exe", buffer, sizeof(buffer));
    if (length <= 0)
        return {};
    return std::string(buffer, static_cast<size_t>(length));
}

std::string Path::bundle()
{
    const auto executable = executablePath();
    const auto at = executable.find("/Contents/MacOS/");
    if (at != std::string::npos)
        return executable.substr(0, at);
    return parentPathWithoutTrailingSlash(executable);
}

std::string Path::applicationPath()
{
    return makePath(xdgFolder("XDG_DATA_HOME", ".local/share"), "applications");
}

std::string Path::currentUserHomePath()
{
    auto home = environment("HOME");
    if (!home.empty())
        return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return {};
}

std::string Path::temporaryPath()
{
    auto value = environment("TMPDIR");
    return value.empty() ? std::string("/tmp") : value;
}

std::string osxCacheDirectory()
{
    return xdgFolder("XDG_CACHE_HOME", ".cache");
}

} // namespace F2::io
