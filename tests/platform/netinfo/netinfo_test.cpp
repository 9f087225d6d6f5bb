// The network-information module, opened from the program folder only when
// the program-information report asks how the machine reaches the network.
#include "netinfo/ConnectionType.h"

#include <QCoreApplication>
#include <QLibrary>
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

    // Without the module the report still has its line.
    QTemporaryDir empty;
    EXPECT_EQ(vandrel::connectionType(empty.path()), u"Unknown");
}
