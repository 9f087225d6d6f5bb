// The scheme lexer inside a real QsciScintilla (offscreen): styles from the
// shared table, fold levels from the fold tree, restyling after edits, and
// the screenshot of a highlighted page with a fold closed.
//
// VANDREL_SCREENSHOT=docs/highlighting.png writes the screenshot.
#include "platform/EditView.h"
#include "platform/SchemeLexer.h"
#include "platform/SciTextSource.h"
#include "platform/StyleTable.h"
#include "schemes/ParserErrors.h"
#include "test_env.h"

#include <Qsci/qsciscintilla.h>
#include <QFile>
#include <QtTest>

#include <functional>

using namespace vandrel;
using namespace vandrel::schemes;

namespace {

QString shipped(const QString &rel)
{
    return QString::fromStdString((vandrel::test::sourceDir() / "programdata" / "ParserSchemes").string()) + u'/' + rel;
}

void installLoaders(TLMDEditParser &p)
{
    p.SetSchemeLoaders(
        [](const QString &name) -> QByteArray {
            QString file = name == QLatin1String("DELPHI") ? QStringLiteral("Pascal")
                         : name == QLatin1String("XML")    ? QStringLiteral("xml")
                                                            : name;
            QFile f(shipped(QStringLiteral("syntax/") + file + QStringLiteral(".xml")));
            if (!f.open(QIODevice::ReadOnly))
                throw ELMDEditDocumentError(QStringLiteral("Can't find syntax scheme by name: ") + name);
            return f.readAll();
        },
        [](const QString &) -> QByteArray {
            QFile f(shipped(QStringLiteral("color/default.xml")));
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        });
}

// How the parser hears of edits: from the lexer, after each one; or as the
// program's documents tell it, before each one, with the editor telling of
// nothing but fold-level changes (as the program's views do).
enum class Told { After, Before };

// One view with its document's parser: a plain QsciScintilla, or the
// program's view.
template <typename Widget = QsciScintilla>
struct ViewOf {
    Widget editor;
    TLMDEditParser parser;
    std::unique_ptr<SciTextSource> source;
    std::unique_ptr<SchemeLexer> lexer;
    explicit ViewOf(const QByteArray &text, Told told = Told::After)
    {
        editor.setUtf8(true);
        editor.setText(QString::fromUtf8(text));
        source = std::make_unique<SciTextSource>(&editor);
        installLoaders(parser);
        parser.LoadSchemeDoc(QStringLiteral("HTML"), QStringLiteral("default"));
        parser.SetDocument(source.get());
        parser.SetMaxLineLengthToParse(2000);
        lexer = std::make_unique<SchemeLexer>(&parser, source.get());
        if (told == Told::Before) {
            editor.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, static_cast<unsigned long>(QsciScintillaBase::SC_MOD_CHANGEFOLD));
            tellParserBeforeEdits();
        }
        editor.setLexer(lexer.get());
        if (told == Told::After)
            lexer->watchChanges(&editor);
        editor.setFolding(QsciScintilla::BoxedTreeFoldStyle);
    }
    void tellParserBeforeEdits()
    {
        QObject::connect(&editor, &QsciScintillaBase::SCN_MODIFIED, &editor,
                         [this](int position, int type, const char *text, int length, int, int, int, int, int, int) {
                             const bool inserting = type & QsciScintillaBase::SC_MOD_BEFOREINSERT;
                             if (!inserting && !(type & QsciScintillaBase::SC_MOD_BEFOREDELETE))
                                 return;
                             const int line = static_cast<int>(editor.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position)));
                             const long end = editor.SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
                             const bool staysInLine = inserting ? !QByteArray(text, length).contains('\n') : position + length <= end;
                             if (staysInLine)
                                 parser.LineChanged(line);
                             else
                                 parser.LinesChangedFrom(line);
                         });
    }
    void colourise() { editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L); }
    long endStyled() { return editor.SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED); }
    // Styles what a repaint of the whole text would ask for: what lies past
    // the end of the styles.
    void styleTheRest()
    {
        if (endStyled() < editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH))
            editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, static_cast<unsigned long>(endStyled()), -1L);
    }
    int styleAt(long pos) { return static_cast<int>(editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(pos))); }
    int level(int line) { return static_cast<int>(editor.SendScintilla(QsciScintillaBase::SCI_GETFOLDLEVEL, static_cast<unsigned long>(line))); }
    QByteArray styles()
    {
        QByteArray out;
        long n = editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
        for (long i = 0; i < n; ++i)
            out += static_cast<char>(styleAt(i));
        return out;
    }
    QList<int> levels()
    {
        QList<int> out;
        for (int l = 0; l < editor.lines(); ++l)
            out << level(l);
        return out;
    }
};

using View = ViewOf<>;

const char kPage[] =
    "<!DOCTYPE html>\n"
    "<html>\n"
    "<head>\n"
    "  <title>Caf\xc3\xa9 &amp; more \xf0\x9f\x98\x80</title>\n"
    "  <style>\n"
    "    body { color: #333; margin: 0 auto; }\n"
    "    .menu > li { float: left; }\n"
    "  </style>\n"
    "  <script>\n"
    "    function greet(name) {\n"
    "      // say hello\n"
    "      return \"Hello, \" + name + 42;\n"
    "    }\n"
    "  </script>\n"
    "</head>\n"
    "<body>\n"
    "  <div class=\"menu\">\n"
    "    <!-- the menu -->\n"
    "    <ul>\n"
    "      <li><a href=\"/\">Home</a></li>\n"
    "      <li><a href=\"/shop\">Shop</a></li>\n"
    "    </ul>\n"
    "  </div>\n"
    "  <?php\n"
    "    foreach ($items as $item) {\n"
    "      echo \"<p>\" . htmlspecialchars($item) . \"</p>\";\n"
    "    }\n"
    "  ?>\n"
    "</body>\n"
    "</html>";

// A line's styles laid out the plain way: each token's UTF-16 columns walked
// to bytes by the text source, runs joined, cut or padded with the last
// style to the line's bytes with its line break.
QByteArray lineStylesFromTokens(View &v, int line, TLMDEditParser *parser = nullptr)
{
    if (!parser)
        parser = &v.parser;
    const long at = v.source->bytePositionOfLine(line);
    const long size = v.source->bytePositionOfLine(line + 1) - at;
    long n = 0;
    const unsigned char *p = v.source->lineBytes(line, &n, at);
    SciTextSource::Columns cols(p, n);
    const int s16 = v.source->lineStart(line);
    QByteArray out;
    char last = 0;
    if (const TTokenLine *tl = parser->GetParsedLine(line)) {
        for (const auto &it : tl->items()) {
            const int a = std::max(0, it.Start - s16);
            const int b = std::max(a, it.Start - s16 + it.Count);
            const long from = cols.byteOf(a);
            last = static_cast<char>(StyleTable::instance().lookup(tl->RuntimeAttributes(it)));
            out += QByteArray(static_cast<qsizetype>(cols.byteOf(b) - from), last);
        }
    }
    out = out.left(size);
    return out + QByteArray(size - out.size(), last);
}

} // namespace

class SchemeLexerTest : public QObject {
    Q_OBJECT
    std::unique_ptr<vandrel::test::FreshEnvironment> env_;
private slots:
    void init() { env_ = std::make_unique<vandrel::test::FreshEnvironment>(); }
    void cleanup() { env_.reset(); }

    void stylesFollowTheTokens()
    {
        View v(kPage);
        v.colourise();
        const QByteArray text = kPage;
        // "function" is a keyword in the script region: its style carries the
        // keyword's merged attributes
        long fn = text.indexOf("function");
        const TTokenLine *tl = v.parser.GetParsedLine(9);
        int expected = -1;
        for (const auto &it : tl->items())
            if (v.parser.impl().TokenName(it.Token) == QLatin1String("keyword"))
                expected = StyleTable::instance().lookup(tl->RuntimeAttributes(it));
        QVERIFY(expected > 0);
        QCOMPARE(v.styleAt(fn), expected);
        QCOMPARE(v.styleAt(fn + 7), expected);
        // bytes after the non-ASCII characters still line up with their tokens
        long amp = text.indexOf("&amp;");
        long more = text.indexOf("more");
        QVERIFY(v.styleAt(amp) != v.styleAt(more));
        QCOMPARE(v.styleAt(amp), v.styleAt(amp + 4));
        QVERIFY(!v.lexer->description(expected).isEmpty());
    }

    void foldLevelsComeFromTheFoldTree()
    {
        View v(kPage);
        v.colourise();
        const int base = QsciScintillaBase::SC_FOLDLEVELBASE;
        const int header = QsciScintillaBase::SC_FOLDLEVELHEADERFLAG;
        for (int l = 0; l < v.editor.lines(); ++l) {
            int want = base + v.parser.impl().FoldDepth(l) + (v.parser.impl().KnownFoldStart(l) ? header : 0);
            QCOMPARE(v.level(l), want);
        }
        QVERIFY(v.level(1) & header);       // <html>
        QVERIFY(v.level(9) & header);       // function {
        QVERIFY(!(v.level(11) & header));
    }

    void editsRestyleLikeAFreshView()
    {
        View v(kPage);
        v.colourise();
        struct Edit {
            int line, index;
            const char *text;
        } edits[] = {{10, 6, "/* "}, {12, 5, " */"}, {16, 2, "<!--"}, {22, 8, "-->"}, {24, 0, "\n{\n"}, {5, 0, "x"}};
        for (const Edit &e : edits) {
            v.editor.insertAt(QString::fromUtf8(e.text), e.line, e.index);
            v.colourise();
            View fresh(v.editor.text().toUtf8());
            fresh.colourise();
            QCOMPARE(v.styles(), fresh.styles());
            QCOMPARE(v.levels(), fresh.levels());
        }
        // deleting and undoing gets back the first styles
        View ref(kPage);
        ref.colourise();
        for (size_t i = 0; i < std::size(edits); ++i)
            v.editor.undo();
        v.colourise();
        QCOMPARE(v.styles(), ref.styles());
        QCOMPARE(v.levels(), ref.levels());
    }

    // Fold levels are set without telling the editor of each one; where the
    // editor must act on a change it still does: a closed fold point that
    // goes away opens (its lines would stay hidden for good), a new fold
    // point starts open, and the editor's notices are on again afterwards.
    void foldPointsComingAndGoingKeepTheLinesReachable()
    {
        View v(kPage);
        v.colourise();
        const long mask = v.editor.SendScintilla(QsciScintillaBase::SCI_GETMODEVENTMASK);
        const int header = QsciScintillaBase::SC_FOLDLEVELHEADERFLAG;
        auto visible = [&](int line) { return v.editor.SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, static_cast<unsigned long>(line)) != 0; };
        QVERIFY(v.level(9) & header);
        v.editor.SendScintilla(QsciScintillaBase::SCI_FOLDLINE, 9UL, static_cast<long>(QsciScintillaBase::SC_FOLDACTION_CONTRACT));
        QVERIFY(!visible(10));
        // "function greet(name) {" loses its brace: no fold point there now
        const int brace = v.editor.text(9).indexOf(u'{');
        QVERIFY(brace > 0);
        v.editor.setSelection(9, brace, 9, brace + 1);
        v.editor.removeSelectedText();
        v.colourise();
        QVERIFY(!(v.level(9) & header));
        for (int l = 10; l <= 12; ++l)
            QVERIFY2(visible(l), qPrintable(QStringLiteral("line %1 hidden").arg(l)));
        // the brace back: a fold point again, open, and it folds
        v.editor.insertAt(QStringLiteral("{"), 9, brace);
        v.colourise();
        QVERIFY(v.level(9) & header);
        QVERIFY(v.editor.SendScintilla(QsciScintillaBase::SCI_GETFOLDEXPANDED, 9UL) != 0);
        QVERIFY(visible(10));
        v.editor.SendScintilla(QsciScintillaBase::SCI_FOLDLINE, 9UL, static_cast<long>(QsciScintillaBase::SC_FOLDACTION_CONTRACT));
        QVERIFY(!visible(10));
        QCOMPARE(v.editor.SendScintilla(QsciScintillaBase::SCI_GETMODEVENTMASK), mask);
    }

    // A whole page of nested blocks styled at once: every line gets its fold
    // level from the fold tree, and the margin looks as it did before: the
    // fold block around the caret is not shown highlighted (the editor's
    // marker colour for that, red, appears only when asked for).
    void manyFoldLevelsAtOnceLeaveTheMarginAsItWas()
    {
        QByteArray page = "<html>\n<body>\n";
        for (int i = 0; i < 1500; ++i)
            page += "<div>\n  <p>x</p>\n</div>\n";
        page += "</body>\n</html>\n";
        View v(page);
        v.editor.resize(500, 300);
        v.editor.setCursorPosition(3, 2);
        v.colourise();
        const int base = QsciScintillaBase::SC_FOLDLEVELBASE;
        const int header = QsciScintillaBase::SC_FOLDLEVELHEADERFLAG;
        for (int l = 0; l < v.editor.lines(); ++l) {
            const int want = base + v.parser.impl().FoldDepth(l) + (v.parser.impl().KnownFoldStart(l) ? header : 0);
            QCOMPARE(v.level(l), want);
        }
        QVERIFY(v.level(2) & header);
        int margins = 0;
        for (unsigned long m = 0; m < 5; ++m)
            margins += static_cast<int>(v.editor.SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, m));
        auto redInMargin = [&] {
            const QImage img = v.editor.grab().toImage();
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < std::min(margins, img.width()); ++x)
                    if (img.pixel(x, y) == qRgb(255, 0, 0))
                        return true;
            return false;
        };
        QVERIFY(!redInMargin());
        // the check sees the highlight when it is on
        v.editor.SendScintilla(QsciScintillaBase::SCI_MARKERENABLEHIGHLIGHT, 1UL);
        QVERIFY(redInMargin());
    }

    // Every byte's style against the tokens laid out line by line: ASCII
    // lines, characters of two to four bytes, bytes that are not UTF-8 (a
    // lead byte before ASCII among them), each kind of line break, an empty
    // last line and one without a break; the long text is handed over to
    // the view in more than one piece.
    void stylesMatchTheTokensByteForByte()
    {
        const QByteArray odd = "<p>\xc3" "A caf\xc3\xa9 &lt;</p>\r\n<b class=\"\xff\xfe\">x</b>\r"
                               "<i>\xf0\x9f\x98\x80 y</i>\n\n  <div id=\"a\">\xe2\x82</div>\n<br>\r\n";
        const QByteArray texts[] = {odd + kPage + "\r\n" + odd + "<p>last", (odd + kPage + "\n").repeated(1300)};
        for (const QByteArray &text : texts) {
            View v("");
            v.editor.SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0UL, text.constData());
            QCOMPARE(v.editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH), static_cast<long>(text.size()));
            v.colourise();
            QByteArray want;
            for (int l = 0; l < v.editor.lines(); ++l)
                want += lineStylesFromTokens(v, l);
            const QByteArray got = v.styles();
            QCOMPARE(got.size(), want.size());
            qsizetype diff = 0;
            while (diff < got.size() && got[diff] == want[diff])
                ++diff;
            QVERIFY2(diff == got.size(), qPrintable(QStringLiteral("first different style at byte %1").arg(diff)));
        }
    }

    // While the view styles the page its parser reads the lines from the
    // piece of text the pass holds, each line's start taken from the line
    // before: the styles are those of the same text parsed from memory,
    // whether the parser reads through the view or through another widget
    // on the same text (as a document's parser does), with every kind of
    // line break, characters of two to four bytes, and a text long enough
    // to be handed over in more than one piece.
    void stylesMatchTheTextParsedFromMemory()
    {
        const QByteArray mixed = "<p>caf\xc3\xa9 \xe2\x82\xac</p>\r\n<i>\xf0\x9f\x98\x80 y</i>\n\n<b>x</b>\r<br>\r\n";
        const QByteArray texts[] = {mixed + kPage + "\n" + mixed + "<p>last", (mixed + kPage + "\r\n").repeated(1300)};
        for (const bool otherWidget : {false, true}) {
            for (const QByteArray &text : texts) {
                View v("");
                v.editor.SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0UL, text.constData());
                QsciScintilla other;
                std::unique_ptr<SciTextSource> otherSource;
                if (otherWidget) {
                    other.setUtf8(true);
                    other.setDocument(v.editor.document());
                    otherSource = std::make_unique<SciTextSource>(&other);
                    v.parser.SetDocument(otherSource.get());
                }
                v.colourise();
                const QByteArray got = v.styles();
                TLMDEditParser fresh;
                installLoaders(fresh);
                fresh.LoadSchemeDoc(QStringLiteral("HTML"), QStringLiteral("default"));
                U16TextSource memory(QString::fromUtf8(text).toStdU16String());
                fresh.SetDocument(&memory);
                fresh.SetMaxLineLengthToParse(2000);
                QCOMPARE(memory.lineCount(), v.editor.lines());
                QByteArray want;
                for (int l = 0; l < v.editor.lines(); ++l)
                    want += lineStylesFromTokens(v, l, &fresh);
                QCOMPARE(got.size(), want.size());
                qsizetype diff = 0;
                while (diff < got.size() && got[diff] == want[diff])
                    ++diff;
                QVERIFY2(diff == got.size(), qPrintable(QStringLiteral("first different style at byte %1 (%2)")
                                                            .arg(diff)
                                                            .arg(otherWidget ? "another widget" : "the view")));
            }
        }
    }

    // The view styles up to the line it needs: each pass holds the bytes up
    // to the start of the line after its last, so a pass may end right after
    // a lone CR (which could be half of a CR LF for all the bytes show), a
    // CR LF or an LF; the lines of every pass keep their tokens' styles.
    void passesEndingAfterAnyLineBreakKeepTheStyles()
    {
        const QByteArray text = QByteArray(kPage).replace('\n', '\r') + "\r\n<p>cr \xc3\xa9 lf</p>\r\n" + kPage
                              + "\n<p>last</p>";
        View v("");
        v.editor.SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0UL, text.constData());
        const int lines = v.editor.lines();
        QVERIFY(lines > 60);
        for (int l = 0; l < lines; ++l) {
            // up to the last byte of line l: its break, or its last character
            v.editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, v.source->bytePositionOfLine(l + 1) - 1);
            // the pass styles its lines whole, and no byte past them
            QCOMPARE(v.editor.SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED), v.source->bytePositionOfLine(l + 1));
            const QByteArray got = v.styles().left(v.source->bytePositionOfLine(l + 1));
            QByteArray want;
            for (int k = 0; k <= l; ++k)
                want += lineStylesFromTokens(v, k);
            QVERIFY2(got == want, qPrintable(QStringLiteral("a pass ending on line %1").arg(l)));
        }
    }

    // A line far past the parse limit: its parsed part keeps the tokens'
    // styles, and the unparsed rest keeps the last token's look, written in
    // short pieces (in turn in the style and its twin) that never split a
    // character, on the long line as on short lines after it.
    void longLinesKeepTheirLookInShortPieces()
    {
        const QByteArray cell = "<p class=\"row\">Caf\xc3\xa9 \xf0\x9f\x98\x80 <b>bold</b> &amp; "
                                "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\xc3\xa9\xc3\xa9\xc3\xa9 x.html</p>";
        const QByteArray longLine = cell.repeated(200);
        for (const QByteArray &text : {longLine, QByteArray("<p>short</p>\r\n") + longLine + "\r\n<i>x</i>\n" + longLine}) {
            View v("");
            v.editor.SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0UL, text.constData());
            v.colourise();
            const QByteArray got = v.styles();
            for (int l = 0; l < v.editor.lines(); ++l) {
                const qsizetype at = v.source->bytePositionOfLine(l);
                const qsizetype size = v.source->bytePositionOfLine(l + 1) - at;
                const QByteArray want = lineStylesFromTokens(v, l);
                const StyleTable &table = StyleTable::instance();
                long run = 0;
                for (qsizetype i = 0; i < size; ++i) {
                    const int g = static_cast<unsigned char>(got[at + i]);
                    const int w = static_cast<unsigned char>(want[i]);
                    if (g != w) {
                        // a twin: the same look as the token's style
                        const StyleTable::Style *gs = table.style(g);
                        const StyleTable::Style *ws = table.style(w);
                        QVERIFY2(gs, qPrintable(QStringLiteral("line %1 byte %2: style %3 unknown").arg(l).arg(i).arg(g)));
                        if (ws) {
                            QCOMPARE(gs->hasColor, ws->hasColor);
                            QCOMPARE(gs->color, ws->color);
                            QCOMPARE(gs->hasPaper, ws->hasPaper);
                            QCOMPARE(gs->paper, ws->paper);
                            QCOMPARE(gs->fontStyle, ws->fontStyle);
                        } else {
                            QCOMPARE(w, 0);
                            QVERIFY(!gs->hasColor && !gs->hasPaper && !gs->fontStyle);
                        }
                    }
                    run = i > 0 && got[at + i] == got[at + i - 1] ? run + 1 : 1;
                    QVERIFY2(run <= 255, qPrintable(QStringLiteral("line %1: a run of one style reaches byte %2").arg(l).arg(i)));
                    // a new style starts on a character's first byte
                    if (run == 1 && i > 0)
                        QVERIFY((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80);
                }
            }
        }
    }

    // Past the parse limit the pieces are short enough for the editor to
    // remember their widths (under thirty bytes), and their styles follow
    // from what they hold: a character typed, or one deleted, in the middle
    // of a long line restyles the pieces around it, not the rest of the line
    // (whose widths the editor would then measure again). Long words and
    // long stretches of punctuation are cut too.
    void typingIntoALongLineRestylesOnlyTheNearbyPieces()
    {
        QByteArray line = "<script>";
        const char *const words[] = {"length", "push", "a", "createElementNode", "x1", "caf\xc3\xa9",
                                     "_$", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "bbbbbbbbbbbbbbbbbbbbbbbbb"};
        const char *const between[] = {".", "(", "){", ";", "+=", ",", "=====================================", " "};
        const int kinds = sizeof words / sizeof *words;
        for (unsigned i = 0; line.size() < 20000; ++i) {
            line += words[(i * 7 + i / 3) % kinds];
            line += between[(i * 5 + i / 7) % 8];
        }
        // a word of 48 bytes that grows, one of 25 that shrinks: both change
        // how many pieces a long word is cut into
        struct Edit {
            const char *name;
            bool insert;
            const char *word;
        };
        for (const Edit edit : {Edit{"typed", true, words[7]}, Edit{"deleted", false, words[8]}}) {
            View v("");
            v.editor.SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0UL, line.constData());
            v.colourise();
            const QByteArray before = v.styles();
            const qsizetype at = line.indexOf(edit.word, 12000) + 10;
            QVERIFY(at > 12000);
            if (edit.insert)
                v.editor.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, static_cast<unsigned long>(at), "q");
            else
                v.editor.SendScintilla(QsciScintillaBase::SCI_DELETERANGE, static_cast<unsigned long>(at), 1L);
            v.colourise();
            const QByteArray after = v.styles();
            const qsizetype shift = edit.insert ? 1 : -1;
            // far enough from the change for a piece of the longest stretch
            const qsizetype margin = 80;
            for (qsizetype i = 0; i < at - margin; ++i)
                QVERIFY2(after[i] == before[i], qPrintable(QStringLiteral("%1: byte %2 restyled").arg(edit.name).arg(i)));
            for (qsizetype i = at + margin; i + shift < after.size() && i < before.size(); ++i)
                QVERIFY2(after[i + shift] == before[i],
                         qPrintable(QStringLiteral("%1: byte %2 after the change restyled").arg(edit.name).arg(i)));
            qsizetype run = 0;
            for (qsizetype i = 6000; i < after.size(); ++i) {
                run = after[i] == after[i - 1] ? run + 1 : 1;
                QVERIFY2(run < 30, qPrintable(QStringLiteral("%1: a piece of 30 bytes ends at byte %2").arg(edit.name).arg(i)));
            }
        }
    }

    // A line of hundreds of kilobytes is styled as soon as an edit inside it
    // is made, so the editor lays it out once, with its final styles; its
    // styles are those a fresh view gives the same text, whether the parser
    // hears of edits before or after them. Edits near the line's start
    // change how the parsed part and the lines after it look; those past
    // the parse limit only the pieces around them; a line break typed into
    // the line, or removed, takes the usual way.
    void editsToAVeryLongLineStyleLikeAFreshView_data()
    {
        QTest::addColumn<int>("told");
        QTest::addColumn<bool>("lastLine");
        QTest::newRow("parser told after edits") << int(Told::After) << false;
        QTest::newRow("parser told before edits") << int(Told::Before) << false;
        QTest::newRow("line that ends the page") << int(Told::Before) << true;
    }
    void editsToAVeryLongLineStyleLikeAFreshView()
    {
        QFETCH(int, told);
        QFETCH(bool, lastLine);
        QByteArray longLine = "<script>var a=1;";
        for (unsigned i = 0; longLine.size() < 200000; ++i) {
            longLine += "if(x" + QByteArray::number(i % 97) + ".length>=" + QByteArray::number(i) + "){y.push(\"caf\xc3\xa9 ";
            longLine += i % 5 ? "item" : "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
            longLine += "\")}else{z=q/2}";
        }
        longLine += "</script><p>text <b>bold</b></p>";
        const QByteArray page = "<html>\n<body>\n" + longLine + (lastLine ? "" : "\n<p>after</p>\n</body>\n</html>\n");
        View v(page, static_cast<Told>(told));
        // a view out of sight styles what it shows once it is shown
        v.editor.show();
        v.colourise();
        const long lineStart = page.indexOf("<script>");
        auto lineEnd = [&] { return v.editor.SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, 2UL); };
        // places between characters
        const long middle = page.indexOf("else", lineStart + 100000), late = page.indexOf("item", lineStart + 150000);
        const long stretch = page.indexOf("if(", middle - 80), stretchEnd = page.indexOf("else", middle + 200);
        // inside a word long enough to be cut in pieces
        const long longWord = page.indexOf("aaaaaaaaaa", lineStart + 120000) + 30;
        auto send = [&](unsigned msg, long w, const char *text) { v.editor.SendScintilla(msg, static_cast<unsigned long>(w), text); };
        auto remove = [&](long at, long n) { v.editor.SendScintilla(QsciScintillaBase::SCI_DELETERANGE, static_cast<unsigned long>(at), n); };
        struct Edit {
            const char *name;
            std::function<void()> make;
            bool staysInLine;
        };
        const Edit edits[] = {
            {"typed in the middle", [&] { send(QsciScintillaBase::SCI_INSERTTEXT, middle, "q"); }, true},
            {"typed at the end", [&] { send(QsciScintillaBase::SCI_INSERTTEXT, lineEnd(), "w"); }, true},
            {"typed at the start", [&] { send(QsciScintillaBase::SCI_INSERTTEXT, lineStart, "x"); }, true},
            {"deleted in the middle", [&] { remove(middle, 1); }, true},
            {"typed into a long word", [&] { send(QsciScintillaBase::SCI_INSERTTEXT, longWord, "b"); }, true},
            {"deleted from a long word", [&] { remove(longWord - 20, 2); }, true},
            {"deleted at the end", [&] { remove(lineEnd() - 1, 1); }, true},
            {"deleted at the start", [&] { remove(lineStart, 1); }, true},
            {"comment opened in the parsed part", [&] { send(QsciScintillaBase::SCI_INSERTTEXT, lineStart + 12, "/*"); }, true},
            {"undone", [&] { v.editor.undo(); }, true},
            {"pasted past the limit", [&] { send(QsciScintillaBase::SCI_INSERTTEXT, late, "<!-- \xe2\x82\xac */ -->"); }, true},
            {"stretch deleted", [&] { remove(stretch, stretchEnd - stretch); }, true},
            {"undone twice", [&] { v.editor.undo(); v.editor.undo(); }, true},
            {"redone", [&] { v.editor.redo(); }, true},
            {"line broken", [&] { send(QsciScintillaBase::SCI_INSERTTEXT, middle, "\n"); }, false},
            {"line joined again", [&] { v.editor.undo(); }, false},
        };
        for (const Edit &e : edits) {
            QSignalSpy changed(&v.editor, &QsciScintilla::textChanged);
            e.make();
            // the editor tells of the edit as it does when styling waits
            QVERIFY2(changed.isEmpty() == (static_cast<Told>(told) == Told::Before), e.name);
            if (e.staysInLine)
                QVERIFY2(v.endStyled() == v.editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 3UL), e.name);
            v.styleTheRest();
            View fresh(v.editor.text().toUtf8());
            fresh.colourise();
            QVERIFY2(v.styles() == fresh.styles(), e.name);
            QVERIFY2(v.levels() == fresh.levels(), e.name);
        }
    }

    // A character typed into a line of hundreds of kilobytes, or taken away
    // with Backspace or Delete, goes through the lexer, which styles the line
    // at once. What the user sees is what typing anywhere gives: the text,
    // the caret, the editor's notice of a typed character, one undo for what
    // was typed in a row, the caret kept in sight in a wrapping view; and the
    // styles are those a fresh view gives the same text. A selection is
    // replaced as usual.
    void typingIntoAVeryLongLine_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<bool>("selected");
        QTest::newRow("past the parse limit") << QStringLiteral("middle") << false << false;
        QTest::newRow("at the line's end") << QStringLiteral("end") << false << false;
        QTest::newRow("in the parsed part") << QStringLiteral("start") << false << false;
        QTest::newRow("at the end, wrapped") << QStringLiteral("end") << true << false;
        QTest::newRow("over a selection") << QStringLiteral("middle") << false << true;
    }
    void typingIntoAVeryLongLine()
    {
        QFETCH(QString, where);
        QFETCH(bool, wrap);
        QFETCH(bool, selected);
        QByteArray longLine = "<script>var a=1;";
        for (unsigned i = 0; longLine.size() < 200000; ++i)
            longLine += "if(x" + QByteArray::number(i % 97) + ".length>=" + QByteArray::number(i) + "){y.push(\"caf\xc3\xa9 item\")}";
        longLine += "</script>";
        const QByteArray page = "<html>\n" + longLine + "\n<p>after</p>\n";
        ViewOf<EditView> v(page, Told::Before);
        v.editor.resize(700, 300);
        if (wrap)
            v.editor.setWrapMode(QsciScintilla::WrapWord);
        v.editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v.editor));
        v.colourise();
        // the line wrapped whole (the editor wraps in the background)
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents();
        // the line wrapped whole (the editor wraps in the background)
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents();
        const long lineStart = page.indexOf("<script>");
        const long at = where == u"end"     ? page.indexOf("\n<p>")
                        : where == u"start" ? lineStart + 20
                                            : page.indexOf("item", lineStart + 100000) + 2;
        const long removed = selected ? 3 : 0;
        v.editor.SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(at), at + removed);
        QList<int> typed;
        QObject::connect(&v.editor, &QsciScintillaBase::SCN_CHARADDED, &v.editor, [&](int c) { typed << c; });
        for (const QChar c : QString::fromUtf8("ab\xc3\xa9")) {
            // as a keyboard sends them: the key and the text it types
            QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
            QApplication::sendEvent(&v.editor, &press);
            QKeyEvent release(QEvent::KeyRelease, c.toUpper().unicode(), Qt::NoModifier, QString(c));
            QApplication::sendEvent(&v.editor, &release);
        }
        const QByteArray want = page.left(at) + "ab\xc3\xa9" + page.mid(at + removed);
        QCOMPARE(v.editor.text().toUtf8(), want);
        QCOMPARE(typed, (QList<int>{'a', 'b', 0xe9}));
        const long caret = v.editor.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
        QCOMPARE(caret, at + 4);
        QCOMPARE(v.editor.SendScintilla(QsciScintillaBase::SCI_GETANCHOR), caret);
        if (wrap) {
            // typed on to a new row at the end of the line, the caret stays in sight
            for (int i = 0; i < 120; ++i) {
                QTest::keyClick(&v.editor, 'z');
                QCoreApplication::processEvents();
                const long y = v.editor.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL,
                                                      v.editor.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS));
                QVERIFY2(y >= 0 && y < v.editor.viewport()->height(), qPrintable(QStringLiteral("key %1: caret at y %2").arg(i).arg(y)));
            }
        }
        auto stylesLikeAFreshView = [&] {
            v.styleTheRest();
            View fresh(v.editor.text().toUtf8());
            fresh.colourise();
            return v.styles() == fresh.styles() && v.levels() == fresh.levels();
        };
        QVERIFY(stylesLikeAFreshView());
        if (wrap)
            return;
        if (!selected) {
            // what was typed in a row goes with one undo, and comes back with one redo
            const QByteArray typedText = v.editor.text().toUtf8();
            v.editor.undo();
            QCOMPARE(v.editor.text().toUtf8(), page);
            v.editor.redo();
            QCOMPARE(v.editor.text().toUtf8(), typedText);
        }
        v.editor.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(caret));
        // Backspace takes the character before the caret (two bytes), Delete
        // the one after it; the caret stays where the text before it ends
        QTest::keyClick(&v.editor, Qt::Key_Backspace);
        QTest::keyClick(&v.editor, Qt::Key_Delete);
        QCOMPARE(v.editor.text().toUtf8(), page.left(at) + "ab" + page.mid(at + removed + 1));
        QCOMPARE(v.editor.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), at + 2);
        QVERIFY(stylesLikeAFreshView());
        // With Backspace set to unindent, Backspace past the indentation
        // still takes one character, and in it the whole indentation step.
        const QByteArray before = v.editor.text().toUtf8();
        v.editor.setBackspaceUnindents(true);
        QTest::keyClick(&v.editor, Qt::Key_Backspace);
        QCOMPARE(v.editor.text().toUtf8(), before.left(at + 1) + before.mid(at + 2));
        v.editor.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, static_cast<unsigned long>(lineStart), "    ");
        v.editor.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(lineStart + 4));
        QTest::keyClick(&v.editor, Qt::Key_Backspace);
        QCOMPARE(v.editor.text().toUtf8(), before.left(at + 1) + before.mid(at + 2));
    }

    // Past the parse limit, names made of words are cut where the words meet
    // and numbers into pairs of digits, so that a long line of minified
    // script comes down to a few different pieces however many different
    // names and numbers it holds: each different piece takes a place in the
    // editor's table of measured widths, and a table that outgrows the
    // processor's caches slows every layout of the line.
    void longRunsComeDownToRecurringPieces()
    {
        const char *const words[] = {"create", "element", "node", "value", "list", "item", "update", "render"};
        QByteArray line = "<script>";
        QSet<QByteArray> names;
        for (unsigned i = 0; line.size() < 300000; ++i) {
            QByteArray name = words[i % 8];
            if (i % 3)
                name += QByteArray(words[(i / 8) % 8]).left(1).toUpper() + QByteArray(words[(i / 8) % 8]).mid(1);
            if (i % 5 == 0)
                name += QByteArray(words[(i / 64) % 8]).left(1).toUpper() + QByteArray(words[(i / 64) % 8]).mid(1);
            names.insert(name);
            const QByteArray number = QByteArray::number((i * 7919u) % 1000003u);
            names.insert(number);
            line += name + "." + words[i % 7] + "(" + number + ");";
        }
        View v(line);
        v.colourise();
        const QByteArray styles = v.styles();
        QSet<QByteArray> pieces;
        qsizetype start = 10000;
        while (start < styles.size() && styles[start] == styles[start - 1])
            ++start;
        for (qsizetype i = start; i < styles.size();) {
            qsizetype j = i + 1;
            while (j < styles.size() && styles[j] == styles[i])
                ++j;
            pieces.insert(styles.mid(i, 1) + line.mid(i, j - i));
            i = j;
        }
        QVERIFY2(names.size() > 5000, qPrintable(QString::number(names.size())));
        QVERIFY2(pieces.size() < 400, qPrintable(QString::number(pieces.size())));
    }

    // The text source agrees with the text as Qt decodes it: line starts,
    // lengths without the line break, characters and the total, in UTF-16
    // units; and the byte runs it gives the lexer cover each character whole.
    void textSourceMatchesTheText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("ascii lf") << QStringLiteral("ab\ncd\n");
        QTest::newRow("cr lf and cr") << QStringLiteral("a\r\nb\rc\r\n\r\nd");
        QTest::newRow("two and three bytes") << QStringLiteral("caf\u00e9 \u20ac\n\u00e9\u00e9\u00e9x");
        QTest::newRow("surrogate pairs") << QString::fromUtf8("a\xf0\x9f\x98\x80" "b\n\xf0\x9f\x98\x80\xf0\x9f\x98\x81\r\nz\xf0\x9f\x98\x80");
        // lines read sixteen bytes at a time: a short ASCII line before one
        // that starts beyond ASCII, lines around sixteen and thirty-two bytes,
        // a character beyond ASCII at the last byte of a piece and at the
        // first of the next, a last line that ends where the text does
        const QString sixteen = QStringLiteral("0123456789abcdef");
        QTest::newRow("pieces") << QStringLiteral("ab\n\u00e9x\n") + sixteen + QStringLiteral("\n") + sixteen + QStringLiteral("g\r\n") +
                                       sixteen.left(15) + QStringLiteral("\u00e9\n") + sixteen + QStringLiteral("\u00e9z\n") +
                                       sixteen + sixteen + QStringLiteral("\n\u20ac\r") + sixteen.left(9);
    }
    void textSourceMatchesTheText()
    {
        QFETCH(QString, text);
        QsciScintilla editor;
        editor.setUtf8(true);
        editor.setText(text);
        SciTextSource src(&editor);
        // the same split into lines as Scintilla: CR LF, CR or LF end a line
        QStringList lines;
        QList<int> starts;
        int at = 0;
        for (int i = 0; i <= text.size(); ++i) {
            if (i == text.size() || text[i] == u'\n' || text[i] == u'\r') {
                lines << text.mid(at, i - at);
                starts << at;
                if (i < text.size() && text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                    ++i;
                at = i + 1;
            }
        }
        QCOMPARE(src.lineCount(), lines.size());
        QCOMPARE(src.totalCount(), static_cast<int>(text.size()));
        for (int l = 0; l < lines.size(); ++l) {
            QCOMPARE(src.lineStart(l), starts[l]);
            QCOMPARE(src.lineLength(l), static_cast<int>(lines[l].size()));
            const char16_t *chars = src.lineChars(l);
            QCOMPARE(QString(reinterpret_cast<const QChar *>(chars), lines[l].size()), lines[l]);
            // the parser's one-call read agrees with the three questions
            int start = -1, length = -1;
            chars = src.lineText(l, &start, &length);
            QCOMPARE(start, starts[l]);
            QCOMPARE(length, static_cast<int>(lines[l].size()));
            QCOMPARE(QString(reinterpret_cast<const QChar *>(chars), lines[l].size()), lines[l]);
            // byte runs: column c starts after the UTF-8 of the columns before
            // it, a column inside a surrogate pair after the whole pair
            for (int a = 0; a <= lines[l].size(); ++a) {
                for (int b = a; b <= lines[l].size(); ++b) {
                    auto bytesBefore = [&](int c) {
                        if (c > 0 && c < lines[l].size() && lines[l][c].isLowSurrogate())
                            ++c;
                        return static_cast<int>(lines[l].left(c).toUtf8().size());
                    };
                    QCOMPARE(src.bytesOfRun(l, a, b), bytesBefore(b) - bytesBefore(a));
                }
            }
        }
        // the same read in a styling pass, from the bytes the pass holds
        src.beginPass();
        const long total = editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
        src.holdBytes(0, src.bytesAt(0, total), total);
        for (int l = 0; l < lines.size(); ++l) {
            int start = -1, length = -1;
            const char16_t *chars = src.lineText(l, &start, &length);
            QCOMPARE(start, starts[l]);
            QCOMPARE(length, static_cast<int>(lines[l].size()));
            QCOMPARE(QString(reinterpret_cast<const QChar *>(chars), lines[l].size()), lines[l]);
            QCOMPARE(chars[length], u'\0');
        }
        src.endPass();
    }

    // A view's source takes the line ends the parser's source found in the
    // same pass, never those of an earlier pass: a line that kept its start
    // but changed its length between two passes ends where it ends now.
    void lineEndsFollowedFromAnotherSourceAreThisPasses()
    {
        QsciScintilla editor;
        editor.setUtf8(true);
        editor.setText(QStringLiteral("ab\ncd\r\n\u00e9f\rgh"));
        SciTextSource parsers(&editor), own(&editor);
        auto lineStart = [&](int line) { return editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)); };
        auto readAll = [&](SciTextSource &src) {
            const long total = editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
            src.holdBytes(0, src.bytesAt(0, total), total);
            int start = 0, length = 0;
            for (int l = 0; l < src.lineCount(); ++l)
                src.lineText(l, &start, &length);
        };
        parsers.beginPass();
        readAll(parsers);
        parsers.endPass();
        editor.insertAt(QStringLiteral("xyz"), 0, 2); // line 0 keeps its start
        parsers.beginPass();
        own.beginPass();
        own.followPass(&parsers);
        const long total = editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
        own.holdBytes(0, own.bytesAt(0, total), total);
        QCOMPARE(own.nextLineByte(0, 0), lineStart(1)); // not yet read in this pass
        readAll(parsers);
        long at = 0;
        for (int l = 0; l < editor.lines(); ++l) {
            at = own.nextLineByte(l, at);
            QCOMPARE(at, l + 1 < editor.lines() ? lineStart(l + 1) : total);
        }
        QCOMPARE(own.followPass(nullptr), &parsers);
        own.endPass();
        parsers.endPass();
    }

    // After an edit the lines a view shows get the styles a fresh view
    // gives them, and the parser goes no further than its look-ahead.
    void restylingAfterAnEditStaysNearTheEdit()
    {
        const QByteArray page = QByteArray(kPage).repeated(40);
        View v(page);
        v.colourise();
        const int from = 300, to = 330;
        v.editor.insertAt(QStringLiteral("<!--"), from, 0);
        const long a = v.editor.positionFromLineIndex(from, 0);
        const long b = v.editor.positionFromLineIndex(to, 0);
        v.editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, static_cast<unsigned long>(a), b);
        QVERIFY(v.parser.impl().LastValidLine() <= to + 101);
        View fresh(v.editor.text().toUtf8());
        fresh.colourise();
        const QByteArray want = fresh.styles().mid(0, b);
        QCOMPARE(v.styles().mid(0, b), want);
    }

    // A key near the top of a long wrapped page that changes the style of
    // its line up to the line break (a comment broken, then mended) is
    // painted, styled and wrapped with the lines around it; the lines
    // further down keep their wrapping and are not styled again. (Should
    // the editor take the line break's new style for a change reaching the
    // next line, it wraps and styles every line below the view again.)
    void aKeyChangingItsLineToTheBreakLeavesTheLinesBelowAlone()
    {
        QByteArray page = "<html><head><style>\n";
        for (int i = 0; i < 1500; ++i)
            page += "/* a note long enough to take two rows and more of a narrow view, whatever its font */\n"
                    "p { margin: 0 }\n";
        page += "</style></head></html>\n";
        ViewOf<EditView> v(page, Told::Before);
        v.editor.resize(420, 300);
        v.editor.setWrapMode(QsciScintilla::WrapWord);
        v.editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v.editor));
        const auto send = [&](unsigned msg, long w) { return v.editor.SendScintilla(msg, static_cast<unsigned long>(w)); };
        const int lastLine = v.editor.lines() - 1;
        // the whole page wrapped (and so styled) now
        send(QsciScintillaBase::SCI_ENSUREVISIBLE, lastLine);
        QCOMPARE(v.endStyled(), v.editor.length());
        QVERIFY(send(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, lastLine) > lastLine + 1000);
        QTest::qWait(50);
        const int line = 9; // "/* a note ..."
        QVERIFY(v.editor.text(line).startsWith(QLatin1String("/*")));
        const long rowsBelow = send(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, lastLine) -
                               send(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, line + 1);
        long furthest = -1;
        QObject::connect(&v.editor, &QsciScintillaBase::SCN_STYLENEEDED, &v.editor,
                         [&](int position) { furthest = std::max<long>(furthest, position); });
        v.editor.setCursorPosition(line, 1);
        QTest::qWait(50);
        for (const Qt::Key key : {Qt::Key_X, Qt::Key_Backspace}) {
            furthest = -1;
            QTest::keyClick(&v.editor, key);
            // time enough for the editor to wrap thousands of lines again
            QTest::qWait(300);
            const QString what = key == Qt::Key_X ? QStringLiteral("typed") : QStringLiteral("taken back");
            QVERIFY2(furthest > 0, qPrintable(what + QStringLiteral(": the change was not styled")));
            const long reached = send(QsciScintillaBase::SCI_LINEFROMPOSITION, furthest);
            QVERIFY2(reached < line + 40, qPrintable(what + QStringLiteral(": styled down to line %1").arg(reached)));
            QCOMPARE(send(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, lastLine) - send(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, line + 1),
                     rowsBelow);
            // the line's own styles are those a fresh view gives it
            View fresh(v.editor.text().toUtf8());
            fresh.colourise();
            const long from = send(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
            const long to = send(QsciScintillaBase::SCI_POSITIONFROMLINE, line + 2);
            QCOMPARE(v.styles().mid(from, to - from), fresh.styles().mid(from, to - from));
        }
        QCOMPARE(v.editor.text().toUtf8(), page);
    }

    void screenshot()
    {
        const QByteArray path = qgetenv("VANDREL_SCREENSHOT");
        if (path.isEmpty())
            QSKIP("set VANDREL_SCREENSHOT to write the screenshot");
        View v(kPage);
        v.editor.resize(760, 560);
        v.editor.setMarginLineNumbers(0, true);
        v.editor.setMarginWidth(0, QStringLiteral("0000"));
        v.colourise();
        v.editor.SendScintilla(QsciScintillaBase::SCI_FOLDLINE, 9UL, static_cast<long>(QsciScintillaBase::SC_FOLDACTION_CONTRACT));
        v.editor.show();
        QCoreApplication::processEvents();
        QVERIFY(v.editor.grab().save(QString::fromLocal8Bit(path)));
    }
};

QTEST_MAIN(SchemeLexerTest)
#include "scheme_lexer_test.moc"
