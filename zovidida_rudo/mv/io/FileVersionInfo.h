#pragma once

#include <memory>
#include <set>
#include <string>

#include "mv/system/PlatformStrings.h"

namespace F2::io {

// Version and location facts of an application bundle: a folder "<Name>.app" holding
// Contents/Info.plist and Contents/MacOS/<executable>.
class FileVersionInfo {
public:
    // path: the bundle folder, or any path inside its "/Contents/MacOS/" folder.
    explicit FileVersionInfo(const std::string& path);
    FileVersionInfo(const FileVersionInfo& other);
    FileVersionInfo& operator=(const FileVersionInfo& other);
    ~FileVersionInfo();

    std::string productVersion() const;
    std::string fileVersion() const;
    std::string productName() const;
    std::string bundleName() const;
    std::string applicationDirectory() const;
    std::string executablePath() const;
    std::string executableName() const;
    std::string packagePath() const;

    const std::string& path() const { return m_path; }

    // Installed copies known for bundleIdentifier: the bundle folders of the programs named
    // by the Exec line of every desktop entry, in the XDG data folders' "applications",
    // whose "X-Bundle-Identifier" line matches.
    static std::set<std::string> locations(const std::string& bundleIdentifier);

private:
    class Private;

    std::string m_path;
    std::unique_ptr<Private> d;
};

// The string's UTF-8 text; empty for a null string.
std::string stringRefToStdString(const SystemString* string);

} // namespace F2::io
