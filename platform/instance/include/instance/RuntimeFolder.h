// Where running instances find each other: a private folder of the user's
// own, and the names of the sockets in it.
#pragma once

#include <QString>
#include <optional>

namespace vandrel::instance {

// The caption of the message window when the command line names none.
inline constexpr char16_t kDefaultCaption[] = u"ZNT Editor Message Window";

// The private folder for instance sockets and lock files: "vandrel" inside
// $XDG_RUNTIME_DIR when that folder is the user's own and closed to others,
// else "vandrel-runtime-<uid>" in the temporary folder ($TMPDIR, else /tmp).
// The folder is made with mode 0700 when missing. An existing one is used
// only when it is a real folder (no symbolic link) owned by the user with no
// access for group or others; otherwise the result is empty and *error says
// why.
QString runtimeFolder(QString *error);

// The first 16 hex digits of the SHA-1 of the caption's UTF-8 bytes: socket
// names carry this, never the caption itself.
QString captionHash(const QString &caption);

// "msgwin-<hash>-<pid>.sock": one socket per instance, so that instances
// started on purpose beside a running one can listen side by side.
QString socketFileName(const QString &caption, qint64 pid);

struct SocketFileName {
    QString hash;
    qint64 pid = 0;
};
// Reads a name made by socketFileName; nothing for any other name.
std::optional<SocketFileName> parseSocketFileName(const QString &fileName);

} // namespace vandrel::instance
