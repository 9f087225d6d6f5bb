// What the program entry installs before it starts: the core's user-interface
// helpers (the font list behind the editor font default and the message
// boxes) and the engine's help display for online help.
#include "app/ProgramHooks.h"

#include "core/MessageSink.h"
#include "core/Settings.h"
#include "core/prgclass.h"
#include "core/prgconfigclass.h"
#include "core/ui/WindowHelpers.h"
#include "core/volatileclass.h"
#include "engine/EngineBinding.h"
#include "test_env.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QtTest>

#include <memory>

namespace {

int32_t g_helpAction = 0;
QString g_helpTarget;

int32_t recordHelp(ZNTWindow, int32_t action, const ZNTChar *target, int32_t)
{
    g_helpAction = action;
    g_helpTarget = QString::fromUtf16(target);
    return 0;
}

} // namespace

class ProgramHooksTest : public QObject {
    Q_OBJECT
    std::unique_ptr<vandrel::test::FreshEnvironment> env_;
private slots:
    void init()
    {
        env_ = std::make_unique<vandrel::test::FreshEnvironment>();
        qunsetenv("VANDREL_MESSAGE_BOX_LOG");
        installProgramHooks();
    }
    void cleanup()
    {
        pfnZNTDisplayHelpW = nullptr;
        vandrel::setMessageBoxHandler(nullptr);
        env_.reset();
    }

    void theEditorFontDefaultAsksTheScreensFontList()
    {
        QVERIFY(::fontFamilyAvailable);
        const QStringList families = QFontDatabase::families();
        QVERIFY(!families.isEmpty());
        QVERIFY(::fontFamilyAvailable(families.first().toStdU16String().c_str()));
        QVERIFY(::fontFamilyAvailable(families.first().toLower().toStdU16String().c_str()));
        QVERIFY(!::fontFamilyAvailable(u"No Such Family Anywhere"));

        new prgclass(prgptr);
        prgptr->vol->osVersion.major = 6;
        QVERIFY(LoadConfiguration());
        // The desktop's fixed-width font, through fontconfig's alias.
        QCOMPARE(prgptr->config->EditorFont.family(), QStringLiteral("monospace"));
        QVERIFY(QFontInfo(prgptr->config->EditorFont).fixedPitch());
        delete prgptr;
        prgptr = nullptr;
    }

    void messageBoxesAreTheTaskDialog() { QVERIFY(vandrel::messageBoxHandler()); }

    void onlineHelpGoesToTheEngineWhileItsEntryPointIsBound()
    {
        QVERIFY(engineDisplayHelp);
        pfnZNTDisplayHelpW = &recordHelp;
        QCOMPARE(openOnlineHelp(12, u"editor options.htm"), 1);
        QCOMPARE(g_helpAction, 35001);
        QCOMPARE(g_helpTarget, onlineHelpAddress(12, u"editor options.htm"));
        // Without the engine the caller opens the address itself.
        pfnZNTDisplayHelpW = nullptr;
        QVERIFY(!engineDisplayHelp(nullptr, 35001, u"https://example.org/").has_value());
    }
};

QTEST_MAIN(ProgramHooksTest)
#include "program_hooks_test.moc"
