// A document's edits reach its parser as what they are: after typing,
// deleting, splitting and joining line breaks (CR, LF and CR LF) and undoing,
// the parser's tokens, and a view's styles and fold levels, are those of a
// fresh document holding the same text, whether the parser parsed the
// changed line alone or started again from it.
#include "documents/DocumentSchemes.h"
#include "platform/EditDocument.h"
#include "platform/EditView.h"
#include "platform/SchemeLexer.h"
#include "platform/SciTextSource.h"
#include "schemes/TLMDEditParser.h"
#include "test_env.h"

#include <Qsci/qsciscintilla.h>
#include <QtTest>

#include <memory>
#include <string>

using vandrel::schemes::TLMDEditParser;

namespace {

TLMDEditParser &htmlParser(EditDocument &doc) {
    auto &schemes = DocumentSchemes::of(doc).parser();
    schemes.setColorSchemeName(QStringLiteral("default"));
    schemes.setSyntaxSchemeName(QStringLiteral("HTML"));
    return schemes.parser();
}

// Every line's tokens as text: where each starts in the document, how long
// it is and its token.
QStringList tokens(TLMDEditParser &p, int lines) {
    QStringList out;
    for (int l = 0; l < lines; ++l) {
        QString line;
        for (const auto &it : p.GetParsedLine(l)->items())
            line += QStringLiteral("%1+%2:%3 ").arg(it.Start).arg(it.Count).arg(it.Token);
        out << line;
    }
    return out;
}

int lineStart(QsciScintilla &e, int line) {
    return static_cast<int>(e.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)));
}

// A view set up as the program sets one up: the document's own parser colours
// and folds it.
struct ProgramView {
    EditView view;
    std::unique_ptr<vandrel::SciTextSource> source;
    std::unique_ptr<vandrel::SchemeLexer> lexer;
    explicit ProgramView(EditDocument &doc) {
        TLMDEditParser &parser = htmlParser(doc);
        view.setEditDocument(&doc);
        source = std::make_unique<vandrel::SciTextSource>(&view);
        lexer = std::make_unique<vandrel::SchemeLexer>(&parser, source.get());
        view.setLexer(lexer.get());
        view.setFolding(QsciScintilla::BoxedTreeFoldStyle);
    }
    void colourise(long from = 0, long to = -1) {
        view.SendScintilla(QsciScintillaBase::SCI_COLOURISE, static_cast<unsigned long>(from), to);
    }
    QByteArray styles() {
        const long n = view.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
        QByteArray out;
        for (long i = 0; i < n; ++i)
            out += static_cast<char>(view.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(i)));
        return out;
    }
    QList<int> levels() {
        QList<int> out;
        for (int l = 0; l < view.lines(); ++l)
            out << static_cast<int>(view.SendScintilla(QsciScintillaBase::SCI_GETFOLDLEVEL, static_cast<unsigned long>(l)));
        return out;
    }
};

} // namespace

class DocumentParseTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        DocumentSchemes::initFileTypeTable(QString::fromStdString(vandrel::test::programDir().string()));
    }

    void editsGiveTheTokensOfAFreshDocument_data() {
        QTest::addColumn<QByteArray>("breakText");
        QTest::newRow("LF") << QByteArray("\n");
        QTest::newRow("CR LF") << QByteArray("\r\n");
        QTest::newRow("CR") << QByteArray("\r");
    }

    void editsGiveTheTokensOfAFreshDocument() {
        QFETCH(QByteArray, breakText);
        QByteArray page;
        for (int i = 0; i < 12; ++i)
            page += "<div class=\"a\">\n  <ul>\n    <li>item " + QByteArray::number(i) +
                    "</li>\n  </ul>\n  <script>\n    var x = 1; /* note */\n  </script>\n</div>\n";
        page.replace("\n", breakText);
        EditDocument doc;
        TLMDEditParser &live = htmlParser(doc);
        doc.loadUtf8(page.toStdString());
        QsciScintilla &e = *doc.host();
        tokens(live, e.lines());

        // (line, column, text to insert or number of bytes to delete), each
        // edit followed by a view parsing the lines it shows
        struct Edit {
            int line, column;
            const char *insert;
            int remove;
        } edits[] = {
            {9, 4, "x", 0},         {9, 5, "y", 0},        {9, 4, nullptr, 2},    // typing on one line and back
            {9, 0, "<!--", 0},      {9, 2, "z", 0},        {9, 0, nullptr, 4},    // a comment opened there
            {20, 6, "/*", 0},       {20, 3, nullptr, 1},   {20, 1, "\n", 0},      // a script comment, a new line
            {20, 1, nullptr, 1},    {30, -1, "\rx", 0},    {31, 1, "k", 0},       // a lone CR before the break
            {31, 2, nullptr, 1},                                                  // typing after it
            {40, -1, nullptr, 1},   {40, -1, "q", 0},      {40, 0, "\r\n", 0},    // a break's first byte, new breaks
            {50, -1, "</div>", 0},  {50, 2, "w", 0},
        };
        int step = 0;
        for (const Edit &ed : edits) {
            const int line = std::min(ed.line, e.lines() - 1);
            const long lineEnd = e.SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
            const long at = ed.column < 0 ? lineEnd : std::min<long>(lineStart(e, line) + ed.column, lineEnd);
            if (ed.insert)
                e.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, static_cast<unsigned long>(at), ed.insert);
            else
                e.SendScintilla(QsciScintillaBase::SCI_DELETERANGE, static_cast<unsigned long>(at), static_cast<long>(ed.remove));
            live.impl().ParseRange(line, std::min(line + 20, e.lines() - 1));
            EditDocument fresh;
            TLMDEditParser &reference = htmlParser(fresh);
            fresh.loadUtf8(e.text().toUtf8().toStdString());
            QCOMPARE(tokens(live, e.lines()), tokens(reference, fresh.host()->lines()));
            ++step;
        }
        // undone, the first text's tokens come back
        while (e.isUndoAvailable())
            e.undo();
        EditDocument first;
        TLMDEditParser &reference = htmlParser(first);
        first.loadUtf8(page.toStdString());
        QCOMPARE(tokens(live, e.lines()), tokens(reference, first.host()->lines()));
        QCOMPARE(step, static_cast<int>(std::size(edits)));
    }

    // Typing that closes a region early or opens one (a brace in a script, a
    // closing tag, a comment), then taking it back, with the view restyling
    // the lines it shows after each keystroke: styles and fold levels of the
    // whole page are those of a fresh view.
    void aViewAfterKeystrokesLooksLikeAFreshView() {
        QByteArray page = "<!DOCTYPE html>\n<html>\n<body>\n";
        for (int i = 0; i < 12; ++i)
            page += "<div class=\"a\">\n  <ul>\n    <li>item</li>\n  </ul>\n  <script>\n    function f() {\n"
                    "      var x = 1;\n      if (x) {\n        x = 2;\n      }\n    }\n  </script>\n</div>\n";
        page += "</body>\n</html>\n";
        EditDocument doc;
        ProgramView live(doc);
        doc.loadUtf8(page.toStdString());
        live.colourise();
        QsciScintilla &e = live.view;
        // (line, column, text typed), each typed then taken back with
        // Backspace; lines of the fifth block (it starts on line 55)
        struct Keys {
            int line, column;
            const char *typed;
        } keys[] = {
            {63, 8, "}}"}, {61, 6, "}"}, {57, 4, "</ul>"}, {56, 2, "</div>"}, {62, 6, "/*"}, {57, 0, "<!--"},
            {60, 0, "x"}, {61, 4, "{"},
        };
        const auto compare = [&] {
            live.colourise(); // the rest of the page, as scrolling would
            EditDocument fresh;
            ProgramView reference(fresh);
            fresh.loadUtf8(e.text().toUtf8().toStdString());
            reference.colourise();
            QCOMPARE(live.styles(), reference.styles());
            QCOMPARE(live.levels(), reference.levels());
        };
        for (const Keys &k : keys) {
            e.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(lineStart(e, k.line) + k.column));
            for (const char *c = k.typed; *c; ++c) {
                e.SendScintilla(QsciScintillaBase::SCI_ADDTEXT, 1UL, c);
                live.colourise(lineStart(e, k.line), lineStart(e, std::min(k.line + 40, e.lines() - 1)));
            }
            compare();
            if (QTest::currentTestFailed())
                return;
            for (const char *c = k.typed; *c; ++c) {
                e.SendScintilla(QsciScintillaBase::SCI_DELETEBACK);
                live.colourise(lineStart(e, k.line), lineStart(e, std::min(k.line + 40, e.lines() - 1)));
            }
            compare();
            if (QTest::currentTestFailed())
                return;
        }
    }
};

QTEST_MAIN(DocumentParseTest)
#include "document_parse_test.moc"
