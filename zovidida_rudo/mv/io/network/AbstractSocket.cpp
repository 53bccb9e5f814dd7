#include "mv/io/network/AbstractSocket.h"

#include <sys/socket.h>

namespace F2::io {

bool AbstractSocket::open(const std::string& name, OpenMode, bool)
{
    return connectToServer(name);
}

void AbstractSocket::disconnect()
{
    closeDevice();
}

int AbstractSocket::flagsForReceive() const
{
    return 0;
}

int AbstractSocket::flagsForTransmite() const
{
    return MSG_NOSIGNAL;
}

std::int64_t AbstractSocket::send(const std::string& text)
{
    return write(text.data(), static_cast<std::int64_t>(text.size()));
}

} // namespace F2::io
