/*
 * Replaces a file's content in one step, so that a reader sees either the old bytes or the new
 * ones. The bytes go to a temporary file beside the target, are flushed to the disk, and only then
 * does a rename put them under the target's name. Up to that rename a failure removes the
 * temporary file, leaves the target alone and describes itself in the error text. A process-wide
 * hook can make chosen steps fail on purpose.
 */
#include "documents/AtomicSave.h"

#include <QString>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace documents {
namespace {

std::function<int(SaveStep)> &injector() {
    static std::function<int(SaveStep)> value;
    return value;
}

// The hook's result is used as an errno value; 0, or no hook at all, lets the real step run.
int injected(SaveStep step) {
    return injector() ? injector()(step) : 0;
}

std::u16string u16(const QString &s) {
    return std::u16string(reinterpret_cast<const char16_t *>(s.utf16()), static_cast<size_t>(s.size()));
}

// Returns false in all cases, so a caller can fail and return in one statement. The text promises
// an unchanged file, so call it only before the rename has succeeded.
bool fail(std::u16string &error, const QString &what, int err, const std::string &path) {
    QString text = what;
    if (err != 0)
        text += QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(err));
    text += QStringLiteral(". The file \"") + QString::fromStdString(path) +
            QStringLiteral("\" on disk was not changed.");
    error = u16(text);
    return false;
}

// Follows symbolic links to the file that a save must replace.
std::string finalTarget(const std::string &path) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st{};
        // A name that does not exist also ends the walk, so saving through a dangling link creates
        // the file the link points to.
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        std::vector<char> buffer(PATH_MAX + 1);
        const ssize_t n = readlink(current.c_str(), buffer.data(), PATH_MAX);
        if (n <= 0)
            return current;
        std::string link(buffer.data(), static_cast<size_t>(n));
        // A relative link counts from the folder of the link itself: "/a/b/link" holding
        // "../c.txt" becomes "/a/b/../c.txt".
        if (link.front() != '/') {
            const auto slash = current.rfind('/');
            link = (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + link;
        }
        current = link;
    }
    return current;
}

} // namespace

void setSaveFaultInjector(std::function<int(SaveStep)> value) { injector() = std::move(value); }

bool saveFileAtomically(const std::string &path, const std::string &bytes, std::u16string &error) {
    error.clear();
    if (path.empty())
        return fail(error, QStringLiteral("No file name was given"), 0, path);
    const std::string target = finalTarget(path);
    const auto slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : (slash == 0 ? "/" : target.substr(0, slash));
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);

    mode_t mode = 0666;
    bool exists = false;
    struct stat st{};
    if (stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return fail(error, QStringLiteral("The target is not a regular file"), 0, path);
        exists = true;
        mode = st.st_mode & 07777;
        // A file marked read-only is not replaced, not even by a user whom
        // the system would let write it.
        if ((mode & 0222) == 0 || access(target.c_str(), W_OK) != 0)
            return fail(error, QStringLiteral("The file is read-only"), (mode & 0222) == 0 ? 0 : errno, path);
    } else {
        // The mask can be read only by setting it, hence the second call to put it back. With mask
        // 022 a new file gets 0644.
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }

    // Sharing the target's folder keeps both names on one file system, which rename needs.
    // mkostemp writes the final name over the X's in this string.
    std::string temporary = folder + "/." + name + ".XXXXXX";
    int fd = -1;
    if (int err = injected(SaveStep::CreateTemporary)) {
        return fail(error, QStringLiteral("Cannot create a file in the folder"), err, path);
    }
    fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(error, QStringLiteral("Cannot create a file in the folder"), errno, path);

    // The error code arrives by value, so close and unlink cannot overwrite the errno being
    // reported.
    auto abandon = [&](const QString &what, int err) {
        close(fd);
        unlink(temporary.c_str());
        return fail(error, what, err, path);
    };
    if (fchmod(fd, mode) != 0)
        return abandon(QStringLiteral("Cannot set the file's permissions"), errno);
    if (exists && geteuid() == 0)
        (void)!fchown(fd, st.st_uid, st.st_gid);

    size_t written = 0;
    // A write may take fewer bytes than asked: after 4 of 10, the next round offers the 6 from
    // offset 4.
    while (written < bytes.size()) {
        if (int err = injected(SaveStep::Write))
            return abandon(QStringLiteral("Cannot write the file"), err);
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return abandon(QStringLiteral("Cannot write the file"), errno);
        }
        written += static_cast<size_t>(n);
    }
    if (int err = injected(SaveStep::Sync))
        return abandon(QStringLiteral("Cannot write the file to the disk"), err);
    // Flushing must come before the rename, or a crash could leave the target's name on incomplete
    // data.
    if (fsync(fd) != 0)
        return abandon(QStringLiteral("Cannot write the file to the disk"), errno);
    // The descriptor is spent even if close fails, so abandon, which closes it again, must not be
    // used from here on.
    if (close(fd) != 0) {
        const int err = errno;
        unlink(temporary.c_str());
        return fail(error, QStringLiteral("Cannot write the file to the disk"), err, path);
    }
    if (int err = injected(SaveStep::Rename)) {
        unlink(temporary.c_str());
        return fail(error, QStringLiteral("Cannot replace the file"), err, path);
    }
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        const int err = errno;
        unlink(temporary.c_str());
        return fail(error, QStringLiteral("Cannot replace the file"), err, path);
    }
    // Flushing the folder makes the rename itself last through a crash. Its failure is ignored
    // because the file has already been replaced.
    const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}

} // namespace documents
