#pragma once

#include <cerrno>
#include <cstring>
#include <string>

namespace F2::io::posix {

// Repeats a system call while it fails with EINTR and returns its last result.
template <typename Call>
auto retry(Call&& call) -> decltype(call())
{
    decltype(call()) result;
    do {
        result = call();
    } while (result == -1 && errno == EINTR);
    return result;
}

// Closes a descriptor once; an interrupted close counts as done (see Posix.cpp).
int closeDescriptor(int fd);

inline std::string errorText(int error = errno)
{
    return std::strerror(error);
}

} // namespace F2::io::posix
