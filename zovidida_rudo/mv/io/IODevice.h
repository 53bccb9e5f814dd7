#pragma once

#include <cstdint>
#include <string>

#include "mv/arch/BitFlags.h"
#include "mv/io/ByteArray.h"

namespace F2::io {

// A byte device: one interface for reading, writing, peeking and seeking over files,
// in-memory files, pipes and sockets. A device has no lock; one thread uses it at a time.
class IODevice {
public:
    enum OpenModeFlag : std::uint32_t {
        NotOpen = 0,
        Read = 2,
        Write = 4,
        Append = 8,   // create when missing and write at the end
        Truncate = 16 // create when missing and cut to length 0
    };
    using OpenMode = BitFlags<OpenModeFlag>;

    IODevice() = default;
    IODevice(const IODevice&) = delete;
    IODevice& operator=(const IODevice&) = delete;
    virtual ~IODevice() = default;

    virtual bool open(const std::string& name, OpenMode mode, bool flag = false) = 0;
    virtual bool isOpen() const = 0;
    virtual void close();

    virtual std::int64_t write(const ByteArray& bytes);
    virtual std::int64_t write(const char* data, std::int64_t length);

    virtual ByteArray readAll();
    // Exactly count bytes, zero-filled past what the device delivered.
    virtual ByteArray read(std::int64_t count);
    virtual std::int64_t read(char* buffer, std::int64_t count);

    virtual std::int64_t availableBytes();

    virtual std::int64_t peek(char* buffer, std::int64_t count);
    virtual ByteArray peekAll();
    virtual ByteArray peek(std::int64_t count);

    virtual std::string name() const;
    virtual bool isSequential() const;
    virtual bool seek(std::int64_t position);
    virtual std::int64_t position() const;
    virtual OpenMode openMode() const;

    void setName(const std::string& name) { m_name = name; }
    void setOpenMode(OpenMode mode) { m_openMode = mode; }

    // Logs "IO error: <text>: <strerror(errno)>" and returns false.
    static bool fail(const std::string& text);

protected:
    virtual std::int64_t readData(char* buffer, std::int64_t count) = 0;
    virtual std::int64_t writeData(const char* data, std::int64_t count) = 0;
    virtual std::int64_t peekData(char* buffer, std::int64_t count);
    virtual void closeDevice() = 0;

private:
    std::string m_name;
    OpenMode m_openMode;
};

F2_DECLARE_BITFLAGS_OPERATORS(IODevice::OpenModeFlag)

} // namespace F2::io
