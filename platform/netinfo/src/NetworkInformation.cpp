/*
 * Asks Qt's network information for the state of the connection and returns it as the int value of
 * a ConnectionKind.
 */
#include "netinfo/ConnectionType.h"

#include <QNetworkInformation>

// C linkage keeps the exported name unmangled, as the lookup by kConnectionKindCall needs.
extern "C" __attribute__((visibility("default"))) int vandrelConnectionKind()
{
    using vandrel::ConnectionKind;
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend())
        return int(ConnectionKind::Unknown);
    const QNetworkInformation *network = QNetworkInformation::instance();
    if (!network)
        return int(ConnectionKind::Unknown);
    // Tested before the medium, so a disconnected machine reports None whatever its adapter is.
    if (network->reachability() == QNetworkInformation::Reachability::Disconnected)
        return int(ConnectionKind::None);
    switch (network->transportMedium()) {
    case QNetworkInformation::TransportMedium::Ethernet:
    case QNetworkInformation::TransportMedium::WiFi: return int(ConnectionKind::Lan);
    case QNetworkInformation::TransportMedium::Cellular: return int(ConnectionKind::Modem);
    default: return int(ConnectionKind::Unknown);
    }
}
