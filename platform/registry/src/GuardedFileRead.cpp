/*
 * Reads a whole file into memory, but only once the opened descriptor has passed its checks: a
 * regular file, accepted by the caller's test, no larger than the bound. Checks and reads share
 * that one descriptor, so a file put at the same path meanwhile cannot take the place of the
 * checked one. Each early exit goes through one helper, which drops bytes already read.
 */
#include "platform/GuardedFileRead.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace vandrel {

GuardedFileRead readGuardedFile(const QString &path, qint64 maxSize,
                                const std::function<bool(const struct stat &)> &accept)
{
    GuardedFileRead read;
    auto fail = [&](GuardedFileRead::Outcome outcome, int error = 0) {
        read.outcome = outcome;
        read.error = error;
        read.bytes.clear();
        return read;
    };
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer; the regular-file check
    // below then turns it away. O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT ? fail(GuardedFileRead::Outcome::Missing)
                               : fail(GuardedFileRead::Outcome::Unreadable, errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return fail(GuardedFileRead::Outcome::Unreadable, errno);
    if (!S_ISREG(info.st_mode))
        return fail(GuardedFileRead::Outcome::NotRegular);
    if (accept && !accept(info))
        return fail(GuardedFileRead::Outcome::Refused);
    if (info.st_size > maxSize)
        return fail(GuardedFileRead::Outcome::TooLarge);

    // Room for one more than its size: a file that grows meanwhile is read
    // on, up to one past the bound.
    read.bytes.resize(qsizetype(info.st_size) + 1);
    qsizetype have = 0;
    for (;;) {
        // A 10-byte file has 11 bytes of room: one read takes 10, the next returns 0 and the loop
        // ends without growing. Only a file that grew fills the buffer.
        if (have == read.bytes.size()) {
            if (have > maxSize)
                return fail(GuardedFileRead::Outcome::TooLarge);
            read.bytes.resize(qsizetype(std::min<qint64>(qint64(have) * 2, maxSize + 1)));
        }
        const ssize_t got = ::read(fd, read.bytes.data() + have, size_t(read.bytes.size() - have));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return fail(GuardedFileRead::Outcome::Unreadable, errno);
        if (got == 0)
            break;
        have += got;
    }
    if (have > maxSize)
        return fail(GuardedFileRead::Outcome::TooLarge);
    read.bytes.truncate(have);
    read.outcome = GuardedFileRead::Outcome::Read;
    return read;
}

} // namespace vandrel
