// The editor document: UTF-16 positions, its own modified flag, markers that
// follow edits.
#include "platform/EditDocument.h"
#include "platform/EditView.h"
#include "test_env.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QtTest>

#include <iterator>
#include <memory>
#include <random>
#include <utility>
#include <vector>

class EditDocumentTest : public QObject {
    Q_OBJECT
    std::unique_ptr<vandrel::test::FreshEnvironment> env_;
private slots:
    void init() { env_ = std::make_unique<vandrel::test::FreshEnvironment>(); }
    void cleanup() { env_.reset(); }

    void positionsCountUtf16Units() {
        EditDocument doc;
        // Line 1: "a", tab, U+1F600 (two units), "é", "z".
        const std::u16string line1 = u"a\t\U0001F600\u00E9z";
        doc.loadText(u"first\r\n" + line1 + u"\nlast");
        QCOMPARE(doc.lineCount(), 3);
        QCOMPARE(doc.lineStart(1), 7);
        QCOMPARE(doc.lineLength(1), 6);
        QVERIFY(doc.lineText(1) == line1);
        QCOMPARE(doc.length(), 7 + 6 + 1 + 4);
        struct Case { int unit; long byte; } cases[] = {
            {7, 7}, {8, 8}, {9, 9}, {11, 13}, {12, 15}, {13, 16}, {14, 17}, {18, 21}};
        for (const Case &c : cases) {
            QCOMPARE(doc.toBytePosition(c.unit), c.byte);
            QCOMPARE(doc.fromBytePosition(c.byte), c.unit);
        }
        QCOMPARE(doc.lineFromPosition(12), 1);
        QCOMPARE(doc.lineFromPosition(14), 2);
        QCOMPARE(doc.toBytePosition(1000), 21L);

        EditView view;
        view.setEditDocument(&doc);
        view.setCaretPosition(12); // after the character above U+FFFF and "é"
        QCOMPARE(view.caretPosition(), 12);
        int line = -1, index = -1;
        view.getCursorPosition(&line, &index);
        QCOMPARE(line, 1);
    }

    void loadKeepsEveryUnitAndIsUnmodified() {
        EditDocument doc;
        const std::u16string text(u"a\0b\r\nc", 6);
        doc.loadText(text);
        QVERIFY(doc.text() == text);
        QVERIFY(!doc.isModified());
        QVERIFY(!doc.undo());
    }

    void modifiedFlagCanBeSetAndCleared() {
        EditDocument doc;
        doc.loadText(u"x");
        QSignalSpy spy(&doc, &EditDocument::modifiedChanged);
        doc.setModified(true);
        QVERIFY(doc.isModified());
        QCOMPARE(spy.count(), 1);
        doc.setModified(false);
        QVERIFY(!doc.isModified());
        doc.insertText(1, u"y");
        QVERIFY(doc.isModified());
        QCOMPARE(spy.count(), 3);
        doc.setModified(false);
        QVERIFY(!doc.isModified());
        QVERIFY(doc.text() == u"xy");
    }

    void everyViewWritesTheDocumentsLineBreak() {
        EditDocument crlf, cr;
        crlf.loadText(u"a\r\nb");
        cr.loadText(u"a\rb");
        QCOMPARE(QString::fromStdU16String(crlf.lineBreak()), QStringLiteral("\n")); // new text: LF
        EditView first, second;
        first.setEditDocument(&cr);
        cr.setLineBreak(u"\r");
        first.setEditDocument(&crlf);
        second.setEditDocument(&crlf);
        // Set while both views show it; then one view moves to the CR text
        // and back, which must not carry the CR text's break over.
        crlf.setLineBreak(u"\r\n");
        first.setEditDocument(&cr);
        first.setEditDocument(&crlf);
        for (EditView *view : {&first, &second}) {
            view->setCaretPosition(crlf.length());
            view->SendScintilla(QsciScintillaBase::SCI_NEWLINE);
        }
        QVERIFY(crlf.text() == u"a\r\nb\r\n\r\n");
        first.setEditDocument(&cr);
        first.setCaretPosition(cr.length());
        first.SendScintilla(QsciScintillaBase::SCI_NEWLINE);
        QVERIFY(cr.text() == u"a\rb\r");
        // Anything but CR LF and CR is LF.
        cr.setLineBreak(u"x");
        QCOMPARE(QString::fromStdU16String(cr.lineBreak()), QStringLiteral("\n"));
    }

    void blankMeansOnlyWhiteSpace() {
        struct Case { std::u16string text; bool blank; } cases[] = {
            {u"", true},
            {u" \t\r\n\v\f  \n", true},
            {u"\u00A0\u3000 \u2028\u2003", true}, // white space of several bytes
            {u"   x", false},
            {u"\u00A0\u00E9", false},
            {u"\U0001F600", false},
            {std::u16string(70000, u' ') + u"\u00A0" + std::u16string(70000, u'\n'), true},
            {std::u16string(70000, u' ') + u"\u00A0" + std::u16string(70000, u'\n') + u".", false},
        };
        for (const Case &c : cases) {
            EditDocument doc;
            doc.loadText(c.text);
            QCOMPARE(doc.isBlank(), c.blank);
        }
        // The answer follows every change, whoever makes it.
        EditDocument doc;
        doc.loadText(u"  \n ");
        QVERIFY(doc.isBlank());
        doc.insertText(1, u"a");
        QVERIFY(!doc.isBlank());
        QVERIFY(doc.undo());
        QVERIFY(doc.isBlank());
        EditView view;
        view.setEditDocument(&doc);
        view.setCaretPosition(2);
        view.insert(QStringLiteral("<"));
        QVERIFY(!doc.isBlank());
        doc.deleteText(2, 1);
        QVERIFY(doc.isBlank());
        doc.replaceAll(u"\u00E9");
        QVERIFY(!doc.isBlank());
        doc.loadText(u"");
        QVERIFY(doc.isBlank());
    }

    // Every change is told before it happens, with the line it starts on,
    // whoever makes it: random insertions and deletions of line breaks of
    // every kind (also between a CR and its LF), through the document and
    // through a view, undone and redone, and loading.
    void textChangesAreToldBeforeTheyHappen() {
        EditDocument doc;
        EditView view;
        view.setEditDocument(&doc);
        struct Told { int line; std::u16string text; };
        std::vector<Told> told;
        connect(&doc, &EditDocument::textChanging, this, [&](int line) { told.push_back({line, doc.text()}); });
        auto check = [&](const char *what, int expectedLine, const std::u16string &before) {
            const std::vector<Told> seen = std::exchange(told, {});
            QVERIFY2(seen.size() == 1, what);
            QCOMPARE(seen.back().line, expectedLine);
            QVERIFY2(seen.back().text == before, what); // the text as it was
        };
        // The line the change starts on (a position between a CR and its LF
        // lands after the LF).
        auto lineAt = [&](int at) {
            return static_cast<int>(doc.host()->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                                                              static_cast<unsigned long>(doc.toBytePosition(at))));
        };
        const std::u16string pieces[] = {u"\r", u"\n", u"\r\n", u"a", u"\u00E9b\r", u"\nc", u"\r\r\n\n", u"xyz"};
        std::mt19937 random(7);
        doc.loadText(u"one\r\ntwo\rthree\nfour\r\n");
        told.clear();
        for (int round = 0; round < 300; ++round) {
            const std::u16string before = doc.text();
            const int length = doc.length();
            const int at = static_cast<int>(random() % static_cast<unsigned>(length + 1));
            const int line = lineAt(at);
            if (random() % 2 == 0 || length < 4) {
                doc.insertText(at, pieces[random() % std::size(pieces)]);
                check("insertion", line, before);
            } else if (at + 3 <= length) {
                doc.deleteText(at, 1 + static_cast<int>(random() % 3));
                check("deletion", line, before);
            }
        }
        // Between a CR and its LF.
        doc.loadText(u"a\r\nb");
        told.clear();
        const long between = doc.toBytePosition(1) + 1;
        doc.host()->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, static_cast<unsigned long>(between), "x");
        check("inside CR LF", 0, u"a\r\nb");
        QCOMPARE(doc.lineCount(), 3);
        // Through the view: a typed line break, Backspace, undo and redo.
        view.setCaretPosition(doc.lineStart(2) + 1);
        std::u16string before = doc.text();
        view.SendScintilla(QsciScintillaBase::SCI_NEWLINE);
        check("typed line break", 2, before);
        before = doc.text();
        view.SendScintilla(QsciScintillaBase::SCI_DELETEBACK);
        check("backspace", 2, before);
        before = doc.text();
        view.undo();
        check("undo", 2, before);
        // Loading tells of the old text going and of the new one coming.
        doc.loadText(u"a\nb\nc");
        QVERIFY(told.size() == 2 && told[0].line == 0 && told[1].line == 0);
        // textChanged comes once, after the changes, from the event loop;
        // the view showing the document passes it on.
        QSignalSpy documentChanged(&doc, &EditDocument::textChanged);
        QSignalSpy viewChanged(&view, &QsciScintilla::textChanged);
        doc.insertText(0, u"x");
        doc.insertText(0, u"y");
        QCOMPARE(documentChanged.count(), 0);
        QTRY_COMPARE(documentChanged.count(), 1);
        QCOMPARE(viewChanged.count(), 1);
        EditDocument other;
        view.setEditDocument(&other);
        doc.insertText(0, u"z");
        QTRY_COMPARE(documentChanged.count(), 2);
        QCOMPARE(viewChanged.count(), 1);
    }

    // The place of the last conversion on a long line stays known through
    // a short deletion before it or across it (Backspace, Delete): the
    // places around it convert right both ways after it.
    void conversionsStayRightAroundADeletionOnALongLine() {
        EditDocument doc;
        std::u16string line;
        for (int i = 0; i < 3000; ++i)
            line += u"caf\u00E9 \U0001F600 xy";
        doc.loadText(line + u"\nend\n");
        auto byteOf = [&](int unit) {
            const std::u16string text = doc.text();
            return static_cast<long>(QString::fromStdU16String(text.substr(0, static_cast<size_t>(unit))).toUtf8().size());
        };
        struct Deletion {
            const char *what;
            int from; // units from the converted place
            int count;
        };
        // the line repeats every 10 units: "caf", "é", " ", the emoji (two units), " xy"
        const Deletion deletions[] = {{"one unit of two bytes before", -7, 1},
                                      {"a surrogate pair before", -5, 2},
                                      {"ASCII just before", -1, 1},
                                      {"across the place", -2, 4}};
        int start = 6000;
        for (const Deletion &d : deletions) {
            // a place where the repeat starts
            const int place = static_cast<int>(doc.text().find(u"caf", static_cast<size_t>(start)));
            QVERIFY(doc.toBytePosition(place) == byteOf(place));
            doc.deleteText(place + d.from, d.count);
            const int at = place + d.from;
            for (int u = at - 6; u <= at + 6; ++u) {
                if (QChar::isLowSurrogate(doc.text()[static_cast<size_t>(u)]))
                    continue;
                QVERIFY2(doc.fromBytePosition(byteOf(u)) == u, d.what);
                QVERIFY2(doc.toBytePosition(u) == byteOf(u), d.what);
            }
            start += 6000;
        }
    }

    // Positions in UTF-16 units stay right through every kind of change:
    // random insertions and deletions of line breaks (putting a CR and an LF
    // together or taking them apart too), characters of two, three and four
    // bytes, undone and redone. After each, every line starts where the text
    // says it does, and converting any position to bytes and back agrees
    // with a count over the text, whichever way the positions are visited.
    void positionsStayRightThroughEveryChange() {
        EditDocument doc;
        EditView view;
        view.setEditDocument(&doc);
        auto utf8Bytes = [](std::u16string_view units) {
            return static_cast<long>(QString(reinterpret_cast<const QChar *>(units.data()),
                                             static_cast<qsizetype>(units.size()))
                                         .toUtf8()
                                         .size());
        };
        std::mt19937 random(11);
        auto verify = [&](const char *what) {
            const std::u16string text = doc.text();
            QCOMPARE(doc.length(), static_cast<int>(text.size()));
            std::vector<int> starts{0};
            for (size_t i = 0; i < text.size(); ++i)
                if (text[i] == u'\n' || (text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n')))
                    starts.push_back(static_cast<int>(i + 1));
            QVERIFY2(doc.lineCount() == static_cast<int>(starts.size()), what);
            for (size_t l = 0; l < starts.size(); ++l)
                QVERIFY2(doc.lineStart(static_cast<int>(l)) == starts[l], what);
            // forwards, backwards and at random, so that every place a
            // count may start from is used
            std::vector<int> order;
            for (int u = 0; u <= static_cast<int>(text.size()); ++u)
                if (u == 0 || u == static_cast<int>(text.size()) || !QChar::isLowSurrogate(text[static_cast<size_t>(u)]))
                    order.push_back(u);
            std::vector<int> visits = order;
            visits.insert(visits.end(), order.rbegin(), order.rend());
            for (size_t k = 0; k < order.size(); ++k)
                visits.push_back(order[random() % order.size()]);
            for (int u : visits) {
                const long byte = utf8Bytes(std::u16string_view(text).substr(0, static_cast<size_t>(u)));
                QVERIFY2(doc.toBytePosition(u) == byte, what);
                QVERIFY2(doc.fromBytePosition(byte) == u, what);
            }
        };
        const std::u16string pieces[] = {u"\r", u"\n", u"\r\n", u"a", u"\u00E9b\r", u"\nc", u"\r\r\n\n", u"\u20AC",
                                         u"\U0001F600x"};
        doc.loadText(u"one\r\nt\u00E9o\rthree\n\U0001F600four\r\n");
        verify("load");
        for (int round = 0; round < 250; ++round) {
            const int length = doc.length();
            int at = static_cast<int>(random() % static_cast<unsigned>(length + 1));
            const std::u16string text = doc.text();
            if (at < length && QChar::isLowSurrogate(text[static_cast<size_t>(at)]))
                --at;
            const int kind = static_cast<int>(random() % 6);
            if (kind < 3 || length < 4) {
                doc.insertText(at, pieces[random() % std::size(pieces)]);
            } else if (kind < 5) {
                int count = 1 + static_cast<int>(random() % 3);
                count = std::min(count, length - at);
                if (at + count < length && QChar::isLowSurrogate(text[static_cast<size_t>(at + count)]))
                    ++count;
                doc.deleteText(at, count);
            } else {
                if (doc.undo()) {
                    verify("undo");
                    view.redo();
                }
            }
            verify("change");
        }
    }

    // While no assistive technology listens, an editor widget's accessible
    // interface is a plain one (QScintilla's would count the characters up
    // to the caret at every move); once one listens, the widgets give
    // QScintilla's full interface, text and all, and a plain one again after.
    void assistiveTechnologyGetsTheFullInterface() {
        EditDocument doc;
        doc.loadText(u"<p>caf\u00E9</p>\n");
        EditView view;
        view.setEditDocument(&doc);
        view.show();
        QAccessibleInterface *quiet = QAccessible::queryAccessibleInterface(&view);
        QVERIFY(quiet);
        QCOMPARE(quiet->role(), QAccessible::EditableText);
        QVERIFY(!quiet->textInterface());
        QAccessible::setActive(true);
        QAccessibleInterface *full = QAccessible::queryAccessibleInterface(&view);
        QVERIFY(full && full->textInterface());
        QCOMPARE(full->textInterface()->characterCount(), doc.length());
        QVERIFY(full->textInterface()->text(0, 3) == QStringLiteral("<p>"));
        QAccessible::setActive(false);
        QAccessibleInterface *again = QAccessible::queryAccessibleInterface(&view);
        QVERIFY(again && !again->textInterface());
    }

    // cursorPositionChanged gives the caret's line and its place in UTF-16
    // units from the line's start, once per caret move.
    void caretMovesAreToldInUnits() {
        EditDocument doc;
        doc.loadText(u"one\n\U0001F600\u00E9x\n");
        EditView view;
        view.setEditDocument(&doc);
        view.show();
        QSignalSpy moved(&view, &QsciScintilla::cursorPositionChanged);
        view.setCaretPosition(doc.lineStart(1) + 3); // after the emoji and the e acute
        QTRY_VERIFY(!moved.isEmpty());
        QCOMPARE(moved.last().at(0).toInt(), 1);
        QCOMPARE(moved.last().at(1).toInt(), 3);
    }

    void markersFollowEditsAboveThem() {
        EditDocument doc;
        doc.loadText(u"one\ntwo\n\U0001F600three\nfour\n");
        QVERIFY(doc.addMarker(0, u"mark0", doc.lineStart(2) + 2, 42)); // after the emoji
        QVERIFY(doc.setLineKind(2, 1));
        QVERIFY(doc.setLineKind(3, 2));
        doc.insertText(0, u"new\n\u00E9\u00E9\n");
        QCOMPARE(doc.markerLine(0, u"mark0"), 4);
        QCOMPARE(doc.markerPosition(0, u"mark0"), doc.lineStart(4) + 2);
        QCOMPARE(doc.markerData(0, u"mark0"), std::intptr_t(42));
        QCOMPARE(doc.lineKind(4), 1);
        QCOMPARE(doc.lineKind(5), 2);
        QCOMPARE(doc.lineKind(2), 0);
        // Deleting the text around a marker moves it to the deletion's start.
        const int start = doc.lineStart(4);
        doc.deleteText(start, 3);
        QCOMPARE(doc.markerPosition(0, u"mark0"), start);
        // Through a view on the same document too.
        EditView view;
        view.setEditDocument(&doc);
        view.setCaretPosition(0);
        view.insert(QStringLiteral("\n"));
        QCOMPARE(doc.markerLine(0, u"mark0"), 5);
        QCOMPARE(doc.lineKind(5), 1);
        // A line-kind marker is one per line.
        QVERIFY(doc.setLineKind(5, 3));
        QCOMPARE(doc.lineKind(5), 3);
        doc.clearLineKinds();
        QCOMPARE(doc.lineKind(5), 0);
        QVERIFY(doc.removeMarker(0, u"mark0"));
        QCOMPARE(doc.markerPosition(0, u"mark0"), -1);
    }

    // A line's kind colours its text too (the kind's indicator over the
    // line). However the lines are split, joined or typed on, text carries
    // the indicator of the line it stands on and no other: text coloured for
    // a kind on a line without one would be white on white.
    void lineKindTextColourStaysWithItsLine() {
        struct Edit {
            const char *what;
            int line, column; // where the edit starts
            std::u16string insert;
            int remove;
            std::vector<int> kinds; // every line's kind afterwards
        };
        const Edit edits[] = {
            {"typed at the end", 1, 5, u"more", 0, {0, 1, 2, 0}},
            {"split in the middle", 1, 2, u"\n", 0, {0, 1, 0, 2, 0}},
            {"break after the end", 1, 5, u"\n", 0, {0, 1, 0, 2, 0}},
            {"break before the start", 1, 0, u"\n", 0, {0, 0, 1, 2, 0}},
            {"joined with the next", 1, 5, u"", 1, {0, 1, 0}},
            {"joined with the one before", 0, 5, u"", 1, {1, 2, 0}},
        };
        for (const Edit &edit : edits) {
            EditDocument doc;
            doc.loadText(u"plain\nerror\nwarns\n");
            QVERIFY(doc.setLineKind(1, 1));
            QVERIFY(doc.setLineKind(2, 2));
            EditView view;
            view.setEditDocument(&doc);
            const int at = doc.lineStart(edit.line) + edit.column;
            if (edit.remove > 0)
                doc.deleteText(at, edit.remove);
            else
                doc.insertText(at, edit.insert);
            // by the time the window paints again
            QCoreApplication::processEvents();
            QCOMPARE(doc.lineCount(), int(edit.kinds.size()));
            for (int line = 0; line < doc.lineCount(); ++line) {
                const int kind = doc.lineKind(line);
                QVERIFY2(kind == edit.kinds[size_t(line)], edit.what);
                for (int unit = doc.lineStart(line); unit < doc.lineStart(line) + doc.lineLength(line); ++unit)
                    for (int k = 1; k <= 3; ++k)
                        QVERIFY2(view.SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT,
                                                    static_cast<unsigned long>(EditDocument::kLineKindIndicatorBase + k - 1),
                                                    doc.toBytePosition(unit)) == (k == kind ? 1 : 0),
                                 edit.what);
            }
            doc.clearLineKinds();
            for (int k = 1; k <= 3; ++k)
                QCOMPARE(view.SendScintilla(QsciScintillaBase::SCI_INDICATOREND,
                                            static_cast<unsigned long>(EditDocument::kLineKindIndicatorBase + k - 1), 0L),
                         0L);
        }
        // Several changes before the event loop runs, the later ones before
        // the earlier (which moves them): each touched line is coloured for
        // its own kind.
        EditDocument doc;
        doc.loadText(u"plain\nerror\nwarns\nplain\n");
        QVERIFY(doc.setLineKind(1, 1));
        QVERIFY(doc.setLineKind(2, 2));
        EditView view;
        view.setEditDocument(&doc);
        doc.insertText(doc.lineStart(3), u"x\n");  // a new plain line before the last
        doc.insertText(doc.lineStart(1) + 5, u"!"); // typed at the error line's end
        doc.insertText(doc.lineStart(1), u"\n");   // the error line moves down
        QCoreApplication::processEvents();
        const int kinds[] = {0, 0, 1, 2, 0, 0, 0};
        QCOMPARE(doc.lineCount(), int(std::size(kinds)));
        for (int line = 0; line < doc.lineCount(); ++line)
            for (int unit = doc.lineStart(line); unit < doc.lineStart(line) + doc.lineLength(line); ++unit)
                for (int k = 1; k <= 3; ++k)
                    QCOMPARE(view.SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT,
                                                static_cast<unsigned long>(EditDocument::kLineKindIndicatorBase + k - 1),
                                                doc.toBytePosition(unit)),
                             k == kinds[line] ? 1L : 0L);
    }

    // The text a view holds is always valid UTF-8, so the badges Scintilla
    // keeps for stray bytes ("xE4") are dropped, whichever document the view
    // shows (Scintilla sets them again at each switch): looking each
    // Chinese or accented character up among them made a keystroke on a
    // long line of such text a third slower. Control characters keep
    // theirs, and the text keeps its widths.
    void viewsKeepNoBadgesForStrayBytes() {
        auto badge = [](EditView &view, const char *bytes) {
            char shown[32] = {};
            view.SendScintilla(QsciScintillaBase::SCI_GETREPRESENTATION, reinterpret_cast<uintptr_t>(bytes), shown);
            return QByteArray(shown);
        };
        EditDocument first, second;
        first.loadText(u"\u4e16\u754c caf\u00e9");
        second.loadText(u"a\u0001b\u0085c\u2028d\u4e16");
        EditView view;
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        for (EditDocument *doc : {&first, &second, &first}) {
            view.setEditDocument(doc);
            for (const char *stray : {"\xe4", "\xc3", "\x80", "\xff"})
                QCOMPARE(badge(view, stray), QByteArray());
            QCOMPARE(badge(view, "\x01"), QByteArray("SOH"));
            QCOMPARE(badge(view, "\xc2\x85"), QByteArray("NEL"));
            QCOMPARE(badge(view, "\xe2\x80\xa8"), QByteArray("LS"));
        }
        view.setEditDocument(&first);
        const long afterFirst = view.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, 3L);
        const long afterSecond = view.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, 6L);
        const long start = view.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, 0L);
        QVERIFY(afterFirst > start);
        QVERIFY(afterSecond - afterFirst == afterFirst - start);
    }

    // A loaded text keeps room for typing: keys typed anywhere in a big page
    // just opened leave its text where it is, instead of the first of them
    // copying the whole text (and its styles) into new memory. The text
    // stays whole all the same.
    void typingIntoALoadedPageLeavesItsTextInPlace() {
        EditDocument doc;
        std::u16string page;
        while (page.size() < 3'000'000)
            page += u"<p class=\"row\">Caf\u00e9 <b>bold</b> text</p>\n";
        doc.loadText(page);
        // where the text's first byte is (asking for the whole text would
        // make room of its own)
        auto textAt = [&doc] { return doc.host()->SendScintilla(QsciScintillaBase::SCI_GETRANGEPOINTER, 0UL, 1L); };
        const long before = textAt();
        std::u16string expected = page;
        // at the start, the middle and the end in turn
        for (size_t key = 0; key < 2000; ++key) {
            const size_t at = key % 3 * (expected.size() / 2);
            doc.insertText(static_cast<int>(at), u"x");
            expected.insert(at, 1, u'x');
        }
        QCOMPARE(textAt(), before);
        QVERIFY(doc.text() == expected);
    }

    // A view hidden or too narrow to show text keeps the wrap mode asked for
    // but does not wrap (a long line would be cut into a row every few
    // characters), whether it is made narrow, shown a document while narrow,
    // or asked to wrap while narrow; once shown and wide enough it wraps.
    void narrowViewsWrapOnceWideEnough() {
        EditDocument doc;
        std::u16string line;
        while (line.size() < 20000)
            line += u"<p class=\"row\">Caf\u00e9 <b>bold</b> text</p> ";
        doc.loadText(line);
        struct Step {
            const char *what;
            int width;
            bool showDocument;
            QsciScintilla::WrapMode ask;
            bool wraps;
        };
        const Step steps[] = {
            {"asked while narrow", 40, false, QsciScintilla::WrapWord, false},
            {"shown a document while narrow", 40, true, QsciScintilla::WrapWord, false},
            {"made wide", 900, false, QsciScintilla::WrapWord, true},
            {"made narrow again", 60, false, QsciScintilla::WrapWord, false},
            {"wide, asked for no wrapping", 900, false, QsciScintilla::WrapNone, false},
            {"wide, asked to wrap", 900, false, QsciScintilla::WrapWord, true},
        };
        EditView view;
        view.setWrapMode(QsciScintilla::WrapWord);
        QVERIFY2(view.SendScintilla(QsciScintillaBase::SCI_GETWRAPMODE) == QsciScintillaBase::SC_WRAP_NONE, "asked while hidden");
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        for (const Step &step : steps) {
            view.resize(step.width + view.marginWidth(0) + view.marginWidth(1) + view.marginWidth(2) + 40, 300);
            if (step.showDocument)
                view.setEditDocument(&doc);
            view.setWrapMode(step.ask);
            QVERIFY2(view.wrapMode() == step.ask, step.what);
            const bool wraps = view.SendScintilla(QsciScintillaBase::SCI_GETWRAPMODE) != QsciScintillaBase::SC_WRAP_NONE;
            QVERIFY2(wraps == step.wraps, step.what);
            if (view.editDocument()) {
                QCoreApplication::processEvents(); // the resize, then a paint that wraps the lines shown
                view.viewport()->repaint();
                const long rows = view.SendScintilla(QsciScintillaBase::SCI_WRAPCOUNT, 0UL);
                QVERIFY2(step.wraps ? rows > 1 : rows == 1, step.what);
            }
        }
    }
};

QTEST_MAIN(EditDocumentTest)
#include "edit_document_test.moc"
