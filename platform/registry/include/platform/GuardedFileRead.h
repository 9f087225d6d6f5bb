// Reading a plain file whole when its size is bounded and it may be
// replaced by anything at all (a pipe, a device, a folder, a huge file).
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <sys/stat.h>

namespace vandrel {

struct GuardedFileRead {
    enum class Outcome {
        Read,       // bytes holds the file
        Missing,    // there is no such file
        Unreadable, // opening or reading it failed: error holds errno
        NotRegular, // a folder, pipe, device or socket
        Refused,    // the caller's check on owner and mode refused it
        TooLarge,   // larger than the bound, or grew past it while read
    };
    Outcome outcome = Outcome::Missing;
    int error = 0;
    QByteArray bytes;
};

// Opens the file without waiting, so that a pipe or device put in its place
// is passed by instead of read without end, and checks the file that was
// opened rather than its name: a regular file, accepted by accept (when
// given), of at most maxSize bytes, read to its end.
GuardedFileRead readGuardedFile(const QString &path, qint64 maxSize,
                                const std::function<bool(const struct stat &)> &accept = {});

} // namespace vandrel
