// The options dialog offscreen: OK writes exactly what was changed, Cancel
// nothing, a bad number is refused with its message, the preview paints the
// message lines, and the pages' own rules (start page, highlight colour
// question, live spelling, file-type rows). The file-type dialog round trip.
// Laid out at the size they open with, the pages and the file-type dialog
// show every text whole (also at 200% scaling, where CTest runs these tests
// again with QT_SCALE_FACTOR set).
#include "test_env.h"

#include "dialogs/EditParserForm.h"
#include "dialogs/EditorOptionsForm.h"

#include "core/MessageSink.h"
#include "core/Settings.h"
#include "core/TaskBoxModel.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/prgconfigclass.h"
#include "documents/DocumentSchemes.h"
#include "layout_fit.h"
#include "platform/EditDocument.h"
#include "platform/EditView.h"
#include "platform/MessageLineColors.h"
#include "schemes/parserclass.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QGroupBox>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <variant>

using namespace vandrel::settings;

namespace {

// A message box the code under test asked for, kept as its own copies of the texts so they can be
// checked after the call that passed them has returned.
struct Shown {
    QString content;
    QString title;
};
// The boxes asked for since SetUp, or since a test last cleared the list, oldest first. Tests read
// its size to prove that a box came or that none did.
std::vector<Shown> g_boxes;
// The button recordBox reports as pressed for every box. SetUp puts it back to Yes, so a test that
// needs No sets it before the click that raises the question.
int g_answer = vandrel::taskbox::Yes;

// Takes the place of the real message box, so a click that asks something gets its answer at once
// instead of waiting for a user. The handler is a plain function pointer and can capture nothing,
// which is why its results go through the two globals above.
int recordBox(void *, const char16_t *content, const char16_t *title, unsigned, const char16_t *, QVTDInfo *)
{
    // A null content or title is recorded as an empty text.
    g_boxes.push_back({QString::fromUtf16(content ? content : u""), QString::fromUtf16(title ? title : u"")});
    return g_answer;
}

using Field = std::variant<int64_t, QString>;
using Snapshot = std::map<std::string, Field>;

// Reads all values of the settings table, and the editor's font and colours beside it, into one
// map. Two snapshots compared by changed() show what an action on the dialog wrote, including
// values the test did not think of.
Snapshot snapshot()
{
    Snapshot values;
    for (const Value &value : valueTable(*prgptr)) {
        // The table hands out an untyped pointer; the entry's kind says what it points at, so each
        // cast below must match its kind.
        void *field = value.field(*prgptr);
        // The key stays in the name because the same value name occurs under more than one key:
        // Flags40 exists for the interface and for the options, and without the key one would
        // overwrite the other.
        const std::string name = QString::fromStdU16String(std::u16string(value.key) + u"\\" + value.name).toStdString();
        switch (value.kind) {
        // Signed and unsigned numbers both widen to 64 bits, so a flag word with its top bit set
        // stays positive and the variant needs only one number type.
        case Kind::Int: values[name] = int64_t(*static_cast<int *>(field)); break;
        case Kind::Unsigned: values[name] = int64_t(*static_cast<uint32_t *>(field)); break;
        case Kind::Text: values[name] = static_cast<StrStoreW *>(field)->toQString(); break;
        }
    }
    // These are read straight from the configuration object and get names without a key, which
    // changed() also accepts.
    const prgconfigclass &config = *prgptr->config;
    values["font"] = config.EditorFont.toString();
    // The first pair is spelled out because it fixes the element type; the braced ones after it
    // are converted to that type.
    for (const auto &[name, colour] :
         {std::pair{"background", config.EditorBackgroundColor}, {"text", config.EditorFontColor},
          {"numbers", config.EditorLineNumberColor}, {"selected", config.EditorSelectedLineBgColor},
          {"focus", config.EditorFocusLineBgColor}})
        values[name] = int64_t(colour);
    return values;
}

// The names whose values differ.
std::set<std::string> changed(const Snapshot &before, const Snapshot &after)
{
    // Only the part after the last backslash is kept. For a name without one, such as "font",
    // rfind gives npos, and npos + 1 wraps to 0, so the whole name is taken. As this is a set,
    // equal names under different keys become one entry.
    std::set<std::string> names;
    for (const auto &[name, value] : after)
        if (before.at(name) != value)
            names.insert(name.substr(name.rfind('\\') + 1));
    return names;
}

// Gives each test newly loaded settings, its own file-type table and a new dialog that has not
// been shown yet. The application object alone is shared by the tests of one process.
class OptionsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt reads the platform name when the application object is constructed, so this has to
        // come first; without it the tests would need a display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication keeps references to argc and argv for its whole life, so they must be
        // static and not locals of this call.
        static int argc = 1;
        static char name[] = "options_dialog_test";
        static char *argv[] = {name, nullptr};
        // A process can hold only one application object, so the first test creates it and later
        // ones reuse it.
        if (!QApplication::instance())
            new QApplication(argc, argv);
        // The new object is reached through prgptr from here on, and TearDown deletes it through
        // the same pointer.
        new prgclass(prgptr);
        // A failure here ends SetUp and skips the test's body, but TearDown still runs; form is
        // then null, and deleting null does nothing.
        ASSERT_TRUE(LoadConfiguration());
        const QString programFolder = QString::fromStdString(vandrel::test::programDir().string());
        vandrel::schemes::initDefaultParsers(&table, programFolder);
        // DocumentSchemes works on the fixture's own table, so an entry a test finds in it is the
        // one the dialog shows and edits. TearDown takes the pointer back before the table is
        // destroyed.
        DocumentSchemes::setFileTypeTable(&table, nullptr);
        g_boxes.clear();
        g_answer = vandrel::taskbox::Yes;
        vandrel::setMessageBoxHandler(&recordBox);
        // The hooks are static and outlive a test. Those left by an earlier one may hold
        // references to its local variables, so they are dropped before a new dialog can call
        // them.
        TEditorOptionsForm::hooks = {};
        // Built last, because the constructor already reads settings, such as the remembered size.
        form = new TEditorOptionsForm(nullptr);
    }
    void TearDown() override
    {
        // The dialog goes first, while the settings and the file-type table it works on still
        // exist.
        delete form;
        DocumentSchemes::setFileTypeTable(nullptr, nullptr);
        vandrel::setMessageBoxHandler(nullptr);
        delete prgptr;
    }

    // Looks a control up by object name and class together, so a renamed control and one of
    // another class both give null, reported with the name.
    template <class T> T *control(const char *name) const
    {
        T *found = form->findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // click() runs the button's handlers before it returns, so a test can check the outcome on its
    // next line.
    void ok() { control<QPushButton>("OKBtn")->click(); }
    void cancel() { control<QPushButton>("CancelBtn")->click(); }

    // Owns the entries that findParser returns pointers to; such a pointer is good only within one
    // test.
    vandrel::schemes::ParserList table;
    TEditorOptionsForm *form = nullptr;
};

TEST_F(OptionsDialogTest, OkWritesExactlyTheChangedValues)
{
    // Taken before the dialog is shown, so a value changed merely by showing it would be found
    // too.
    const Snapshot before = snapshot();
    form->show();
    control<QLineEdit>("TabWidthEdit")->setText(QStringLiteral("8"));
    control<QCheckBox>("AutoIndentCheckBox")->click();       // interface Flags40
    control<QCheckBox>("InsertHTMLUppercase")->click();      // options Flags40
    control<QCheckBox>("SortByTypeCheckBox")->click();       // Flags2V45
    form->findChild<QWidget *>(QStringLiteral("SaveFileFormatRadioGroup"))
        ->findChildren<QRadioButton *>()
        .at(0)
        ->click(); // DOS/Windows
    ok();
    EXPECT_FALSE(form->isVisible());
    // Five controls were changed but four names are expected: the two Flags40 values, one of the
    // interface and one of the options, fall together once their keys are cut off. The bit checks
    // below tell them apart.
    EXPECT_EQ(changed(before, snapshot()),
              (std::set<std::string>{"TabWidth", "Flags40", "Flags2V45", "SaveFileFormat"}));
    EXPECT_EQ(prgptr->config->TabWidth, 8);
    EXPECT_EQ(prgptr->config->SaveFileFormat, 1);
    EXPECT_EQ(prgptr->iface->Flags40 & 0x800000, 0u);
    EXPECT_NE(prgptr->config->Flags40 & 0x400, 0u);
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(OptionsDialogTest, TheSaveFormatOffersKeepingEachFilesOwnAsTheDefault)
{
    // Nothing stored: each file keeps its own line breaks.
    ASSERT_EQ(prgptr->config->SaveFileFormat, 0);
    form->show();
    auto *group = form->findChild<QGroupBox *>(QStringLiteral("SaveFileFormatRadioGroup"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), QStringLiteral("Save File Format (default: Keep each file's own)"));
    const QList<QRadioButton *> items = group->findChildren<QRadioButton *>();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[3]->text(), QStringLiteral("&Keep each file's own (new files: LF)"));
    EXPECT_TRUE(items[3]->isChecked());
    items[2]->click(); // UNIX
    ok();
    // The stored number is not the button's index: the first button is stored as 1, the third as
    // 2, and the last, keeping each file's own, as 0.
    EXPECT_EQ(prgptr->config->SaveFileFormat, 2);
    // OK only hides the dialog, so the buttons in items are still the same objects; the new
    // showing must set them from the stored value.
    form->show();
    EXPECT_TRUE(items[2]->isChecked());
    items[3]->click();
    ok();
    EXPECT_EQ(prgptr->config->SaveFileFormat, 0);
}

// Touches several pages, because a value written as soon as its control changes, and not on OK,
// would show up here.
TEST_F(OptionsDialogTest, CancelWritesNothing)
{
    const Snapshot before = snapshot();
    form->show();
    control<QLineEdit>("RightMarginEdit")->setText(QStringLiteral("120"));
    control<QCheckBox>("SplashScreenCheckBox")->click();
    control<QCheckBox>("StartUpTipsCheckBox")->click();
    form->selectPage(QStringLiteral("File Types"));
    control<QLineEdit>("DefaultExtEdit")->setText(QStringLiteral("xhtml"));
    cancel();
    EXPECT_TRUE(changed(before, snapshot()).empty());
    // The next showing starts again from the program's values.
    form->show();
    EXPECT_EQ(control<QLineEdit>("RightMarginEdit")->text(), QStringLiteral("80"));
    EXPECT_TRUE(control<QCheckBox>("SplashScreenCheckBox")->isChecked());
}

TEST_F(OptionsDialogTest, ClosingKeepsTheSizeForTheNextShowing)
{
    // The commas on both sides belong to the check below: they keep 900,600 from matching inside a
    // longer number such as 1900,600.
    form->show();
    form->resize(900, 600);
    cancel();
    // Kept at once: the settings are saved at exit before the windows go.
    EXPECT_TRUE(prgptr->iface->EditorOptionsFormPosition.toQString().contains(QStringLiteral(",900,600,")))
        << prgptr->iface->EditorOptionsFormPosition.toQString().toStdString();
    // A second dialog must take its size from the settings, as nothing of the first is left. It is
    // stored in form so that TearDown deletes it.
    delete form;
    form = new TEditorOptionsForm(nullptr);
    EXPECT_EQ(form->size(), QSize(900, 600));
}

// Numbers a setting cannot take are replaced without a question, some by the default and some by
// the nearest limit: a tab width of 0 becomes 4, an indent of -3 becomes 1, and a line length of
// 100 becomes 256. Margins of 1 and 2 show both sides of one limit: 1 turns into 80, 2 is kept.
TEST_F(OptionsDialogTest, NumbersOutOfRangeFollowTheirRules)
{
    const struct {
        const char *edit;
        const char *typed;
        // A lambda without captures converts to this pointer. It goes through prgptr when called,
        // so it reads the value after OK has written it.
        int (*read)();
        int expected;
    } cases[] = {
        {"TabWidthEdit", "0", [] { return prgptr->config->TabWidth; }, 4},
        {"IndentWidthEdit", "-3", [] { return prgptr->config->IndentWidth; }, 1},
        {"RightMarginEdit", "1", [] { return prgptr->config->RightMargin; }, 80},
        {"RightMarginEdit", "2", [] { return prgptr->config->RightMargin; }, 2},
        {"FocusTimeEdit", "250", [] { return prgptr->config->EditorFocusTime; }, 250},
        {"MaxLineLengthEdit", "100", [] { return int(prgptr->iface->EditorMaxLineLengthToParse); }, 256},
        {"MaxLineLengthEdit", " 5000 ", [] { return int(prgptr->iface->EditorMaxLineLengthToParse); }, 5000},
        {"TabWidthEdit", "99999999999", [] { return prgptr->config->TabWidth; }, 4},
    };
    // The same dialog serves all rows, so each one starts from what the rows before it have
    // stored.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.edit) + " = " + c.typed);
        form->show();
        control<QLineEdit>(c.edit)->setText(QString::fromUtf8(c.typed));
        ok();
        EXPECT_EQ(c.read(), c.expected);
    }
    // The last row, 99999999999, does not fit in 32 bits but still counts as a number, so it is
    // replaced silently; only text that is no number gets a message.
    EXPECT_TRUE(g_boxes.empty());
}

// One bad field holds back the whole dialog: the check box clicked before it is not written
// either. The change stays pending, and the next OK writes it together with the corrected number.
TEST_F(OptionsDialogTest, TextThatIsNoNumberIsRefusedWithItsMessage)
{
    const Snapshot before = snapshot();
    form->show();
    control<QCheckBox>("AutoIndentCheckBox")->click();
    control<QLineEdit>("TabWidthEdit")->setText(QStringLiteral("four"));
    ok();
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].content.toStdString(),
              "\"four\" is not a whole number.\n\nPlease enter a number for the option \"Tab width (default: 4)\".");
    EXPECT_TRUE(form->isVisible());
    // The refusal also turns to the page that holds the bad field.
    EXPECT_EQ(form->header(), QStringLiteral("Editor > Other Editor"));
    EXPECT_TRUE(changed(before, snapshot()).empty());

    control<QLineEdit>("TabWidthEdit")->setText(QStringLiteral("2"));
    ok();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(prgptr->config->TabWidth, 2);
    // The click made before the refusal was kept and needed no repeating.
    EXPECT_EQ(prgptr->iface->Flags40 & 0x800000, 0u);
}

// Checks each preview line twice: the kind the document has for it, and the colour really painted,
// sampled from a picture of the view.
TEST_F(OptionsDialogTest, PreviewPaintsTheMessageLinesInTheirColours)
{
    form->resize(900, 600);
    form->show();
    form->selectPage(QStringLiteral("Fonts and Colors"));
    EditView *view = form->preview();
    ASSERT_NE(view, nullptr);
    // Lets the pending layout and paint work finish before the picture is taken.
    QApplication::processEvents();
    const QImage image = view->viewport()->grab().toImage();
    const QStringList lines = vandrel::options::previewDocument().split(QLatin1Char('\n'));
    int painted = 0;
    for (int line = 0; line < lines.size(); ++line) {
        const int kind = vandrel::options::previewLineKind(lines[line]);
        EXPECT_EQ(view->editDocument()->lineKind(line), kind) << line;
        if (!kind)
            continue;
        // The line number is turned into a text position and that into a y coordinate; half the
        // line's height is added to reach its middle.
        const long position = view->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
        const int y = int(view->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, position)) +
                      int(view->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, line)) / 2;
        // The picture is in device pixels, the view in logical ones. At 200% a 300-high viewport
        // gives a 600-high picture, so y = 50 is looked up at 50 * 600 / 300 = 100. Ten pixels
        // from the right edge lie beyond the text, so the background is what is seen.
        const QColor seen = image.pixelColor(image.width() - 10, y * image.height() / view->viewport()->height());
        EXPECT_EQ(seen, messageLineColors(kind).background) << lines[line].toStdString();
        ++painted;
    }
    // Without this count the loop would also pass if no line had a kind.
    EXPECT_EQ(painted, 3); // the error, warning and message lines of the page's comment
    EXPECT_TRUE(form->findChild<QLabel *>(QStringLiteral("FontLabel"))->text().startsWith(QStringLiteral("Font: ")));
}

TEST_F(OptionsDialogTest, PreviewLineKindsFollowTheLettersOfTheLine)
{
    // Kinds are 1 for error, 2 for warning, 3 for message and 0 for a plain line. Hyphens between
    // the letters do not matter and neither does a missing leading space, but "errorline" without
    // its space and the all-capitals line are plain.
    const struct {
        const char *line;
        int kind;
    } cases[] = {
        {" error line", 1},  {" Warning line", 2},   {" message line", 3}, {"comment text", 0},
        {"errorline", 0},    {" e-r-r-o-r line", 1}, {" the line", 0},     {" MESSAGE LINE", 0},
        {"error line", 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(vandrel::options::previewLineKind(QString::fromUtf8(c.line)), c.kind) << c.line;
}

TEST_F(OptionsDialogTest, StartPageAndTree)
{
    // startPage chooses the page for one showing: 1 is File Types, 2 is Results Window. Showing
    // the dialog uses it up and sets it to -1, so later showings are not forced to that page.
    form->startPage = 1;
    form->show();
    EXPECT_EQ(form->header(), QStringLiteral("Files > File Types"));
    EXPECT_EQ(form->startPage, -1);
    auto *tree = control<QTreeWidget>("EditorOptionsTreeView");
    for (const char *absent : {"Link Checking", "Web Browser"})
        EXPECT_TRUE(tree->findItems(QLatin1String(absent), Qt::MatchRecursive).isEmpty()) << absent;
    // Showing a window that is already visible does nothing, so it has to be hidden for the new
    // startPage to be used.
    form->hide();
    form->startPage = 2;
    form->show();
    EXPECT_EQ(form->header(), QStringLiteral("Results Window"));
    // A node that only groups others shows the request to select a page; Files has a page of its
    // own besides its children.
    form->selectPage(QStringLiteral("Editor"));
    EXPECT_EQ(form->header(), QStringLiteral("Please select an options page"));
    form->selectPage(QStringLiteral("Files"));
    EXPECT_EQ(form->header(), QStringLiteral("Files"));

    // At its smallest the dialog still shows every page name whole.
    form->resize(form->minimumSize());
    QApplication::processEvents();
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        // The rectangle is in viewport coordinates and its left edge already includes the
        // indentation, so adding the text's width gives where the name ends.
        const QRect place = tree->visualItemRect(*it);
        const int textEnd = place.left() + tree->fontMetrics().horizontalAdvance((*it)->text(0));
        EXPECT_LE(textEnd, tree->viewport()->width()) << (*it)->text(0).toStdString();
    }
}

TEST_F(OptionsDialogTest, HighlightColourAsksForTheCurrentLineOption)
{
    // Stands in for the colour picker: it sets the colour and returns true, as if the user had
    // chosen one.
    TEditorOptionsForm::hooks.chooseColor = [](QWidget *, QColor &color) {
        color = QColor(0x12, 0x34, 0x56);
        return true;
    };
    for (const int answer : {vandrel::taskbox::No, vandrel::taskbox::Yes}) {
        SCOPED_TRACE(answer);
        // The question is about turning this option on, so each round starts with it off; the
        // round with Yes would otherwise depend on the one before.
        prgptr->iface->Flags4 &= ~uint32_t(0x100000);
        g_boxes.clear();
        g_answer = answer;
        form->show();
        form->selectPage(QStringLiteral("Fonts and Colors"));
        control<QPushButton>("HighlightColorBtn")->click();
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_EQ(g_boxes[0].title, QStringLiteral("Vandrel: Enable Current Line Highlighting?"));
        const bool yes = answer == vandrel::taskbox::Yes;
        EXPECT_EQ(control<QCheckBox>("HighlightCurrentLineCheckBox")->isChecked(), yes);
        // working is the dialog's own copy of the settings, changed by the answer before OK writes
        // it. Its flags[3] corresponds to Flags4.
        EXPECT_EQ((form->working.flags[3] & 0x100000) != 0, yes);
        ok();
        // Colours are stored with red in the lowest byte, so red 0x12, green 0x34 and blue 0x56
        // become 0x563412.
        EXPECT_EQ(prgptr->config->EditorSelectedLineBgColor, 0x563412u); // taken either way
    }
}

// Live spelling is switched at once and is not taken back by Cancel, in the speller or in the
// stored flag. The tabs option clicked beside it shows that Cancel still drops ordinary changes.
TEST_F(OptionsDialogTest, CancelKeepsTheLiveSpellingToggle)
{
    bool spellerLive = true;
    TEditorOptionsForm::hooks.spellLive = [&] { return spellerLive; };
    TEditorOptionsForm::hooks.setSpellLive = [&](bool on) { spellerLive = on; };
    // The click below toggles, so the test means something only if the option starts on.
    ASSERT_NE(prgptr->iface->Flags3 & 0x80, 0u);
    const uint32_t tabs = prgptr->iface->Flags5;
    form->show();
    control<QCheckBox>("LiveSpellingCheckBox")->click();
    control<QCheckBox>("MultilineTabsCheckBox")->click();
    cancel();
    EXPECT_FALSE(spellerLive);
    EXPECT_EQ(prgptr->iface->Flags3 & 0x80, 0u);
    EXPECT_EQ(prgptr->iface->Flags5, tabs);
}

TEST_F(OptionsDialogTest, FileTypeRowsAndTheNoExtensionType)
{
    form->startPage = 1;
    form->show();
    auto *rows = control<QTreeWidget>("FileTypesListView");
    ASSERT_GT(rows->topLevelItemCount(), 0);
    // No row is selected yet, so the button must answer with a message instead of opening the
    // file-type dialog.
    control<QPushButton>("EditRowBtn")->click();
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].content, QStringLiteral("Please select a row to edit."));
    EXPECT_EQ(g_boxes[0].title, QStringLiteral("Vandrel: Select Row"));

    // No colour-scheme entry is listed; the combo offers "Unrecognized" first.
    for (int row = 0; row < rows->topLevelItemCount(); ++row)
        EXPECT_TRUE(rows->topLevelItem(row)->text(1) == QLatin1String("On") ||
                    rows->topLevelItem(row)->text(1) == QLatin1String("Off"));
    QComboBox *combo = form->noExtensionCombo();
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Unrecognized"));
    EXPECT_EQ(combo->currentIndex(), 0);
    const auto *html = vandrel::schemes::findParser(&table, vandrel::schemes::FindByName, 0, u"HTML");
    ASSERT_NE(html, nullptr);
    // The combo lists descriptions, while the setting stores the entry's name; the check after OK
    // proves the translation between them.
    combo->setCurrentText(html->description);
    control<QLineEdit>("DefaultExtEdit")->setText(QStringLiteral("htm"));
    ok();
    EXPECT_EQ(prgptr->config->NoExtensionFileTypeID.toQString(), html->name);
    EXPECT_EQ(prgptr->config->DefaultFileExtension.toQString(), QStringLiteral("htm"));
}

TEST_F(OptionsDialogTest, FileTypeDialogEditsOneEntry)
{
    // Points into the table itself, so what the dialog accepts can be read straight from this
    // entry.
    auto *html = vandrel::schemes::findParser(&table, vandrel::schemes::FindByName, 0, u"HTML");
    ASSERT_NE(html, nullptr);
    const QString extensions = html->extensions;
    const QString delimiters = html->delimiters;
    const uint32_t flags = html->flags;
    // The rows build on each other: the third is cancelled on an entry whose extensions the second
    // has emptied, so "php" must not appear in it.
    const struct {
        const char *extensions;
        const char *delimiters;
        bool highlight;
        bool accept;
    } cases[] = {
        {"htm, html ,shtml", "<>", false, true},
        {"", "", true, true}, // an empty list is kept: no file matches by extension
        {"php", "x", false, false}, // Cancel leaves the entry as it was
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.extensions);
        // Read again in each round, because an accepted round changes the entry that the next one
        // starts from.
        const QString beforeExtensions = html->extensions;
        const uint32_t beforeFlags = html->flags;
        TEditParserForm dialog(nullptr);
        // The entry must be set before LoadParserEntry, which takes the dialog's contents from it,
        // and both come before the edits so that loading cannot replace them.
        dialog.parserEntry = html;
        dialog.LoadParserEntry();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit Options for HTML Documents"));
        dialog.show();
        dialog.findChild<QLineEdit *>(QStringLiteral("FileExtEdit"))->setText(QString::fromUtf8(c.extensions));
        dialog.findChild<QLineEdit *>(QStringLiteral("DelimitersEdit"))->setText(QString::fromUtf8(c.delimiters));
        auto *highlight = dialog.findChild<QCheckBox *>(QStringLiteral("EnableParserCheckBox"));
        highlight->setChecked(c.highlight);
        dialog.findChild<QPushButton *>(QLatin1String(c.accept ? "OKBtn" : "CancelBtn"))->click();
        if (c.accept) {
            // The list is kept exactly as typed, with the spaces around its commas.
            EXPECT_EQ(html->extensions, QString::fromUtf8(c.extensions));
            EXPECT_EQ(html->delimiters, QString::fromUtf8(c.delimiters));
            EXPECT_EQ((html->flags & vandrel::schemes::parserclass::Highlighting) != 0, c.highlight);
        } else {
            EXPECT_EQ(html->extensions, beforeExtensions);
            EXPECT_EQ(html->flags, beforeFlags);
        }
    }
    // The accepted empty list is still in force, as the cancelled round changed nothing.
    EXPECT_FALSE(html->hasExtension(u"html"));
    html->extensions = extensions;
    html->delimiters = delimiters;
    html->flags = flags;
}

TEST_F(OptionsDialogTest, FileTypeDialogRemembersItsWidthButNotItsHeight)
{
    // The width is static and shared by all these dialogs, so a value left by an earlier one is
    // cleared first.
    TEditParserForm::rememberedWidth = 0;
    int height = 0;
    {
        TEditParserForm first(nullptr);
        first.show();
        height = first.height();
        // The extra 50 pixels of height must be refused while the new width is taken.
        first.resize(600, height + 50);
        QApplication::processEvents();
        EXPECT_EQ(first.height(), height);
    }
    // Created after the first is gone and never shown: the constructor alone applies the
    // remembered width.
    TEditParserForm second(nullptr);
    EXPECT_EQ(second.width(), 600);
    EXPECT_EQ(second.height(), height);
}

} // namespace

namespace {

// Adds one failure for each text cut off and goes on, so a single run lists them all; where says
// which page or dialog they are on.
void expectWhole(QWidget &window, const QString &where)
{
    for (const std::string &text : vandrel::test::textsCutOff(&window))
        ADD_FAILURE() << where.toStdString() << ": cut off: " << text;
}

} // namespace

TEST_F(OptionsDialogTest, EveryPageShowsItsTextsWholeAtTheOpeningSize)
{
    form->show();
    // Texts can be measured only once the window is up and laid out at its real size.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    // The size it opens with on a small screen, no larger.
    EXPECT_LE(form->width(), 750);
    EXPECT_LE(form->height(), 442);
    auto *tree = control<QTreeWidget>("EditorOptionsTreeView");
    int pages = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const QString node = (*it)->text(0);
        // Nodes that only group others are visited too, so the text shown in place of a page is
        // checked as well.
        form->selectPage(node);
        QApplication::processEvents();
        expectWhole(*form, node);
        ++pages;
    }
    // Guards against a tree that is empty or has lost nodes; the number has to follow when a node
    // is added or removed.
    EXPECT_EQ(pages, 15);
}

TEST_F(OptionsDialogTest, TheFileTypeDialogShowsItsTextsWhole)
{
    // front() on an empty list is undefined, so the test must stop here if no file types were
    // loaded.
    ASSERT_FALSE(table.empty());
    TEditParserForm dialog(nullptr);
    dialog.parserEntry = table.front().get();
    dialog.LoadParserEntry();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    expectWhole(dialog, QStringLiteral("file type"));
}
