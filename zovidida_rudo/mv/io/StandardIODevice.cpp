#include "mv/io/StandardIODevice.h"

namespace F2::io {

StandardIODevice::~StandardIODevice()
{
    readyReadHandler = nullptr;
    closedHandler = nullptr;
}

bool StandardIODevice::setHandle(int descriptor)
{
    m_handle = descriptor;
    return true;
}

} // namespace F2::io
