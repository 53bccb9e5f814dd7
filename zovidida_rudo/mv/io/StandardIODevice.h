#pragma once

#include <functional>

#include "mv/io/IODevice.h"

namespace F2::io {

// Base of every device that stands on an operating-system descriptor.
class StandardIODevice : public IODevice {
public:
    StandardIODevice() = default;
    // Releases the handlers; the descriptor is the subclass's to close.
    ~StandardIODevice() override;

    int handle() const { return m_handle; }
    bool isOpen() const override { return m_handle != -1; }
    virtual bool setHandle(int descriptor);

    // Used only by the sockets: called by their poll thread.
    std::function<void()> readyReadHandler;
    std::function<void()> closedHandler;

protected:
    int m_handle = -1;
};

} // namespace F2::io
