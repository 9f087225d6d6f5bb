// The document object: names, saved state, change on disk, the version
// chain, and the code-page fields across loads and saves.
#include "documents/AtomicSave.h"
#include "core/MessageSink.h"
#include "documents/DocumentHost.h"
#include "documents/fileinfoclass.h"
#include "platform/EditDocument.h"
#include "test_env.h"

#include <QtTest>

#include <filesystem>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using vandrel::test::readBytes;
using vandrel::test::writeBytes;

namespace {
// Exercises the document object on real files in a fresh folder: naming, loading and saving,
// noticing changes made by others, and the chain of earlier and later versions. Message boxes go
// to a handler that records them in order and gives a preset answer, so a test can both steer a
// question and count what the user would have seen. init() empties that record and installs the
// handler before each test, and cleanup() removes the handler and any save fault. Single documents
// live on the stack; those in a list or a version chain are allocated, because the list or the
// chain takes them over.
struct Box {
    std::u16string title, content;
};
std::vector<Box> boxes;
int boxAnswer = 7; // No
// The handler receives the content before the title, while Box holds the title first.
int recordBox(void *, const char16_t *content, const char16_t *title, unsigned, const char16_t *, QVTDInfo *) {
    boxes.push_back({title, content});
    return boxAnswer;
}
// An empty store has a null buffer and gives QString(), which QCOMPARE treats as equal to an empty
// string.
QString q(const StrStoreW &s) { return s.buffer ? QString::fromUtf16(s.buffer, s.length) : QString(); }
StrStoreW s16(const fs::path &p) { return StrStoreW(QString::fromStdString(p.string())); }
} // namespace

class FileInfoTest : public QObject {
    Q_OBJECT
    std::unique_ptr<vandrel::test::FreshEnvironment> env_;
private slots:
    void init() {
        env_ = std::make_unique<vandrel::test::FreshEnvironment>();
        boxes.clear();
        boxAnswer = 7;
        vandrel::setMessageBoxHandler(&recordBox);
    }
    void cleanup() {
        vandrel::setMessageBoxHandler(nullptr);
        // A failed check returns from its test at once, and one test leaves its fault in place to
        // the end, so the injector is cleared here and cannot spoil the saves of the next test.
        documents::setSaveFaultInjector({});
        env_.reset();
    }

    void namesOfUntitledAndLocalDocuments() {
        fileinfoclass doc(nullptr);
        StrStoreW out;
        QCOMPARE(q(doc.getName(out, 2)), QStringLiteral("[Untitled]"));
        // With 0x400 added, an untitled document gives an empty name in place of the "[Untitled]"
        // that selector 2 alone gives.
        QCOMPARE(q(doc.getName(out, 0x402)), QString());
        QCOMPARE(q(doc.getName(out, 1)), QStringLiteral("[Untitled]"));
        doc.path = StrStoreW(u"/home/u/site/index.html");
        doc.isFile = 1;
        QCOMPARE(q(doc.getName(out, 1)), QStringLiteral("index.html"));
        QCOMPARE(q(doc.getName(out, 0x800)), QStringLiteral("/home/u/site"));
        // Makes the document modified, which the next name shows with two asterisks; 0x110 is the
        // same selector 16 with 0x100 added, and that leaves them out.
        doc.document->insertText(0, u"x");
        QCOMPARE(q(doc.getName(out, 16)), QStringLiteral("index.html**"));
        QCOMPARE(q(doc.getName(out, 0x110)), QStringLiteral("index.html"));
        doc.path = StrStoreW(u"/x");
        // The folder loses its trailing slash, except for the root, which would otherwise become
        // empty.
        QCOMPARE(q(doc.getName(out, 0x800)), QStringLiteral("/"));
    }

    void loadAndSaveKeepTheCodePageFields() {
        const fs::path file = env_->root() / "p.html";
        writeBytes(file, "\xEF\xBB\xBF<p>\xC3\xA9</p>\n");
        fileinfoclass doc(nullptr);
        doc.path = s16(file);
        doc.isFile = 1;
        QCOMPARE(doc.loadFromFile(doc.path.buffer), 0);
        QCOMPARE(doc.codePage, 65001);
        QCOMPARE(doc.loadedCodePage, 65001);
        QVERIFY(doc.usePreamble && doc.loadedUsePreamble);
        QVERIFY(doc.hasFileTime);
        QCOMPARE(doc.checkChangedOnDisk(0), 0);
        // The byte order mark is not part of the text, so place 3 is right after "<p>" and the new
        // character lands before the one already there.
        doc.document->insertText(3, u"\u00E9");
        QVERIFY(doc.document->isModified());
        // No code page is passed: the mark and UTF-8 found on loading must be written again.
        QCOMPARE(doc.saveToOwnPath(), 0);
        QVERIFY(!doc.document->isModified());
        QCOMPARE(readBytes(file), std::string("\xEF\xBB\xBF<p>\xC3\xA9\xC3\xA9</p>\n"));

        // A failed save keeps the document modified and says why.
        doc.document->insertText(0, u"x");
        // Fails the write step alone, as on a full disk; 0 lets the other steps go on.
        documents::setSaveFaultInjector([](documents::SaveStep s) { return s == documents::SaveStep::Write ? ENOSPC : 0; });
        QCOMPARE(doc.saveToOwnPath(), -1);
        QVERIFY(doc.document->isModified());
        QVERIFY(q(doc.errorText).contains(QStringLiteral("not changed")));
        // The old bytes must still be there in full, so a failed write may not have touched the
        // file itself.
        QCOMPARE(readBytes(file), std::string("\xEF\xBB\xBF<p>\xC3\xA9\xC3\xA9</p>\n"));
        documents::setSaveFaultInjector({});

        // A failed load keeps "detect again" and the fields.
        doc.flags |= 0x10;
        QCOMPARE(doc.loadFromFile(u"/nonexistent/file.html"), -1);
        QVERIFY(doc.flags & 0x10);
        QCOMPARE(doc.codePage, 65001);

        // A copy of a never-loaded document is UTF-8 with a mark.
        fileinfoclass fresh(nullptr);
        fresh.document->loadText(u"\u00E9");
        const fs::path copy = env_->root() / "copy.txt";
        // Saving a copy does not settle the document's own encoding: codePage is still -1
        // afterwards, although the copy was written as UTF-8. Without a path the same call gives
        // -3 instead of the -1 of a failed save.
        QCOMPARE(fresh.save(s16(copy).buffer, -1, false, 2), 0);
        QCOMPARE(readBytes(copy), std::string("\xEF\xBB\xBF\xC3\xA9"));
        QCOMPARE(fresh.save(nullptr, -1, false, 2), -3);
        QCOMPARE(fresh.codePage, -1);
    }

    void changeOnDisk() {
        const fs::path file = env_->root() / "c.html";
        writeBytes(file, "abc");
        fileinfoclass doc(nullptr);
        QCOMPARE(doc.checkChangedOnDisk(0), 0); // untitled
        doc.path = s16(file);
        doc.isFile = 1;
        // A path alone is not enough: until a load has recorded the file's time there is nothing
        // to compare with.
        QCOMPARE(doc.checkChangedOnDisk(0), -1); // no time yet
        QCOMPARE(doc.loadFromFile(doc.path.buffer), 0);
        // Leaves the access time alone and moves the modification time far back, so an older time
        // must count as a change as well as a newer one.
        struct timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
        QCOMPARE(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
        QCOMPARE(doc.checkChangedOnDisk(0), 1);
        fs::remove(file);
        QCOMPARE(doc.checkChangedOnDisk(0), 2);
        QVERIFY(!doc.document->isModified());
        // With 0 the check only reports, and can be repeated with the same result. With 1 it also
        // marks the document modified when the file is gone, and then reports the loss no more:
        // the next call gives 0.
        QCOMPARE(doc.checkChangedOnDisk(1), 2);
        QVERIFY(doc.document->isModified());
        QCOMPARE(doc.checkChangedOnDisk(1), 0);
    }

    // Each way another program may change an open file; the old time is put
    // back wherever it can be, so that only the change itself can tell.
    void changeOnDiskByOtherPrograms_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("expected");
        QTest::newRow("written in place, same size, a second later") << "inplace" << 1;
        QTest::newRow("replaced by a rename") << "rename" << 1;
        QTest::newRow("grown") << "grown" << 1;
        QTest::newRow("made unreadable") << "unreadable" << 0;
        QTest::newRow("deleted") << "deleted" << 2;
        QTest::newRow("left alone") << "none" << 0;
    }
    void changeOnDiskByOtherPrograms() {
        QFETCH(QString, how);
        QFETCH(int, expected);
        const fs::path file = env_->root() / "page.html";
        writeBytes(file, "<p>one</p>");
        fileinfoclass doc(nullptr);
        doc.path = s16(file);
        doc.isFile = 1;
        QCOMPARE(doc.loadFromFile(doc.path.buffer), 0);
        // Taken after the load and before the change, so these are the times the document has
        // seen.
        struct stat before{};
        QCOMPARE(stat(file.c_str(), &before), 0);
        // A failed check in here returns only from the lambda; the test is marked as failed but
        // runs on.
        const auto keepTime = [&](const fs::path &target) {
            const struct timespec times[2] = {before.st_atim, before.st_mtim};
            QCOMPARE(utimensat(AT_FDCWD, target.c_str(), times, 0), 0);
        };
        if (how == "inplace") {
            writeBytes(file, "<p>two</p>");
            // Both texts are 10 bytes long, so the one second added here is the only difference in
            // size or time.
            const struct timespec times[2] = {before.st_atim, {before.st_mtim.tv_sec + 1, before.st_mtim.tv_nsec}};
            QCOMPARE(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
        } else if (how == "rename") {
            const fs::path other = env_->root() / "page.html.new";
            writeBytes(other, "<p>two</p>");
            // The new file gets the old time before it takes the old name. Size and modification
            // time then match the loaded file, and just its being another file can tell.
            keepTime(other);
            fs::rename(other, file);
        } else if (how == "grown") {
            // The size goes from 10 to 20 bytes.
            writeBytes(file, "<p>one</p><p>two</p>");
        } else if (how == "unreadable") {
            // Taking the permissions away changes neither size, time nor content, so it must not
            // count as a change.
            fs::permissions(file, fs::perms::none);
        } else if (how == "deleted") {
            fs::remove(file);
        }
        // Kept in a variable so that the permissions are restored before the comparison, which may
        // end the test.
        const int result = doc.checkChangedOnDisk(0);
        if (how == "unreadable")
            fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
        QCOMPARE(result, expected);
        QVERIFY(!doc.document->isModified());
        // Noticing a change must not reload anything: the editor still holds the text from before.
        QCOMPARE(QString::fromUtf16(doc.document->text().c_str()), QStringLiteral("<p>one</p>"));
    }

    void versionChainKeepsThreePreviousVersions() {
        auto *current = new fileinfoclass(nullptr);
        for (int i = 0; i < 4; ++i) {
            auto *next = new fileinfoclass(nullptr);
            StrStoreW label(u"tool");
            // The chain takes current over, so it is not deleted here. After four rounds five
            // documents were made; the newest and three before it remain, and the oldest has been
            // dropped.
            next->setPreviousVersion(current, &label);
            current = next;
        }
        int depth = 0;
        for (fileinfoclass *v = current->previousVersion; v; v = v->previousVersion)
            ++depth;
        QCOMPARE(depth, 3);
        // The label is stored with the version that was left, not with the one the change
        // produced.
        QCOMPARE(q(current->previousVersion->changeLabel), QStringLiteral("tool"));
        // Undo: the previous version becomes current and keeps the newer one.
        fileinfoclass *older = current->previousVersion;
        // The backward link is cut before the forward one is made, so that the two documents never
        // hold each other.
        current->previousVersion = nullptr;
        older->setNextVersion(current);
        QVERIFY(older->nextVersion == current);
        QVERIFY(current->previousVersion == nullptr);
        // Deletes only older, which now holds current through nextVersion.
        delete older;
    }

    void undoAndRedoOfMajorChanges() {
        PointerArrayManagerT<fileinfoclass> list(true);
        auto *first = new fileinfoclass(&list);
        first->document->loadText(u"v0");
        list.addPointer(first);
        // A tool run: a new object copies the current one, gets the new text
        // and takes its slot; the old one is kept as its previous version.
        auto change = [&](fileinfoclass *current, const std::u16string &text) {
            auto *next = new fileinfoclass(nullptr);
            next->copyFrom(current, 0x2);
            next->document->loadText(text);
            list.setPointer(next, unsigned(list.indexOf(current)), false, 1);
            StrStoreW label(QStringLiteral("tool ") + QString::fromStdU16String(text));
            next->setPreviousVersion(current, &label);
            return next;
        };
        auto text = [](const fileinfoclass *doc) { return QString::fromStdU16String(doc->document->text()); };
        fileinfoclass *current = first;
        // With v0 that makes five versions, one more than the chain holds, so v0 is dropped at v4.
        for (const char16_t *t : {u"v1", u"v2", u"v3", u"v4"})
            current = change(current, t);
        QCOMPARE(list.count, 1u);
        QVERIFY(current->filearray == &list);

        // Three steps back, then nothing more (v0 is gone).
        QStringList seen;
        // Ends when undo gives null, with current on the oldest version left. At each step the
        // older document must have taken over the list's slot and the link to the newer one.
        for (fileinfoclass *older; (older = fileinfoclass::undoLastMajorChange(current)); current = older) {
            QVERIFY(list.at(0) == older);
            QVERIFY(older->filearray == &list && current->filearray == nullptr);
            QVERIFY(older->nextVersion == current && current->previousVersion == nullptr);
            // Undo moves the label to the version being left. change() stored "tool v4" with v3;
            // after the step back it is with v4, ready for a redo.
            QCOMPARE(q(current->changeLabel), QStringLiteral("tool ") + text(current));
            seen << text(older);
        }
        QCOMPARE(seen, (QStringList{"v3", "v2", "v1"}));
        QVERIFY(fileinfoclass::redoLastMajorChange(nullptr) == nullptr);

        // And forward again to the newest.
        seen.clear();
        for (fileinfoclass *newer; (newer = fileinfoclass::redoLastMajorChange(current)); current = newer) {
            QVERIFY(list.at(0) == newer);
            QVERIFY(newer->previousVersion == current && current->nextVersion == nullptr);
            // Redo moves it back again: going from v1 to v2 leaves "tool v2" with v1.
            QCOMPARE(q(current->changeLabel), QStringLiteral("tool ") + text(newer));
            seen << text(newer);
        }
        QCOMPARE(seen, (QStringList{"v2", "v3", "v4"}));

        // A new change after an undo: the list owns one chain, freed once.
        current = fileinfoclass::undoLastMajorChange(current);
        // Undo has put v3 in the list with v4 ahead of it. The new change makes v5 current and v3
        // its previous version, so the way forward to v4 ends here.
        current = change(current, u"v5");
        QCOMPARE(text(list.at(0)), QStringLiteral("v5"));
        // Removes the versions on both sides of the current document, which stays in the list and
        // is freed with it.
        fileinfoclass::deleteSavedVersions(&list);
        QVERIFY(current->previousVersion == nullptr && current->nextVersion == nullptr);
    }

    // The flags are bits: 0x1 puts the name in brackets after a blank, 0x2 appends to the given
    // string instead of replacing it, 0x4 takes the loaded code page, and 0x8 adds a full stop.
    // 0xB is 0x1, 0x2 and 0x8 together.
    void codePageNames_data() {
        QTest::addColumn<int>("codePage");
        QTest::addColumn<int>("loaded");
        QTest::addColumn<uint>("flags");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << 1252 << -1 << 0u << "Western European (Windows)";
        QTest::newRow("bracketed, appended, full stop") << 1252 << -1 << 0xBu << "Saved [Western European (Windows)].";
        QTest::newRow("the loaded one") << 1252 << 65001 << 0x5u << " [Unicode (UTF-8)]";
        // Only the name and its brackets fall away; the full stop is still added.
        QTest::newRow("code page 0 has no name") << 0 << -1 << 0x9u << ".";
        QTest::newRow("not known yet") << -1 << -1 << 0x1u << "";
    }
    void codePageNames() {
        QFETCH(int, codePage);
        QFETCH(int, loaded);
        QFETCH(uint, flags);
        QFETCH(QString, expected);
        fileinfoclass doc(nullptr);
        doc.codePage = codePage;
        doc.loadedCodePage = loaded;
        // Not empty, so that the rows show whether the old content is replaced or kept.
        StrStoreW out(u"Saved");
        QCOMPARE(q(doc.appendCodePageName(out, flags)), expected);
    }

    void quotedNameLongLinesAndBadSelectors() {
        fileinfoclass doc(nullptr);
        StrStoreW out;
        QCOMPARE(q(doc.getQuotedName(out, 1)), QStringLiteral("\"[Untitled]\""));
        QCOMPARE(q(doc.getQuotedName(out, 0)), QString());
        // An unknown selector gives -1 and one box that names the value.
        QCOMPARE(doc.getInteger(77), -1);
        QCOMPARE(boxes.size(), size_t(1));
        QVERIFY(boxes[0].content == u"Error in call to fileinfoclass::getInteger(); bad getwhat value 77.");

        // The lines are 5, 2001 and 2001 characters long; the equal pair shows which of them is
        // reported.
        doc.document->loadText(u"short\n" + std::u16string(2001, u'x') + u"\n" + std::u16string(2001, u'y'));
        bool computed = false;
        int length = 0, line = 0;
        QVERIFY(doc.hasLineTooLong(&computed, &length, &line));
        QVERIFY(computed);
        QCOMPARE(length, 2001);
        QCOMPARE(line, 2); // the first of equal lines
        // A repeated call gives the same answer without measuring again. It then sets the length
        // to 0 instead of leaving the earlier 2001, so the numbers may be used only when computed
        // is true.
        QVERIFY(doc.hasLineTooLong(&computed, &length, &line)); // cached
        QVERIFY(!computed);
        QCOMPARE(length, 0);
    }

    void listHelpers() {
        PointerArrayManagerT<fileinfoclass> list(true);
        auto *a = new fileinfoclass(&list), *b = new fileinfoclass(&list);
        list.addPointer(a);
        list.addPointer(b);
        QVERIFY(findFileInfoByDocument(&list, b->document, 1) == b);
        QVERIFY(findFileInfoByDocument(&list, b->document, 0) == nullptr);
        QVERIFY(areAllDocumentsUnmodified(&list));
        b->document->insertText(0, u"x");
        QVERIFY(!areAllDocumentsUnmodified(&list));
        // Without a list there is nothing unsaved.
        QVERIFY(areAllDocumentsUnmodified(nullptr));
    }

    void saveDeclinedForLostCharactersKeepsEverything() {
        const fs::path file = env_->root() / "w.txt";
        writeBytes(file, "old");
        fileinfoclass doc(nullptr);
        doc.path = s16(file);
        doc.isFile = 1;
        QCOMPARE(doc.loadFromFile(doc.path.buffer), 0);
        // A Chinese character, which Windows-1252 cannot hold, so saving in that code page has to
        // ask about the loss.
        doc.document->replaceAll(u"\u4E2D");
        // Saved as Windows-1252 (chosen in the encoding dialog): the user is
        // asked and declines.
        QCOMPARE(doc.save(doc.path.buffer, 1252, false, 0), -1);
        QCOMPARE(boxes.size(), size_t(1));
        QVERIFY(doc.document->isModified());
        QCOMPARE(readBytes(file), std::string("old"));
        // A declined copy shows no failure box after the question.
        QCOMPARE(doc.save(s16(env_->root() / "copy.txt").buffer, 1252, false, 2), -1);
        QCOMPARE(boxes.size(), size_t(2));
        QVERIFY(!fs::exists(env_->root() / "copy.txt"));
        // A copy that fails to write is reported in the save-failed box.
        documents::setSaveFaultInjector([](documents::SaveStep) { return EACCES; });
        QCOMPARE(doc.save(s16(env_->root() / "copy.txt").buffer, 65001, false, 2), -1);
        QCOMPARE(boxes.size(), size_t(3));
        QVERIFY(boxes[2].title == u"Vandrel: Save Failed");
        QVERIFY(boxes[2].content.starts_with(u"Error saving \""));
    }

    void modifiedChangesReachTheWindowWhileTheObjectLives() {
        // The hooks are plain function pointers, so their lambdas cannot capture and have to reach
        // the count through a static, which is therefore set to 0 by hand.
        static int changes = 0;
        changes = 0;
        DocumentHost::documentStatusChanged = [](fileinfoclass *) { ++changes; };
        auto *doc = new fileinfoclass(nullptr);
        EditDocument *kept = nullptr;
        DocumentHost::disposeEditDocument = nullptr;
        doc->document->insertText(0, u"x");
        QCOMPARE(changes, 1);
        // Clears the modified state, which is a change of status too and is reported as the second
        // one.
        doc->setSaved(true);
        QCOMPARE(changes, 2);
        // The editor document outlives the object (closed documents wait
        // for idle processing): its changes no longer reach the object.
        static EditDocument **keep = &kept;
        // Keeps the editor document instead of letting it be destroyed with its owner; from here
        // on the test has to delete it.
        DocumentHost::disposeEditDocument = [](EditDocument *d) { *keep = d; };
        delete doc;
        QVERIFY(kept);
        kept->insertText(0, u"y");
        // Still 2: the edit above may not call back into the deleted object.
        QCOMPARE(changes, 2);
        delete kept;
        DocumentHost::disposeEditDocument = nullptr;
        DocumentHost::documentStatusChanged = nullptr;
    }

    void unreadableFileTimeIsReported() {
        std::u16string status;
        static std::u16string *seen = &status;
        DocumentHost::setStatusText = [](const char16_t *text, int) { *seen = text; };
        fileinfoclass doc(nullptr);
        // Set beforehand, so that the check sees it being cleared by the failure and not merely
        // never set.
        doc.hasFileTime = true;
        doc.setFileTime(u"/nonexistent/x.html");
        // The hook writes into a local string, so it is removed before the checks, any of which
        // may end the test.
        DocumentHost::setStatusText = nullptr;
        QVERIFY(!doc.hasFileTime);
        QVERIFY(status == u"fileinfoclass::setFileTime() failed");
    }

    void blankAndXhtmlTests() {
        EditDocument doc;
        QVERIFY(isDocumentBlank(&doc));
        // Blanks, tabs and line breaks of both kinds still count as blank.
        doc.loadText(u" \t\r\n  \n");
        QVERIFY(isDocumentBlank(&doc));
        doc.loadText(u"<?xml version=\"1.0\"?>\n<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\">");
        QVERIFY(isXhtmlDoctype(&doc));
        // The same doctype counts on the second line, after an XML declaration, but not on the
        // third, after two empty lines.
        doc.loadText(u"\n\n<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\">");
        QVERIFY(!isXhtmlDoctype(&doc));
    }
};

QTEST_MAIN(FileInfoTest)
#include "fileinfo_test.moc"
