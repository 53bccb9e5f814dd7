#include "mv/io/Posix.h"

#include <unistd.h>

namespace F2::io::posix {

int closeDescriptor(int fd)
{
    if (fd < 0)
        return 0;
    // Linux releases the descriptor even when close reports EINTR; calling close again could
    // close a descriptor that another thread has just been given.
    const int result = ::close(fd);
    return result == -1 && errno == EINTR ? 0 : result;
}

} // namespace F2::io::posix
