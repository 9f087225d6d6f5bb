/*
 * Stores, reads and deletes secrets through QtKeychain, making its asynchronous jobs look like
 * plain calls. Each operation sets up a job for the store's service label and the given name, then
 * hands it to runJob(), which waits for the end and maps the library's error to a SecretStatus.
 * Other events are still handled during the wait, so the program's own code can run before the
 * call returns.
 */
#include "secrets/SecretStore.h"

#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QEventLoop>

namespace vandrel {

namespace {

SecretStatus statusOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError: return SecretStatus::Ok;
    case QKeychain::EntryNotFound: return SecretStatus::NotFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented: return SecretStatus::NoService;
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied: return SecretStatus::Denied;
    case QKeychain::CouldNotDeleteEntry:
    case QKeychain::OtherError: break;
    }
    return SecretStatus::Failed;
}

// Runs the job to its end and gives its status. Secrets are never kept in a
// plain-text fallback.
SecretStatus runJob(QKeychain::Job &job, QString *error)
{
    // The job is a local variable of the caller and is still read after it finishes, so it must
    // not delete itself.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    // Connected before the start, so that the finish cannot be missed and leave the loop waiting.
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
    SecretStatus status = statusOf(job.error());
    // A session bus without a Secret Service, or no session bus at all, shows
    // up as a generic failure of the D-Bus call.
    if (status == SecretStatus::Failed) {
        // Only the message text tells these cases apart. A text that matches none of them stays
        // Failed.
        const QString text = job.errorString();
        if (text.contains(QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")) ||
            text.contains(QLatin1String("org.freedesktop.secrets")) ||
            text.contains(QLatin1String("DBUS_SESSION_BUS_ADDRESS")) ||
            text.contains(QLatin1String("Cannot autolaunch D-Bus")) ||
            text.contains(QLatin1String("Could not connect")) ||
            text.contains(QLatin1String("No such file or directory")))
            status = SecretStatus::NoService;
    }
    // Success clears the caller's string, so no older message is left in it.
    if (error)
        *error = status == SecretStatus::Ok ? QString() : job.errorString();
    return status;
}

} // namespace

SecretStore::SecretStore(QString service) : service_(std::move(service)) {}

SecretStatus SecretStore::write(const QString &name, const QString &secret, QString *error)
{
    QKeychain::WritePasswordJob job(service_);
    job.setKey(name);
    job.setTextData(secret);
    return runJob(job, error);
}

SecretReadResult SecretStore::read(const QString &name)
{
    QKeychain::ReadPasswordJob job(service_);
    job.setKey(name);
    SecretReadResult result;
    result.status = runJob(job, &result.error);
    // On any other status the secret stays empty. A stored secret may be empty too, so the status
    // decides, not the text.
    if (result.status == SecretStatus::Ok)
        result.secret = job.textData();
    return result;
}

// Finds the entry by label and name together, so both must equal those used for the write.
SecretStatus SecretStore::remove(const QString &name, QString *error)
{
    QKeychain::DeletePasswordJob job(service_);
    job.setKey(name);
    return runJob(job, error);
}

QString SecretStore::noServiceMessage()
{
    return QStringLiteral(
        "The password was not stored because no password keyring (Secret Service) is available on "
        "this desktop. Passwords are never written to the settings. Install or unlock a keyring "
        "such as GNOME Keyring or KWallet to keep passwords between sessions.");
}

} // namespace vandrel
