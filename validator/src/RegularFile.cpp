/*
 * Opens the path once and judges the open descriptor, not the path, so the file that was tested is
 * the one read even if the path is replaced meanwhile.
 */
#include "RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zntengine {

FileRead readRegularFile(const std::string &path, int64_t maxBytes, std::string &bytes)
{
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return FileRead::NotOpened;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return FileRead::NotRegular;
    }
    if (st.st_size > maxBytes) {
        ::close(fd);
        return FileRead::TooLarge;
    }
    bytes.resize(size_t(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += size_t(n);
    }
    ::close(fd);
    // The file may have shrunk since fstat; this cuts off the unfilled zero bytes. Growth is
    // ignored, so maxBytes still holds.
    bytes.resize(done);
    return FileRead::Read;
}

} // namespace zntengine
