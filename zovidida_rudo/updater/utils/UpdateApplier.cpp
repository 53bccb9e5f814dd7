#include "updater/utils/UpdateApplier.h"

#include <sys/stat.h>

#include <cerrno>

#include "mv/io/Path.h"
#include "mv/io/Posix.h"
#include "mv/utils/log/Logger.h"
#include "updater/utils/BundleTree.h"

namespace {

using postupdate::endsWith;
using namespace F2::bundletree;
using F2::GetLogger;
using F2::old::UpdateApplier;
namespace io = F2::io;

std::string cut(const std::string& name, const std::string& marker)
{
    return name.substr(0, name.size() - marker.size());
}

// One entry of a folder under the clean-up rules; the first matching rule acts.
void cleanUpEntry(const Folder& folder, const std::string& name)
{
    if (endsWith(name, UpdateApplier::renameSuffix)) {
        folder.replace(name, cut(name, UpdateApplier::renameSuffix), CleanUpMessages);
    } else if (endsWith(name, UpdateApplier::removeSuffix)) {
        folder.remove(name, CleanUpMessages);
    } else if (endsWith(name, UpdateApplier::rmDupSuffix)) {
        folder.remove(name, CleanUpMessages);
        folder.remove(cut(name, UpdateApplier::rmDupSuffix), CleanUpMessages);
    }
}

// A folder's entries in listing order, each handled before a folder entry is entered, and a
// folder entered only when it is still a folder under that name afterwards.
void cleanUpFolder(const Folder& folder)
{
    for (const auto& name : folder.entries()) {
        const Kind before = folder.kindOf(name);
        // Gone already: an earlier rule of this folder removed it.
        if (before == Kind::Missing)
            continue;
        cleanUpEntry(folder, name);
        if (before != Kind::Folder || folder.kindOf(name) != Kind::Folder)
            continue;
        const Folder child(folder, name);
        if (child.isOpen())
            cleanUpFolder(child);
    }
}

void repairEntry(const Folder& folder, const std::string& name)
{
    if (endsWith(name, UPDATE_FS_REMOVE_SUFFIX)) {
        folder.remove(name, RepairMessages);
        return;
    }
    if (endsWith(name, UPDATE_FS_RM_DUP_SUFFIX)) {
        folder.remove(cut(name, UPDATE_FS_RM_DUP_SUFFIX), RepairMessages);
        folder.remove(name, RepairMessages);
        return;
    }
    const bool rename = endsWith(name, UPDATE_FS_RENAME_SUFFIX);
    if (!rename && !endsWith(name, UPDATE_FS_TMP_SUFFIX))
        return;
    const auto base = cut(name, rename ? UPDATE_FS_RENAME_SUFFIX : UPDATE_FS_TMP_SUFFIX);
    const bool renamed = folder.replace(name, base, RepairMessages);
    // A leftover marker item of the other kind for the same base goes too; a marker item
    // whose rename failed stays for the next start.
    for (const std::string marker : {UPDATE_FS_RENAME_SUFFIX, UPDATE_FS_TMP_SUFFIX}) {
        const auto leftover = base + marker;
        if (renamed || leftover != name)
            folder.remove(leftover, RepairMessages);
    }
}

// Children before their folder, so a folder's content is settled before the folder itself
// is renamed or removed.
void repairFolder(const Folder& folder)
{
    const auto names = folder.entries();
    if (folder.error() != 0)
        GetLogger()->error("Error at process url '{}': '{}'", folder.path(), io::posix::errorText(folder.error()));
    for (const auto& name : names) {
        const Kind kind = folder.kindOf(name);
        if (kind == Kind::Missing)
            continue;
        if (kind == Kind::Folder) {
            const Folder child(folder, name);
            if (child.isOpen())
                repairFolder(child);
            else
                GetLogger()->error("Error at process url '{}': '{}'", child.path(), io::posix::errorText(child.error()));
        }
        repairEntry(folder, name);
    }
}

// The item at path as an entry of its parent folder.
struct Item {
    explicit Item(const std::string& path)
        : folder(postupdate::parentDir(path).empty() ? std::string(".") : postupdate::parentDir(path)),
          name(io::Path::fileName(path))
    {
    }
    Folder folder;
    std::string name;
};

} // namespace

namespace F2::old {

const std::string UpdateApplier::renameSuffix = UPDATE_FS_RENAME_SUFFIX;
const std::string UpdateApplier::removeSuffix = UPDATE_FS_REMOVE_SUFFIX;
const std::string UpdateApplier::rmDupSuffix = UPDATE_FS_RM_DUP_SUFFIX;


void UpdateApplier::repairAfterUpdate(const std::string& path)
{
    postupdate::repairDistributive(path);
}

void UpdateApplier::cleanUp(const std::string& root)
{
    const Folder folder(root);
    if (!folder.isOpen()) {
        GetLogger()->error("Can't open dir '{}': {}", root, io::posix::errorText(folder.error()));
        return;
    }
    cleanUpFolder(folder);
}

} // namespace F2::old

namespace postupdate {

using namespace F2::bundletree;

void repairDistributive(const std::string& /*path*/)
{
    repairDistributiveOsX();
}

void repairDistributiveOsX()
{
    auto path = F2::io::Path::bundle();
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (!endsWith(path, ".app")) {
        if (endsWith(path, "MacOS"))
            path = parentDir(path);
        if (endsWith(path, "Contents"))
            path = parentDir(path);
    }
    if (path.empty())
        return;
    // Only what lies below the install tree is repaired; the tree's own folder is never
    // renamed or removed from here.
    const Folder folder(path);
    if (!folder.isOpen()) {
        F2::GetLogger()->error("Error at process url '{}': '{}'", path, F2::io::posix::errorText(folder.error()));
        return;
    }
    repairFolder(folder);
}

void repair(const std::string& path)
{
    const Item item(path);
    if (!item.folder.isOpen() || item.name.empty())
        return;
    if (item.folder.kindOf(item.name) == Kind::Folder) {
        const Folder folder(item.folder, item.name);
        if (folder.isOpen())
            repairFolder(folder);
        else
            F2::GetLogger()->error("Error at process url '{}': '{}'", path, F2::io::posix::errorText(folder.error()));
    }
    repairEntry(item.folder, item.name);
}

void repairHelper(const std::string& path)
{
    const Item item(path);
    if (item.folder.isOpen() && !item.name.empty())
        repairEntry(item.folder, item.name);
}

bool removeFile(const std::string& path)
{
    const Item item(path);
    if (!item.folder.isOpen())
        return item.folder.error() == ENOENT;
    return item.folder.remove(item.name, RepairMessages);
}

bool renameFile(const std::string& source, const std::string& destination)
{
    const Item from(source);
    if (from.folder.isOpen() && parentDir(source) == parentDir(destination))
        return from.folder.replace(from.name, F2::io::Path::fileName(destination), RepairMessages);
    // Another folder: the plain rename, which replaces a file or an empty folder.
    if (::rename(source.c_str(), destination.c_str()) == 0)
        return true;
    const int error = errno;
    F2::GetLogger()->error("Couldn't rename file '{}' to '{}': {}", source, destination,
                           F2::io::posix::errorText(error));
    return false;
}

std::string removePostfixString(const std::string& path, const std::string& marker)
{
    if (marker.empty() || !endsWith(path, marker))
        return path;
    return path.substr(0, path.rfind(marker));
}

bool endsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string parentDir(const std::string& path)
{
    auto end = path.size();
    while (end > 1 && path[end - 1] == '/')
        --end;
    const auto slash = path.rfind('/', end - 1);
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool isFileExist(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

} // namespace postupdate
