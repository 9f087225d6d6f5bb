// A tool's output as a new version of a document: it takes the document's
// place in the list with the output as its text, keeps the old one for undo,
// and output that did not come whole changes nothing.
#include "documents/DocumentHost.h"
#include "documents/FileInfoEngineDocument.h"
#include "documents/fileinfoclass.h"
#include "engine/EngineBinding.h"
#include "engine/EngineJobs.h"
#include "platform/EditDocument.h"
#include "test_env.h"

#include <QtTest>

#include <memory>
#include <vector>

namespace {

// The output of one tool run, as the engine's entry points give it.
struct Output {
    // The four fields are assigned together as one braced list in each test, so their order
    // matters: line count, code page, mark, then the lines themselves. The count is separate from
    // the vector, which lets a test announce more lines than it supplies.
    int lines = 0;
    int codePage = -1;
    int mark = 0;
    std::vector<std::u16string> text;
} output;

// Stands in for the engine's integer query. The first argument is ignored, and an id outside the
// three cases reads as 0.
int32_t getInteger(int32_t, int32_t id) {
    switch (id) {
    case 6002: return output.lines;
    case 6023: return output.codePage;
    case 6024: return output.mark;
    default: return 0;
    }
}
// An index past the supplied lines gives a null pointer, which is how a missing line is played:
// with lines = 3 and two strings, index 2 returns null. The pointer returned points into
// output.text, so it holds only until that vector changes.
const char16_t *getString2(int32_t, int32_t, int32_t index) {
    return index >= 0 && size_t(index) < output.text.size() ? output.text[size_t(index)].c_str() : nullptr;
}

// Each call of the replacement hook as an (old, new) pair, in call order. It outlives a single
// test, so init() has to empty it.
std::vector<std::pair<fileinfoclass *, fileinfoclass *>> replaced;

} // namespace

class ToolOutputTest : public QObject {
    Q_OBJECT
    std::unique_ptr<vandrel::test::FreshEnvironment> env_;
private slots:
    // Qt Test runs this before each test function and again for each data row, so the hooks and
    // the record of replacements start fresh every time.
    void init() {
        env_ = std::make_unique<vandrel::test::FreshEnvironment>();
        pfnZNTGetIntegerEZ = &getInteger;
        pfnZNTGetString2W = &getString2;
        replaced.clear();
        // The lambda needs no capture because the vector has namespace scope.
        DocumentHost::documentReplaced = [](fileinfoclass *o, fileinfoclass *n) { replaced.emplace_back(o, n); };
    }
    // Runs after a failed test as well. The hooks are process-wide, so they are reset here before
    // the environment goes away.
    void cleanup() {
        DocumentHost::documentReplaced = nullptr;
        pfnZNTGetIntegerEZ = nullptr;
        pfnZNTGetString2W = nullptr;
        env_.reset();
    }

    void outputBecomesTheNewVersion() {
        PointerArrayManagerT<fileinfoclass> list(true);
        auto *original = new fileinfoclass(&list);
        list.addPointer(original);
        original->document->loadText(u"<P>One</P>");
        // One line holds no line break to learn from, so the CR LF expected in the joined output
        // is set by hand on the next line.
        original->document->setLineBreak(u"\r\n"); // a CR LF file's
        original->path = StrStoreW(u"/s/a.html");
        original->isFile = 1;
        // Differs from the 65001 that the tool reports, so the checks below can tell the new
        // version's code page from the one the old version must keep.
        original->codePage = 1252;
        output = {2, 65001, 1, {u"<p>one</p>", u"<p>two</p>"}};

        FileInfoEngineDocument engineDoc(original);
        // The label passed here ends up on the old version, not on the new one.
        QVERIFY(engineDoc.applyToolOutput(1, StrStoreW(u"Lowercase Tags"), 1));
        fileinfoclass *now = engineDoc.document();
        QVERIFY(now != original);
        QVERIFY(list.at(0) == now);
        // The lines are joined by the document's own line break.
        QCOMPARE(QString::fromStdU16String(now->document->text()), QStringLiteral("<p>one</p>\r\n<p>two</p>"));
        QCOMPARE(QString::fromStdU16String(now->document->lineBreak()), QStringLiteral("\r\n"));
        QVERIFY(now->document->isModified());
        QCOMPARE(now->codePage, 65001);
        QVERIFY(now->usePreamble);
        // The old version stays reachable through this link, with its text and code page
        // untouched; undo depends on it.
        QVERIFY(now->previousVersion == original);
        QCOMPARE(original->changeLabel.toQString(), QStringLiteral("Lowercase Tags"));
        QCOMPARE(QString::fromStdU16String(original->document->text()), QStringLiteral("<P>One</P>"));
        QCOMPARE(original->codePage, 1252);
        QCOMPARE(replaced.size(), size_t(1));
        QVERIFY(replaced[0].first == original && replaced[0].second == now);
        // Undo of the one-step change gives the original text back.
        QVERIFY(fileinfoclass::undoLastMajorChange(now) == original);
        // Undo gives back the same object, not a copy, and it must also be back at its place in
        // the list.
        QVERIFY(list.at(0) == original);
    }

    void incompleteOutputChangesNothing_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("given");
        // A negative line count stands for a run without output, unlike a count of 0.
        QTest::newRow("no output") << -1 << 0;
        // Three lines are announced and two supplied, so the gap shows only once the last line is
        // fetched.
        QTest::newRow("a line missing") << 3 << 2;
    }
    void incompleteOutputChangesNothing() {
        QFETCH(int, lines);
        QFETCH(int, given);
        PointerArrayManagerT<fileinfoclass> list(true);
        auto *original = new fileinfoclass(&list);
        list.addPointer(original);
        original->document->loadText(u"keep me");
        // The text starts empty and the loop below adds as many lines as the row gives, whatever
        // the announced count says.
        output = {lines, -1, 0, {}};
        for (int i = 0; i < given; ++i)
            output.text.push_back(u"x");
        FileInfoEngineDocument engineDoc(original);
        QVERIFY(!engineDoc.applyToolOutput(1, StrStoreW(u"Tool"), 2));
        QVERIFY(engineDoc.document() == original);
        QVERIFY(list.at(0) == original);
        // A refused output must leave no trace: no undo step, no modified mark, no call of the
        // replacement hook.
        QVERIFY(original->previousVersion == nullptr);
        QCOMPARE(QString::fromStdU16String(original->document->text()), QStringLiteral("keep me"));
        QVERIFY(!original->document->isModified());
        QVERIFY(replaced.empty());
    }

    void convertingToolsDetectTheEncodingAgain() {
        // No list this time: the new version must be made even when there is no place in a list to
        // take over.
        auto *original = new fileinfoclass(nullptr);
        original->document->loadText(u"a");
        output = {1, -1, 0, {u"b"}};
        FileInfoEngineDocument engineDoc(original);
        QVERIFY(engineDoc.applyToolOutput(1, StrStoreW(u"Convert"), 12));
        // With no list holding the new version, the test deletes it itself.
        std::unique_ptr<fileinfoclass> now(engineDoc.document());
        QVERIFY(now->flags & fileinfoclass::DetectAgain);
        QVERIFY(now->previousVersion == original);
    }
};

// Supplies main(). The class is declared in a .cpp file, so its moc output has to be included
// after it.
QTEST_MAIN(ToolOutputTest)
#include "tool_output_test.moc"
