#pragma once

#include <string>

// Markers the update service leaves at the end of item names in the install tree when an
// item could not take its place while the client was running.
inline constexpr const char* UPDATE_FS_REMOVE_SUFFIX = "__rm__";   // delete this item
inline constexpr const char* UPDATE_FS_RENAME_SUFFIX = "__rn__";   // this item replaces its base
inline constexpr const char* UPDATE_FS_RM_DUP_SUFFIX = "__rm_dup"; // delete this item and its base
inline constexpr const char* UPDATE_FS_TMP_SUFFIX = "__tmp__";     // repair pass: like "__rn__"

namespace F2::old {

// Finishes, at start-up, the work the update service left under marker names. Both passes run
// on the main thread before the application exists and only while no update is being
// applied; failures are logged and skipped, and a failed item keeps its marker for the next
// start.
//
// Names are used exactly as the folder lists them, links are never followed (a link is an
// item of its own), and no operation leaves the tree the pass was given.
class UpdateApplier {
public:
    static const std::string renameSuffix; // "__rn__"
    static const std::string removeSuffix; // "__rm__"
    static const std::string rmDupSuffix;  // "__rm_dup"

    // The repair pass over the running client's install tree; path is not used.
    static void repairAfterUpdate(const std::string& path);
    // The portable pass over everything below root (root itself is left as it is).
    static void cleanUp(const std::string& root);
};

} // namespace F2::old

namespace postupdate {

// Same as F2::old::UpdateApplier::repairAfterUpdate; path is not used.
void repairDistributive(const std::string& path);
// Finds the install tree of the running executable and repairs what is below it.
void repairDistributiveOsX();
// Repairs the item at path and, for a folder that is not a link, everything below it first.
void repair(const std::string& path);
// Applies the marker rules to the one item at path.
void repairHelper(const std::string& path);

// Removes the item (a folder with its content, a link as the link); a missing item is fine.
bool removeFile(const std::string& path);
// Gives source the name destination, replacing what is there.
bool renameFile(const std::string& source, const std::string& destination);

// path without its trailing marker (the last occurrence); path itself when it does not end so.
std::string removePostfixString(const std::string& path, const std::string& marker);
bool endsWith(const std::string& text, const std::string& suffix);
// path without its last component.
std::string parentDir(const std::string& path);
// Whether an item (of any kind, a dangling link included) exists at path.
bool isFileExist(const std::string& path);

} // namespace postupdate
