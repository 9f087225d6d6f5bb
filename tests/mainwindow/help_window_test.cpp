// Help topics, web links, View with Browser/External Viewer and the
// program-information report in the window, offscreen, with the real engine
// of the program folder.
#include "mainwindow/TZNTQEForm.h"

#include "core/MessageSink.h"
#include "core/QVTDInfo.h"
#include "core/TaskBoxModel.h"
#include "core/prgclass.h"
#include "core/prgconfigclass.h"
#include "core/volatileclass.h"
#include "documents/fileinfoclass.h"
#include "engine/EngineBinding.h"
#include "platform/EditDocument.h"
#include "platform/EditView.h"
#include "web/UpdateCheck.h"
#include "test_env.h"
#include "box_recorder.h"
#include "window_test_support.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QScreen>
#include <QSysInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <deque>

namespace {

// These names are references into the shared recorder, not copies. Clearing g_boxes or filling
// g_answers in a test therefore changes the recorder itself.
std::vector<vandrel::test::RecordedBox> &g_boxes = vandrel::test::BoxRecorder::instance().boxes;
std::deque<int> &g_answers = vandrel::test::BoxRecorder::instance().answers;
bool &g_tickVerify = vandrel::test::BoxRecorder::instance().tickVerify;

// This list stands at file scope because recordHelp is installed as a plain function pointer and
// cannot carry a reference to the fixture. SetUp empties it, so no test sees the calls of the one
// before.
std::vector<std::pair<int, std::u16string>> g_help;
int32_t recordHelp(ZNTWindow, int32_t action, const ZNTChar *target, int32_t flags)
{
    // The two numbers are stored as their sum, so a test that expects 35002 does not pin how it
    // was split between action and flags. A null target becomes an empty string, because a
    // std::u16string must not be built from a null pointer.
    g_help.emplace_back(action + flags, target ? target : u"");
    return 0;
}

int realEngine(QWidget *owner)
{
    return loadDLL(owner, 0);
}

// Each test gets a new program object, window and temporary folder, with the real engine loaded.
// Only the two ways out of the program, the help call and the external viewer, are replaced by
// recorders. The replaced hooks are global or static and outlive the fixture, so TearDown has to
// put them back.
class HelpWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vandrel::test::startOffscreenApplication("help_window_test"); }
    void SetUp() override
    {
        // The recorder goes in before the window is built, so that a box shown during construction
        // or engine loading is caught too.
        vandrel::test::BoxRecorder::instance().install();
        g_help.clear();
        // The result of new is not kept here; everything after this line reaches the program
        // object through prgptr.
        new prgclass(prgptr);
        vandrel::test::pointProgramFolderAtBuild();
        // The hook must be set before the form is constructed, since the engine is expected to be
        // loaded by the time the constructor returns, as the assertion after it checks.
        TZNTQEForm::loadEngine = &realEngine;
        form = new TZNTQEForm();
        ASSERT_NE(prgptr->vol->engineModule, nullptr);
        form->scheduler().ApplicationEvents1Idle();
        prgptr->vol->ready = 1;
        // The engine's own function is saved before it is replaced. TearDown needs it, and the
        // test without a browser puts it back early to see the real behaviour.
        realHelp = pfnZNTDisplayHelpW;
        pfnZNTDisplayHelpW = &recordHelp;
        // The lambda notes the path and starts nothing. It captures this, so the static hook must
        // not outlive the fixture; TearDown clears it for that reason.
        TZNTQEForm::openInViewer = [this](const QString &path) {
            viewed.append(path);
            return true;
        };
        ASSERT_TRUE(temp.isValid());
    }
    void TearDown() override
    {
        pfnZNTDisplayHelpW = realHelp;
        TZNTQEForm::openInViewer = nullptr;
        TZNTQEForm::askSaveName = nullptr;
        vandrel::test::closeWindowAndProgram();
    }
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        return vandrel::test::writeTestFile(temp.filePath(name), bytes);
    }

    TZNTQEForm *form = nullptr;
    PfnZNTDisplayHelpW realHelp = nullptr;
    QStringList viewed;
    // The folder and the files in it are removed when the fixture is destroyed, which is after
    // TearDown has closed the window that had them open.
    QTemporaryDir temp;
};

} // namespace

TEST_F(HelpWindowTest, HelpItemsOpenTheirTopicsAndTheTopicsAreShipped)
{
    struct Case {
        const char *item;
        const char16_t *topic;
    } cases[] = {{"HelpContents", u"getting_started.htm"},
                 {"HelpGettingStarted", u"getting_started.htm"},
                 {"ToolsHelp", u"tools.htm"}};
    for (const Case &c : cases) {
        // Emptying the list for each item makes the size check mean that this one trigger caused
        // exactly one help call.
        g_help.clear();
        QAction *item = form->commands().action(c.item);
        ASSERT_NE(item, nullptr) << c.item;
        item->trigger();
        ASSERT_EQ(g_help.size(), 1u) << c.item;
        EXPECT_EQ(g_help[0], std::make_pair(35002, std::u16string(c.topic))) << c.item;
    }
    // The editor pop-up's Selection > Help.
    ASSERT_EQ(vandrel::test::openInWindow(form, writeFile(QStringLiteral("s.html"), "<p>x</p>\n")), 0);
    // This action is found by its object name among the form's descendants, not through commands()
    // like the menu items above.
    QAction *selectionHelp = form->findChild<QAction *>(QStringLiteral("EditorPopupHelp"));
    ASSERT_NE(selectionHelp, nullptr);
    g_help.clear();
    selectionHelp->trigger();
    ASSERT_EQ(g_help.size(), 1u);
    EXPECT_EQ(g_help[0], std::make_pair(35002, std::u16string(u"selected_text_processing.htm")));

    // Every topic the program opens is a page of the documentation folder.
    const std::string folder = vandrel::test::programDir().string() + "/Documentation/";
    // Only the first three topics are triggered above; the other three are checked here for their
    // existence alone. The folder string ends in a slash, so adding the topic gives the full path.
    for (const char *topic : {"getting_started.htm", "tools.htm", "selected_text_processing.htm",
                              "draganddrop_defaulttool_dialog.htm", "validate_a_url.htm", "editor_options.htm"})
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(folder + topic))) << topic;
}

TEST_F(HelpWindowTest, LinksOpenTheirAddresses)
{
    QMenu *links = form->commands().menu("Links");
    ASSERT_NE(links, nullptr);
    EXPECT_EQ(links->title(), QStringLiteral("&Links"));
    struct Case {
        const char *item;
        const char16_t *address;
    } cases[] = {{"LinksSpecsHTML5", u"https://www.w3.org/TR/html5/"},
                 {"LinksWCAG20", u"https://www.w3.org/TR/WCAG20/"},
                 {"LinksSection508Accessibility", u"https://www.section508.gov/?source=Vandrel%20Lite"}};
    for (const Case &c : cases) {
        g_help.clear();
        form->commands().action(c.item)->trigger();
        ASSERT_EQ(g_help.size(), 1u) << c.item;
        EXPECT_EQ(g_help[0], std::make_pair(35001, std::u16string(c.address))) << c.item;
    }
    g_help.clear();
    form->commands().action("LinksZNTHome")->trigger();
    ASSERT_EQ(g_help.size(), 1u);
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test: the result is 0 for an https address and npos otherwise. The rest of the home address
    // is left open.
    EXPECT_EQ(g_help[0].second.rfind(u"https://", 0), 0u);
}

TEST_F(HelpWindowTest, ViewWithExternalViewerHandsOverSavedFilesOnly)
{
    // A new document that was never saved: asked, Don't Save opens nothing.
    form->FileNewClick(nullptr);
    // The answer has to be queued before the click, because the box is answered while the click is
    // still being handled. FirstCustom + 1 is the Don't Save button.
    g_answers = {vandrel::taskbox::FirstCustom + 1};
    form->ViewExternalBtnClick(nullptr);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].title, u"Vandrel: Save Document Now?");
    EXPECT_TRUE(g_boxes[0].verifyShown);
    // The searched text begins with a space, so only the end of the sentence is fixed and whatever
    // names the document before it is not compared.
    EXPECT_NE(g_boxes[0].content.find(u" must be saved before viewing."), std::u16string::npos);
    EXPECT_TRUE(viewed.isEmpty());

    // A saved file without an extension: the extension box, no question.
    const QString bare = writeFile(QStringLiteral("README"), "<p>x</p>\n");
    g_answers = {vandrel::taskbox::Yes}; // open it although its type is unknown
    ASSERT_EQ(vandrel::test::openInWindow(form, bare), 0);
    g_boxes.clear(); // the question about the unknown type of the file
    form->ViewExternalBtnClick(nullptr);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].title, u"Vandrel: File Extension Required");
    EXPECT_EQ(g_boxes[0].instruction, u"A file extension is required.");
    EXPECT_TRUE(viewed.isEmpty());

    // A saved page opens at once.
    g_boxes.clear();
    const QString page = writeFile(QStringLiteral("page.html"), "<p>x</p>\n");
    ASSERT_EQ(vandrel::test::openInWindow(form, page), 0);
    form->ViewExternalBtnClick(nullptr);
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_EQ(viewed, QStringList{page});

    // Changed: ticking the check box turns automatic saving on even with
    // Don't Save, and the next time the page is saved without a question.
    viewed.clear();
    // Bit 0x800 is the automatic saving setting. It is cleared first so that the question must
    // appear and the later check can only pass if the ticked box set the bit.
    prgptr->config->Flags40 &= ~0x800u;
    // The insertion at position 0 marks the page as changed, and the same text is looked for at
    // the start of the file on disk at the end of the test.
    form->ActiveEditView->editDocument()->insertText(0, u"<!-- a -->\n");
    g_tickVerify = true;
    g_answers = {vandrel::taskbox::FirstCustom + 1};
    form->ViewExternalBtnClick(nullptr);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].title, u"Vandrel: Save Document Now?");
    EXPECT_TRUE(prgptr->config->Flags40 & 0x800);
    EXPECT_TRUE(viewed.isEmpty()) << "a changed document is not handed over unsaved";
    g_boxes.clear();
    // No answer is queued for this second click, as no box may come. The document is still changed
    // from before, so the path may be handed over only after a save.
    form->ViewExternalBtnClick(nullptr);
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_EQ(viewed, QStringList{page});
    QFile saved(page);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().startsWith("<!-- a -->"));
}

TEST_F(HelpWindowTest, ReportDescribesTheRunningProgram)
{
    form->CopyProgramInfoToClipboardClick(nullptr);
    const QString report = QApplication::clipboard()->text();
    EXPECT_FALSE(report.contains(QLatin1Char('\r')));
    // This must hold before chopped(1) drops the last character. With the final newline left in,
    // the split would yield an empty 25th entry.
    ASSERT_TRUE(report.endsWith(QLatin1Char('\n')));
    const QStringList lines = report.chopped(1).split(QLatin1Char('\n'));
    // A fatal check, because the fixed indexes below reach up to lines[23] and would run past the
    // end of a shorter report.
    ASSERT_EQ(lines.size(), 24);
    const auto folder = [](const StrStoreW &value) { return value.toQString(); };
    // Entries taken from lines itself compare equal to themselves in the loop. They only hold the
    // place of values that vary from run to run, and each gets its own check after the loop. The
    // resolution is rounded to a whole number, so 96.0 is expected as "PixelsPerInch: 96".
    const QString expected[] = {
        QStringLiteral("PROGRAM NAME: Vandrel Lite"),
        QStringLiteral("VERSIONSTRING: 15.06"),
        QStringLiteral("VERSIONINTERNALSTRING: 15.0600"),
        QStringLiteral("PLATFORM: Linux"),
        QStringLiteral("ENGINEVERSIONSTRING: ") + QString::fromStdU16String(pfnZNTGetString3W(17000)),
        QStringLiteral("ZNTCFGVERSION: 15.06"),
        lines[6], // the date and time of the copy
        lines[7],
        QStringLiteral("EUREKALOG: NO"),
        QStringLiteral("PORTABLE MODE: NOT AVAILABLE"),
        QStringLiteral("TAdvTaskDialog: v15.06"),
        lines[11], // the spell checker's version
        lines[12], // the network as the desktop reports it
        QStringLiteral("ComputerName: ") + QSysInfo::machineHostName(),
        QStringLiteral("OSName: ") + QSysInfo::prettyProductName(),
        QStringLiteral("PixelsPerInch: %1").arg(std::lround(QGuiApplication::primaryScreen()->logicalDotsPerInch())),
        QString(),
        QStringLiteral("--- ADVANCED ---"),
        QStringLiteral("APP DATA FOLDER: ") + folder(prgptr->globalConfig.dataFolder),
        QStringLiteral("DOC FOLDER: ") + folder(prgptr->vol->documentationFolder),
        QStringLiteral("INSTALL FOLDER: ") + folder(prgptr->globalConfig.programFolder),
        lines[21],
        QStringLiteral("MESSAGEWINDOWNAME: ZNT Editor Message Window"),
        QStringLiteral("ISUPDATEREADYTOINSTALL: NA"),
    };
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
    // The expected line is built from this same engine string, so an empty one on both sides would
    // pass the loop unnoticed.
    EXPECT_NE(pfnZNTGetString3W(17000)[0], u'\0');
    // "DATE: " and "TIME: " are six characters long, so a size above 6 means that some value
    // follows the label.
    EXPECT_TRUE(lines[6].startsWith(QStringLiteral("DATE: ")) && lines[6].size() > 6);
    EXPECT_TRUE(lines[7].startsWith(QStringLiteral("TIME: ")) && lines[7].size() > 6);
    EXPECT_TRUE(lines[11].startsWith(QStringLiteral("Hunspell: v1.")));
    EXPECT_TRUE(QStringList({QStringLiteral("WebConnectionType: LAN"), QStringLiteral("WebConnectionType: Modem"),
                             QStringLiteral("WebConnectionType: None"), QStringLiteral("WebConnectionType: Unknown")})
                    .contains(lines[12]));
    // Only the beginning and the closing slash are fixed, so the reported folder may lie below
    // tempFolder.
    EXPECT_TRUE(lines[21].startsWith(QStringLiteral("TEMP FOLDER: ") + folder(prgptr->vol->tempFolder)));
    EXPECT_TRUE(lines[21].endsWith(QLatin1Char('/')));
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].title, u"Vandrel: Information Copied");
    EXPECT_EQ(g_boxes[0].instruction, u"Program information has been copied.");
}

namespace {

// The box the engine shows when the desktop cannot open a page or file; it
// is closed again. Empty when none came within the time.
QString desktopFailureBox()
{
    // The wait handles events while it polls, which lets the box appear. Its return value is
    // dropped because a null pointer already says that the time ran out.
    QMessageBox *box = nullptr;
    (void)QTest::qWaitFor(
        [&box] {
            // Visibility is checked as well as the name, since a closed box can remain in the list
            // of top-level widgets and would be taken for a new one.
            for (QWidget *window : QApplication::topLevelWidgets())
                if (window->objectName() == QLatin1String("DesktopOpenFailureBox") && window->isVisible())
                    box = qobject_cast<QMessageBox *>(window);
            return box != nullptr;
        },
        5000);
    if (!box)
        return {};
    // The text is copied before the box is closed, as the box may not survive closing. Handling
    // events afterwards finishes the closing before the next item is triggered.
    const QString text = box->text();
    box->close();
    QApplication::processEvents();
    return text;
}

// PATH, BROWSER and DEFAULT_BROWSER as the test sets them, put back after.
struct DesktopEnvironment {
    // Member initializers run before the constructor's body, so the old values are read before any
    // variable is changed.
    QByteArray path = qgetenv("PATH"), browser = qgetenv("BROWSER"), defaultBrowser = qgetenv("DEFAULT_BROWSER");
    explicit DesktopEnvironment(const QString &folder)
    {
        // With a single folder as the whole PATH, a program looked up by name is found only if the
        // test put it there.
        qputenv("PATH", folder.toLocal8Bit());
        qunsetenv("BROWSER");
        qunsetenv("DEFAULT_BROWSER");
    }
    ~DesktopEnvironment()
    {
        qputenv("PATH", path);
        // A null value means that the variable was not set before. The constructor has already
        // removed it, so leaving it alone restores that state.
        for (auto [name, value] : {std::pair{"BROWSER", browser}, std::pair{"DEFAULT_BROWSER", defaultBrowser}})
            if (!value.isNull())
                qputenv(name, value);
    }
};

} // namespace

// Without xdg-open or a browser, Help > Getting Started, Help Contents and
// View with Browser each say in a box which file could not be opened and
// what is missing; with an xdg-open that finds no browser, its own words
// follow.
TEST_F(HelpWindowTest, WithoutABrowserTheHelpItemsSayWhatIsMissing)
{
    // Both recorders are taken out again, so this test runs through the real engine and the
    // program's own way of opening files. The boxes are real widgets here and are read from the
    // screen, not from g_boxes.
    pfnZNTDisplayHelpW = realHelp;
    TZNTQEForm::openInViewer = nullptr;
    const QString page = writeFile(QStringLiteral("page.html"), "<p>x</p>\n");
    ASSERT_EQ(vandrel::test::openInWindow(form, page), 0);
    const QString guide = QString::fromStdString(vandrel::test::programDir().string()) +
                          QStringLiteral("/Documentation/getting_started.htm");
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    {
        // The block ends this environment before the second one is created below, so that one
        // saves the original values and not the emptied ones.
        DesktopEnvironment nothing(bin.path());
        for (const char *item : {"HelpGettingStarted", "HelpContents"}) {
            form->commands().action(item)->trigger();
            const QString text = desktopFailureBox();
            EXPECT_TRUE(text.startsWith(QStringLiteral("The file \"") + guide + QStringLiteral("\" could not be opened")))
                << item << ": " << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("xdg-open"))) << text.toStdString();
        }
        form->ViewExternalBtnClick(nullptr);
        const QString text = desktopFailureBox();
        EXPECT_TRUE(text.startsWith(QStringLiteral("The file \"") + page + QStringLiteral("\" could not be opened")))
            << text.toStdString();
    }
    // An xdg-open that finds no program for the file.
    const QString fake = bin.filePath(QStringLiteral("xdg-open"));
    // The script works with the restricted PATH because its shell is named by full path and echo
    // and exit are built into it. It writes its message with the file name to the error output and
    // ends with code 3.
    vandrel::test::writeTestFile(fake, "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
    // Without the execute permission the script could not be started as xdg-open.
    QFile::setPermissions(fake, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    DesktopEnvironment noBrowser(bin.path());
    form->commands().action("HelpGettingStarted")->trigger();
    const QString text = desktopFailureBox();
    EXPECT_TRUE(text.contains(QStringLiteral("no program is set up to open files of its type"))) << text.toStdString();
    // The box has to end with the script's own message, with the guide's path in place of $1 and
    // without the newline that echo adds.
    EXPECT_TRUE(text.endsWith(QStringLiteral("xdg-open: no method available for opening '") + guide +
                              QStringLiteral("'")))
        << text.toStdString();
}

// Help > Check for Updates in a build without an update server: one box
// that says so, and no request.
TEST_F(HelpWindowTest, CheckForUpdatesSaysNoServerIsConfigured)
{
    UpdateCheckState::serverOverride = QString();
    form->commands().action("HelpCheckVersion")->trigger();
    // The override is static, so it is reset before the first assertion: a failing ASSERT leaves
    // the test at once and would carry the override into later tests.
    UpdateCheckState::serverOverride.reset();
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].title, u"Vandrel: Update Check");
    EXPECT_EQ(g_boxes[0].instruction, u"No update server is configured.");
    // No client object and no running check together show that the command stopped before any
    // request was prepared.
    EXPECT_FALSE(updateCheckState()->client);
    EXPECT_FALSE(updateCheckState()->checking);
}

// Pretty Print/Fix (Ctrl+F11, Ctrl+F12) stays enabled as the menu rules say,
// and its box says why it does nothing here and what does it instead.
TEST_F(HelpWindowTest, PrettyPrintSaysWhyItIsNotAvailable)
{
    ASSERT_EQ(vandrel::test::openInWindow(form, writeFile(QStringLiteral("t.html"), "<p>x</p>\n")), 0);
    for (const char *item : {"ToolsTidy", "ToolsTidyNoDialog"}) {
        // Both items must show the box by themselves; without this the second pass would count
        // two.
        g_boxes.clear();
        QAction *action = form->commands().action(item);
        action->trigger();
        ASSERT_EQ(g_boxes.size(), 1u) << item;
        EXPECT_EQ(g_boxes[0].title, u"Vandrel: Not Available");
        EXPECT_NE(g_boxes[0].content.find(u"not part of Vandrel Lite's editor"), std::u16string::npos);
        EXPECT_NE(g_boxes[0].content.find(u"Drag and Drop window"), std::u16string::npos);
    }
}
