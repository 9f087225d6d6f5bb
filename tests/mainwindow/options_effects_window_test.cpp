// Every setting of the options dialog, changed as a user would and taken with
// OK, shows its effect in the window: a view's font or colours, the results
// list's font, the text that typing or a Tags item writes, the bytes a save
// writes, the questions asked. A row without an effect here says why. The
// dialog's controls are held against the table, so a setting added to the
// dialog without a row fails, and so does one that nothing in the window
// reads.
#include "mainwindow/TZNTQEForm.h"

#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/prgconfigclass.h"
#include "core/volatileclass.h"
#include "dialogs/EditorOptionsForm.h"
#include "dialogs/WelcomeDialog.h"
#include "documents/fileinfoclass.h"
#include "editing/SpellChecker.h"
#include "engine/EngineBinding.h"
#include "foundation/QVRegistryExW.h"
#include "foundation/StringArrayStoreW.h"
#include "mainwindow/DocumentTabStrip.h"
#include "mainwindow/EditingCommands.h"
#include "mainwindow/FlashLines.h"
#include "mainwindow/ResultsWindow.h"
#include "mainwindow/ViewHelpers.h"
#include "platform/EditDocument.h"
#include "platform/EditView.h"
#include "platform/StyleTable.h"
#include "box_recorder.h"
#include "table_result.h"
#include "window_test_support.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QFileInfo>
#include <QFontInfo>
#include <QGroupBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>

// GoogleTest finds this overload by argument-dependent lookup, so it has to stand in the global
// namespace where QString lives; inside the anonymous namespace below it would not be found, and a
// failing comparison would print without the readable text.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

using vandrel::test::BoxRecorder;
using vandrel::test::TableResult;
namespace taskbox = vandrel::taskbox;
using Sci = QsciScintillaBase;

constexpr char16_t kPage[] = u"<!DOCTYPE html>\n"
                             u"<html><head><title>Colours</title>\n"
                             u"<style type=\"text/css\">p { color: red; }</style>\n"
                             u"<script type=\"text/javascript\">var counter = 0;</script></head>\n"
                             u"<body><p>Text between tags <b>bold</b> and more.</p></body></html>\n";

QString hex(const QColor &colour)
{
    // QColor::name() gives "#rrggbb" in lower case, the form in which the table writes its
    // expected colours.
    return colour.name();
}

QColor bgr(long value)
{
    // Scintilla and the stored settings keep red in the lowest byte. 0x403020 therefore becomes
    // red 0x20, green 0x30 and blue 0x40, which hex() shows as "#203040".
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

// The styles the view's text uses.
std::set<int> usedStyles(EditView *view)
{
    // Styling is done lazily, so text not yet painted may still carry old style numbers. Colouring
    // from 0 to -1 brings the whole document up to date before the styles are read.
    view->SendScintilla(Sci::SCI_COLOURISE, 0UL, -1L);
    std::set<int> styles;
    const long length = view->SendScintilla(Sci::SCI_GETLENGTH);
    for (long at = 0; at < length; ++at)
        styles.insert(int(view->SendScintilla(Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(at))));
    return styles;
}

// One attribute over every style of the text, as a set of texts; styles whose
// scheme attributes set the attribute themselves are left out.
QString overStyles(EditView *view, const std::function<QString(int style)> &attribute, bool paper, bool colour)
{
    // When the styles agree, the result is a single value such as "#123456"; one style that missed
    // the change turns it into a list such as "#000000,#123456", which no longer equals the
    // expected text. With paper and colour both false, as for the font, no style is left out.
    QStringList values;
    for (int style : usedStyles(view)) {
        // A style without an entry in the table gives a null pointer and is counted, since nothing
        // of its own overrides the editor's setting.
        const vandrel::StyleTable::Style *own = vandrel::StyleTable::instance().style(style);
        if (own && ((paper && own->hasPaper) || (colour && own->hasColor)))
            continue;
        const QString value = attribute(style);
        if (!values.contains(value))
            values << value;
    }
    // The values arrive in order of style number; sorting them makes the text depend on the values
    // alone.
    values.sort();
    return values.join(QLatin1Char(','));
}

QString fontOfStyle(EditView *view, int style)
{
    // Scintilla writes the font name into this buffer as a terminated UTF-8 string. Together with
    // the size in points the result reads like "DejaVu Serif 13".
    char name[256] = {};
    view->SendScintilla(Sci::SCI_STYLEGETFONT, static_cast<unsigned long>(style), static_cast<void *>(name));
    return QStringLiteral("%1 %2").arg(QString::fromUtf8(name)).arg(
        view->SendScintilla(Sci::SCI_STYLEGETSIZE, static_cast<unsigned long>(style)));
}

// One setting and how to see it at work. The test runs prepare, probe, change with OK, and probe
// again, so a probe is called twice and has to close the documents it opens and leave no state
// that alters its second reading. Rows are filled by position, so the order of the fields matters.
struct Row {
    // The object name of the control. It is compared with the names found in the dialog, and when
    // change is empty it is also used to find the check box to click.
    const char *control;
    // How the user changes it in the dialog; null: a click on the check box.
    std::function<void(TEditorOptionsForm &)> change = {};
    // What the window shows of it; it must be otherwise after OK.
    std::function<QString()> probe = {};
    // When not null: what the probe shows after OK.
    QString expected = {};
    // The state before the change, when the default would hide the effect.
    std::function<void()> prepare = {};
    // No effect in the window: why.
    const char *why = nullptr;
};

// One offscreen application serves the whole suite, while a test gets its own window, temporary
// folder and page from SetUp. The dialogs that would wait for a user are replaced by hooks that
// answer from the fixture's fields, so a probe sets the field first and then starts the command.
class OptionsEffectsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vandrel::test::startOffscreenApplication("options_effects_window_test"); }
    void SetUp() override
    {
        // A failed ASSERT in SetUp skips the test body, but TearDown still runs, so TearDown has
        // to cope with a setup that stopped halfway.
        ASSERT_TRUE(temp.isValid());
        BoxRecorder::instance().install();
        // The name is read when the window asks for it, not when the hook is set, so a probe can
        // assign saveName just before it saves.
        TZNTQEForm::askSaveName = [this](const QString &, const QString &) { return saveName; };
        form = vandrel::test::startReadyWindow([](QWidget *owner) { return loadDLL(owner, 0); });
        ASSERT_NE(prgptr->vol->engineModule, nullptr);
        form->resize(1000, 700);
        form->show();
        // Probes take a picture of the tab strip, read tab rectangles and send keys to the view,
        // so the window has to be on the screen before any of them runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        // A message on line 4, a warning on line 3 and an error on line 2 of
        // the page, in that order.
        table.messages = {{4, 4, 1, u"message"}, {2, 3, 1, u"warning"}, {1, 2, 1, u"error"}};
        table.counts[0] = table.counts[1] = table.counts[2] = 1;
        // The reader is a pointer to a member of this fixture. TearDown takes it back before the
        // fixture, and the table with it, is destroyed.
        fileinfoclass::setResultReader(&table);
        // Stands in for the colour dialog: it hands over chosenColour and returns true, as if the
        // user had accepted it.
        TEditorOptionsForm::hooks.chooseColor = [this](QWidget *, QColor &colour) {
            colour = chosenColour;
            return true;
        };
        TEditorOptionsForm::hooks.chooseFont = [](QWidget *, QFont &font) {
            font = QFont(QStringLiteral("DejaVu Serif"), 13);
            return true;
        };
        // The previous hook is copied before it is replaced, so the new one can count the call and
        // pass it on. Reading the hook from inside the lambda instead would make it call itself
        // without end.
        const auto deleteCredentials = TEditorOptionsForm::hooks.deleteWebCredentials;
        TEditorOptionsForm::hooks.deleteWebCredentials = [this, deleteCredentials](QWidget *owner) {
            ++credentialDeletions;
            if (deleteCredentials)
                deleteCredentials(owner);
        };
        page = open(u"page.html", QString::fromStdU16String(kPage).toUtf8());
        ASSERT_NE(page, nullptr);
    }
    void TearDown() override
    {
        // The hooks are static and their lambdas hold a pointer to this fixture, so they are
        // emptied here; otherwise they would outlive it and point at a destroyed object.
        TEditorOptionsForm::hooks.chooseColor = nullptr;
        TEditorOptionsForm::hooks.chooseFont = nullptr;
        TEditorOptionsForm::hooks.deleteWebCredentials = nullptr;
        TZNTQEForm::askSaveName = nullptr;
        fileinfoclass::setResultReader(nullptr);
        // Deleting a null pointer does nothing, so this also suits a test that never opened the
        // dialog. It comes before the window and the program are closed.
        delete EditorOptionsForm;
        vandrel::test::closeWindowAndProgram();
    }

    // Writes the file into the temporary folder, opens it in the window and returns the document
    // that is then current, or null when opening reports an error. A name used before is written
    // over.
    fileinfoclass *open(const std::u16string &name, const QByteArray &bytes)
    {
        const QString path = vandrel::test::writeTestFile(temp.filePath(QString::fromStdU16String(name)), bytes);
        if (vandrel::test::openInWindow(form, path) != 0)
            return nullptr;
        return form->getCurrentFileInfo();
    }
    void close(fileinfoclass *document) { form->CloseFileTab(form->getCurrentTabControl(), document, 0x2); }
    EditView *view() const { return form->ActiveEditView; }
    vandrel::mainwindow::ResultsWindow &results() const { return *form->resultsWindow(); }

    // The page validated (from the table), its results shown.
    void validatePage() { validate(page); }
    // A document validated (from the table), its results shown.
    void validate(fileinfoclass *document)
    {
        prgptr->iface->Flags40 |= 0x400; // the results window shown
        form->ApplyViewSettings(0);
        // The counter goes up with each validation, so two results within a test never share a
        // handle. It starts at 700 and stays positive, which matters because probes read a handle
        // of 0 or more as "has results".
        document->setResultHandle(++handle, 0);
        form->RefreshDocumentResults(document, 39, 0);
    }
    // A fresh document holding text, the current one; the caret at its end.
    fileinfoclass *scratch(const std::u16string &text)
    {
        // The names run from scratcha.html to scratchz.html and then begin again, and the counter
        // goes on across tests. A caller has to close its document before the name comes round a
        // second time.
        static int n = 0;
        fileinfoclass *document = open(u"scratch" + std::u16string(1, char16_t(u'a' + n++ % 26)) + u".html",
                                       QString::fromStdU16String(text).toUtf8());
        view()->setFocus();
        // The size counts UTF-16 units. The texts used here are plain ASCII, so that number is
        // also the offset of the end in bytes.
        view()->setCaretPosition(int(text.size()));
        return document;
    }
    // Types the keys one by one into the focused view, so completion reacts as it does for a user;
    // inserting the text through the document would not go through the key handling. The text is
    // read before the document is closed, since the pointer is not to be used afterwards.
    QString typed(const std::u16string &start, const char *keys)
    {
        fileinfoclass *document = scratch(start);
        QTest::keyClicks(view(), QString::fromLatin1(keys));
        const QString text = QString::fromStdU16String(document->document->text());
        close(document);
        return text;
    }
    // Like typed(), but for one key that has no letter, such as Return.
    QString afterKey(const std::u16string &start, Qt::Key key)
    {
        fileinfoclass *document = scratch(start);
        QTest::keyClick(view(), key);
        const QString text = QString::fromStdU16String(document->document->text());
        close(document);
        return text;
    }
    // Moves the file's modification time one second on from its present value and leaves the
    // access time as it was. A test writes the same file twice within moments, and on a coarse
    // file clock both writes could carry the same time, so the change would go unnoticed. ASSERT
    // works here because the method returns void; a failure ends this method, not its caller.
    static void touchLater(const QString &path)
    {
        struct stat st{};
        ASSERT_EQ(stat(QFile::encodeName(path).constData(), &st), 0);
        const struct timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec + 1, st.st_mtim.tv_nsec}};
        ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }
    // Another program writes the file; the window checks for changes on
    // disk (flags of CheckForFileTimeChange) and asks what it asks.
    QString askedAfterChangeOnDisk(const QString &path, uint32_t flags)
    {
        vandrel::test::writeTestFile(path, "<p>written elsewhere</p>");
        touchLater(path);
        BoxRecorder::instance().install();
        // The answer has to be in place before the check starts, because the question is asked and
        // answered inside that call.
        BoxRecorder::instance().answers = {taskbox::FirstCustom + 1}; // Don't Reload
        uint32_t answers = 0;
        form->CheckForFileTimeChange(flags, &answers);
        return boxesTitles();
    }
    // Joins the titles of the boxes asked so far with "|"; an empty text means that nothing was
    // asked.
    QString boxesTitles() const
    {
        QStringList titles;
        for (const auto &box : BoxRecorder::instance().boxes)
            titles << QString::fromStdU16String(box.title);
        return titles.join(QLatin1Char('|'));
    }

    // Editor Options as the user opens it: the change, then OK.
    void changeAndPressOk(const Row &row)
    {
        bool ran = false;
        // The step is queued before the dialog opens and runs in the dialog's own event loop.
        // ShowEditorOptions comes back only after the dialog is closed, so a click written after
        // that call would come too late. The zero delay means "as soon as events are handled".
        QTimer::singleShot(0, [&] {
            TEditorOptionsForm *dialog = EditorOptionsForm;
            // Without a visible dialog the step leaves ran false, and the check at the end reports
            // it instead of using a null pointer.
            if (!dialog || !dialog->isVisible())
                return;
            ran = true;
            if (row.change) {
                // A row's own change comes first; only a row without one falls back to clicking
                // the check box of that name. If no such box exists nothing is changed, and the
                // test then fails because both probes show the same.
                row.change(*dialog);
            } else if (auto *box = dialog->findChild<QCheckBox *>(QLatin1String(row.control))) {
                box->click();
            }

            dialog->findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
        });
        form->ShowEditorOptions(nullptr, 0);
        EXPECT_TRUE(ran) << "the dialog did not open";
    }

    std::vector<Row> rows();
    // The text or paper colours of the page's text where its scheme sets none,
    // and the message viewer's.
    QString coloursShown(unsigned message, QPalette::ColorRole viewerRole)
    {
        // The message decides both what is read and what is left out: for the background, styles
        // with a paper of their own are skipped, otherwise styles with a text colour of their own.
        const bool paper = message == Sci::SCI_STYLEGETBACK;
        const auto colour = [this, message](int style) {
            return hex(bgr(view()->SendScintilla(message, static_cast<unsigned long>(style))));
        };
        // The result has two parts, the view's colour and the message viewer's, as in "#123456
        // #123456". A colour that reached only one of the two places therefore fails the row.
        return overStyles(view(), colour, paper, !paper) + QLatin1Char(' ') +
               hex(results().LMDResultsMessageEdit->palette().color(QPalette::Inactive, viewerRole));
    }

    TZNTQEForm *form = nullptr;
    fileinfoclass *page = nullptr;
    TableResult table;
    // Also numbers the files that probes save, so the second run of a probe does not meet the file
    // left by the first.
    int handle = 700;
    QTemporaryDir temp;
    // The answer to the next Save As question, given as a full path.
    QString saveName;
    // Its three bytes differ, so a mix-up of red and blue would show as #563412 instead of
    // #123456.
    QColor chosenColour{0x12, 0x34, 0x56};
    // Counts calls of the credentials hook, which is the only trace the password row can read.
    int credentialDeletions = 0;
};

// Clicks a radio button of a group by its caption.
std::function<void(TEditorOptionsForm &)> chooseRadio(const char *caption)
{
    // The caption has to match exactly, including the "&" of its shortcut key. The whole dialog is
    // searched and not one group, so a caption has to be unique in it; without a match nothing is
    // clicked and the row fails for lack of a change.
    return [caption](TEditorOptionsForm &dialog) {
        for (QRadioButton *radio : dialog.findChildren<QRadioButton *>())
            if (radio->text() == QLatin1String(caption))
                radio->click();
    };
}

std::function<void(TEditorOptionsForm &)> typeInto(const char *control, const char *text, const char *page = nullptr)
{
    // setText replaces the whole content, as if the field had been cleared first. When no page is
    // given, the dialog stays on the page it opened with.
    return [control, text, page](TEditorOptionsForm &dialog) {
        if (page)
            dialog.selectPage(QString::fromLatin1(page));
        dialog.findChild<QLineEdit *>(QLatin1String(control))->setText(QString::fromLatin1(text));
    };
}

std::function<void(TEditorOptionsForm &)> clickButton(const char *control)
{
    // The click opens the font or colour choice, which the hooks from SetUp answer at once, so the
    // new value is in the dialog before OK is pressed.
    return [control](TEditorOptionsForm &dialog) {
        dialog.selectPage(QStringLiteral("Fonts and Colors"));
        dialog.findChild<QPushButton *>(QLatin1String(control))->click();
    };
}

// Builds the table anew for the running test. The lambdas hold a pointer to the fixture and the
// expected font sizes are taken from the application's font at this moment, so the table is to be
// built after SetUp and not kept beyond the test.
std::vector<Row> OptionsEffectsTest::rows()
{
    auto flag = [](bool on) { return QString::fromLatin1(on ? "on" : "off"); };
    return {
        // Document Tabs
        {"ColorTabsErrorsWarningsCheckBox", nullptr,
         [this] {
             validatePage();
             form->selectTab(form->getCurrentTabControl(), page, nullptr, 0x2);
             DocumentTabStrip *strip = form->getCurrentTabControl();
             const QRect tab = strip->tabRect(strip->currentIndex());
             // The strip is painted into an image so that the colour really drawn is compared. The
             // tab's coordinates fit the image as long as one logical pixel is one device pixel.
             const QImage shot = strip->grab().toImage();
             return hex(shot.pixelColor(tab.left() + 4, tab.bottom() - 3));
         }},
        {"MultilineTabsCheckBox", nullptr,
         [this] {
             // Twenty-four documents more than fit on one row: the rows the
             // strip shows, and whether the first tab still shows whole.
             std::vector<fileinfoclass *> opened;
             for (int i = 0; i < 24; ++i)
                 opened.push_back(open(u"a-longer-document-name-" + QString::number(i).toStdU16String() + u".html",
                                       "<p>x</p>\n"));
             // Lets the strip lay out the new tabs; rectangles read before that could still be the
             // old ones.
             QCoreApplication::processEvents();
             DocumentTabStrip *strip = form->getCurrentTabControl();
             // Tabs of one row share the same top, so the number of different tops is the number
             // of rows.
             std::set<int> tops;
             for (int i = 0; i < strip->count(); ++i)
                 tops.insert(strip->tabRect(i).top());
             const bool firstWhole = strip->tabArea().contains(strip->tabRect(0));
             const QString shown = QStringLiteral("%1 rows, first tab %2")
                                       .arg(tops.size())
                                       .arg(firstWhole ? QStringLiteral("shown") : QStringLiteral("scrolled away"));
             // The documents are closed again so that the second run starts from the same tabs as
             // the first. Entries that failed to open are null and are passed over.
             for (fileinfoclass *document : opened)
                 if (document)
                     close(document);
             return shown;
         },
         QStringLiteral("1 rows, first tab scrolled away")},
        // HTML/Autotype
        {"InsertHTMLUppercase", nullptr,
         [this] {
             fileinfoclass *document = scratch(u"");
             form->findChild<QAction *>(QStringLiteral("TagsUnderline"))->trigger();
             const QString text = QString::fromStdU16String(document->document->text());
             close(document);
             return text;
         },
         QStringLiteral("<U></U>")},
        {"UseStrongAndEmCheckBox", nullptr,
         [this] {
             // Collects the names of all actions that own Ctrl+B. If the shortcut were left on the
             // old action as well, both names would appear and the comparison would fail.
             QStringList owners;
             for (QAction *action : form->findChildren<QAction *>())
                 if (action->shortcut() == QKeySequence(QStringLiteral("Ctrl+B")))
                     owners << action->objectName();
             return owners.join(QLatin1Char(','));
         },
         QStringLiteral("TagsBold")},
        {"EndTagCompletion2CheckBox", nullptr, [this] { return typed(u"<p>x", "</"); }, QStringLiteral("<p>x</")},
        {"EndTagCompletionCheckBox", nullptr, [this] { return typed(u"", "<p>"); }, QStringLiteral("<p></p>")},
        // Line Highlighting
        {"HighlightErrorLinesCheckBox", nullptr,
         [this] {
             validatePage();
             return QString::number(page->getLineMarkType(1));
         },
         QStringLiteral("0")},
        {"HighlightWarningLinesCheckBox", nullptr,
         [this] {
             validatePage();
             return QString::number(page->getLineMarkType(2));
         },
         QStringLiteral("0")},
        {"HighlightMessageLinesCheckBox", nullptr,
         [this] {
             validatePage();
             return QString::number(page->getLineMarkType(3));
         },
         QStringLiteral("0")},
        {"HighlightLinesWithResultsWindowCheckBox", nullptr,
         [this, flag] { return flag(view()->messageLinesShown()); }, QStringLiteral("on"),
         [] {
             prgptr->iface->Flags40 &= ~0x400u; // the results window hidden
         }},
        {"HighlightCurrentLineCheckBox", nullptr,
         [this, flag] { return flag(view()->SendScintilla(Sci::SCI_GETCARETLINEVISIBLE)); }, QStringLiteral("off")},
        {"HighlightFocusLineCheckBox", nullptr,
         [this] {
             // Flash lines left from an earlier move would still be counted, so they are removed
             // first; what is counted then comes from the move below alone.
             vandrel::mainwindow::removeFlashLinesOfView(*prgptr->vol->flashLines, view());
             vandrel::mainwindow::MoveCaretToOffset(view(), 0, 0x1);
             return QString::number(view()->flashLines().size());
         },
         QStringLiteral("0")},
        {"FocusTimeEdit", typeInto("FocusTimeEdit", "1234"),
         [this] {
             vandrel::mainwindow::MoveCaretToOffset(view(), 0, 0x1);
             FlashLineClass *entry = vandrel::mainwindow::findFlashLine(*prgptr->vol->flashLines, view(), 0);
             if (!entry)
                 return QString();
             // The timer is started here so that its interval can be read at once. A line without
             // a timer gives -1, which cannot be mistaken for a time that was typed in.
             entry->startTimer();
             return QString::number(entry->timer ? entry->timer->interval() : -1);
         },
         QStringLiteral("1234")},
        // Other Editor
        {"AutoIndentCheckBox", nullptr, [this] { return afterKey(u"    a", Qt::Key_Return); },
         QStringLiteral("    a\n")},
        {"SmartIndentCheckBox", nullptr,
         [this] {
             fileinfoclass *document = scratch(u"   a\nb\n");
             // In "   a\nb\n" the letter b stands at offset 5, so the range 5 to 6 selects just
             // that letter on the second line. With the option off the line moves by one space,
             // although the line above starts with three.
             view()->selectRange(5, 6);
             form->IndentBtnClick(nullptr);
             const QString text = QString::fromStdU16String(document->document->text());
             close(document);
             return text;
         },
         QStringLiteral("   a\n b\n")},
        {"BackUnindentsCheckBox", nullptr, [this, flag] { return flag(view()->backspaceUnindents()); },
         QStringLiteral("off")},
        {"UseTabCharacterCheckBox", nullptr, [this, flag] { return flag(view()->indentationsUseTabs()); },
         QStringLiteral("off")},
        {"LeaveTrailingSpacesCheckBox", nullptr, [this] { return afterKey(u"a  ", Qt::Key_Return); },
         QStringLiteral("a\n")},
        {"CursorBountToCharsCheckBox", nullptr,
         [this] { return QString::number(view()->SendScintilla(Sci::SCI_GETVIRTUALSPACEOPTIONS)); }},
        {"WrapAtMarginCheckBox", nullptr,
         [this, flag] { return flag(view()->SendScintilla(Sci::SCI_GETMARGINRIGHT) > 0); }, QStringLiteral("on"),
         [this] {
             // Wrapping has to be on for the option to matter, and a margin of 20 columns is far
             // narrower than the 1000-pixel window, so wrapping there leaves a right margin
             // greater than 0.
             prgptr->iface->Flags40 |= 0x2; // word wrap
             prgptr->config->RightMargin = 20;
             form->ApplyViewSettings(0);
         }},
        {"TabWidthEdit", typeInto("TabWidthEdit", "7"), [this] { return QString::number(view()->tabWidth()); },
         QStringLiteral("7")},
        {"IndentWidthEdit", typeInto("IndentWidthEdit", "3"),
         [this] { return QString::number(view()->SendScintilla(Sci::SCI_GETINDENT)); }, QStringLiteral("3")},
        {"RightMarginEdit", typeInto("RightMarginEdit", "66"),
         [this] { return QString::number(view()->edgeColumn()); }, QStringLiteral("66")},
        {"MaxLineLengthEdit", typeInto("MaxLineLengthEdit", "256"),
         [this] {
             // A line longer than the limit keeps its end unparsed.
             std::u16string line = u"<p>";
             // The line starts with 3 characters and grows by 8 until it holds at least 300: after
             // 38 rounds it has 307, well past the limit of 256 that the row types in.
             while (line.size() < 300)
                 line += u"<b>x</b>";
             fileinfoclass *document = scratch(line);
             view()->SendScintilla(Sci::SCI_COLOURISE, 0UL, -1L);
             // Offset 290 is 287 past the opening tag, that is 35 whole groups of 8 and 7 more:
             // the ">" of a closing tag. It has a tag's style while the line is parsed to its end
             // and another one when parsing stops at 256.
             const long style = view()->SendScintilla(Sci::SCI_GETSTYLEAT, 290UL);
             close(document);
             return QString::number(style);
         }},
        // Spell Checking
        {"LiveSpellingCheckBox", nullptr, [this, flag] { return flag(form->editing().speller().options.liveSpelling); },
         QStringLiteral("off")},
        // File Options
        {"AutoValidateOnReload", nullptr,
         [this, flag] {
             // A validated document reloaded from disk: validated again, or
             // left without messages.
             fileinfoclass *document = scratch(kPage);
             validate(document);
             form->ReloadDocument(document, 0);
             // The document had results before the reload, so a handle of 0 or more afterwards
             // means that it was validated again.
             const QString state = flag(document->resultHandle >= 0);
             close(document);
             return state;
         },
         QStringLiteral("off")},
        {"AutoSaveBeforeViewingCheckBox", nullptr,
         [this, flag] {
             BoxRecorder::instance().install();
             BoxRecorder::instance().answers = {taskbox::FirstCustom + 1}; // Don't Save
             fileinfoclass *document = scratch(u"<p>a</p>");
             // The insertion makes the document modified, without which there would be nothing to
             // save or to ask about.
             document->document->insertText(0, u"x");
             form->PromptSaveBefore(nullptr, document, u" before viewing");
             // Shows both halves of the outcome. " off" means that no box was asked and the
             // document is no longer modified, so it was saved silently; a title followed by "on"
             // means that the user was asked and declined.
             const QString state = boxesTitles() + QLatin1Char(' ') + flag(document->document->isModified());
             close(document);
             return state;
         },
         QStringLiteral(" off")},
        {"AutoValidateWhenOpenedCheckBox", nullptr,
         [this, flag] {
             // No validation is asked for here, so results can come only from opening the
             // document.
             fileinfoclass *document = scratch(u"<p>a</p>");
             const QString state = flag(document->resultHandle >= 0);
             close(document);
             return state;
         },
         QStringLiteral("on")},
        {"OnFocusCheckAllCheckBox", nullptr,
         [this] {
             const QString path = temp.filePath(QStringLiteral("other.html"));
             fileinfoclass *other = open(u"other.html", "<p>a</p>");
             // The page is made current again before the other file changes on disk, so a question
             // about that file shows that documents in the background are checked too.
             form->selectTab(form->getCurrentTabControl(), page, nullptr, 0x2);
             const QString asked = askedAfterChangeOnDisk(path, 0x64);
             close(other);
             return asked;
         }},
        {"SaveFileFormatRadioGroup", chooseRadio("&Macintosh (CR)"),
         [this] {
             fileinfoclass *document = scratch(u"");
             // The text is loaded with plain line feeds, so any carriage return in the saved file
             // comes from the save. "610d620d" is a, CR, b, CR.
             document->document->loadText(u"a\nb\n");
             document->setSaved(false);
             saveName = temp.filePath(QStringLiteral("saved%1.html").arg(++handle));
             form->SaveFileTabAt(nullptr, -1, 0x1, nullptr);
             QFile file(saveName);
             // A file that cannot be opened gives the word "missing" instead of no bytes, so a
             // failed save is not taken for an empty file.
             const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing");
             close(document);
             return QString::fromLatin1(bytes.toHex());
         },
         QStringLiteral("610d620d")},
        {"DocumentChangesRadioGroup", chooseRadio("Do not prompt and do &not reload from disk"),
         [this] {
             fileinfoclass *document = scratch(u"<p>a</p>");
             const QString asked = askedAfterChangeOnDisk(document->path.toQString(), 0x4);
             close(document);
             return asked;
         },
         QString()},
        // Other Editor: Tools > Edit with Outside Editor starts the program.
        {"OutsideEditorEdit", typeInto("OutsideEditorEdit", "/opt/editor/bin/edit", "Other Editor"),
         [this] {
             fileinfoclass *document = scratch(u"<p>a</p>");
             QString started;
             // Notes the program instead of starting it and reports success. The lambda refers to
             // a local variable, so the hook is emptied again before this probe returns.
             TZNTQEForm::startProgram = [&started](const QString &program, const QStringList &) {
                 started = program;
                 return true;
             };
             prgptr->vol->ready = 1;
             form->commands().action("EditWithUltraEdit")->trigger();
             TZNTQEForm::startProgram = nullptr;
             BoxRecorder::instance().install(); // the box of an editor not set
             close(document);
             return started;
         },
         QStringLiteral("/opt/editor/bin/edit")},
        // File Types
        {"DefaultExtEdit", typeInto("DefaultExtEdit", "xhtml", "File Types"),
         [this] {
             // Save As with a name that has no extension.
             fileinfoclass *document = scratch(u"<p>a</p>");
             // The name carries no extension on purpose: whatever suffix the document's path has
             // after the save was added by the window.
             saveName = temp.filePath(QStringLiteral("named%1").arg(++handle));
             form->SaveFileTabAt(nullptr, -1, 0x1, nullptr);
             const QString saved = QFileInfo(document->path.toQString()).suffix();
             close(document);
             return saved;
         },
         QStringLiteral("xhtml")},
        {"NoExtensionFileTypeComboBox",
         [](TEditorOptionsForm &dialog) {
             dialog.selectPage(QStringLiteral("File Types"));
             QComboBox *combo = dialog.noExtensionCombo();
             // The entry is found by part of its caption, so the caption may say more than "CSS".
             combo->setCurrentIndex(combo->findText(QStringLiteral("CSS"), Qt::MatchContains));
         },
         [this] {
             // The same name and content are opened both times, so a different type can come only
             // from the setting. A document that did not open gives -1.
             fileinfoclass *document = open(u"noextension", "p { color: red }\n");
             const QString type = QString::number(document ? document->fileType : -1);
             if (document)
                 close(document);
             return type;
         }},
        // Miscellaneous
        {"EnablePasswordSecurityCheckBox", nullptr, [this] { return QString::number(credentialDeletions); },
         QStringLiteral("1"),
         [this] {
             // The bit is cleared and the count set to 0 before the first probe, which therefore
             // shows 0. After OK exactly 1 is expected; a second deletion would show 2.
             prgptr->iface->Flags3 &= ~0x40u;
             credentialDeletions = 0;
         }},
        {"AutoUpdateCheckBox", nullptr, nullptr, {}, nullptr,
         "the program never downloads or runs an update; the update check only tells of one"},
        // Results Window
        {"SortByTypeCheckBox", nullptr,
         [this] {
             // The order a document opened from now on lists its messages in.
             fileinfoclass *document = scratch(kPage);
             validate(document);
             QStringList types;
             // The table holds types 4, 2 and 1 in that order, so a list that merely kept the
             // table's order would read "4,2,1" and not the expected "1,2,4".
             for (int type : results().rowTypes())
                 types << QString::number(type);
             close(document);
             return types.join(QLatin1Char(','));
         },
         QStringLiteral("1,2,4")},
        {"AutoJumpCheckBox", nullptr,
         [this] {
             // A document of its own each time: a message selected again
             // within a moment is not jumped to again.
             fileinfoclass *document = scratch(kPage);
             view()->setCaretPosition(document->document->length());
             validate(document);
             const QString line = QString::number(document->document->lineFromPosition(view()->caretPosition()));
             close(document);
             return line;
         },
         QStringLiteral("5")},
        {"UseLargerFontSizeCheckBox", nullptr,
         [this] {
             return QStringLiteral("%1 %2").arg(results().ResultsListView->font().pointSizeF()).arg(
                 results().LMDResultsMessageEdit->font().pointSizeF());
         },
         QStringLiteral("%1 %2").arg(QApplication::font().pointSizeF() + 1).arg(QApplication::font().pointSizeF() + 2)},
        {"ResultsFontComboBox",
         [](TEditorOptionsForm &dialog) {
             dialog.selectPage(QStringLiteral("Results Window"));
             dialog.findChild<QFontComboBox *>(QStringLiteral("ResultsFontComboBox"))
                 ->setCurrentFont(QFont(QStringLiteral("DejaVu Serif")));
         },
         [this] {
             // QFontInfo names the font really used and not the one asked for, so this passes only
             // if the chosen family is installed and has reached both the list and the message
             // viewer.
             return QFontInfo(results().ResultsListView->font()).family() + QLatin1Char(' ') +
                    QFontInfo(results().LMDResultsMessageEdit->font()).family();
         },
         QStringLiteral("DejaVu Serif DejaVu Serif")},
        // Startup
        {"SplashScreenCheckBox", nullptr,
         [flag] {
             ShowSplash();
             const bool shown = SplashForm != nullptr;
             // Destroys the splash window at once, so the next run of the probe starts without
             // one.
             HideSplash().reset();
             return flag(shown);
         },
         QStringLiteral("off")},
        {"StartUpTipsCheckBox", nullptr,
         [this, flag] {
             // Takes the way a start of the program takes: the command is queued, and the idle
             // handler called next carries it out.
             prgptr->vol->queueCommand(StrStoreW(u"-ShowStartupTips"), 2);
             form->scheduler().ApplicationEvents1Idle();
             bool shown = false;
             for (QWidget *widget : QApplication::topLevelWidgets())
                 if (widget->objectName() == QLatin1String("QVTipForm") && widget->isVisible()) {
                     shown = true;
                     widget->close();
                 }
             // A window that deletes itself later is removed only when these events are sent.
             // Doing it here keeps the closed tips window from living on into the next probe.
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
             return flag(shown);
         },
         QStringLiteral("off")},
        {"NewVersionCheckBox", nullptr, nullptr, {}, nullptr,
         "asked on the hourly tick of the five-minute timer, once a run; the idle scheduler's tests ask it both ways"},
        {"NewInstanceQueryCheckBox", nullptr, nullptr, {}, nullptr,
         "read by the next start's single-instance check before it starts a second window"},
        {"OpenLastCheckBox", nullptr,
         [this] {
             constexpr char16_t key[] = u"Software\\Orvane\\Vandrel Lite v6\\Editor\\LastOpenFiles";
             QVRegistryExW registry(false);
             StringArrayStoreW none;
             // An empty list is stored first, so that names from an earlier save cannot pass for
             // ones saved now.
             none.saveToRegistry(&registry, HKEY_CURRENT_USER, key, -2, 1);
             registry.close();
             fileinfoclass *document = scratch(u"<p>a</p>");
             // The save has to come while the scratch document is still open, so that there is a
             // file to remember.
             form->scheduler().FiveMinuteTimerTimer(); // saves the lists
             close(document);
             StringArrayStoreW stored;
             stored.loadFromRegistry(&registry, HKEY_CURRENT_USER, key, -2, 0);
             registry.close();
             return QString::number(stored.count > 0);
         },
         QStringLiteral("0")},
        // Fonts and Colors
        {"ChangeFontBtn", clickButton("ChangeFontBtn"),
         [this] { return overStyles(view(), [this](int style) { return fontOfStyle(view(), style); }, false, false); },
         QStringLiteral("DejaVu Serif 13")},
        {"ChangeColorBtn", clickButton("ChangeColorBtn"),
         [this] { return coloursShown(Sci::SCI_STYLEGETFORE, QPalette::Text); }, QStringLiteral("#123456 #123456")},
        {"BackgroundColorBtn", clickButton("BackgroundColorBtn"),
         [this] { return coloursShown(Sci::SCI_STYLEGETBACK, QPalette::Base); }, QStringLiteral("#123456 #123456")},
        {"LineNumberColorBtn", clickButton("LineNumberColorBtn"),
         [this] {
             // Line numbers have a style of their own that the document's text does not use, so
             // overStyles() would not see this colour.
             return hex(bgr(view()->SendScintilla(Sci::SCI_STYLEGETFORE,
                                                  static_cast<unsigned long>(Sci::STYLE_LINENUMBER))));
         },
         QStringLiteral("#123456")},
        {"HighlightColorBtn", clickButton("HighlightColorBtn"),
         [this] { return hex(bgr(view()->SendScintilla(Sci::SCI_GETCARETLINEBACK))); }, QStringLiteral("#123456")},
        {"FocusColorBtn", clickButton("FocusColorBtn"),
         [this] {
             // The colour is read from the flash line itself, so the caret is moved again in each
             // run to have a line that was made under the present settings.
             vandrel::mainwindow::MoveCaretToOffset(view(), 0, 0x1);
             FlashLineClass *entry = vandrel::mainwindow::findFlashLine(*prgptr->vol->flashLines, view(), 0);
             return entry ? hex(bgr(long(entry->backgroundColor))) : QString();
         },
         QStringLiteral("#123456")},
    };
}

// The settings the dialog offers: its enabled check boxes, edits, radio
// groups, combo boxes and the font and colour buttons.
std::set<std::string> settingsOfDialog(TEditorOptionsForm &dialog)
{
    std::set<std::string> names;
    // A disabled check box cannot be changed by the user, so it needs no row; if it is enabled one
    // day, the test asks for one.
    for (QCheckBox *box : dialog.findChildren<QCheckBox *>())
        if (box->isEnabled())
            names.insert(box->objectName().toStdString());
    // An editable combo box contains a line edit of its own. It is skipped here because the combo
    // box is listed below as the one setting.
    for (QLineEdit *edit : dialog.findChildren<QLineEdit *>())
        if (!qobject_cast<QComboBox *>(edit->parent()))
            names.insert(edit->objectName().toStdString());
    for (QComboBox *combo : dialog.findChildren<QComboBox *>())
        names.insert(combo->objectName().toStdString());
    // A group box counts as a setting only if it holds radio buttons; the row then bears the
    // group's name while its change clicks one of the buttons.
    for (QGroupBox *group : dialog.findChildren<QGroupBox *>())
        if (!group->findChildren<QRadioButton *>().isEmpty())
            names.insert(group->objectName().toStdString());
    for (QPushButton *button : dialog.findChildren<QPushButton *>())
        if (button->objectName().endsWith(QLatin1String("ColorBtn")) ||
            button->objectName() == QLatin1String("ChangeFontBtn"))
            names.insert(button->objectName().toStdString());
    return names;
}

} // namespace

TEST_F(OptionsEffectsTest, EverySettingTakesEffectInTheWindowOnOk)
{
    // This local table of rows hides the fixture's member of the same name, which holds the
    // validator's messages.
    const std::vector<Row> table = rows();
    {
        // This dialog is only for comparing names. The inner block ends its life before the rows
        // open the dialog through the window.
        TEditorOptionsForm dialog(form);
        std::set<std::string> listed;
        for (const Row &row : table)
            listed.insert(row.control);
        // The names are compared in both directions: a control without a row fails, and so does a
        // row whose control has gone or been renamed.
        const std::set<std::string> offered = settingsOfDialog(dialog);
        for (const std::string &name : offered)
            EXPECT_TRUE(listed.count(name)) << name << " has no row";
        for (const std::string &name : listed)
            EXPECT_TRUE(offered.count(name)) << name << " is not in the dialog";
    }
    for (const Row &row : table) {
        SCOPED_TRACE(row.control);
        if (row.why) {
            // A row without an effect has to give a real reason; more than 20 characters rules out
            // an empty or token one.
            EXPECT_GT(std::strlen(row.why), 20u);
            continue;
        }
        // Each row starts from the defaults of a fresh store.
        const uint32_t words[] = {prgptr->iface->Flags40, prgptr->iface->Flags2V45, prgptr->iface->Flags3,
                                  prgptr->iface->Flags4,  prgptr->iface->Flags5,    prgptr->iface->TipFlags};
        // The configuration is copied as a whole and the flag words one by one, because pressing
        // OK writes to both and the next row has to find them as they were.
        prgconfigclass options;
        options = *prgptr->config;
        const StrStoreW resultsFont = prgptr->iface->ResultsWindowFontName;
        const uint32_t maxLine = prgptr->iface->EditorMaxLineLengthToParse;
        if (row.prepare)
            row.prepare();
        // Brings the prepared settings into the views before the first probe, so that the
        // difference measured afterwards comes from the dialog alone.
        form->ApplyViewSettings(0x100012);
        const QString before = row.probe();
        changeAndPressOk(row);
        const QString after = row.probe();
        // A change is asked for even where the expected text is given: if the window already
        // showed that text before, the row would prove nothing.
        EXPECT_NE(before, after) << "shown before and after: " << before.toStdString();
        // The test is for null and not for empty: a null expected value asks only for a change,
        // while an empty but non-null text would be compared.
        if (!row.expected.isNull()) {
            EXPECT_EQ(after, row.expected);
        }

        // The order is that of the words array above. A flag word added there needs its line here
        // as well, or its change leaks into the rows that follow.
        prgptr->iface->Flags40 = words[0];
        prgptr->iface->Flags2V45 = words[1];
        prgptr->iface->Flags3 = words[2];
        prgptr->iface->Flags4 = words[3];
        prgptr->iface->Flags5 = words[4];
        prgptr->iface->TipFlags = words[5];
        *prgptr->config = options;
        prgptr->iface->ResultsWindowFontName = resultsFont;
        prgptr->iface->EditorMaxLineLengthToParse = maxLine;
        // Documents and views hold on to settings already applied, so restoring the stored values
        // is not enough; both are updated again before the next row.
        fileinfoclass::updateAllDocuments(prgptr->vol->filearray, 0);
        form->ApplyViewSettings(0x100012);
        BoxRecorder::instance().install();
    }
}

TEST_F(OptionsEffectsTest, TheResultsFontBoxShowsTheFontTheListUses)
{
    // A stored family need not be installed. The list then uses a substitute, and the box is
    // expected to name that substitute.
    for (const char16_t *stored : {u"", u"Verdana", u"DejaVu Serif"}) {
        SCOPED_TRACE(QString::fromStdU16String(stored).toStdString());
        prgptr->iface->ResultsWindowFontName = StrStoreW(stored);
        form->UpdateInterface(0x200000);
        // The dialog is created after the stored name has been applied, so the box and the list
        // start from the same setting.
        TEditorOptionsForm dialog(form);
        dialog.show();
        auto *combo = dialog.findChild<QFontComboBox *>(QStringLiteral("ResultsFontComboBox"));
        EXPECT_EQ(combo->currentFont().family(), QFontInfo(results().ResultsListView->font()).family());
        // Shown, not chosen: OK keeps the stored name.
        dialog.findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
        // If OK wrote back the family shown in the box, a substitute would replace the user's
        // stored choice, though nothing was chosen.
        EXPECT_EQ(prgptr->iface->ResultsWindowFontName.toQString(), QString::fromStdU16String(stored));
    }
}

TEST_F(OptionsEffectsTest, ATipsWindowOpenMeanwhileKeepsTheStartupTipsOption)
{
    // The tips are up when the user turns them off in the options; closing
    // the tips afterwards must not turn them on again.
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        // The bit 0x2 means that the tips are turned off. For on it is cleared first and for off
        // it is set, so the click below always reverses it.
        prgptr->iface->TipFlags = on ? (prgptr->iface->TipFlags & ~0x2u) : (prgptr->iface->TipFlags | 0x2u);
        form->findChild<QAction *>(QStringLiteral("HelpStartupTips"))->trigger();
        QWidget *tips = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("QVTipForm") && widget->isVisible())
                tips = widget;
        ASSERT_NE(tips, nullptr);
        // Only the control is given, so changeAndPressOk() clicks the check box of that name.
        Row row{"StartUpTipsCheckBox"};
        changeAndPressOk(row);
        // Starting with the tips on, the bit was clear and is now set; starting with them off, it
        // was set and is now clear. In both cases "bit set" equals the starting value on.
        EXPECT_EQ((prgptr->iface->TipFlags & 0x2) != 0, on);
        tips->close();
        // Lets a tips window that deletes itself do so now, so that anything it stores while going
        // away has happened before the last check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ((prgptr->iface->TipFlags & 0x2) != 0, on);
    }
}

TEST_F(OptionsEffectsTest, ScriptAndStyleRegionsKeepTheirShadeOverTheChosenBackground)
{
    // The page's script region has a faint background of its own in the
    // shipped colour scheme; it stays a faint shade of whatever the editor's
    // background is, instead of a white box.
    form->selectTab(form->getCurrentTabControl(), page, nullptr, 0x2);
    // The index counts characters and is used below as a position in the view; the two agree
    // because the page is plain ASCII.
    const int at = int(QString::fromStdU16String(kPage).indexOf(QStringLiteral("var counter")));
    // The style is looked up from the text at that place each time, so the test does not depend on
    // the number the lexer gives to script.
    const auto regionPaper = [this, at] {
        view()->SendScintilla(Sci::SCI_COLOURISE, 0UL, -1L);
        const long style = view()->SendScintilla(Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(at));
        return bgr(view()->SendScintilla(Sci::SCI_STYLEGETBACK, static_cast<unsigned long>(style)));
    };
    prgptr->config->EditorBackgroundColor = 0xFFFFFF;
    form->UpdateInterface(0x8);
    const QColor onWhite = regionPaper();
    // If the region were plain white, the comparison below would only show that it takes the
    // editor's background, so the test stops here in that case.
    ASSERT_NE(onWhite, QColor(Qt::white)) << "the region has a shade of its own";
    prgptr->config->EditorBackgroundColor = 0x403020; // #203040
    form->UpdateInterface(0x8);
    const QColor onDark = regionPaper();
    // The region's distance from white is carried over to the new background, channel by channel.
    // A red of 245 on white is 10 below 255, so on a background with red 0x20, which is 32, it has
    // to be 22.
    EXPECT_EQ(onDark, QColor(0x20 + onWhite.red() - 255, 0x30 + onWhite.green() - 255, 0x40 + onWhite.blue() - 255));
}
