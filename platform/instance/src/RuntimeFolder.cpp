/*
 * Chooses the private folder that holds the instances' sockets, and builds and parses the socket
 * file names in it. runtimeFolder prefers a subfolder of XDG_RUNTIME_DIR and otherwise uses a
 * per-user folder below TMPDIR or /tmp; either is accepted only after isPrivateFolder has checked
 * it. socketFileName and parseSocketFileName must agree on the layout, since a client finds
 * servers by parsing names that other processes built.
 */
#include "instance/RuntimeFolder.h"

#include "SystemError.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace vandrel::instance {

namespace {

// True when path is a real folder owned by the user that group and others
// cannot enter; *why names the first thing wrong.
bool isPrivateFolder(const QByteArray &path, QString *why)
{
    // lstat keeps a symbolic link from passing as the folder it points to.
    struct stat st {};
    if (lstat(path.constData(), &st) != 0) {
        *why = systemError(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        *why = QStringLiteral("it is not a folder");
        return false;
    }
    if (st.st_uid != geteuid()) {
        *why = QStringLiteral("it belongs to another user");
        return false;
    }
    // The mask covers all group and other bits: 0700 passes, while 0750 leaves 050 and is refused.
    if ((st.st_mode & 077) != 0) {
        *why = QStringLiteral("other users have access to it");
        return false;
    }
    return true;
}

// Makes the folder (mode 0700) unless it exists, then checks it.
bool ensurePrivateFolder(const QByteArray &path, QString *why)
{
    // A folder that already exists is no failure here, but it may have been made by anyone, hence
    // the same check for old and new ones.
    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        *why = systemError(errno);
        return false;
    }
    return isPrivateFolder(path, why);
}

// A relative value counts as unset. Trailing slashes are cut, so "/run/x//" gives "/run/x", while
// a lone "/" stays.
QByteArray environmentFolder(const char *name)
{
    const char *value = std::getenv(name);
    if (!value || value[0] != '/')
        return {};
    QByteArray path(value);
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

} // namespace

QString runtimeFolder(QString *error)
{
    QString why;
    const QByteArray runtime = environmentFolder("XDG_RUNTIME_DIR");
    // An unset or unsuitable XDG_RUNTIME_DIR leads to the temporary folder. Once it is accepted,
    // though, trouble with its "vandrel" subfolder is an error and not a reason to fall back.
    if (!runtime.isEmpty() && isPrivateFolder(runtime, &why)) {
        const QByteArray folder = runtime + "/vandrel";
        if (ensurePrivateFolder(folder, &why))
            return QFile::decodeName(folder);
        if (error)
            *error = QStringLiteral("The folder for running instances \"%1\" cannot be used: %2.")
                         .arg(QFile::decodeName(folder), why);
        return {};
    }

    QByteArray temp = environmentFolder("TMPDIR");
    if (temp.isEmpty())
        temp = "/tmp";
    // The temporary folder may be shared, so the user id in the name keeps the users' folders
    // apart.
    const QByteArray folder = temp + "/vandrel-runtime-" + QByteArray::number(geteuid());
    if (ensurePrivateFolder(folder, &why))
        return QFile::decodeName(folder);
    if (error)
        *error = QStringLiteral("The folder for running instances \"%1\" cannot be used: %2.")
                     .arg(QFile::decodeName(folder), why);
    return {};
}

// The first 16 of SHA-1's 40 hexadecimal digits give a name part of fixed length, whatever the
// caption's length or characters.
QString captionHash(const QString &caption)
{
    const QByteArray digest =
        QCryptographicHash::hash(caption.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QString::fromLatin1(digest.left(16));
}

QString socketFileName(const QString &caption, qint64 pid)
{
    return QStringLiteral("msgwin-") + captionHash(caption) + QLatin1Char('-') +
           QString::number(pid) + QStringLiteral(".sock");
}

std::optional<SocketFileName> parseSocketFileName(const QString &fileName)
{
    static const QString prefix = QStringLiteral("msgwin-");
    static const QString suffix = QStringLiteral(".sock");
    if (!fileName.startsWith(prefix) || !fileName.endsWith(suffix))
        return std::nullopt;
    const QString middle = fileName.mid(prefix.size(), fileName.size() - prefix.size() - suffix.size());
    // The shortest middle part is 16 hash digits, a dash and one pid digit, 18 characters in all.
    if (middle.size() < 18 || middle.at(16) != QLatin1Char('-'))
        return std::nullopt;
    SocketFileName parsed;
    parsed.hash = middle.left(16);
    for (QChar c : parsed.hash) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
              (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return std::nullopt;
    }
    // Checking the digits first rules out a sign, and a pid of 0 is refused below; the client
    // passes the pid to kill, where 0 and negative numbers stand for process groups.
    const QString digits = middle.mid(17);
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    parsed.pid = digits.toLongLong(&ok);
    if (!ok || parsed.pid <= 0 || digits.size() > 10)
        return std::nullopt;
    return parsed;
}

} // namespace vandrel::instance
