/*
 * Makes uniquely named files for received documents inside a folder that only the current user can
 * enter. createReceiveFile() asks privateReceiveFolder() for the folder, which is made on first
 * use and then shared by the whole process under a mutex. It is made anew when the temporary
 * folder changes or the old one no longer passes the check.
 */
#include "http/ReceiveFile.h"

#include <QByteArray>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace vandrel::http {

namespace {

// The folder made by this process; removed at exit when it is empty.
struct PrivateFolder {
    QString tempFolder;
    QByteArray path;
    ~PrivateFolder()
    {
        if (!path.isEmpty())
            ::rmdir(path.constData());
    }
};

PrivateFolder &privateFolder()
{
    static PrivateFolder folder;
    return folder;
}

std::mutex &folderLock()
{
    static std::mutex lock;
    return lock;
}

QString systemError(const char *what)
{
    return QString::fromUtf8(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

// Still our own folder, not a link, not open to others.
bool stillPrivate(const QByteArray &path)
{
    // lstat() looks at a link itself, so a link to a folder fails the check. Mode 0700 passes,
    // while 0750 fails because 0750 & 0077 is 0050.
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & 0077) == 0;
}

} // namespace

QString privateReceiveFolder(const QString &tempFolder, QString *error)
{
    std::lock_guard<std::mutex> guard(folderLock());
    PrivateFolder &folder = privateFolder();
    if (!folder.path.isEmpty() && folder.tempFolder == tempFolder && stillPrivate(folder.path))
        return QString::fromLocal8Bit(folder.path);
    QByteArray pattern = (tempFolder.isEmpty() ? QStringLiteral("/tmp") : tempFolder).toLocal8Bit();
    while (pattern.endsWith('/') && pattern.size() > 1)
        pattern.chop(1);
    pattern += "/vandrel-web-XXXXXX";
    // mkdtemp() replaces the X characters in place and creates the folder with mode 0700.
    if (!::mkdtemp(pattern.data())) {
        if (error)
            *error = systemError("Cannot make a private folder for received files");
        return {};
    }
    // rmdir() removes only an empty folder, so files already received in the old one stay.
    if (!folder.path.isEmpty())
        ::rmdir(folder.path.constData());
    folder.path = pattern;
    folder.tempFolder = tempFolder;
    return QString::fromLocal8Bit(folder.path);
}

int createReceiveFile(const QString &tempFolder, const QString &baseName, QString &path, QString *error)
{
    const QString folder = privateReceiveFolder(tempFolder, error);
    if (folder.isEmpty())
        return -1;
    // Only the last part of the name is used, so a path in baseName cannot lead out of the folder.
    const QString name = QFileInfo(baseName).fileName().isEmpty() ? QStringLiteral("received.txt")
                                                                   : QFileInfo(baseName).fileName();
    const QFileInfo info(name);
    const QString suffix = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    // "report.tar.gz" becomes "report.tar-XXXXXX.gz". mkostemps() is told the suffix length in
    // bytes, here 3, so that it finds the X characters before it.
    QByteArray pattern = (folder + u'/' + info.completeBaseName() + QStringLiteral("-XXXXXX") + suffix).toLocal8Bit();
    const int descriptor =
        ::mkostemps(pattern.data(), int(suffix.toLocal8Bit().size()), O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        if (error)
            *error = systemError("Cannot make a file for the received document");
        return -1;
    }
    path = QString::fromLocal8Bit(pattern);
    // The caller owns the open descriptor and has to close it.
    return descriptor;
}

} // namespace vandrel::http
