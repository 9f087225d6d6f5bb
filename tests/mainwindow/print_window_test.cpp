// Printing from the main window, offscreen, to PDF files: the title and the
// footers of a known document, its page count, the three print options and
// what each changes in the output, white pages in the scheme's text colours
// (a page rendered to an image with poppler's pdftoppm), the message viewer's
// title, the settings kept in the registry store, and the commands' guards.
#include "mainwindow/TZNTQEForm.h"

#include "core/MessageSink.h"
#include "core/prgclass.h"
#include "core/prgconfigclass.h"
#include "core/volatileclass.h"
#include "documents/fileinfoclass.h"
#include "foundation/QVRegistryExW.h"
#include "core/Settings.h"
#include "mainwindow/EditorPrinter.h"
#include "mainwindow/ResultsWindow.h"
#include "platform/EditDocument.h"
#include "platform/EditView.h"
#include "box_recorder.h"
#include "window_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QImage>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

using vandrel::mainwindow::EditorPrinter;

// Stands in for the program's message boxes. A box makes the running test fail without stopping
// it, as ADD_FAILURE is not fatal, and the 1 gives the caller an answer to go on with.
int recordNoBox(void *, const char16_t *, const char16_t *, unsigned, const char16_t *, QVTDInfo *)
{
    ADD_FAILURE() << "no message box was expected";
    return 1;
}

// A PDF file as the tests read it.
struct Pdf {
    // The whole file, or empty when it could not be opened. The methods below search it as raw
    // bytes and do not parse the PDF structure.
    QByteArray bytes;
    int pages() const
    {
        // The lookahead keeps the page tree node out of the count: "/Type /Page" followed by a
        // line end or a slash matches, "/Type /Pages" does not. The page dictionaries have to
        // stand uncompressed in the file to be found.
        static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
        int count = 0;
        for (auto it = page.globalMatch(QString::fromLatin1(bytes)); it.hasNext(); it.next())
            ++count;
        return count;
    }
    // The document information's title (a PDF string, UTF-16 with a mark).
    QString title() const
    {
        const qsizetype at = bytes.indexOf("/Title (");
        if (at < 0)
            return QString();
        QByteArray raw;
        // Starts after the eight bytes of "/Title (" and ends at the first closing bracket that
        // has no backslash before it. A backslash makes the next byte part of the text, so a byte
        // 0x29 inside a UTF-16 character, written as \), does not cut the title short.
        for (qsizetype i = at + 8; i < bytes.size() && bytes[i] != ')'; ++i) {
            if (bytes[i] == '\\' && i + 1 < bytes.size())
                ++i;
            raw.append(bytes[i]);
        }
        // FE FF announces big-endian UTF-16: the bytes 00 4B after it become the single character
        // 0x004B, "K". A last byte without a partner is dropped.
        if (raw.startsWith("\xFE\xFF")) {
            QString text;
            for (qsizetype i = 2; i + 1 < raw.size(); i += 2)
                text.append(QChar(char16_t((uchar(raw[i]) << 8) | uchar(raw[i + 1]))));
            return text;
        }
        return QString::fromLatin1(raw);
    }
    // The bytes without what differs between runs: times and identifiers.
    QByteArray comparable() const
    {
        // Latin-1 turns each byte into one character and back again, so compressed streams survive
        // the round trip and only the matched pieces disappear.
        QString text = QString::fromLatin1(bytes);
        for (const char *pattern : {"\\(D:[^)]*\\)", "\\d{4}-\\d\\d-\\d\\dT[0-9:.+Z-]+", "uuid:[0-9a-fA-F-]+",
                                    "/ID\\s*\\[[^\\]]*\\]"})
            text.remove(QRegularExpression(QString::fromLatin1(pattern)));
        return text.toLatin1();
    }
};

// The first page of a PDF file as an image, 150 pixels to the inch.
QImage firstPage(const QString &pdf)
{
    // With -singlefile pdftoppm adds no page number to the prefix, so out1.pdf gives
    // out1.pdf.page.png, the name that is loaded below.
    const QString prefix = pdf + QStringLiteral(".page");
    QProcess render;
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                              QStringLiteral("1"), QStringLiteral("-r"), QStringLiteral("150"),
                                              QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, prefix});
    // A program that is not installed, a timeout and a failed run all end here. The failure is not
    // fatal: the function goes on and returns a null image, which the caller has to check for.
    if (!render.waitForFinished(60000) || render.exitCode() != 0)
        ADD_FAILURE() << "pdftoppm (poppler-utils) could not render " << pdf.toStdString() << ": "
                      << render.errorString().toStdString();
    // In this format a pixel is one QRgb, which lets the caller read whole scan lines as QRgb
    // arrays.
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// How far apart two colours are, channel by channel.
int distance(QRgb a, QRgb b)
{
    // The sum runs from 0 for equal colours to 765 between black and white; alpha is left out.
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// Gives each test its own program object, main window and temporary folder. GoogleTest builds a
// new fixture object per test, so the print counter starts at 0 again too.
class PrintWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vandrel::test::startOffscreenApplication("print_window_test"); }
    void SetUp() override
    {
        // The handler is in place before the program and the window are built, so a box shown
        // while they start up is reported as well.
        vandrel::setMessageBoxHandler(&recordNoBox);
        new prgclass(prgptr);
        vandrel::test::pointProgramFolderAtBuild();
        TZNTQEForm::loadEngine = &vandrel::test::standInEngine;
        form = new TZNTQEForm();
        // No event loop is running during SetUp, so the idle handler is called by hand.
        form->scheduler().ApplicationEvents1Idle();
        prgptr->vol->ready = 1;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test writes into a
        // folder that does not exist.
        ASSERT_TRUE(temp.isValid());
    }
    void TearDown() override { vandrel::test::closeWindowAndProgram(); }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        return vandrel::test::writeTestFile(temp.filePath(name), bytes);
    }
    // A page of known length: lines of a list inside a body.
    QString knownPage(int items)
    {
        // Seven lines come before the items and three after them. Counted from 0, item i stands on
        // line i + 6, and 120 items make 130 lines of text.
        QByteArray text = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<title>Known</title>\n</head>\n<body>\n<ul>\n";
        for (int i = 1; i <= items; ++i)
            text += "  <li>Item number " + QByteArray::number(i) + " of the known list</li>\n";
        text += "</ul>\n</body>\n</html>\n";
        return writeFile(QStringLiteral("known.html"), text);
    }
    // Prepares the window's one printer for the view, sends its output to a new PDF and reads that
    // back. The page number reported through pages is what printView returned, so a test can hold
    // it against the count taken from the file.
    Pdf print(QWidget *view, int *pages = nullptr)
    {
        form->PreparePrinterForView(view);
        EditorPrinter *printer = form->GetPrinter();
        // The counter gives out1.pdf, out2.pdf and so on. It also lets a test find the file of its
        // latest print again by name.
        const QString path = temp.filePath(QStringLiteral("out%1.pdf").arg(++printCount));
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
        const int printed = printer->printView(view);
        if (pages)
            *pages = printed;
        QFile file(path);
        // The file is expected even when no page was printed, because the empty message viewer
        // goes through here too.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return Pdf{file.readAll()};
    }
    // The expected titles are built from this name instead of a fixed text, as the temporary
    // folder differs from run to run.
    QString nameOfCurrent() const
    {
        StrStoreW name;
        form->getCurrentFileInfo()->getName(name, 0x10A);
        return name.toQString();
    }

    // TearDown closes the window without using this pointer. A test that replaces the window has
    // to store the new one here.
    TZNTQEForm *form = nullptr;
    QTemporaryDir temp;
    int printCount = 0;
};

} // namespace

TEST_F(PrintWindowTest, AKnownDocumentPrintsItsPagesUnderItsTitle)
{
    ASSERT_EQ(vandrel::test::openInWindow(form, knownPage(240)), 0);
    EditView *view = form->ActiveEditView;
    int pages = 0;
    const Pdf pdf = print(view, &pages);
    const QString title = QStringLiteral("known.html - Vandrel Lite");
    EXPECT_TRUE(nameOfCurrent().endsWith(QStringLiteral("known.html")));
    EXPECT_EQ(form->GetPrinter()->title(), nameOfCurrent() + QStringLiteral(" - Vandrel Lite"));
    EXPECT_TRUE(form->GetPrinter()->title().endsWith(title));
    // The title has to travel from the printer object into the document information of the PDF,
    // not just be set.
    EXPECT_EQ(pdf.title(), form->GetPrinter()->title());
    // 249 lines in the default font take several pages; each page says so.
    EXPECT_GE(pages, 3);
    // Three counts made in different ways must agree: printView's result, the page objects in the
    // file and the footers drawn.
    EXPECT_EQ(pdf.pages(), pages);
    const QStringList footers = form->GetPrinter()->footersDrawn();
    // Fatal, because the loop below indexes the footers up to pages - 1.
    ASSERT_EQ(footers.size(), pages);
    // Page 2 of 5 reads "Page 2 of 5 - <title>". The title is filled in last, so a percent sign
    // and digit in a path cannot be taken for a placeholder.
    for (int page = 1; page <= pages; ++page)
        EXPECT_EQ(footers[page - 1], QStringLiteral("Page %1 of %2 - %3").arg(page).arg(pages).arg(
                                         form->GetPrinter()->title()));
    // A short page fits on one.
    ASSERT_EQ(vandrel::test::openInWindow(form, writeFile(QStringLiteral("short.css"), "p { color: red; }\n")), 0);
    int shortPages = 0;
    // ActiveEditView is read anew here, since another document has become the current one.
    EXPECT_EQ(print(form->ActiveEditView, &shortPages).pages(), 1);
    EXPECT_EQ(shortPages, 1);
}

TEST_F(PrintWindowTest, EachPrintOptionChangesTheOutput)
{
    ASSERT_EQ(vandrel::test::openInWindow(form, knownPage(120)), 0);
    EditView *view = form->ActiveEditView;
    // Lines 20 to 109 folded away.
    view->SendScintilla(QsciScintillaBase::SCI_HIDELINES, 20, 109L);
    ASSERT_FALSE(view->SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, 50));

    // A reference into the live configuration: each assignment below takes effect with the next
    // print.
    uint32_t &flags = prgptr->config->PrintFlags;
    flags = 0x3; // line numbers and folded text, no symbols
    int basePages = 0;
    const Pdf base = print(view, &basePages);
    // Two prints with the same options differ only by a few bytes (times,
    // identifiers and their encoding); an option changes what is drawn.
    const auto differs = [&](const Pdf &other) { return std::abs(other.comparable().size() - base.comparable().size()); };
    // File sizes are compared, not contents, so small shifts inside compressed streams do no harm.
    // The gap between 64 here and 256 below keeps noise and a real change apart.
    EXPECT_LT(differs(print(view)), 64) << "the same options print the same";

    struct Case {
        const char *option;
        uint32_t bit;
    } cases[] = {{"line numbers", 0x1}, {"folded text", 0x2}, {"special symbols", 0x10000}};
    for (const Case &c : cases) {
        // XOR turns exactly one option away from the base: 0x3 becomes 0x2 without line numbers,
        // 0x1 without folded text, and 0x10003 with the special symbols added.
        flags = 0x3 ^ c.bit;
        EXPECT_GT(differs(print(view)), 256) << c.option;
    }
    // Without folded text the hidden lines are left out: fewer pages.
    flags = 0x1;
    int foldedPages = 0;
    print(view, &foldedPages);
    EXPECT_LT(foldedPages, basePages);
    flags = 0x0;
    int plainPages = 0;
    print(view, &plainPages);
    // Taking the line numbers away as well must leave the page count alone.
    EXPECT_EQ(plainPages, foldedPages);
    // The view on screen keeps its own settings.
    EXPECT_FALSE(view->SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, 50));
    // Printing special symbols needs visible white space, and that must not stay behind in the
    // view.
    EXPECT_EQ(view->whitespaceVisibility(), QsciScintilla::WsInvisible);
}

TEST_F(PrintWindowTest, PagesAreWhiteInTheSchemesTextColours)
{
    ASSERT_EQ(vandrel::test::openInWindow(form, knownPage(30)), 0);
    EditView *view = form->ActiveEditView;
    // A dark editor background, as some users choose.
    prgptr->config->EditorBackgroundColor = 0x201008;
    // The changed colour reaches the open view through this call; the next check depends on it.
    form->UpdateInterface(0x8);
    using Sci = QsciScintillaBase;
    // Scintilla keeps colours as 0xBBGGRR, so 0x201008 is red 0x08, green 0x10, blue 0x20. The
    // check is fatal because finding no background on the page would prove nothing if the view
    // never had it.
    ASSERT_EQ(view->SendScintilla(Sci::SCI_STYLEGETBACK, 0UL), 0x201008) << "the view shows the background";
    // The colour the scheme gives the tags ("<li>").
    view->SendScintilla(Sci::SCI_COLOURISE, 0UL, -1L);
    const QString text = view->text();
    const int li = int(text.indexOf(QStringLiteral("<li>")));
    ASSERT_GE(li, 0);
    // The index in the QString serves as a Scintilla byte position, which holds because the text
    // is plain ASCII. One past "<" is the "l" of the tag name.
    const long tagStyle = view->SendScintilla(Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(li + 1));
    const long bgr = view->SendScintilla(Sci::SCI_STYLEGETFORE, static_cast<unsigned long>(tagStyle));
    const QRgb tagColour = qRgb(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
    // The limit is the same 60 that decides below whether a pixel counts as tag colour, so pure
    // black text cannot be mistaken for tags.
    ASSERT_GT(distance(tagColour, qRgb(0, 0, 0)), 60) << "the tags have a colour of their own";

    print(view);
    // print has just raised printCount, so this name is that of the file it wrote.
    const QImage page = firstPage(temp.filePath(QStringLiteral("out%1.pdf").arg(printCount)));
    ASSERT_FALSE(page.isNull());
    qsizetype white = 0, background = 0, tag = 0;
    for (int y = 0; y < page.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(page.constScanLine(y));
        for (int x = 0; x < page.width(); ++x) {
            white += distance(row[x], qRgb(255, 255, 255)) < 12;
            // The tolerance stays clear of black text: black is 8 + 16 + 32 = 56 away from the
            // background colour, well over 24.
            background += distance(row[x], qRgb(0x08, 0x10, 0x20)) < 24;
            // Edge pixels are blended with the white paper, so the strokes' cores are what mostly
            // falls within this distance.
            tag += distance(row[x], tagColour) < 60;
        }
    }
    const qsizetype all = qsizetype(page.width()) * page.height();
    EXPECT_EQ(background, 0) << "the editor's background is on the page";
    EXPECT_GT(white, all * 9 / 10);
    EXPECT_GT(tag, 50) << "no text in the tags' colour";
}

TEST_F(PrintWindowTest, TheMessageViewerAndOtherViewsHaveTheirTitles)
{
    ASSERT_EQ(vandrel::test::openInWindow(form, knownPage(3)), 0);
    QPlainTextEdit *viewer = form->resultsWindow()->LMDResultsMessageEdit;
    viewer->setPlainText(QStringLiteral("Line 4: end tag for \"ul\" omitted."));
    int pages = 0;
    const Pdf pdf = print(viewer, &pages);
    // The viewer has no document of its own; its title names the current document that the message
    // belongs to.
    EXPECT_EQ(form->GetPrinter()->title(), QStringLiteral("Message from ") + nameOfCurrent() +
                                               QStringLiteral(" - Vandrel Lite"));
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(pdf.pages(), 1);
    // An editor that shows no open document.
    EditView loose;
    EditDocument document;
    document.loadText(u"loose text\n");
    loose.setEditDocument(&document);
    // The title is settled while preparing, so nothing is printed for this view.
    form->PreparePrinterForView(&loose);
    EXPECT_EQ(form->GetPrinter()->title(), QStringLiteral("Vandrel Lite"));
    // An empty view prints nothing.
    viewer->clear();
    // Starts at -1 so that the 0 expected below must have come from printView.
    int none = -1;
    print(viewer, &none);
    EXPECT_EQ(none, 0);
}

TEST_F(PrintWindowTest, PrintOptionsSubmenuShowsTheCurrentWord)
{
    QMenu *menu = form->commands().menu("FilePrintOptionsSubmenu");
    ASSERT_NE(menu, nullptr);
    // The three flags are separate bits of one word. 0xffff holds 0x1 and 0x2 but not 0x10000, so
    // the symbols item stays unchecked although the word looks full.
    struct Case {
        uint32_t flags;
        bool hidden, numbers, symbols;
    } cases[] = {{0xffff, true, true, false}, {0x10000, false, false, true}, {0x2, true, false, false}};
    for (const Case &c : cases) {
        prgptr->config->PrintFlags = c.flags; // as the options dialog would
        // The check marks are brought up to date when the menu is about to open; sending the
        // signal does that without a popup.
        emit menu->aboutToShow();
        EXPECT_EQ(form->commands().action("FilePrintHiddenText")->isChecked(), c.hidden);
        EXPECT_EQ(form->commands().action("FilePrintLineNumbers")->isChecked(), c.numbers);
        EXPECT_EQ(form->commands().action("FilePrintSpecialChars")->isChecked(), c.symbols);
    }
    // The items flip their bits.
    prgptr->config->PrintFlags = 0;
    form->commands().action("FilePrintLineNumbers")->trigger();
    form->commands().action("FilePrintSpecialChars")->trigger();
    // From 0 the two items set 0x1 and 0x10000. After the next two, hidden text has added 0x2 and
    // the second trigger of line numbers has cleared 0x1, which leaves 0x10002.
    EXPECT_EQ(prgptr->config->PrintFlags, 0x10001u);
    form->commands().action("FilePrintHiddenText")->trigger();
    form->commands().action("FilePrintLineNumbers")->trigger();
    EXPECT_EQ(prgptr->config->PrintFlags, 0x10002u);
}

TEST_F(PrintWindowTest, PreviewNeedsAnEditorViewWithTheFocus)
{
    ASSERT_EQ(vandrel::test::openInWindow(form, knownPage(3)), 0);
    form->show();
    form->activateWindow();
    // Widgets get the focus only in an active window, so the test cannot go on without one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    // A control that is no editor view has the focus.
    auto *other = new QLineEdit(form);
    other->show();
    other->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), other);
    bool dialogShown = false;
    // Queued before the click because a modal dialog would hold up the test until it is closed;
    // the timer would then fire inside the dialog's own loop. With no dialog it runs in
    // processEvents below, while the local variable it refers to still exists.
    QTimer::singleShot(0, [&] {
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            dialogShown = true;
            dialog->close();
        }
    });
    form->FilePrintPreviewClick(nullptr);
    QApplication::processEvents();
    EXPECT_FALSE(dialogShown);
    // With the focus in the editor the preview opens, titled for the page.
    form->ActiveEditView->setFocus();
    QApplication::processEvents();
    QString shownTitle;
    QTimer::singleShot(50, [&] {
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            // The title is copied while the dialog is still open. If no preview appears, it stays
            // empty and the check below fails.
            shownTitle = dialog->windowTitle();
            dialog->close();
        }
    });
    form->FilePrintPreviewClick(nullptr);
    EXPECT_TRUE(shownTitle.endsWith(QStringLiteral("known.html - Vandrel Lite"))) << shownTitle.toStdString();
    EXPECT_EQ(form->BusyDepth, 0);
}

TEST_F(PrintWindowTest, PageSettingsAreKeptAndUnreadableOnesForgotten)
{
    EditorPrinter *printer = form->GetPrinter();
    printer->setPageSize(QPageSize(QPageSize::A5));
    printer->setPageOrientation(QPageLayout::Landscape);
    printer->setPageMargins(QMarginsF(1, 0.75, 1, 0.75), QPageLayout::Inch);
    // The text alone carries the layout over to a second printer, so what is compared below has
    // been through writing and parsing.
    const QString stored = printer->settingsText();
    EditorPrinter fresh;
    ASSERT_TRUE(fresh.applySettingsText(stored));
    EXPECT_EQ(fresh.pageLayout().pageSize().id(), QPageSize::A5);
    EXPECT_EQ(fresh.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(fresh.pageLayout().margins(QPageLayout::Inch), QMarginsF(1, 0.75, 1, 0.75));
    // One text has no structure at all, the others each break one part: an unknown page size, an
    // unknown orientation, and two margins where four belong. A new printer per text keeps them
    // independent.
    for (const char *bad : {"garbage", "PageSize=Nope;Orientation=Portrait;Margins=0.5,0.5,0.5,0.5",
                            "PageSize=A4;Orientation=Sideways;Margins=0.5,0.5,0.5,0.5",
                            "PageSize=A4;Orientation=Portrait;Margins=0.5,0.5"}) {
        EditorPrinter other;
        EXPECT_FALSE(other.applySettingsText(QString::fromLatin1(bad))) << bad;
    }

    // Through the registry store: saved, read back by the next window, and
    // a value that cannot be read is emptied and the defaults used.
    form->savePrinterOptions(false);
    // The old window goes before the next one is built, so the settings can come only from the
    // store. Until form is assigned again it points to a destroyed window.
    delete ZNTQEForm;
    ZNTQEForm = nullptr;
    form = new TZNTQEForm();
    EXPECT_EQ(form->GetPrinter()->pageLayout().pageSize().id(), QPageSize::A5);

    QVRegistryExW *registry = prgptr->globalConfig.registry;
    registry->reset(false);
    ASSERT_TRUE(registry->openKey(vandrel::settings::kOptionsKey, true));
    registry->writeString(u"PrinterOptionsV1101", u"not a printer");
    registry->close();
    delete ZNTQEForm;
    ZNTQEForm = nullptr;
    form = new TZNTQEForm();
    // The margins saved earlier were 1 and 0.75 inches, so 0.5 on all sides shows that the old
    // layout did not linger.
    EXPECT_EQ(form->GetPrinter()->pageLayout().margins(QPageLayout::Inch), QMarginsF(0.5, 0.5, 0.5, 0.5));
    // Filled beforehand, so that a length of 0 can only mean that the stored text was read as
    // empty.
    StrStoreW value(u"x");
    registry->reset(false);
    ASSERT_TRUE(registry->openKey(vandrel::settings::kOptionsKey, true));
    registry->readString(u"PrinterOptionsV1101", value, 0);
    registry->close();
    EXPECT_EQ(value.length, 0u);
}
