#pragma once

#include <cstdint>
#include <string>

#include "mv/io/StandardIODevice.h"

namespace F2::io {

// A connected stream socket seen as a byte device. open() connects to the named server.
class AbstractSocket : public StandardIODevice {
public:
    bool open(const std::string& name, OpenMode mode, bool flag = false) override;

    virtual void disconnect();
    virtual bool connectToServer(const std::string& path) = 0;
    virtual int flagsForReceive() const;
    // MSG_NOSIGNAL: a peer that went away makes the write fail instead of raising SIGPIPE.
    virtual int flagsForTransmite() const;

    // Writes every byte of the text; -1 when the socket is not open or the write failed.
    std::int64_t send(const std::string& text);
};

} // namespace F2::io
