#pragma once

#include <memory>

#include "mv/io/StandardIODevice.h"

namespace F2::io {

// An anonymous pipe; the poll loop is woken by writing to it. Its own descriptor stays -1:
// the two ends are readChannel() and writeChannel().
class Pipe : public StandardIODevice {
public:
    Pipe(int readEnd, int writeEnd);
    ~Pipe() override;

    // Both ends close-on-exec and non-blocking; null when the system refuses a pipe.
    static std::unique_ptr<Pipe> createPipe();

    bool open(const std::string& name, OpenMode mode, bool flag = false) override;
    bool isOpen() const override;

    int readChannel() const { return m_readEnd; }
    int writeChannel() const { return m_writeEnd; }

    void closePipe();
    // Drains the read end; returns the number of bytes thrown away.
    std::int64_t clean();

protected:
    std::int64_t readData(char* buffer, std::int64_t count) override;
    std::int64_t writeData(const char* data, std::int64_t count) override;
    void closeDevice() override;

private:
    int m_readEnd = -1;
    int m_writeEnd = -1;
};

} // namespace F2::io
