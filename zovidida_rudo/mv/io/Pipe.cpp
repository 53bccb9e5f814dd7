#include "mv/io/Pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include "mv/io/Posix.h"

namespace F2::io {

Pipe::Pipe(int readEnd, int writeEnd) : m_readEnd(readEnd), m_writeEnd(writeEnd) {}

Pipe::~Pipe()
{
    if (isOpen())
        closePipe();
}

std::unique_ptr<Pipe> Pipe::createPipe()
{
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return nullptr;
    return std::make_unique<Pipe>(ends[0], ends[1]);
}

bool Pipe::open(const std::string&, OpenMode, bool)
{
    return true;
}

bool Pipe::isOpen() const
{
    return m_readEnd != -1 && m_writeEnd != -1;
}

std::int64_t Pipe::readData(char* buffer, std::int64_t count)
{
    if (count < 0)
        return -1;
    return posix::retry([&] { return ::read(m_readEnd, buffer, static_cast<size_t>(count)); });
}

std::int64_t Pipe::writeData(const char* data, std::int64_t count)
{
    if (count < 0)
        return -1;
    return posix::retry([&] { return ::write(m_writeEnd, data, static_cast<size_t>(count)); });
}

void Pipe::closeDevice()
{
    closePipe();
}

void Pipe::closePipe()
{
    posix::closeDescriptor(m_readEnd);
    posix::closeDescriptor(m_writeEnd);
    m_readEnd = -1;
    m_writeEnd = -1;
}

std::int64_t Pipe::clean()
{
    std::int64_t drained = 0;
    char buffer[512];
    for (;;) {
        const auto got = posix::retry([&] { return ::read(m_readEnd, buffer, sizeof(buffer)); });
        if (got <= 0)
            break;
        drained += got;
    }
    return drained;
}

} // namespace F2::io
