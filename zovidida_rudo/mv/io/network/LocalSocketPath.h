#pragma once

#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>

#include <string>

namespace F2::io::localsocket {

// Local sockets live in a directory only their user can enter (mode 0700, owned by the
// effective uid): $XDG_RUNTIME_DIR when it passes that test, else /tmp/kestrel-<uid>,
// created on demand. Another local user can neither reach a listening socket there nor
// put a socket of their own in its place.

// The per-user directory, created when missing; empty (and one error line) when no
// directory passes the test.
std::string runtimeDirectory();
// The same choice with its inputs given: the value of $XDG_RUNTIME_DIR (null when unset),
// the folder under which kestrel-<uid> is made, and the uid that must own the result.
std::string runtimeDirectoryFor(const char* xdgRuntimeDir, const std::string& fallbackRoot, uid_t uid);

// Full path of the socket `name` (a plain file name) in the per-user directory; empty when
// the name is not a plain file name, no directory qualifies, or the path is too long for
// a socket address.
std::string userSocketPath(const std::string& name);

// True when `path` is a directory (not a link to one) owned by `uid` that no other user
// may enter or write.
bool isPrivateDirectory(const std::string& path, uid_t uid);

// Fills a Unix-domain address; false when the path is empty, holds a NUL byte or does not
// fit the address's path field with its terminating zero.
bool makeAddress(const std::string& path, sockaddr_un& address, socklen_t& length);

// The uid of the process at the other end of a connected Unix-domain socket.
bool peerUid(int fd, uid_t& uid);
// True when the peer's uid is `expectedUid`; false also when it cannot be read.
bool isPeerAllowed(int fd, uid_t expectedUid);

} // namespace F2::io::localsocket
