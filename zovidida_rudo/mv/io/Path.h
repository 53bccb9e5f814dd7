#pragma once

#include <string>
#include <string_view>

namespace F2::io {

// Path texts: UTF-8 with "/" as separator. Stateless; never fails.
class Path {
public:
    // Drops leading white space and collapses separator runs; trailing white space stays.
    static std::string normalizePath(const std::string& path);
    // The normalised path up to and including its last "/"; "/" for the root.
    static std::string parentPath(const std::string& path);
    static std::string parentPathWithoutTrailingSlash(const std::string& path);
    static std::string fileName(const std::string& path);
    // The part of path after the first occurrence of base in it, without a leading "/".
    static std::string relativePath(const std::string& base, const std::string& path);
    static std::string absolutePath(const std::string& path);
    static std::string currentPath();
    static std::string repairPathSlashes(const std::string& path);
    static std::string normalizeWindowsPath(const std::string& path);
    // The path cut after its ".app" (any letter case), e.g. '/A/App.APP/Contents' -> '/A/App.app'.
    static std::string bundlePath(const std::string& path);

    // Install-tree facts, found from the running executable: the bundle is the folder before
    // "/Contents/MacOS/" when the executable lives in such a tree, else the executable's folder.
    static std::string bundle();
    static std::string executablePath();
    // Where the user's applications are registered: $XDG_DATA_HOME/applications.
    static std::string applicationPath();
    static std::string currentUserHomePath();
    // $TMPDIR, else "/tmp".
    static std::string temporaryPath();

    // base + "/" + part, with no "/" added when base is empty or already ends with one.
    template <typename Base, typename Part>
    static std::string makePath(const Base& base, const Part& part)
    {
        std::string result(base);
        const std::string_view tail(part);
        if (!result.empty() && result.back() != '/')
            result += '/';
        result += tail;
        return result;
    }

    template <typename Base, typename First, typename... Rest>
    static std::string makePath(const Base& base, const First& first, const Rest&... rest)
    {
        return makePath(base, makePath(first, rest...));
    }
};

// The user's cache folder: $XDG_CACHE_HOME, else ~/.cache.
std::string osxCacheDirectory();

} // namespace F2::io
