#pragma once

#include <string>

#include "mv/io/StandardIODevice.h"

namespace F2::io {

// A file on disk. open()'s flag asks for an fsync before the descriptor is closed.
class FileDevice : public StandardIODevice {
public:
    // Permission bits of a file that open() creates, before the umask.
    static constexpr unsigned DefaultPermissions = 0644;
    static constexpr unsigned PrivatePermissions = 0600;

    FileDevice() = default;
    ~FileDevice() override;

    bool open(const std::string& path, OpenMode mode, bool syncOnClose = false) override;

    virtual std::int64_t size() const;
    virtual bool resize(std::int64_t length);

    std::string name() const override;
    bool isSequential() const override;
    bool seek(std::int64_t position) override;
    std::int64_t position() const override;
    // The whole file's size, not what is left after the position.
    std::int64_t availableBytes() override;

    // The path the system reports for the open descriptor; empty when closed.
    std::string path() const;
    void nativeClose();

    // Applies to files created by the next open(); the content of some files is private.
    void setCreatePermissions(unsigned permissions) { m_createPermissions = permissions; }

protected:
    std::int64_t readData(char* buffer, std::int64_t count) override;
    std::int64_t writeData(const char* data, std::int64_t count) override;
    std::int64_t peekData(char* buffer, std::int64_t count) override;
    void closeDevice() override;

private:
    bool m_syncOnClose = false;
    unsigned m_createPermissions = DefaultPermissions;
    std::string m_openedPath;
};

} // namespace F2::io
