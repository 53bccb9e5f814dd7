#pragma once

#include <string>
#include <vector>

// Item operations on one folder of the install tree, by entry name relative to an open
// descriptor of that folder. Nothing here follows a symbolic link: a link is an item of its
// own (removed or renamed as the link), and folders are opened with O_NOFOLLOW, so every
// change lands inside the tree that was opened even when its content is hostile.
namespace F2::bundletree {

// The messages a pass logs for its item operations; each takes the path(s) and the system text.
struct Messages {
    const char* removeFile;   // {path} {error}
    const char* removeFolder; // {path} {error}
    const char* rename;       // {from} {to} {error}
};

// Message set of the portable clean-up pass (the file helpers' wording).
extern const Messages CleanUpMessages;
// Message set of the start-up repair pass.
extern const Messages RepairMessages;

enum class Kind { Missing, Folder, Other };

// An open folder; closes its descriptor when destroyed.
class Folder {
public:
    // Opens path itself (following a link there: the caller chose it).
    explicit Folder(const std::string& path);
    // Opens the entry name of parent, refusing a link.
    Folder(const Folder& parent, const std::string& name);
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int error() const { return m_error; }
    const std::string& path() const { return m_path; }
    std::string pathOf(const std::string& name) const;

    // Entry names except "." and ".."; empty (and error() set) when unreadable.
    std::vector<std::string> entries() const;
    Kind kindOf(const std::string& name) const;

    // Removes the entry, a folder with its whole content; a missing entry counts as done and
    // logs nothing. Each failed removal is logged once.
    bool remove(const std::string& name, const Messages& messages) const;
    // Gives from the name to: one rename, which replaces a file atomically. When the rename
    // cannot replace what is there (a folder, or an item of the other kind), the old item is
    // removed first and the rename made again.
    bool replace(const std::string& from, const std::string& to, const Messages& messages) const;

private:
    int m_fd = -1;
    mutable int m_error = 0;
    std::string m_path;
};

} // namespace F2::bundletree
