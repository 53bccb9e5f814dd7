#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "mv/io/ByteArray.h"
#include "mv/io/FileDevice.h"

namespace F2::io {

// Whole-file helpers. Failures give false, 0 or an empty value and one error line that
// names the path and the system's message.
class File {
public:
    using TimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::seconds>;

    // A device on which open(path, mode) was called, returned whether or not it opened.
    static std::unique_ptr<FileDevice> open(const std::string& path, IODevice::OpenMode mode);

    static bool isExists(const std::string& path);
    static bool isSymLink(const std::string& path);
    static std::string completeBaseName(const std::string& path);

    static ByteArray load(const std::string& path);
    // Exactly count bytes from offset, zero-filled past the end of the file.
    static ByteArray load(const std::string& path, std::int64_t offset, std::int64_t count);

    static bool create(const std::string& path);

    // Replaces the file's content atomically: the bytes go to a temporary file in the same
    // folder, which is synced and renamed over the old file, so a failure leaves the old
    // content. An existing file keeps its permission bits; a new one gets permissions
    // (before the umask). syncOnClose also syncs the folder after the rename.
    static bool save(const std::string& path, const ByteArray& bytes, bool syncOnClose = false,
                     unsigned permissions = FileDevice::DefaultPermissions);
    static bool save(const std::string& path, const char* data, std::int64_t length, bool syncOnClose = false,
                     unsigned permissions = FileDevice::DefaultPermissions);

    static bool append(const std::string& path, const ByteArray& bytes);
    static bool append(const std::string& path, const char* data, std::int64_t length);

    static bool rename(const std::string& from, const std::string& to);
    static bool remove(const std::string& path);
    // Removes the temporary files that saves interrupted by a crash or a kill left directly in
    // folder (a save never tears its file, but its temporary stays). Call it only while no
    // save into the folder can run. The number removed.
    static int removeSaveTemporaries(const std::string& folder);
    static bool applyAttributes(const std::string& from, const std::string& to);
    static std::int64_t size(const std::string& path);
    // Whole seconds; the clock's epoch when the file cannot be read.
    static TimePoint modificationTime(const std::string& path);

    // Copies data, permission bits and extended attributes into to (created when missing).
    static bool copy(const std::string& from, const std::string& to, bool overwrite);
    // Replaces to with a new 0644 file holding from's data and metadata, synced to disk.
    static bool copySync(const std::string& from, const std::string& to);

    // Removal and copy that insist: up to attempts retries spread over total.
    static bool dieFileDie(const std::string& path, int attempts, std::chrono::milliseconds total);
    static bool forceCopyFile(const std::string& from, const std::string& to, int attempts,
                              std::chrono::milliseconds total);
};

} // namespace F2::io
