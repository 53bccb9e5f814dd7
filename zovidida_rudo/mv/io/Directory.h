#pragma once

#include <functional>
#include <string>
#include <vector>

namespace F2::io {

// Directory operations: existence, creation with parents, listing, recursive walks, tree
// copies that keep symbolic links, and clean-up. Failures give false or an empty value and
// one error line with the path and the system's message.
class Directory {
public:
    using Callback = std::function<void(const std::string& path)>;

    // The normalised working directory.
    Directory();
    explicit Directory(const std::string& path);

    bool isRoot() const;
    bool isExists() const;
    // The whole path.
    std::string name() const;
    std::vector<std::string> list() const;
    std::string cd(const std::string& path) const;
    std::string parentDirectory() const;
    // One level below this directory; the directory itself must exist.
    bool create(const std::string& name) const;
    bool rename(const std::string& newPath);

    static bool isRoot(const std::string& path);
    static bool isExists(const std::string& path);
    static bool isDirectory(const std::string& path);
    // Every entry the system gives, "." and ".." included, in the system's order. The filter
    // is not used.
    static std::vector<std::string> list(const std::string& path, const std::string& filter = std::string());
    static bool make(const std::string& path);
    static bool createDirectories(const std::string& path);
    static bool rename(const std::string& from, const std::string& to);
    static bool remove(const std::string& path);

    // Depth first, a directory reported before its contents. With linksAsFiles a symbolic
    // link is always handed to onFile and never entered. A directory met a second time
    // (through links) is reported but not entered again, so link cycles end.
    static void walk(const std::string& path, const Callback& onFile, const Callback& onDirectory, bool linksAsFiles);
    // The same walk, following links to directories.
    static void observeFolders(const std::string& path, const Callback& onFile, const Callback& onDirectory);

    // Copies the tree under from into to; links are recreated, not followed.
    static bool copy(const std::string& from, const std::string& to, bool sync);
    // Removes everything below path except the file whose joined path equals keep. Links are
    // removed, never entered; a path that is itself a link is refused.
    static bool cleanup(const std::string& path, const std::string& keep);
    // Removes a folder with its content; a link to a folder is unlinked, its target kept.
    static bool deleteIfExists(const std::string& path);

    // A folder a program may fill and empty as its own: path is created (with parents) when
    // missing; then it must be a real folder, not a symbolic link, owned by this user.
    // Write access for group and others is taken away. False with one error line otherwise.
    static bool makePrivate(const std::string& path);

private:
    std::string m_path;
};

// The text without leading and trailing white space.
std::string trimmed(const std::string& text);
// Two leading backslashes, then no further backslash, or only white space after the next one.
bool isUncPath(const std::string& text);

} // namespace F2::io
