/*
 * Names the connection type by asking a separately loaded module, so that the program still runs
 * when the module cannot be loaded. Every failure on the way ends in "Unknown" with a warning in
 * the log, not in an error for the caller.
 */
#include "netinfo/ConnectionType.h"

#include "platform/LateLibrary.h"

#include <QLibrary>
#include <QtGlobal>

namespace vandrel {

std::u16string connectionKindName(ConnectionKind kind)
{
    switch (kind) {
    case ConnectionKind::None: return u"None";
    case ConnectionKind::Lan: return u"LAN";
    case ConnectionKind::Modem: return u"Modem";
    case ConnectionKind::Unknown: break;
    }
    return u"Unknown";
}

std::u16string connectionType(const QString &programFolder)
{
    // Loaded once; later loads find it loaded (it is never unloaded).
    QLibrary module(programFolder + QLatin1Char('/') + QLatin1String(kNetworkInfoModule));
    // Stays null when loading or binding fails, which is what selects Unknown below.
    int (*call)() = nullptr;
    QString missing;
    if (!module.load())
        qWarning("The network-information module could not be loaded (%s); the connection type is Unknown.",
                 qUtf8Printable(module.errorString()));
    else if (!bindLibraryCall(module, kConnectionKindCall, call, missing))
        qWarning("The network-information module %s has no %s; the connection type is Unknown.",
                 qUtf8Printable(module.fileName()), qUtf8Printable(missing));
    // The answer arrives as a plain int, so its range is checked before the cast: 2 gives "LAN", 7
    // gives "Unknown".
    const int kind = call ? call() : int(ConnectionKind::Unknown);
    return kind >= 0 && kind <= int(ConnectionKind::Modem) ? connectionKindName(static_cast<ConnectionKind>(kind))
                                                           : connectionKindName(ConnectionKind::Unknown);
}

} // namespace vandrel
