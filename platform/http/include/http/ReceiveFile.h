// Files that receive documents from the web. They are made in a folder of
// this process's own (mode 0700) under the temporary folder, each with a
// unique name, created exclusively and never through a symbolic link, so
// that no other user can read, replace or redirect them.
#pragma once

#include <QString>

namespace vandrel::http {

// The private folder under tempFolder, made on first use; empty (with error)
// when it cannot be made.
QString privateReceiveFolder(const QString &tempFolder, QString *error = nullptr);

// Creates a new empty file (mode 0600) in the private folder, named after
// baseName ("ZNTOpenFromWeb.txt" gives "ZNTOpenFromWeb-k3Xa9Q.txt"), and
// returns its open descriptor (the caller closes it) with the path; -1 with
// error when it cannot be made.
int createReceiveFile(const QString &tempFolder, const QString &baseName, QString &path, QString *error = nullptr);

} // namespace vandrel::http
