#pragma once

#include <vector>

#include "mv/io/FileDevice.h"

namespace F2::io {

// A growable file held in memory; it never has a descriptor. The content lives while the
// device is open and is discarded on close.
class MemoryFileDevice : public FileDevice {
public:
    MemoryFileDevice() = default;
    ~MemoryFileDevice() override = default;

    // Needs Write in mode; the flag is not used.
    bool open(const std::string& name, OpenMode mode, bool flag = false) override;
    bool isOpen() const override;
    bool setHandle(int descriptor) override;

    std::int64_t size() const override;
    bool resize(std::int64_t length) override;

    std::string name() const override;
    bool isSequential() const override;
    bool seek(std::int64_t position) override;
    std::int64_t position() const override;
    std::int64_t availableBytes() override;

protected:
    std::int64_t readData(char* buffer, std::int64_t count) override;
    std::int64_t writeData(const char* data, std::int64_t count) override;
    std::int64_t peekData(char* buffer, std::int64_t count) override;
    void closeDevice() override;

private:
    std::string m_memoryName;
    std::vector<char> m_content;
    std::int64_t m_position = 0;
    bool m_open = false;
};

} // namespace F2::io
