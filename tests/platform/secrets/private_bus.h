// A private D-Bus session bus for one test program, started from a config
// with no other services. With withKeyring, the bus activates a real
// gnome-keyring-daemon (login keyring unlocked, keyrings in a temporary
// folder) as the Secret Service on first use. The bus process is ended when
// the object goes away; the keyring daemon leaves with its bus.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class PrivateBus {
public:
    explicit PrivateBus(bool withKeyring);
    ~PrivateBus();
    bool started() const { return !address_.isEmpty(); }
    const QString &address() const { return address_; }
    QString error() const { return error_; }

private:
    QTemporaryDir dir_;
    QProcess bus_;
    QString address_;
    QString error_;
};
