// The network-information module, opened from the program folder only when
// the program-information report asks how the machine reaches the network.
#include "netinfo/ConnectionType.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibrary>
#include <QLibraryInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

QString programFolder()
{
    return QString::fromLocal8Bit(std::getenv("VANDREL_PROGRAM_DIR"));
}

} // namespace

TEST(NetworkInformation, TheModuleBesideTheProgramExportsItsCallAndAnswersWithAName)
{
    int argc = 1;
    char name[] = "netinfo_test";
    char *argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    ASSERT_FALSE(programFolder().isEmpty());
    QLibrary module(programFolder() + QLatin1Char('/') + QLatin1String(vandrel::kNetworkInfoModule));
    ASSERT_TRUE(module.load()) << module.errorString().toStdString();
    EXPECT_NE(module.resolve(vandrel::kConnectionKindCall), nullptr);

    const std::u16string answer = vandrel::connectionType(programFolder());
    EXPECT_TRUE(answer == u"LAN" || answer == u"Modem" || answer == u"None" || answer == u"Unknown")
        << QString::fromStdU16String(answer).toStdString();

}

// Without the module, or with a file of its name that lacks its call, the
// report still has its line, and the log says why.
TEST(NetworkInformation, AMissingModuleOrCallGivesUnknownAndLogsWhy)
{
    static QStringList logged;
    const QtMessageHandler before = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &message) { logged << message; });
    QTemporaryDir empty, withoutCall;
    ASSERT_TRUE(QFile::link(QLibraryInfo::path(QLibraryInfo::LibrariesPath) + QStringLiteral("/libQt6Core.so.6"),
                            withoutCall.filePath(QLatin1String(vandrel::kNetworkInfoModule))));
    const struct {
        const char *what;
        QString folder;
        QString reason;
    } cases[] = {
        {"no module", empty.path(), QStringLiteral("could not be loaded")},
        {"no call", withoutCall.path(), QStringLiteral("has no ") + QLatin1String(vandrel::kConnectionKindCall)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        logged.clear();
        EXPECT_EQ(vandrel::connectionType(c.folder), u"Unknown");
        ASSERT_EQ(logged.size(), 1);
        EXPECT_TRUE(logged[0].contains(c.reason)) << logged[0].toStdString();
        EXPECT_TRUE(logged[0].contains(QLatin1String("Unknown"))) << logged[0].toStdString();
    }
    qInstallMessageHandler(before);
}
