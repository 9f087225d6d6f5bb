// Who is at the other end of a local socket.
#pragma once

#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace vandrel::instance {

// The user id of the process at the other end of the connected socket
// (SO_PEERCRED); nothing when the system cannot tell.
inline std::optional<uid_t> peerUser(int fd)
{
    struct ucred cred {};
    socklen_t length = sizeof cred;
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof cred)
        return std::nullopt;
    return cred.uid;
}

} // namespace vandrel::instance
