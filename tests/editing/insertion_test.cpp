// Text insertion through a real editor view (offscreen): start and end texts
// around the selection, control characters as the editor's own commands,
// upper case, per-line texts and the caret and selection afterwards.
#include "editing/InserterMenuModel.h"
#include "editing/TextInsertion.h"
#include "editing/ticlass.h"
#include "platform/EditDocument.h"
#include "platform/EditView.h"
#include "platform/EditViewInsertion.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <memory>

using namespace vandrel::editing;

namespace {

// The platform must be chosen before the application object exists, as Qt reads it while
// constructing. QApplication keeps references to argc and argv, so both are static. The instance
// check makes a second call harmless.
void startApplication()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "editing_insertion_test";
    static char *argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

// Documents are written with "^" for the caret and "~" for the anchor of a
// selection (no "~": nothing selected).
struct Marked {
    // Both positions count UTF-16 units in the text with the markers taken out.
    std::u16string text;
    int caret = 0;
    int anchor = 0;
};

// A marker records the length of the text gathered so far and is not copied. "x ~word^ y" gives
// the text "x word y", anchor 2 and caret 6. Without a "^" the caret stays at 0.
Marked parse(std::u16string_view marked)
{
    Marked m;
    int anchor = -1;
    for (char16_t c : marked) {
        if (c == u'^')
            m.caret = int(m.text.size());
        else if (c == u'~')
            anchor = int(m.text.size());
        else
            m.text.push_back(c);
    }
    m.anchor = anchor < 0 ? m.caret : anchor;
    return m;
}

// The reverse of parse(). The loop runs one step past the last character so that a caret or anchor
// at the end of the text is still written. When both are equal only "^" appears, which keeps an
// empty selection distinct from a real one.
std::u16string show(const std::u16string &text, int caret, int anchor)
{
    std::u16string out;
    for (int i = 0; i <= int(text.size()); ++i) {
        if (i == anchor && anchor != caret)
            out.push_back(u'~');
        if (i == caret)
            out.push_back(u'^');
        if (i < int(text.size()))
            out.push_back(text[std::size_t(i)]);
    }
    return out;
}

std::string utf8(const std::u16string &s) { return QString::fromStdU16String(s).toStdString(); }

class InsertionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { startApplication(); }
    // Gives each case a new document and view. The selection is set last because its positions
    // refer to the loaded text. Unix line ends and tab indentation are fixed here since the
    // expected strings contain bare "\n" and "\t".
    void load(std::u16string_view marked)
    {
        const Marked m = parse(marked);
        document_ = std::make_unique<EditDocument>();
        document_->loadText(m.text);
        view_ = std::make_unique<EditView>();
        view_->setEditDocument(document_.get());
        view_->setEolMode(QsciScintilla::EolUnix);
        view_->setIndentationsUseTabs(true);
        view_->setTabWidth(4);
        view_->selectRange(m.anchor, m.caret);
    }
    // Takes the text from the document but caret and anchor from the view, so a comparison with it
    // covers both the edit and the selection left behind.
    std::u16string state()
    {
        EditViewInsertion target(*view_);
        return show(document_->text(), target.caret(), target.anchor());
    }
    // Members are destroyed in reverse order, so at the end of a test the view goes before the
    // document it points to.
    std::unique_ptr<EditDocument> document_;
    std::unique_ptr<EditView> view_;
};

// The item carries only the two per-line texts. Start and end texts are passed separately by the
// test.
std::unique_ptr<ticlass> perLineItem(std::u16string_view prepend, std::u16string_view append)
{
    auto item = std::make_unique<ticlass>();
    item->extra = std::make_unique<ticlass::tiextraclass>();
    item->extra->prependEachLine.setStringAndStringLength(prepend.data(), int(prepend.size()));
    item->extra->appendEachLine.setStringAndStringLength(append.data(), int(append.size()));
    return item;
}

// The before and after texts use the marker notation; start and end are raw insertion texts, in
// which control characters act as commands.
struct Case {
    const char *what;
    std::u16string before;
    std::u16string start, end;
    uint8_t flags;
    bool upperCase;
    std::u16string after;
};

TEST_F(InsertionTest, StartAndEndTextsAroundTheCaretAndSelection)
{
    // Both values are used with upper case switched on, so the flag alone decides between "<B>"
    // and "<b>".
    const uint8_t X_html = 0, X_xhtml = InsertNeverUpperCase; // the Tags menu's "X" rule
    // For "<ul>\r\t" and "\r\b</ul>" on an empty line, the start text writes the tag, breaks the
    // line and indents by one tab. The end text breaks the line again, which carries the tab over,
    // and the backspace removes it, so "</ul>" lands at column 0 with the caret left on the
    // indented line. A plain "\n" in a selection is document text, not a command.
    const Case cases[] = {
        {"bold, HTML, upper case", u"ab^cd", u"<b>", u"</b>", X_html, true, u"ab<B>^</B>cd"},
        {"bold, XHTML, upper case", u"ab^cd", u"<b>", u"</b>", X_xhtml, true, u"ab<b>^</b>cd"},
        {"bold, HTML, lower case", u"ab^cd", u"<b>", u"</b>", X_html, false, u"ab<b>^</b>cd"},
        {"wrap, caret at the end", u"x ~word^ y", u"<b>", u"</b>", 0, false, u"x <b>~word^</b> y"},
        {"wrap, caret at the start", u"x ^word~ y", u"<b>", u"</b>", 0, false, u"x <b>^word~</b> y"},
        {"start only replaces the selection", u"a~sel^b", u"&nbsp;", u"", 2, false, u"a&nbsp;^b"},
        {"final line break stays outside an end text with CR", u"~line\n^next", u"<p>", u"\r</p>", 0, false,
         u"<p>~line^\n</p>\nnext"},
        {"leading blanks stay before a start text with CR", u"~  word^", u"<p>\r", u"</p>", 0, false,
         u"  <p>\n  ~word^</p>"},
        {"br + new line keeps the indentation", u"  text^", u"<br>", u"", 0x01, false, u"  text<br>\n  ^"},
        {"new line between start and end", u"^", u"<meta content=\"", u"\">", 0x01, false,
         u"<meta content=\"\n^\">"},
        {"tab and backspace commands; the x removed", u"^", u"\tx", u"\r\b", 0x04, false, u"\t^\n"},
        {"CR LF inside a text is one new line", u"^", u"a\r\nb", u"", 0, false, u"a\nb^"},
        {"blank before a word character", u"a^", u"b", u"", 0x80, false, u"a b^"},
        {"no blank after white space", u"a ^", u"b", u"", 0x80, false, u"a b^"},
        {"no blank at the line start", u"^", u"b", u"", 0x80, false, u"b^"},
        {"no blank when wrapping", u"a~w^", u"<i>", u"</i>", 0x80, false, u"a<i>~w^</i>"},
        {"indent one level in and back out", u"^", u"<ul>\r\t", u"\r\b</ul>", 0, false, u"<ul>\n\t^\n</ul>"},
        {"never upper case", u"^", u"<b>", u"</b>", 0x02, true, u"<b>^</b>"},
        {"upper case reaches attribute values", u"^", u"<a href=\"x", u"\"></a>", 0, true,
         u"<A HREF=\"X^\"></A>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Must come before the target is made, because load() replaces the view that the target
        // refers to.
        load(c.before);
        EditViewInsertion target(*view_);
        EXPECT_EQ(InsertAroundSelection(target, c.start, c.end, c.flags, nullptr, c.upperCase),
                  InsertionResult::Done);
        EXPECT_EQ(utf8(state()), utf8(c.after));
    }
}

// In the first case the blanks around "two" are dropped before it is wrapped, and the new line's
// tab takes their place. An empty line gets no "<li>" but keeps the tab, so the line count is
// unchanged. Afterwards nothing is selected and the caret stands behind the last wrapped line.
// Without a selection the per-line texts are not used at all.
TEST_F(InsertionTest, PerLineTextsWrapEachSelectedLine)
{
    struct PerLine {
        const char *what;
        std::u16string before;
        std::u16string start, end;
        std::u16string after;
    } cases[] = {
        {"list from lines", u"~one\n  two  ^", u"<ul>\r\t", u"\r\b</ul>",
         u"<ul>\n\t<li>one</li>\n\t<li>two</li>^\n</ul>"},
        {"an empty line inside stays a line", u"~a\n\nb^", u"<ul>\r\t", u"\r\b</ul>",
         u"<ul>\n\t<li>a</li>\n\t\n\t<li>b</li>^\n</ul>"},
        {"nothing selected", u"^", u"<ul>\r\t", u"\r\b</ul>", u"<ul>\n\t^\n</ul>"},
    };
    auto item = perLineItem(u"<li>", u"</li>");
    for (const PerLine &c : cases) {
        SCOPED_TRACE(c.what);
        load(c.before);
        EditViewInsertion target(*view_);
        InsertAroundSelection(target, c.start, c.end, 0, item.get(), false);
        EXPECT_EQ(utf8(state()), utf8(c.after));
    }
}

TEST_F(InsertionTest, OneUndoRemovesTheWholeInsertion)
{
    load(u"  ~word^");
    EditViewInsertion target(*view_);
    InsertAroundSelection(target, u"<div>\r\t", u"\r\b</div>", 0, nullptr, false);
    // Shows that something was inserted; otherwise the check after the undo would pass on an
    // untouched document.
    EXPECT_NE(document_->text(), u"  word");
    view_->undo();
    EXPECT_EQ(utf8(document_->text()), "  word");
}

// The colour text itself is lower case with two digits per channel, so 10 becomes "0a". Upper case
// is applied only during the insertion, which is why the same text gives both results.
TEST_F(InsertionTest, ColourTextFollowsTheUpperCaseOption)
{
    EXPECT_EQ(colorInsertionText(255, 0, 0), u"#ff0000");
    EXPECT_EQ(colorInsertionText(10, 171, 205), u"#0aabcd");
    for (bool upper : {false, true}) {
        load(u"^");
        EditViewInsertion target(*view_);
        InsertAroundSelection(target, colorInsertionText(255, 0, 0), u"", 0, nullptr, upper);
        EXPECT_EQ(utf8(state()), upper ? "#FF0000^" : "#ff0000^");
    }
}

// Checks the result code as well as text, caret and anchor, so a refused insertion may not even
// collapse the selection.
TEST_F(InsertionTest, ReadOnlyDocumentIsLeftAlone)
{
    load(u"a~b^c");
    document_->setReadOnly(true);
    EditViewInsertion target(*view_);
    EXPECT_EQ(InsertAroundSelection(target, u"<b>", u"</b>", 0, nullptr, false), InsertionResult::ReadOnly);
    EXPECT_EQ(utf8(state()), "a~b^c");
}

TEST_F(InsertionTest, InserterItemsOnAView)
{
    // The "x" keeps a tab of an otherwise empty line; the caret ends after it.
    ticlass item;
    // A single text with a bar, which the plan has to split into start and end.
    item.insertText = std::make_unique<StrStoreW>(u"<ul>\r\t|\r\b</ul>");
    load(u"^");
    InserterInsertion plan = planInserterInsertion(item, false, false, false);
    EditViewInsertion target(*view_);
    // The start text still ends in "x" here, yet the document must not show it: the insertion
    // removes it under the plan's flags, once it has kept the tab in place.
    InsertAroundSelection(target, plan.start, plan.end, plan.flags, &item, false);
    EXPECT_EQ(plan.start, u"<ul>\r\tx");
    EXPECT_EQ(utf8(state()), "<ul>\n\t^\n</ul>");
}

} // namespace
