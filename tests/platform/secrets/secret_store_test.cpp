// The secrets layer against a real Secret Service (gnome-keyring-daemon on a
// private bus) and against a desktop where none answers. One program per
// mode, because the Secret Service client keeps its bus for the whole process.
#include "private_bus.h"
#include "test_env.h"

#include "secrets/SecretStore.h"

#include <QDirIterator>
#include <QFile>
#include <QtTest>

#include <memory>

using vandrel::SecretNames::openFromWebPasswords;
using vandrel::SecretNames::proxyPassword;
using vandrel::SecretStatus;
using vandrel::SecretStore;

namespace {

// The text must end in a zero unit: fromUtf16 gets no length here and reads up to the terminator.
QString name(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// True when any file under root holds the bytes (UTF-8 or UTF-16).
bool anyFileHolds(const QString &root, const QString &secret)
{
    const QByteArray utf8 = secret.toUtf8();
    // size() counts UTF-16 units, so the byte length is twice that: a secret of 4 units is
    // searched for as 8 bytes, in the byte order of this machine.
    const QByteArray utf16(reinterpret_cast<const char *>(secret.utf16()), secret.size() * 2);
    // Hidden and System widen the listing to dot files and special entries, where a stray copy
    // would be easy to miss.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        // A file that cannot be opened is passed over and so counts as not holding the secret.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        if (bytes.contains(utf8) || bytes.contains(utf16))
            return true;
    }
    return false;
}

} // namespace

class SecretStoreTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Each test function gets an environment of its own, while bus_ is made once in initTestCase
    // and serves them all.
    void init() { env_ = std::make_unique<vandrel::test::FreshEnvironment>(); }
    void cleanup() { env_.reset(); }
    void cleanupTestCase() { bus_.reset(); }
#if defined(SECRETS_MODE_keyring)
    void roundTrip();
    void namesAreSeparate();
    void removeThenReadIsNotFound();
    void secretNeverReachesTheUsersFiles();
#else
    void nothingIsStoredWithoutService();
#endif

private:
    // Stays null in the nobus mode; the reset in cleanupTestCase then does nothing.
    std::unique_ptr<PrivateBus> bus_;
    std::unique_ptr<vandrel::test::FreshEnvironment> env_;
};

void SecretStoreTest::initTestCase()
{
#if defined(SECRETS_MODE_nobus)
    // No session bus at all, and no X display to start one from.
    qunsetenv("DISPLAY");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vandrel-no-bus");
#else
    bus_ = std::make_unique<PrivateBus>(
#if defined(SECRETS_MODE_keyring)
        true
#else
        false
#endif
    );
    // A failed check ends initTestCase, and QtTest then runs none of the test functions, so no
    // test meets an empty bus address.
    QVERIFY2(bus_->started(), qPrintable(bus_->error()));
    // Has to be set before a test makes the first SecretStore, because the client keeps its bus
    // for the rest of the process.
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus_->address().toUtf8());
#endif
}

#if defined(SECRETS_MODE_keyring)

void SecretStoreTest::roundTrip()
{
    SecretStore store;
    // Mixes letters of two and three UTF-8 bytes with quotes and a semicolon, so that a loss in
    // encoding or quoting shows up in the comparison below.
    const QString secret = QStringLiteral("p\u00e4ss w\u00f6rd \u2603 \"quoted\"; DROP TABLE");
    QString error;
    const SecretStatus written = store.write(name(proxyPassword), secret, &error);
    QVERIFY2(written == SecretStatus::Ok, qPrintable(error));
    auto read = store.read(name(proxyPassword));
    QCOMPARE(read.status, SecretStatus::Ok);
    QCOMPARE(read.secret, secret);

    // Writing again replaces the secret.
    QCOMPARE(store.write(name(proxyPassword), QStringLiteral("second"), nullptr), SecretStatus::Ok);
    QCOMPARE(store.read(name(proxyPassword)).secret, QStringLiteral("second"));
    // The keyring outlives a single test function, so each test removes what it wrote; otherwise
    // the item would still be there for the next one.
    QCOMPARE(store.remove(name(proxyPassword)), SecretStatus::Ok);
}

void SecretStoreTest::namesAreSeparate()
{
    SecretStore store;
    QCOMPARE(store.write(name(proxyPassword), QStringLiteral("proxy"), nullptr), SecretStatus::Ok);
    QCOMPARE(store.write(name(openFromWebPasswords), QStringLiteral("web"), nullptr), SecretStatus::Ok);
    QCOMPARE(store.read(name(proxyPassword)).secret, QStringLiteral("proxy"));
    QCOMPARE(store.read(name(openFromWebPasswords)).secret, QStringLiteral("web"));
    // Another service label is another set of items.
    QCOMPARE(SecretStore(QStringLiteral("Vandrel Lite test")).read(name(proxyPassword)).status,
             SecretStatus::NotFound);
    QCOMPARE(store.remove(name(proxyPassword)), SecretStatus::Ok);
    // Removing one item must leave its neighbour under the same service label readable.
    QCOMPARE(store.read(name(openFromWebPasswords)).secret, QStringLiteral("web"));
    QCOMPARE(store.remove(name(openFromWebPasswords)), SecretStatus::Ok);
}

void SecretStoreTest::removeThenReadIsNotFound()
{
    SecretStore store;
    QCOMPARE(store.read(QStringLiteral("never written")).status, SecretStatus::NotFound);
    QCOMPARE(store.write(QStringLiteral("short lived"), QStringLiteral("x"), nullptr), SecretStatus::Ok);
    QCOMPARE(store.remove(QStringLiteral("short lived")), SecretStatus::Ok);
    QCOMPARE(store.read(QStringLiteral("short lived")).status, SecretStatus::NotFound);
    // A second removal may report either result; what counts is that it does not end in another
    // status such as NoService.
    const SecretStatus again = store.remove(QStringLiteral("short lived"));
    QVERIFY(again == SecretStatus::NotFound || again == SecretStatus::Ok);
}

void SecretStoreTest::secretNeverReachesTheUsersFiles()
{
    SecretStore store;
    const QString secret = QStringLiteral("zq-unique-secret-7731");
    QCOMPARE(store.write(name(openFromWebPasswords), secret, nullptr), SecretStatus::Ok);
    // The search runs while the secret is still stored. After the remove below, a copy that had
    // been cleaned up would go unnoticed.
    QVERIFY(!anyFileHolds(QString::fromStdString(env_->root().string()), secret));
    QCOMPARE(store.remove(name(openFromWebPasswords)), SecretStatus::Ok);
}

#else

void SecretStoreTest::nothingIsStoredWithoutService()
{
    SecretStore store;
    const QString secret = QStringLiteral("zq-unique-secret-4410");
    QString error;
    QCOMPARE(store.write(name(proxyPassword), secret, &error), SecretStatus::NoService);
    // The caller must get a text along with NoService, not just the status.
    QVERIFY(!error.isEmpty());
    qInfo("the service's words: %s", qPrintable(error));
    QCOMPARE(store.read(name(proxyPassword)).status, SecretStatus::NoService);
    QCOMPARE(store.remove(name(proxyPassword)), SecretStatus::NoService);
    // No plain-text fallback anywhere in the user's folders.
    QVERIFY(!anyFileHolds(QString::fromStdString(env_->root().string()), secret));
    QVERIFY(!SecretStore::noServiceMessage().isEmpty());
}

#endif

// The guiless main creates a QCoreApplication, so the program runs without a display, which the
// nobus mode takes away.
QTEST_GUILESS_MAIN(SecretStoreTest)
#include "secret_store_test.moc"
