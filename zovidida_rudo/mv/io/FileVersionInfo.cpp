#include "mv/io/FileVersionInfo.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "mv/io/File.h"
#include "mv/io/Path.h"
#include "mv/io/PropertyList.h"

namespace F2::io {

namespace {

constexpr std::string_view ExecutableFolder = "/Contents/MacOS/";
constexpr std::int64_t MaxInfoFileSize = 4 << 20;

std::string bundleFolderOf(const std::string& path)
{
    const auto at = path.find(ExecutableFolder);
    if (at != std::string::npos)
        return path.substr(0, at);
    auto folder = path;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

bool isDirectory(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::map<std::string, std::string> readInfo(const std::string& bundleFolder)
{
    const auto plist = bundleFolder + "/Contents/Info.plist";
    struct stat info {};
    if (::stat(plist.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > MaxInfoFileSize)
        return {};
    std::ifstream in(plist, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return readPropertyListStrings(text.str());
}

std::string value(const std::map<std::string, std::string>& info, const std::string& key)
{
    const auto it = info.find(key);
    return it == info.end() ? std::string() : it->second;
}

// The program of a desktop entry's Exec value: its first word, quotes and escapes removed.
std::string programOf(const std::string& exec)
{
    std::string program;
    size_t i = 0;
    while (i < exec.size() && (exec[i] == ' ' || exec[i] == '\t'))
        ++i;
    if (i < exec.size() && exec[i] == '"') {
        for (++i; i < exec.size() && exec[i] != '"'; ++i) {
            if (exec[i] == '\\' && i + 1 < exec.size())
                ++i;
            program += exec[i];
        }
    } else {
        while (i < exec.size() && exec[i] != ' ' && exec[i] != '\t')
            program += exec[i++];
    }
    std::string unescaped;
    for (size_t k = 0; k < program.size(); ++k) {
        if (program[k] == '%' && k + 1 < program.size() && program[k + 1] == '%')
            ++k;
        unescaped += program[k];
    }
    return unescaped;
}

void scanApplications(const std::string& folder, const std::string& identifier, std::set<std::string>& found)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> entries;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() > 8 && name.compare(name.size() - 8, 8, ".desktop") == 0)
            entries.push_back(Path::makePath(folder, name));
    }
    ::closedir(dir);
    for (const auto& file : entries) {
        std::ifstream in(file);
        std::string line;
        std::string group;
        std::string exec;
        bool matches = false;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!line.empty() && line.front() == '[') {
                group = line;
                continue;
            }
            if (group != "[Desktop Entry]")
                continue;
            if (line.rfind("X-Bundle-Identifier=", 0) == 0)
                matches = line.substr(20) == identifier;
            else if (line.rfind("Exec=", 0) == 0)
                exec = line.substr(5);
        }
        const auto program = programOf(exec);
        if (!matches || program.empty() || program.front() != '/')
            continue;
        const auto at = program.find(ExecutableFolder);
        found.insert(at != std::string::npos ? program.substr(0, at) : Path::parentPathWithoutTrailingSlash(program));
    }
}

std::vector<std::string> dataFolders()
{
    std::vector<std::string> folders;
    const char* home = std::getenv("XDG_DATA_HOME");
    if (home && home[0] == '/')
        folders.emplace_back(home);
    else
        folders.push_back(Path::makePath(Path::currentUserHomePath(), ".local/share"));
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string list = dirs && dirs[0] ? dirs : "/usr/local/share:/usr/share";
    std::stringstream stream(list);
    std::string item;
    while (std::getline(stream, item, ':'))
        if (!item.empty() && item.front() == '/')
            folders.push_back(item);
    return folders;
}

} // namespace

class FileVersionInfo::Private {
public:
    explicit Private(const std::string& path) : path(path), bundleFolder(bundleFolderOf(path))
    {
        hasBundle = isDirectory(bundleFolder);
        if (hasBundle)
            info = readInfo(bundleFolder);
    }

    std::string path;
    std::string bundleFolder;
    bool hasBundle = false;
    std::map<std::string, std::string> info;
};

FileVersionInfo::FileVersionInfo(const std::string& path) : m_path(path), d(std::make_unique<Private>(path)) {}

FileVersionInfo::FileVersionInfo(const FileVersionInfo& other)
    : m_path(other.m_path), d(std::make_unique<Private>(*other.d))
{
}

FileVersionInfo& FileVersionInfo::operator=(const FileVersionInfo& other)
{
    if (this != &other) {
        m_path = other.m_path;
        d = std::make_unique<Private>(*other.d);
    }
    return *this;
}

FileVersionInfo::~FileVersionInfo() = default;

std::string FileVersionInfo::productVersion() const
{
    // Read afresh: an update may have replaced the bundle since this object was made.
    return value(readInfo(d->bundleFolder), "CFBundleShortVersionString");
}

std::string FileVersionInfo::fileVersion() const
{
    return "1.0.0.0";
}

std::string FileVersionInfo::productName() const
{
    return d->hasBundle ? value(d->info, "CFBundleName") : std::string();
}

std::string FileVersionInfo::bundleName() const
{
    return productName();
}

std::string FileVersionInfo::applicationDirectory() const
{
    return d->hasBundle ? d->bundleFolder : std::string();
}

std::string FileVersionInfo::executablePath() const
{
    if (!d->hasBundle)
        return {};
    auto name = value(d->info, "CFBundleExecutable");
    if (name.empty() || name.find('/') != std::string::npos) {
        const auto folder = Path::fileName(d->bundleFolder);
        if (folder.size() <= 4 || folder.compare(folder.size() - 4, 4, ".app") != 0)
            return {};
        name = folder.substr(0, folder.size() - 4);
    }
    return d->bundleFolder + std::string(ExecutableFolder) + name;
}

std::string FileVersionInfo::executableName() const
{
    const auto executable = executablePath();
    return executable.empty() ? std::string() : Path::fileName(executable);
}

std::string FileVersionInfo::packagePath() const
{
    const auto executable = executablePath();
    return executable.empty() ? std::string() : Path::parentPath(executable);
}

std::set<std::string> FileVersionInfo::locations(const std::string& bundleIdentifier)
{
    std::set<std::string> found;
    if (bundleIdentifier.empty())
        return found;
    for (const auto& folder : dataFolders())
        scanApplications(Path::makePath(folder, "applications"), bundleIdentifier, found);
    return found;
}

std::string stringRefToStdString(const SystemString* string)
{
    return fromNSSString(string);
}

} // namespace F2::io
