/*
 * Decides whether this process becomes the listening instance or hands over to one already
 * running. start takes the folder lock, searches, and listens only when the search finds nothing;
 * the role it stores then governs handOver, which works only for a Secondary. listenAlongside
 * makes the process a Primary without searching.
 */
#include "instance/SingleInstance.h"

#include "instance/RuntimeFolder.h"

#include <QDeadlineTimer>
#include <QFile>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vandrel::instance {

namespace {

// An exclusive lock on "instances.lock" in the runtime folder, held while a
// start looks for a running instance and, finding none, starts listening.
class FolderLock {
public:
    // If the file cannot be opened or the lock is not gained in five seconds, fd_ stays or becomes
    // -1 and the start goes on without the lock.
    explicit FolderLock(const QString &folder)
    {
        const QByteArray path = QFile::encodeName(folder + QStringLiteral("/instances.lock"));
        fd_ = open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0)
            return;
        // Another start holds the lock only for a moment; one that hangs
        // must not stop this one for good.
        QDeadlineTimer deadline(5000);
        while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired()) {
                close(fd_);
                fd_ = -1;
                return;
            }
            const timespec pause{0, 5'000'000};
            nanosleep(&pause, nullptr);
        }
    }
    ~FolderLock()
    {
        if (fd_ >= 0) {
            flock(fd_, LOCK_UN);
            close(fd_);
        }
    }
    // A copy would unlock and close the same descriptor a second time.
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

private:
    int fd_ = -1;
};

} // namespace

SingleInstance::SingleInstance(std::optional<QString> msgWindowTitle)
    : title_(std::move(msgWindowTitle))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::caption() const
{
    return title_ ? *title_ : QString::fromUtf16(kDefaultCaption);
}

SingleInstance::Role SingleInstance::start(QString *error)
{
    folder_ = runtimeFolder(error);
    if (folder_.isEmpty())
        return role_ = Role::None;
    // Held until start returns, so the search and the listening form one step; without it, two
    // simultaneous starts could both find nothing and both become Primary.
    FolderLock lock(folder_);
    // Passes title_ and not caption(): without a title any running instance matches, not just one
    // with the default caption.
    running_ = findRunningInstance(folder_, title_);
    if (running_)
        return role_ = Role::Secondary;
    if (!listen(error))
        return role_ = Role::None;
    return role_ = Role::Primary;
}

HandOverResult SingleInstance::handOver(std::u16string_view line)
{
    if (role_ != Role::Secondary || !running_) {
        HandOverResult result;
        result.error = QStringLiteral("No running instance of Vandrel Lite to hand over to.");
        return result;
    }
    // The connection serves one attempt. It is released whatever the result, so a second call
    // reports that there is no running instance.
    HandOverResult result = sendCommandLine(*running_, line);
    running_.reset();
    return result;
}

bool SingleInstance::listenAlongside(QString *error)
{
    if (folder_.isEmpty()) {
        folder_ = runtimeFolder(error);
        if (folder_.isEmpty())
            return false;
    }
    // Given up before listening, so it is gone even if listening fails; role_ changes only on
    // success.
    running_.reset();
    if (!listen(error))
        return false;
    role_ = Role::Primary;
    return true;
}

bool SingleInstance::listen(QString *error)
{
    // The pid in the name lets several instances with the same caption listen side by side.
    return server_.listen(folder_ + QLatin1Char('/') + socketFileName(caption(), getpid()), error);
}

} // namespace vandrel::instance
