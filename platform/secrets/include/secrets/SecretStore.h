// Secrets of the program (stored web passwords, the proxy password) kept in
// the desktop's Secret Service. Nothing is ever written anywhere else: when no
// service answers, the secret is not stored and the caller tells the user
// (noServiceMessage()).
//
// Calls wait for the service in a local event loop, so a QCoreApplication
// must exist.
#pragma once

#include <QString>

namespace vandrel {

enum class SecretStatus {
    Ok,        // done
    NotFound,  // read or delete of a secret that is not stored
    NoService, // no Secret Service answered; nothing was stored
    Denied,    // the service refused (locked keyring, user said no)
    Failed,    // any other failure
};

struct SecretReadResult {
    SecretStatus status = SecretStatus::Failed;
    QString secret;
    QString error; // the service's own words, for the message shown
};

// The names under which the program keeps its secrets.
namespace SecretNames {
// The password history of the open-from-the-web dialog, one item for the
// whole list, named after the registry key that the list would otherwise use.
inline constexpr char16_t openFromWebPasswords[] =
    u"Software\\Orvane\\Vandrel Lite v6\\Editor\\OpenFromWebPasswords";
// The password of the proxy server.
inline constexpr char16_t proxyPassword[] = u"Software\\Orvane\\Vandrel Lite v6\\ProxyPassword";
} // namespace SecretNames

class SecretStore {
public:
    // service: the collection label the items are stored under.
    explicit SecretStore(QString service = QStringLiteral("Vandrel Lite"));

    SecretStatus write(const QString &name, const QString &secret, QString *error = nullptr);
    SecretReadResult read(const QString &name);
    // NotFound when nothing was stored under the name.
    SecretStatus remove(const QString &name, QString *error = nullptr);

    // What the user is told when a secret could not be kept.
    static QString noServiceMessage();

private:
    QString service_;
};

} // namespace vandrel
