#include "netinfo/ConnectionType.h"

#include <QLibrary>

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
    using Call = int (*)();
    // Loaded once; later loads find it loaded (it is never unloaded).
    QLibrary module(programFolder + QLatin1Char('/') + QLatin1String(kNetworkInfoModule));
    const auto call = module.load() ? reinterpret_cast<Call>(module.resolve(kConnectionKindCall)) : nullptr;
    const int kind = call ? call() : int(ConnectionKind::Unknown);
    return kind >= 0 && kind <= int(ConnectionKind::Modem) ? connectionKindName(static_cast<ConnectionKind>(kind))
                                                           : connectionKindName(ConnectionKind::Unknown);
}

} // namespace vandrel
