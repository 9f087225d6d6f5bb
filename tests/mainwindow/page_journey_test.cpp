// A web author's road through the main window, offscreen, with the real
// validator engine of the program folder: two pages open in tabs, F6 on
// one, then switching tabs, editing, closing and opening again. At each
// step the test reads back what the author sees: the colours of every byte
// of the page (against a fresh colouring of the same text), the coloured
// message lines as painted, the caret, and the results list. A second
// journey walks through tabs and checks that each keeps its caret,
// selection and scroll position.
#include "mainwindow/TZNTQEForm.h"

#include "core/MessageSink.h"
#include "core/QVTDInfo.h"
#include "core/TaskBoxModel.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "documents/DocumentSchemes.h"
#include "documents/fileinfoclass.h"
#include "engine/EngineBinding.h"
#include "mainwindow/DocumentTabStrip.h"
#include "mainwindow/EditorViewSettings.h"
#include "mainwindow/FindReplaceDialog.h"
#include "mainwindow/ResultsWindow.h"
#include "mainwindow/tabinfoclass.h"
#include "manual_time.h"
#include "platform/EditDocument.h"
#include "platform/EditView.h"
#include "platform/MessageLineColors.h"
#include "platform/SchemeLexer.h"
#include "platform/SciTextSource.h"
#include "window_test_support.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QRadioButton>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QDialog>
#include <QTest>
#include <QTreeWidget>

#include <deque>
#include <memory>
#include <set>

namespace {

using vandrel::mainwindow::lineNumberBarWidth;
using vandrel::test::fixturePath;

std::deque<int> g_answers; // scripted answers to boxes, else the first standard button

int answerBox(void *, const char16_t *, const char16_t *, unsigned, const char16_t *, QVTDInfo *)
{
    if (g_answers.empty())
        return vandrel::taskbox::Ok;
    const int answer = g_answers.front();
    g_answers.pop_front();
    return answer;
}

int realEngine(QWidget *owner)
{
    return loadDLL(owner, 0);
}

// The style byte of every byte of the view's text. Styling runs on as far
// as painting the whole text would take it: what was never styled since the
// last change is styled now, what counts as styled is read as it stands.
QByteArray shownStyles(EditView *view)
{
    const long length = view->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    const long styled = view->SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED);
    if (styled < length)
        view->SendScintilla(QsciScintillaBase::SCI_COLOURISE, static_cast<unsigned long>(styled), -1L);
    QByteArray styles;
    for (long i = 0; i < length; ++i)
        styles += static_cast<char>(view->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(i)));
    return styles;
}

// The same text coloured from scratch in a view of its own, with the
// document's schemes.
QByteArray freshStyles(const fileinfoclass &page)
{
    EditDocument text;
    text.loadText(page.document->text());
    auto &schemes = DocumentSchemes::of(text).parser();
    auto &shown = DocumentSchemes::of(*page.document).parser();
    schemes.setColorSchemeName(shown.colorSchemeName());
    schemes.setSyntaxSchemeName(shown.syntaxSchemeName());
    schemes.setMaxLineLengthToParse(shown.parser().MaxLineLengthToParse());
    EditView view;
    view.setEditDocument(&text);
    vandrel::SciTextSource source(&view);
    auto *lexer = new vandrel::SchemeLexer(&schemes.parser(), &source, &view);
    view.setLexer(lexer);
    view.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
    QByteArray styles;
    const long length = view.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    for (long i = 0; i < length; ++i)
        styles += static_cast<char>(view.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(i)));
    view.setLexer(nullptr);
    return styles;
}

// Where two colourings part, for the failure message.
std::string firstDifference(const QByteArray &shown, const QByteArray &fresh, const EditDocument &text)
{
    if (shown.size() != fresh.size())
        return "lengths " + std::to_string(shown.size()) + " and " + std::to_string(fresh.size());
    for (qsizetype i = 0; i < shown.size(); ++i)
        if (shown[i] != fresh[i]) {
            const int at = text.fromBytePosition(static_cast<long>(i));
            const int line = text.lineFromPosition(at);
            return "byte " + std::to_string(i) + " (line " + std::to_string(line + 1) + "): style " +
                   std::to_string(int(static_cast<unsigned char>(shown[i]))) + " instead of " +
                   std::to_string(int(static_cast<unsigned char>(fresh[i])));
        }
    return {};
}

// Where a view stands in its document: selection anchor and caret (UTF-16
// units), first visible line, horizontal scroll (pixels).
struct Place {
    int anchor, caret, top, x;
    bool operator==(const Place &) const = default;
};

void PrintTo(const Place &place, std::ostream *out)
{
    *out << "anchor " << place.anchor << ", caret " << place.caret << ", top line " << place.top << ", x "
         << place.x;
}

class PageJourneyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vandrel::test::startOffscreenApplication("page_journey_test"); }
    void SetUp() override
    {
        g_answers.clear();
        vandrel::setMessageBoxHandler(&answerBox);
        new prgclass(prgptr);
        vandrel::test::pointProgramFolderAtBuild();
        TZNTQEForm::loadEngine = &realEngine;
        form = new TZNTQEForm();
        ASSERT_NE(prgptr->vol->engineModule, nullptr);
        form->scheduler().ApplicationEvents1Idle(); // finishes the start
        prgptr->vol->ready = 1;
        // The colours looked at here are the message lines' own: the caret's
        // line and the flash of the line the caret jumps to would cover them.
        prgptr->iface->Flags4 &= ~(0x100000u | 0x400000u);
        form->ApplyViewSettings(4);
        form->useMessageTimers(timers);
        form->resize(1000, 700);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        ASSERT_TRUE(temp.isValid());
    }
    void TearDown() override { vandrel::test::closeWindowAndProgram(); }

    int open(const QString &path) { return vandrel::test::openInWindow(form, path); }
    QString copyFixture(const char *name)
    {
        const QString path = temp.filePath(QString::fromLatin1(name));
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(fixturePath(name), path));
        return path;
    }
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = temp.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    fileinfoclass *current() const { return form->getCurrentFileInfo(); }
    vandrel::mainwindow::ResultsWindow &results() const { return *form->resultsWindow(); }
    EditView *view() const { return form->ActiveEditView; }
    DocumentTabStrip *strip() const { return form->getCurrentTabControl(); }
    // Clicks the document's tab, as the user would.
    void clickTab(const fileinfoclass *page)
    {
        DocumentTabStrip *tabs = strip();
        for (int i = 0; i < tabs->count(); ++i)
            if (getFileInfoOfTab(tabs, i) == page) {
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
                break;
            }
        ASSERT_EQ(current(), page);
    }
    // F6 in the editor, after an idle pass has enabled the commands.
    void pressF6()
    {
        form->scheduler().ApplicationEvents1Idle();
        // A new user closes the start-up tips before working on the page.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible())
                dialog->close();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        view()->setFocus();
        QTest::keyClick(view(), Qt::Key_F6);
    }
    // The caret as 1-based line and character (UTF-16 units).
    std::pair<int, int> caret() const
    {
        const EditDocument *doc = view()->editDocument();
        const int position = view()->caretPosition();
        const int line = doc->lineFromPosition(position);
        return {line + 1, position - doc->lineStart(line) + 1};
    }
    // The colour painted at the right end of a line, past its text.
    QColor paintedLineColor(int line) const
    {
        const long start = view()->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
        const int y = static_cast<int>(view()->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, start)) +
                      view()->textHeight(line) / 2;
        const QImage picture = view()->viewport()->grab().toImage();
        return picture.pixelColor(picture.width() - 4, y);
    }
    void expectColouredAsFresh(const fileinfoclass *page, const char *when)
    {
        SCOPED_TRACE(when);
        ASSERT_EQ(view()->editDocument(), page->document);
        const QByteArray fresh = freshStyles(*page);
        // The page has markup, style sheet and script: many styles.
        EXPECT_GE(std::set<char>(fresh.begin(), fresh.end()).size(), 5u);
        const QByteArray shown = shownStyles(view());
        EXPECT_TRUE(shown == fresh) << firstDifference(shown, fresh, *page->document);
    }
    // The line kinds of the page, line by line, and what each looks like.
    void expectMessageLines(const fileinfoclass *page, const std::vector<int> &kinds)
    {
        const EditDocument &text = *page->document;
        ASSERT_EQ(text.lineCount(), int(kinds.size()));
        for (int line = 0; line < text.lineCount(); ++line) {
            SCOPED_TRACE(line + 1);
            const int kind = kinds[size_t(line)];
            EXPECT_EQ(text.lineKind(line), kind);
            const std::string painted = paintedLineColor(line).name().toStdString();
            for (int k = 1; k <= 3; ++k)
                if (k == kind)
                    EXPECT_EQ(painted, messageLineColors(k).background.name().toStdString());
                else
                    EXPECT_NE(painted, messageLineColors(k).background.name().toStdString()) << "painted as kind " << k;
            // The text of a message line takes the kind's text colour.
            const long start = view()->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
            for (int k = 1; k <= 3; ++k)
                EXPECT_EQ(view()->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT,
                                                static_cast<unsigned long>(EditDocument::kLineKindIndicatorBase + k - 1), start),
                          k == kind && text.lineLength(line) > 0 ? 1 : 0)
                    << "indicator of kind " << k;
        }
    }
    // The rows of the list: each message belongs to the page, and its line
    // column is its line.
    std::vector<std::pair<int, std::u16string>> listedMessages(const fileinfoclass *page)
    {
        std::vector<std::pair<int, std::u16string>> rows;
        for (int i = 0; i < results().rowCount(); ++i) {
            const msginfoclass *message = results().messageAt(i);
            EXPECT_EQ(message->owner, page) << i;
            EXPECT_EQ(results().ResultsListView->topLevelItem(i)->text(1).toStdU16String(), message->lineText);
            rows.emplace_back(message->line, message->text);
        }
        return rows;
    }
    int firstProblemRow() const
    {
        const std::vector<int> types = results().rowTypes();
        for (size_t i = 0; i < types.size(); ++i)
            if (types[i] == 1 || types[i] == 2)
                return int(i);
        return -1;
    }

    TZNTQEForm *form = nullptr;
    vandrel::test::ManualTimers timers;
    QTemporaryDir temp;
};

} // namespace

TEST_F(PageJourneyTest, ValidatedPageKeepsItsColoursMarksItsLinesAndTheResultsFollowTabsEditsAndReopening)
{
    const QString pagePath = copyFixture("journey.html");
    ASSERT_EQ(open(pagePath), 0);
    fileinfoclass *page = current();
    ASSERT_EQ(open(fixturePath("validate-faults.html")), 0);
    fileinfoclass *other = current();
    ASSERT_NE(page, other);

    clickTab(page);
    expectColouredAsFresh(page, "opened");

    // F6: the colours stay, the lines with problems are marked, the caret
    // is on the first error or warning.
    pressF6();
    ASSERT_GE(page->resultHandle, 0);
    expectColouredAsFresh(page, "validated");
    const std::vector<std::pair<int, std::u16string>> messages = listedMessages(page);
    ASSERT_FALSE(messages.empty());
    // line 14: a warning (an obsolete attribute); 15 and 16: errors; 18 and
    // 19: errors of the <b> that line 15 leaves open, which goes on there as
    // browsers read it
    std::vector<int> kinds(size_t(page->document->lineCount()), 0);
    kinds[13] = 2;
    kinds[14] = 1;
    kinds[15] = 1;
    kinds[17] = 1;
    kinds[18] = 1;
    expectMessageLines(page, kinds);
    const std::vector<int> validatedKinds = kinds;
    const int first = firstProblemRow();
    ASSERT_GE(first, 0);
    EXPECT_EQ(results().selectedRow(), first);
    const msginfoclass *problem = results().messageAt(first);
    const std::pair<int, int> problemPlace{problem->line, std::max(problem->character, 1)};
    EXPECT_EQ(caret(), problemPlace);
    EXPECT_GT(problem->line, 1);

    // The other tab: the list shows its notice (no result yet), then its
    // own messages; choosing one moves the caret in that page.
    clickTab(other);
    expectColouredAsFresh(other, "the other tab");
    EXPECT_FALSE(results().listShown());
    EXPECT_EQ(results().rowCount(), 0);
    pressF6();
    ASSERT_GE(other->resultHandle, 0);
    EXPECT_TRUE(results().listShown());
    EXPECT_FALSE(listedMessages(other).empty());
    const int last = results().rowCount() - 1;
    timers.advance(1000);
    results().selectRow(last);
    EXPECT_EQ(caret().first, results().messageAt(last)->line);

    // Back: the page's own messages, colours and marks again.
    clickTab(page);
    EXPECT_TRUE(results().listShown());
    EXPECT_EQ(listedMessages(page), messages);
    expectColouredAsFresh(page, "back from the other tab");
    expectMessageLines(page, kinds);
    timers.advance(1000);
    results().selectRow(first);
    EXPECT_EQ(caret(), problemPlace);

    // Two lines typed above the body: after an idle pass the list, the
    // marks and the moves to messages stand two lines lower.
    view()->setCaretPosition(page->document->lineStart(11));
    view()->setFocus();
    QTest::keyClicks(view(), QStringLiteral("<p>new</p>"));
    QTest::keyClick(view(), Qt::Key_Return);
    QTest::keyClicks(view(), QStringLiteral("<p>and more</p>"));
    QTest::keyClick(view(), Qt::Key_Return);
    form->scheduler().ApplicationEvents1Idle();
    std::vector<std::pair<int, std::u16string>> moved = messages;
    for (auto &[line, text] : moved)
        if (line > 11)
            line += 2;
    EXPECT_EQ(listedMessages(page), moved);
    kinds.insert(kinds.begin() + 11, {0, 0});
    expectMessageLines(page, kinds);
    expectColouredAsFresh(page, "edited");
    timers.advance(1000);
    results().selectRow(first);
    EXPECT_EQ(caret(), std::make_pair(problem->line, std::max(problem->character, 1)));
    EXPECT_EQ(problem->line, moved[size_t(first)].first);

    // Closed without saving and opened again: no result, no marks, the
    // colours of a fresh page; F6 gives the first messages again.
    g_answers = {vandrel::taskbox::FirstCustom + 1}; // "Don't Save"
    form->FileCloseClick(nullptr);
    ASSERT_EQ(current(), other);
    ASSERT_EQ(open(pagePath), 0);
    page = current();
    EXPECT_FALSE(results().listShown());
    expectMessageLines(page, std::vector<int>(size_t(page->document->lineCount()), 0));
    expectColouredAsFresh(page, "reopened");
    pressF6();
    EXPECT_EQ(listedMessages(page), messages);
    expectMessageLines(page, validatedKinds);
    EXPECT_EQ(caret(), problemPlace);
}

TEST_F(PageJourneyTest, EachTabKeepsItsCaretSelectionAndScrollPositionAndANewTabStartsAtItsTop)
{
    // Long pages with a few wide lines.
    auto longPage = [](char letter) {
        QByteArray text = "<!DOCTYPE html>\n<html><body>\n";
        for (int i = 0; i < 400; ++i)
            text += "<p>" + QByteArray(1, letter) + " line " + QByteArray::number(i) + " " +
                    QByteArray(i % 50 == 0 ? 400 : 10, letter) + "</p>\n";
        return text + "</body></html>\n";
    };
    ASSERT_EQ(open(writeFile(QStringLiteral("a.html"), longPage('a'))), 0);
    fileinfoclass *a = current();
    ASSERT_EQ(open(writeFile(QStringLiteral("b.html"), longPage('b'))), 0);
    fileinfoclass *b = current();

    auto placeNow = [this] {
        return Place{view()->selectionAnchor(), view()->caretPosition(),
                     static_cast<int>(view()->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE)),
                     static_cast<int>(view()->SendScintilla(QsciScintillaBase::SCI_GETXOFFSET))};
    };
    auto putPlace = [this](const Place &place) {
        view()->selectRange(place.anchor, place.caret);
        view()->setTopLine(place.top);
        view()->SendScintilla(QsciScintillaBase::SCI_SETXOFFSET, static_cast<unsigned long>(place.x));
    };
    // a: a selection made backwards (the caret before the anchor), scrolled
    // down and to the right; b: a caret alone, further down.
    const Place placeA{a->document->lineStart(150) + 12, a->document->lineStart(150) + 4, 140, 60};
    const Place placeB{b->document->lineStart(300) + 2, b->document->lineStart(300) + 2, 290, 0};
    putPlace(placeB);
    ASSERT_EQ(placeNow(), placeB);

    // A page opened now is shown from its top, not where b was.
    ASSERT_EQ(open(writeFile(QStringLiteral("c.html"), longPage('c'))), 0);
    fileinfoclass *c = current();
    EXPECT_EQ(placeNow(), (Place{0, 0, 0, 0}));
    clickTab(a);
    EXPECT_EQ(placeNow(), (Place{0, 0, 0, 0})) << "a page shown again before it was moved";
    putPlace(placeA);
    ASSERT_EQ(placeNow(), placeA);

    enum How { Click, Next, Previous };
    struct Step {
        How how;
        fileinfoclass *to;
        Place expected;
    };
    const Step steps[] = {
        {Click, b, placeB},
        {Click, a, placeA},
        {Next, b, placeB},
        {Next, c, Place{0, 0, 0, 0}},
        {Next, a, placeA}, // wraps
        {Previous, c, Place{0, 0, 0, 0}},
        {Previous, b, placeB},
        {Click, a, placeA},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(std::string(step.how == Click ? "click " : step.how == Next ? "next " : "previous ") +
                     (step.to == a ? "a" : step.to == b ? "b" : "c"));
        switch (step.how) {
        case Click: clickTab(step.to); break;
        case Next: form->ViewNextDocumentClick(nullptr); break;
        case Previous: form->ViewPreviousDocumentClick(nullptr); break;
        }
        ASSERT_EQ(current(), step.to);
        EXPECT_EQ(placeNow(), step.expected);
    }

    // What the author types goes where the caret is, in sight: it replaces
    // the selection of a.
    view()->setFocus();
    QTest::keyClicks(view(), QStringLiteral("XY"));
    const int line = a->document->lineFromPosition(view()->caretPosition());
    EXPECT_EQ(line, 150);
    EXPECT_EQ(a->document->lineText(150).substr(4, 2), u"XY");
    const int top = static_cast<int>(view()->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE));
    const int rows = static_cast<int>(view()->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN));
    EXPECT_GE(line, top);
    EXPECT_LT(line, top + rows);
}

TEST_F(PageJourneyTest, OnlyALeftClickOnTheNoticeBeforeAValidationValidatesThePage)
{
    ASSERT_EQ(open(copyFixture("journey.html")), 0);
    fileinfoclass *page = current();
    prgptr->iface->Flags40 |= 0x400; // the results window is shown
    form->ApplyViewSettings(0);
    auto *notice = form->findChild<QLabel *>(QStringLiteral("MessagesPanel"));
    ASSERT_NE(notice, nullptr);
    ASSERT_TRUE(notice->isVisible());
    const QPoint inside = notice->rect().center();
    const QPoint outside(notice->width() + 20, notice->height() / 2);

    // The right button opens the notice's pop-up menu, the middle one does
    // nothing, and a left button pressed on the notice but let go beside it
    // is no click: none of them validates.
    struct Case {
        const char *what;
        Qt::MouseButton button;
        QPoint release;
    };
    const Case cases[] = {
        {"right click", Qt::RightButton, inside},
        {"middle click", Qt::MiddleButton, inside},
        {"left button let go beside the notice", Qt::LeftButton, outside},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTest::mousePress(notice, c.button, {}, inside);
        QTest::mouseRelease(notice, c.button, {}, c.release);
        EXPECT_LT(page->resultHandle, 0);
        EXPECT_FALSE(results().listShown());
        EXPECT_TRUE(notice->isVisible());
    }

    // A left click validates and the list takes the notice's place.
    QTest::mouseClick(notice, Qt::LeftButton, {}, inside);
    EXPECT_GE(page->resultHandle, 0);
    EXPECT_TRUE(results().listShown());
    EXPECT_FALSE(listedMessages(page).empty());
}

TEST_F(PageJourneyTest, TheLineNumberBarFitsTheNumbersOfThePageShownAndFollowsItsLines)
{
    prgptr->iface->Flags40 |= 0x80; // line numbers
    form->ApplyViewSettings(4);
    auto page = [](int lines) {
        QByteArray text = "<!DOCTYPE html>\n<html><body>\n";
        for (int i = 0; i < lines; ++i)
            text += "<p>line " + QByteArray::number(i) + "</p>\n";
        return text + "</body></html>\n";
    };
    // Every number of the page fits beside the bar's padding of 4 pixels.
    auto expectNumbersFit = [this](const char *when) {
        SCOPED_TRACE(when);
        const int lines = view()->editDocument()->lineCount();
        const QByteArray widest(QByteArray::number(lines).size(), '9');
        const long digits = view()->SendScintilla(QsciScintillaBase::SCI_TEXTWIDTH,
                                                  static_cast<unsigned long>(QsciScintillaBase::STYLE_LINENUMBER),
                                                  widest.constData());
        EXPECT_GE(view()->marginWidth(0), digits + 4) << lines << " lines";
        EXPECT_EQ(view()->marginWidth(0), lineNumberBarWidth(view())) << lines << " lines";
    };
    ASSERT_EQ(open(writeFile(QStringLiteral("short.html"), page(20))), 0);
    fileinfoclass *little = current();
    expectNumbersFit("a short page");
    const int narrow = view()->marginWidth(0);
    ASSERT_EQ(open(writeFile(QStringLiteral("long.html"), page(12000))), 0);
    fileinfoclass *large = current();
    expectNumbersFit("a page of five-digit line numbers");
    EXPECT_GT(view()->marginWidth(0), narrow);
    clickTab(little);
    expectNumbersFit("back on the short page");
    EXPECT_EQ(view()->marginWidth(0), narrow);

    // Lines pasted into the short page widen the bar once the view hears of
    // the change; undoing them narrows it again.
    view()->setFocus();
    view()->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    view()->insert(QString(10000, QLatin1Char('\n')));
    QCoreApplication::processEvents();
    expectNumbersFit("pasted lines");
    EXPECT_GT(view()->marginWidth(0), narrow);
    view()->undo();
    QCoreApplication::processEvents();
    expectNumbersFit("undone");
    EXPECT_EQ(view()->marginWidth(0), narrow);
    clickTab(large);
    expectNumbersFit("the long page again");
}

// F6 goes to the first error or warning of the page, wherever the focus is:
// pressed again from the results list, after the author clicked a row, it
// does not move on to the next problem.
TEST_F(PageJourneyTest, F6AlwaysGoesToTheFirstProblemEvenFromTheResultsList)
{
    const QString path = writeFile(QStringLiteral("three.html"),
                                   "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<title>Three faults</title>\n"
                                   "</head>\n<body>\n<foo>one</foo>\n<p>fine</p>\n<bar>two</bar>\n<p>fine</p>\n"
                                   "<baz>three</baz>\n</body>\n</html>\n");
    ASSERT_EQ(open(path), 0);
    fileinfoclass *page = current();
    pressF6();
    ASSERT_GE(page->resultHandle, 0);
    std::vector<int> problemLines;
    for (int row = 0; row < results().rowCount(); ++row)
        if (const msginfoclass *m = results().messageAt(row); m->type == 1 || m->type == 2)
            problemLines.push_back(m->line);
    ASSERT_EQ(problemLines, (std::vector<int>{7, 9, 11}));
    auto selectedLine = [this] {
        const int row = results().selectedRow();
        return row < 0 ? -1 : results().messageAt(row)->line;
    };
    EXPECT_EQ(selectedLine(), 7);
    EXPECT_EQ(caret().first, 7);

    // The author clicks the last problem in the list, then presses F6 there.
    QTreeWidget *list = results().ResultsListView;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        timers.advance(1000);
        QTreeWidgetItem *last = list->topLevelItem(results().rowCount() - 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(last).center());
        ASSERT_TRUE(list->hasFocus());
        timers.advance(1000);
        QTest::keyClick(list, Qt::Key_F6);
        EXPECT_EQ(selectedLine(), 7);
        EXPECT_EQ(caret().first, 7);
    }
}

// The Message Window shows the message chosen in the current page's list as
// the page stands now: a tab without messages shows none, the page shows its
// own again when it comes back, and the lines it names follow lines typed
// above the message and taken away again.
TEST_F(PageJourneyTest, TheMessageWindowFollowsTheCurrentPageAndItsCurrentLines)
{
    ASSERT_EQ(open(copyFixture("journey.html")), 0);
    fileinfoclass *page = current();
    ASSERT_EQ(open(writeFile(QStringLiteral("never.html"), "<!DOCTYPE html>\n<html><body><p>x</p></body></html>\n")),
              0);
    fileinfoclass *never = current();
    ASSERT_EQ(open(writeFile(QStringLiteral("clean.css"), "body { color: red; }\n")), 0);
    fileinfoclass *clean = current();
    pressF6();
    ASSERT_GE(clean->resultHandle, 0);
    ASSERT_EQ(results().rowCount(), 0) << "a style sheet without faults";

    clickTab(page);
    pressF6();
    // The message on line 16 (the unknown element).
    int row = 0;
    while (row < results().rowCount() && results().messageAt(row)->line != 16)
        ++row;
    ASSERT_LT(row, results().rowCount());
    const msginfoclass *chosen = results().messageAt(row);
    timers.advance(1000);
    results().selectRow(row);
    const std::u16string detail = results().detailText();
    ASSERT_NE(detail.find(chosen->text), std::u16string::npos);
    ASSERT_NE(detail.find(u"for line 16"), std::u16string::npos);

    for (fileinfoclass *other : {clean, never}) {
        SCOPED_TRACE(other == clean ? "validated, no messages" : "never validated");
        clickTab(other);
        EXPECT_EQ(results().detailText(), u"");
    }
    clickTab(page);
    EXPECT_EQ(results().selectedRow(), row);
    EXPECT_EQ(results().detailText(), detail);

    // A line typed above the message: after an idle pass the window names
    // the line the message stands on now; undone, the line it had.
    auto namesLine = [this](int line) {
        const std::u16string shown = results().detailText();
        return shown.find(u"for line " + QString::number(line).toStdU16String()) != std::u16string::npos;
    };
    const int lines = page->document->lineCount();
    view()->setCaretPosition(page->document->lineStart(11));
    view()->setFocus();
    QTest::keyClick(view(), Qt::Key_Return);
    form->scheduler().ApplicationEvents1Idle();
    EXPECT_TRUE(namesLine(17)) << QString::fromStdU16String(results().detailText()).toStdString();
    EXPECT_EQ(results().selectedRow(), row);
    form->commands().action("EditUndo")->trigger(); // Edit > Undo
    form->scheduler().ApplicationEvents1Idle();
    ASSERT_EQ(page->document->lineCount(), lines);
    EXPECT_TRUE(namesLine(16)) << QString::fromStdU16String(results().detailText()).toStdString();
    EXPECT_EQ(results().detailText(), detail);
}

// A jump to a message, or to what Find found, shows the whole line it lands
// on, every wrapped row of it, not only the caret's row at the bottom of
// the view.
TEST_F(PageJourneyTest, AJumpToAMessageOrAFindResultShowsTheWholeWrappedLine)
{
    ASSERT_NE(view()->wrapMode(), QsciScintilla::WrapNone) << "word wrap is on as shipped";
    QByteArray text = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<title>Wrapped</title>\n</head>\n<body>\n";
    for (int i = 0; i < 80; ++i)
        text += "<p>short line " + QByteArray::number(i) + "</p>\n";
    QByteArray prose;
    for (int i = 0; i < 60; ++i)
        prose += "words that wrap ";
    const int longLine = 86; // 0-based: after the 6 lines of the head and the 80 short ones
    text += "<p><foo>x</foo> " + prose + "</p>\n";
    for (int i = 0; i < 40; ++i)
        text += "<p>more " + QByteArray::number(i) + "</p>\n";
    text += "</body>\n</html>\n";
    ASSERT_EQ(open(writeFile(QStringLiteral("wrapped.html"), text)), 0);
    // Every row of the line between the first and the last row in sight.
    auto wholeLineInSight = [this](int line) {
        const long first =
            view()->SendScintilla(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(line));
        const long rows = view()->SendScintilla(QsciScintillaBase::SCI_WRAPCOUNT, static_cast<unsigned long>(line));
        const long top = view()->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
        const long shown = view()->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
        EXPECT_GE(rows, 3) << "the line wraps";
        return first >= top && first + rows <= top + shown;
    };

    // F6 jumps to the unknown element at the start of the long line.
    pressF6();
    ASSERT_EQ(caret().first, longLine + 1);
    EXPECT_TRUE(wholeLineInSight(longLine));

    // Find from the top of the page.
    view()->setTopLine(0);
    view()->setCaretPosition(0);
    vandrel::mainwindow::FindReplaceDialog::execHook = [](vandrel::mainwindow::FindReplaceDialog &d) {
        d.searchBox->setEditText(QStringLiteral("words that wrap"));
        d.entireButton->setChecked(true);
        d.find();
        return 0;
    };
    form->SearchFindClick(nullptr);
    vandrel::mainwindow::FindReplaceDialog::execHook = nullptr;
    ASSERT_EQ(caret().first, longLine + 1);
    EXPECT_TRUE(wholeLineInSight(longLine));
}

// Files dropped on the editor's text open in tabs, as they do on the tab
// strip; the text they were dropped on stays as it was. Text dragged onto
// the editor is still the editor's own.
TEST_F(PageJourneyTest, FilesDroppedOnTheTextOpenInTabs)
{
    ASSERT_EQ(open(copyFixture("journey.html")), 0);
    fileinfoclass *page = current();
    const std::u16string text = page->document->text();
    const QString first = writeFile(QStringLiteral("first.html"), "<!DOCTYPE html>\n<p>first</p>\n");
    const QString second = writeFile(QStringLiteral("second.css"), "p { color: red; }\n");

    // A drag as the window system makes one: entering, moving over the
    // text, then the drop.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
    QWidget *target = view()->viewport();
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted()) << "the window takes the files";
    QDragMoveEvent move(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent dropped(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);

    EXPECT_EQ(page->document->text(), text);
    ASSERT_EQ(strip()->count(), 3);
    EXPECT_EQ(current()->path.toQString(), second) << "the last file dropped is shown";
    EXPECT_EQ(getFileInfoOfTab(strip(), 1)->path.toQString(), first);

    // Text dragged onto the text is inserted there.
    clickTab(page);
    QMimeData words;
    words.setText(QStringLiteral("dropped words"));
    QDragEnterEvent enterText(at, Qt::CopyAction, &words, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enterText);
    QDragMoveEvent moveText(at, Qt::CopyAction, &words, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &moveText);
    QDropEvent dropText(at, Qt::CopyAction, &words, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropText);
    EXPECT_NE(page->document->text().find(u"dropped words"), std::u16string::npos);
    EXPECT_EQ(strip()->count(), 3);
}
