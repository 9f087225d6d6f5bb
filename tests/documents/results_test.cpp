// A document's results: the message list as its own field, filling,
// refreshing, sorting and clearing the results list, going to a message, the
// detail text, the export, and how a result handle is freed or handed over.
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "documents/DocumentHost.h"
#include "documents/ResultsSink.h"
#include "documents/fileinfoclass.h"
#include "fake_result.h"
#include "platform/EditDocument.h"
#include "test_env.h"

#include <QtTest>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

// A results list kept as plain records.
class RecordingList : public ResultsSink {
public:
    // Borrowed pointers: the records belong to the document's messages, so the entries are valid
    // only until that document reads a new result or clears the old one.
    std::vector<msginfoclass *> items;
    bool notice = false;
    std::u16string detail;
    // Goes up in beginUpdate() and down in endUpdate(), so it is 0 again only when the calls are
    // paired.
    int updates = 0;
    void beginUpdate() override { ++updates; }
    void endUpdate() override { --updates; }
    void clearItems() override { items.clear(); }
    void addItem(msginfoclass *m) override { items.push_back(m); }
    // compareMessages() gives a negative number when the first message comes first. The sort is
    // stable, so messages that compare equal stay in the order they had.
    void sortItems(int order) override {
        std::stable_sort(items.begin(), items.end(), [order](const msginfoclass *a, const msginfoclass *b) {
            return documents::compareMessages(*a, *b, order) < 0;
        });
    }
    void showNotice(bool noResult) override { notice = noResult; }
    void setDetailText(const std::u16string &text) override { detail = text; }
    std::vector<std::u16string> texts() const {
        std::vector<std::u16string> out;
        for (auto *m : items)
            out.push_back(m->text);
        return out;
    }
};

// Holds what the last call of showMessagePosition was given. The start value -2 differs from -1,
// which stands for no marker, so a call that never came can be told from one that removes the
// marker.
struct Shown {
    fileinfoclass *doc = nullptr;
    int position = -2, end = -2;
    bool select = false;
};
// At file scope because the hook set in init() is a lambda without captures.
Shown shown;

const char16_t kPage[] = u"<html>\n<body>\n<p>one<b>two</p>\n<img src=x>\n</body>\n";

std::vector<FakeMessage> sample() {
    return {{2, 4, 1, 12, u"img lacks alt", 2},
            {1, 3, 7, 20, u"b not closed"},
            {4, 3, 1, 3, u"p noted", 1},
            {1, 0, 0, 0, u"document has no title"}};
}

} // namespace

class ResultsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<vandrel::test::FreshEnvironment> env_;
    FakeResult result_;
    RecordingList list_;
private slots:
    // The program object, the reader and the list have to be in place before a test makes a
    // document: a new document takes its list and its sort order from them.
    void init() {
        env_ = std::make_unique<vandrel::test::FreshEnvironment>();
        new prgclass(prgptr);
        // One test object serves all test functions, so the freed handles, line writes and list
        // entries of the previous test have to be wiped here.
        result_ = FakeResult();
        result_.messages = sample();
        list_ = RecordingList();
        fileinfoclass::setResultReader(&result_);
        DocumentHost::resultsList = &list_;
        shown = Shown();
        DocumentHost::showMessagePosition = [](fileinfoclass *d, int p, int e, bool s) { shown = {d, p, e, s}; };
    }
    // The hooks point at members of this object and are taken back before the program object and
    // the environment go. The tests' own documents have already been destroyed by then.
    void cleanup() {
        DocumentHost::showMessagePosition = nullptr;
        DocumentHost::resultsList = nullptr;
        fileinfoclass::setResultReader(nullptr);
        delete prgptr;
        prgptr = nullptr;
        env_.reset();
    }

    void fillRefreshAndClear() {
        fileinfoclass doc(nullptr);
        doc.document->loadText(kPage);
        QVERIFY(doc.resultsList == &list_);
        // Without a handle there is nothing to read, so the empty list already counts as loaded.
        // Setting a handle turns this off until the first use.
        QVERIFY(doc.messages.loaded);
        // No result: the notice, nothing listed.
        QCOMPARE(doc.refreshResults(0), 1);
        QVERIFY(list_.notice);
        QVERIFY(list_.shownDocument == nullptr);

        doc.setResultHandle(5, 0);
        QVERIFY(doc.flags & fileinfoclass::ValidatedSinceJump);
        QVERIFY(!doc.messages.loaded); // read on first use
        QCOMPARE(doc.refreshResults(0), 0);
        QVERIFY(!list_.notice);
        QVERIFY(list_.shownDocument == &doc);
        QCOMPARE(list_.items.size(), size_t(4));
        // The counters are all messages, errors and warnings. The message of type 4 is only in the
        // total: 4 = 2 + 1 + 1.
        QCOMPARE(doc.messages.counters, (std::vector<int>{4, 2, 1}));
        QCOMPARE(list_.updates, 0);
        // Same text, same document: nothing refilled.
        QCOMPARE(doc.fillMessageList(&list_, 0), 2);

        // Lines inserted above: the next fill carries the markers' lines over.
        doc.document->insertText(0, u"<!-- a -->\n<!-- b -->\n");
        QCOMPARE(doc.fillMessageList(&list_, 0x1), 0);
        QCOMPARE(doc.messages.items[1]->line, 5);
        QCOMPARE(result_.lineWrites[2], 5);

        // Another document cleared meanwhile leaves the list alone.
        fileinfoclass other(nullptr);
        other.setResultHandle(9, 0);
        // The list shows doc, so clearing a document that is not on show must not empty it, even
        // though both documents share the same list.
        other.clearResults(3 | 0x10);
        QVERIFY(list_.shownDocument == &doc);
        QCOMPARE(list_.items.size(), size_t(4));

        // Clearing frees the handle and empties the list.
        list_.detail = u"old";
        // The detail text is set by hand first, so that the check below can see it being emptied
        // along with the list.
        doc.clearResults(3);
        QCOMPARE(doc.resultHandle, -1);
        QCOMPARE(result_.freed.count(5), size_t(1));
        QVERIFY(list_.items.empty());
        QVERIFY(list_.notice);
        QVERIFY(list_.detail.empty());
        QVERIFY(doc.selectedMessage == nullptr);
    }

    // An odd order is ascending and the even number below it descending: 7 and 6 for the type
    // column, 13 and 12 for the line. A first click on a column sorts ascending, and a second
    // click on the same column turns it round.
    void sortOrdersFromHeaderClicks_data() {
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("texts");
        const QString b = QStringLiteral("b not closed"), t = QStringLiteral("document has no title"),
                      i = QStringLiteral("img lacks alt"), p = QStringLiteral("p noted");
        QTest::newRow("engine order") << QList<int>{} << 0 << QStringList{i, b, p, t};
        QTest::newRow("type ascending") << QList<int>{0} << 7 << QStringList{b, t, i, p};
        // The two errors, b and t, stay in this sequence in both directions; only the groups of
        // types change places.
        QTest::newRow("type descending") << QList<int>{0, 0} << 6 << QStringList{p, i, b, t};
        QTest::newRow("line ascending, no line last") << QList<int>{0, 1} << 13 << QStringList{b, p, i, t};
        QTest::newRow("line descending") << QList<int>{1, 1} << 12 << QStringList{t, i, b, p};
        QTest::newRow("text ascending") << QList<int>{2} << 21 << QStringList{b, t, i, p};
        QTest::newRow("other column changes nothing") << QList<int>{2, 5} << 21 << QStringList{b, t, i, p};
    }
    void sortOrdersFromHeaderClicks() {
        QFETCH(QList<int>, clicks);
        QFETCH(int, order);
        QFETCH(QStringList, texts);
        fileinfoclass doc(nullptr);
        doc.document->loadText(kPage);
        QCOMPARE(doc.sortOrder, 0); // sort by type is off
        doc.setResultHandle(3, 0);
        doc.refreshResults(0);
        // The clicks run one after another on the same document, so each one starts from the order
        // the previous one left.
        for (int column : clicks)
            doc.sortMessageList(&list_, column, 0x1);
        QCOMPARE(doc.sortOrder, order);
        QStringList got;
        for (const auto &text : list_.texts())
            got << QString::fromStdU16String(text);
        QCOMPARE(got, texts);
        // A refill keeps the order.
        doc.fillMessageList(&list_, 0x2);
        QCOMPARE(list_.texts().front(), texts.front().toStdU16String());
    }

    void newDocumentsSortByTypeWhenAsked() {
        // The option has to be set before the document is made, since the sort order is already
        // expected to be 7 right after construction.
        prgptr->iface->Flags2V45 |= 0x20;
        fileinfoclass doc(nullptr);
        QCOMPARE(doc.sortOrder, 7);
        // The first click on the type column now sorts descending.
        doc.sortMessageList(&list_, 0, 0x1);
        QCOMPARE(doc.sortOrder, 6);
    }

    void goingToAMessage() {
        fileinfoclass doc(nullptr);
        doc.document->loadText(kPage);
        doc.setResultHandle(4, 0);
        doc.refreshResults(0);
        msginfoclass *unclosed = doc.messages.items[1].get(); // line 3, character 7, length 20
        doc.goToMessage(unclosed, 0);
        QVERIFY(doc.selectedMessage == unclosed);
        QVERIFY(shown.doc == &doc);
        const int lineStart = doc.document->lineStart(2);
        QCOMPARE(shown.position, lineStart + 6);
        QCOMPARE(shown.end, lineStart + doc.document->lineLength(2)); // cut at the line's end
        QVERIFY(!shown.select);
        // Detail: the message, then the others of its line with their count.
        QVERIFY(list_.detail == u"b not closed\n---\n(Styles) p noted\n---\n2 messages for line 3");

        // This bit makes goToMessage() ask for a selection; until now the hook was given false.
        prgptr->iface->Flags2V45 |= 0x2000;
        doc.goToMessage(doc.messages.items[0].get(), 0);
        QVERIFY(shown.select);
        // The message says 12 characters, but the line has only 11, so the selection ends with the
        // line.
        QCOMPARE(shown.end - shown.position, 11); // "<img src=x>"
        QVERIFY(list_.detail == u"img lacks alt\n---\n1 message for line 4");

        doc.goToMessage(doc.messages.items[3].get(), 0); // no line: no marker
        QCOMPARE(shown.position, -1);
        // Flag 0x1 leaves the marker off even for a message that has a line.
        doc.goToMessage(unclosed, 0x1);
        QCOMPARE(shown.position, -1);

        // A length at the top of the number range still stops at the line's end.
        unclosed->length = std::numeric_limits<int>::max();
        doc.goToMessage(unclosed, 0);
        QCOMPARE(shown.position, lineStart + 6);
        QCOMPARE(shown.end, lineStart + doc.document->lineLength(2));

        // With this bit off the detail stops after the message itself: no other messages of the
        // line and no count.
        prgptr->iface->Flags5 &= ~0x2000u;
        doc.showMessageDetail(unclosed);
        QVERIFY(list_.detail == u"b not closed\n---");
    }

    void exportOfAllAndOfTheSelectedMessage() {
        fileinfoclass doc(nullptr);
        doc.document->loadText(kPage);
        doc.path = StrStoreW(u"/site/page.html");
        doc.isFile = 1;
        QVERIFY(doc.exportText(0).empty());
        doc.setResultHandle(4, 0);
        const std::u16string all = doc.exportText(0x1);
        // The full export uses CR LF and opens with a blank line and the document's path. Its
        // entries are numbered from 1, and a message without a line leaves out the position.
        QVERIFY(all.starts_with(u"\r\nValidator message export for \"/site/page.html\":\r\nGenerated by Vandrel Lite v15.06 ("));
        QVERIFY(all.ends_with(u"\r\n\r\n4. Error: document has no title\r\n\r\n"));
        QVERIFY(all.find(u"2. Error in line 3 at character 7: b not closed\r\n") != std::u16string::npos);
        QVERIFY(doc.exportText(0x1 | 0x2).empty());
        // Flag 0x8 narrows the export to the selected message, so without a selection the text is
        // empty.
        QVERIFY(doc.exportText(0x1 | 0x8).empty()); // nothing selected
        doc.goToMessage(doc.messages.items[0].get(), 0);
        // The single message has no header and no number, and it ends in LF where the full export
        // writes CR LF.
        QVERIFY(doc.exportText(0x1 | 0x8) == u"Warning in line 4 at character 1: img lacks alt\n");
        // A new result deletes the records: the old selection is not exported.
        doc.setResultHandle(6, 0);
        QVERIFY(doc.exportText(0x1 | 0x8).empty());
    }

    void countsAndTabColours_data() {
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<bool>("colouring");
        QTest::addColumn<uint>("colour");
        // The worst type decides, not the first in the list: the warning comes before the error
        // here, and the tab still gets the colour for errors.
        QTest::newRow("errors") << QList<int>{2, 1} << true << 0xA6A6FFu;
        // Type 4 has no say in the colour; a warning beside it gives the warning colour.
        QTest::newRow("warning only") << QList<int>{2, 4} << true << 0xA6FFFFu;
        QTest::newRow("clean") << QList<int>{} << true << 0xA6FFA6u;
        QTest::newRow("option off") << QList<int>{1} << false << uint(fileinfoclass::kButtonFace);
    }
    void countsAndTabColours() {
        QFETCH(QList<int>, types);
        QFETCH(bool, colouring);
        QFETCH(uint, colour);
        result_.messages.clear();
        for (int type : types)
            result_.messages.push_back({type, 1, 1, 1, u"m"});
        // The option is on by default, so only the last row has to change anything.
        if (!colouring)
            prgptr->iface->Flags5 &= ~0x20000u;
        fileinfoclass doc(nullptr);
        QCOMPARE(doc.getTabColor(), uint32_t(fileinfoclass::kButtonFace));
        // Before a result is there the count is -1, which keeps "not checked" apart from 0,
        // "checked and nothing found".
        QCOMPARE(doc.getInteger(1), -1);
        doc.setResultHandle(2, 0);
        QCOMPARE(doc.getTabColor(), uint32_t(colour));
        QCOMPARE(doc.getInteger(8), int(types.size()));
        // 8 asks for all messages, 4096 only for errors and warnings. For the types 2 and 4 that
        // gives 2 and 1.
        QCOMPARE(doc.getInteger(4096), int(std::count_if(types.begin(), types.end(), [](int t) { return t <= 2; })));
    }

    void handleMovesOverOnCopyAndIsFreedOnce() {
        // On the heap, so that it can be deleted while the document that took over its handle is
        // still alive.
        auto *older = new fileinfoclass(nullptr);
        older->document->loadText(kPage);
        older->setResultHandle(8, 0);
        older->refreshResults(0);
        QVERIFY(list_.shownDocument == older);
        {
            // The block ends the life of newer before the last check, since its destructor is what
            // has to free the handle.
            fileinfoclass newer(nullptr);
            QCOMPARE(newer.copyFrom(nullptr, 0), -2);
            newer.document->loadText(kPage);
            QCOMPARE(newer.copyFrom(older, 0), 0);
            QCOMPARE(newer.resultHandle, 8);
            // The handle has one owner at a time. The source is left with -1, so deleting it later
            // frees nothing.
            QCOMPARE(older->resultHandle, -1);
            QVERIFY(result_.freed.empty());
            // The list was filled from the records of older, so it no longer counts as showing any
            // document.
            QVERIFY(list_.shownDocument == nullptr);
            // The handle that moved over is read again for the new text.
            QVERIFY(!newer.messages.loaded);
            QCOMPARE(newer.loadMessages(0x8), 0);
            QCOMPARE(newer.messages.counters[0], 4);
            delete older;
            QVERIFY(result_.freed.empty());
        }
        QCOMPARE(result_.freed.count(8), size_t(1));
    }

    void autoJumpOncePerValidation() {
        // Static, so that the lambdas below can use them without captures.
        static int jumps = 0;
        static bool editorsShown = false;
        jumps = 0;
        DocumentHost::resultsWindowShown = [] { return true; };
        DocumentHost::editorsPageShown = [] { return editorsShown; };
        // Counts a call only when both bits of 6 are set; 2 or 4 alone adds nothing.
        DocumentHost::goToNextMessage = [](int flags) { jumps += (flags & 6) == 6; };
        prgptr->iface->Flags2V45 |= 0x2000000;
        fileinfoclass doc(nullptr);
        doc.document->loadText(kPage);
        doc.setResultHandle(3, 0);
        // Not while another page is shown: the jump waits.
        fileinfoclass::refreshDocumentResults(&doc, 0, 0);
        QCOMPARE(jumps, 0);
        QVERIFY(doc.flags & fileinfoclass::ValidatedSinceJump);
        editorsShown = true;
        QCOMPARE(fileinfoclass::refreshDocumentResults(&doc, 0, 0), 2);
        QCOMPARE(jumps, 1);
        // Same result, second refresh: the jump has been made, so the user is not taken away from
        // where they are again.
        fileinfoclass::refreshDocumentResults(&doc, 0, 0);
        QCOMPARE(jumps, 1);
        // A clean result: nothing to jump to.
        result_.messages.clear();
        doc.setResultHandle(4, 0);
        fileinfoclass::refreshDocumentResults(&doc, 0, 0);
        QCOMPARE(jumps, 1);
        // The clean result uses the flag up as well, so no late jump can follow from it.
        QVERIFY(!(doc.flags & fileinfoclass::ValidatedSinceJump));
        // cleanup() does not reset these three hooks, so the test takes them back itself.
        DocumentHost::resultsWindowShown = nullptr;
        DocumentHost::editorsPageShown = nullptr;
        DocumentHost::goToNextMessage = nullptr;
    }

    void phpHintIsQueuedOnce() {
        result_.infoFlags = 0x20;
        // The queue need not be empty at this point, so the test compares with the count before
        // the first load.
        const uint32_t before = prgptr->vol->commandQueue.count;
        fileinfoclass a(nullptr), b(nullptr);
        a.setResultHandle(1, 0);
        a.loadMessages(0x8);
        b.setResultHandle(2, 0);
        b.loadMessages(0x8);
        // Both results carry the same flag, but only one command may be added: whether the hint
        // was given is remembered across documents, not in each of them.
        QCOMPARE(prgptr->vol->commandQueue.count, before + 1);
    }
};

// As the class is defined in a source file, the moc output included below supplies its
// meta-object.
QTEST_MAIN(ResultsTest)
#include "results_test.moc"
