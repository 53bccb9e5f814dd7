#include "updater/update-service/updater/UpdateServiceSocket.h"

#include "mv/io/network/LocalSocketPath.h"

std::string UpdateServiceSocket::path()
{
    return F2::io::localsocket::userSocketPath(Name);
}
