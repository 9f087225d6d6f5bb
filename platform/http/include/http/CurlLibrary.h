// libcurl is opened the first time a transfer needs it, not when the program
// starts: with its TLS, Kerberos and LDAP libraries it would add a third to
// what the dynamic loader does before the main window can be built.
#pragma once

#include <QString>

namespace vandrel::http {

// The file libcurl is opened from (by default "libcurl.so.4", found as the
// dynamic loader finds libraries). A later transfer opens the named file
// afresh; one already running keeps the library it has.
void setCurlLibraryFile(const QString &fileName);
QString curlLibraryFile();

} // namespace vandrel::http
