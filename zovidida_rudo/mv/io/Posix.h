#pragma once

#include <spawn.h>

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

// File actions for posix_spawn that leave the child only descriptors 0, 1 and 2 (after any
// redirections added through get()), so no file, socket or pipe of this process reaches a
// helper program, whether or not it was opened with close-on-exec.
class SpawnFileActions {
public:
    SpawnFileActions() { posix_spawn_file_actions_init(&m_actions); }
    ~SpawnFileActions() { posix_spawn_file_actions_destroy(&m_actions); }
    SpawnFileActions(const SpawnFileActions&) = delete;
    SpawnFileActions& operator=(const SpawnFileActions&) = delete;

    // For redirections; call closeTheRest() after them.
    posix_spawn_file_actions_t* get() { return &m_actions; }
    // Adds the closing of every descriptor from 3 up; returns the actions for posix_spawn.
    posix_spawn_file_actions_t* closeTheRest()
    {
        posix_spawn_file_actions_addclosefrom_np(&m_actions, 3);
        return &m_actions;
    }

private:
    posix_spawn_file_actions_t m_actions;
};

inline std::string errorText(int error = errno)
{
    return std::strerror(error);
}

} // namespace F2::io::posix
