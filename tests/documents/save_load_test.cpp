// Loading and saving documents: line breaks, code pages and marks read back
// byte for byte; failed saves leave the file on disk as it was.
#include "core/MessageSink.h"
#include "documents/AtomicSave.h"
#include "documents/DocumentFile.h"
#include "documents/DocumentText.h"
#include "foundation/CodePages.h"
#include "platform/EditDocument.h"
#include "test_env.h"

#include <QtTest>

#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using vandrel::test::firstDifference;
using vandrel::test::readBytes;
using vandrel::test::writeBytes;

namespace {

// Copies the characters, because the pointer from utf16() is only valid as long as the local
// QString lives.
std::u16string u16(const fs::path &p) {
    const QString s = QString::fromStdString(p.string());
    return std::u16string(reinterpret_cast<const char16_t *>(s.utf16()), static_cast<size_t>(s.size()));
}

// Keeps zero bytes inside the literal, where the usual constructor from a pointer would stop at
// the first one. N counts the closing zero, so N - 1 drops just that: "a\0b" gives 3 bytes.
template <std::size_t N> std::string bytesOf(const char (&literal)[N]) { return std::string(literal, N - 1); }

// What the box answers: 6 is Yes, 7 is No. init() puts it back to Yes for each test.
int g_answer = 6;
// Lets a test check not only the outcome of a save but also whether, and how often, the user was
// asked.
int g_asked = 0;
int answerBox(void *, const char16_t *, const char16_t *, unsigned, const char16_t *, QVTDInfo *) {
    ++g_asked;
    return g_answer;
}

} // namespace

class SaveLoadTest : public QObject {
    Q_OBJECT
    std::unique_ptr<vandrel::test::FreshEnvironment> env_;
    fs::path dir_;
private slots:
    void init() {
        env_ = std::make_unique<vandrel::test::FreshEnvironment>();
        dir_ = env_->root() / "docs";
        fs::create_directories(dir_);
        g_answer = 6;
        g_asked = 0;
        vandrel::setMessageBoxHandler(answerBox);
    }
    void cleanup() {
        // The injector is global; left in place it would make the saves of later tests fail too.
        documents::setSaveFaultInjector({});
        vandrel::setMessageBoxHandler(nullptr);
        env_.reset();
    }

    void saveTableWritesTheChosenBytes() {
        // The text holds all three kinds of break and one character outside ASCII, whose bytes
        // show the code page used: C3 A9 in UTF-8, E9 in 1252 and 28591, and a pair with a zero
        // byte in 1200 and 1201.
        const std::u16string text = u"<p>caf\u00E9</p>\r\nx\ny\rz";
        // Format 1 writes CR LF, 2 LF and 3 CR. For format 0 the text given to loadText() counts
        // as LF, although its first break is CR LF.
        struct Case { int format; int codePage; bool mark; std::string expected; } cases[] = {
            {1, 0, false, "<p>caf\xC3\xA9</p>\r\nx\r\ny\r\nz"},
            {2, 0, true, "<p>caf\xC3\xA9</p>\nx\ny\nz"},                      // no mark for code page 0
            {3, 65001, true, "\xEF\xBB\xBF<p>caf\xC3\xA9</p>\rx\ry\rz"},
            {7, 65001, false, "<p>caf\xC3\xA9</p>\r\nx\r\ny\r\nz"},           // unknown format: CR LF
            {0, 65001, false, "<p>caf\xC3\xA9</p>\nx\ny\nz"},                 // keep: the text's own (LF)
            {2, 1252, true, "<p>caf\xE9</p>\nx\ny\nz"},                       // 8-bit: never a mark
            {2, 28591, false, "<p>caf\xE9</p>\nx\ny\nz"},
            {2, 1200, true, bytesOf("\xFF\xFE<\0p\0>\0c\0a\0f\0\xE9\0<\0/\0p\0>\0\n\0x\0\n\0y\0\n\0z\0")},
            {2, 1201, true, bytesOf("\xFE\xFF\0<\0p\0>\0c\0a\0f\0\xE9\0<\0/\0p\0>\0\n\0x\0\n\0y\0\n\0z")},
            {1, -1, false, "<p>caf\xC3\xA9</p>\r\nx\r\ny\r\nz"},              // never loaded: UTF-8
        };
        for (const Case &c : cases) {
            EditDocument doc;
            doc.loadText(text);
            const fs::path file = dir_ / "t.html";
            std::u16string error;
            QCOMPARE(documents::saveDocumentToFile(u16(file), &doc, c.codePage, c.mark, c.format, error), 0);
            const std::string bytes = readBytes(file);
            QVERIFY2(firstDifference(c.expected, bytes).empty(), firstDifference(c.expected, bytes).c_str());
            // Reopened with the same code page (a mark decides by itself).
            EditDocument back;
            QCOMPARE(documents::loadDocumentFromFile(u16(file), &back, c.codePage, error), 0);
            // Asking for a mark is not enough: the rows with code page 0 and 1252 ask for one too,
            // get none, and so load back without one.
            QCOMPARE(back.preamble, c.mark && (c.codePage == 65001 || c.codePage == 1200 || c.codePage == 1201));
            std::u16string again;
            // Saving what was loaded must give the same bytes again. For format 0 this works
            // because the file written first has only LF, which is then the loaded document's own
            // break.
            QCOMPARE(documents::saveDocumentToFile(u16(dir_ / "u.html"), &back, c.codePage, back.preamble, c.format,
                                                   error), 0);
            QVERIFY(firstDifference(bytes, readBytes(dir_ / "u.html")).empty());
        }
        QCOMPARE(documents::engineLineBreakCode(u"\n"), 2);
        QCOMPARE(documents::engineLineBreakCode(u"\r"), 1);
        QCOMPARE(documents::engineLineBreakCode(u"\r\n"), 3);
    }

    void everyCodePageRoundTripsAnUnchangedDocument() {
        // Printable ASCII plus every high byte that decodes to a character
        // which encodes back to the same byte.
        for (const CodePageInfo &info : codePageTable()) {
            // A round trip needs both directions, so a code page that refuses either one is left
            // out.
            if (info.decodeRefused || info.encodeRefused)
                continue;
            // The document's own line breaks are CR LF, as the save writes them.
            const std::u16string lines = u"<html>\r\n<p>A line</p>\r\n";
            std::string bytes;
            // Encoded rather than copied, since the bytes of plain ASCII text differ between code
            // pages: 1200 and 1201 use two for each character.
            QVERIFY(encodeCodePage(info.codePage, lines.data(), lines.size(), bytes));
            // Single high bytes mean nothing in these three encodings, so they get two whole
            // characters instead: U+00E9 and U+1F600. The second lies above U+FFFF and becomes the
            // pair D83D DE00, low byte first in 1200 and high byte first in 1201, or the four
            // bytes F0 9F 98 80 in UTF-8.
            if (info.codePage == 1200)
                bytes += bytesOf("\xE9\0\x3D\xD8\x00\xDE");
            else if (info.codePage == 1201)
                bytes += bytesOf("\0\xE9\xD8\x3D\xDE\x00");
            else if (info.codePage == 65001)
                bytes += "\xC3\xA9\xF0\x9F\x98\x80";
            else {
                // Tries the bytes 0xA0 to 0xFF one at a time, so the lead byte of a two-byte
                // character does not swallow its neighbour during the test.
                for (int b = 0xA0; b < 0x100; ++b) {
                    std::string one(1, static_cast<char>(b)), back;
                    std::u16string t;
                    // A byte is used only if it stands for one real character. Replacement
                    // characters are lost information, and a CR or LF would be rewritten as CR LF
                    // by the save. Encoding back matters because two bytes can decode to the same
                    // character, and only one of them can come back.
                    if (decodeCodePage(info.codePage, one.data(), 1, t) && t.size() == 1 && t[0] != 0xFFFD &&
                        t[0] != u'\r' && t[0] != u'\n' && encodeCodePage(info.codePage, t.data(), 1, back) &&
                        back == one)
                        bytes += one;
                }
            }
            const fs::path file = dir_ / "cp.txt";
            writeBytes(file, bytes);
            EditDocument doc;
            std::u16string error;
            QCOMPARE(documents::loadDocumentFromFile(u16(file), &doc, static_cast<int>(info.codePage), error), 0);
            // Saved over the file just read, with the code page and mark the load found; format 1
            // matches the CR LF breaks put in above.
            QCOMPARE(documents::saveDocumentToFile(u16(file), &doc, doc.codePage, doc.preamble, 1, error), 0);
            const std::string diff = firstDifference(bytes, readBytes(file));
            QVERIFY2(diff.empty(), (std::to_string(info.codePage) + ": " + diff).c_str());
        }
        // A question would mean that some character did not fit its code page, which the choice of
        // bytes rules out.
        QCOMPARE(g_asked, 0);
    }

    // Loading hands valid UTF-8 to the editor as it stands; whatever path a
    // file takes, the document ends as decoding its bytes says.
    void loadingGivesTheDecodedText() {
        const std::string meta = "<meta charset=\"utf-8\">";
        // Code page -1 leaves the choice to the loader. The bad bytes are a lead byte without its
        // follower (C3 28), a surrogate written as UTF-8 (ED A0 80) and a character cut off at the
        // end (E9). With a mark or a declaration in front, they show what happens when the
        // promised encoding does not hold.
        struct Case { const char *what; std::string bytes; int codePage; } cases[] = {
            {"plain UTF-8", "<p>caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80</p>\r\nx\ny\rz", -1},
            {"mark", "\xEF\xBB\xBF<p>\xC3\xA9</p>", -1},
            {"declared", meta + "\xC3\xA9", -1},
            {"zero byte", bytesOf("a\0b\xC3\xA9"), -1},
            {"given 65001", "\xC3\xA9", 65001},
            {"given 0", "\xC3\xA9", 0},
            {"mark over bad bytes", "\xEF\xBB\xBF\xC3\x28 \xED\xA0\x80", -1},
            {"declared over bad bytes", meta + "\xE9", -1},
            {"not UTF-8", "caf\xE9", -1},
            {"empty", "", -1},
        };
        // Each row goes through the file loader and through decodeDocumentBytes(), and text, code
        // page and mark have to agree. The decoder is the reference, so a shortcut in the loader
        // cannot change the result unnoticed.
        for (const Case &c : cases) {
            const fs::path file = dir_ / "u8.html";
            writeBytes(file, c.bytes);
            EditDocument doc;
            std::u16string error;
            QVERIFY2(documents::loadDocumentFromFile(u16(file), &doc, c.codePage, error) == 0, c.what);
            documents::DecodedText decoded;
            QVERIFY2(documents::decodeDocumentBytes(c.bytes, c.codePage, decoded, error), c.what);
            QVERIFY2(doc.text() == decoded.text, c.what);
            QVERIFY2(doc.codePage == decoded.codePage, c.what);
            QVERIFY2(doc.preamble == decoded.preamble, c.what);
            // Loading must not be a step that can be undone. isModified() is asked first because
            // undo() would change the document if it had something to take back.
            QVERIFY2(!doc.isModified() && !doc.undo(), c.what);
        }
    }

    void codePageZeroFallsBackToWindows1252() {
        const fs::path file = dir_ / "latin.html";
        // E9 followed by a space is not valid UTF-8, so the fallback applies. 81 and 9D have no
        // character of their own in Windows-1252 and still have to come back unchanged.
        const std::string bytes = "caf\xE9 \x80\x81\x9D";
        writeBytes(file, bytes);
        EditDocument doc;
        std::u16string error;
        QCOMPARE(documents::loadDocumentFromFile(u16(file), &doc, -1, error), 0);
        QCOMPARE(doc.codePage, 1252);
        QCOMPARE(documents::saveDocumentToFile(u16(file), &doc, doc.codePage, false, 1, error), 0);
        QVERIFY(firstDifference(bytes, readBytes(file)).empty());
        // A declared charset decides when nothing else does.
        writeBytes(file, "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-2\">\xB1");
        QCOMPARE(documents::loadDocumentFromFile(u16(file), &doc, -1, error), 0);
        QCOMPARE(doc.codePage, 28592);
        // B1 is U+0105 in ISO 8859-2 but a plus-minus sign in Windows-1252, so the last character
        // proves that the declaration was used.
        QVERIFY(doc.text().back() == u'\u0105');
        // A missing file changes nothing.
        QCOMPARE(documents::loadDocumentFromFile(u16(dir_ / "none.html"), &doc, -1, error), -3);
        QCOMPARE(doc.codePage, 28592);
    }

    void charactersTheCodePageCannotHoldAreAskedAbout() {
        const fs::path file = dir_ / "keep.html";
        writeBytes(file, "original");
        EditDocument doc;
        // Neither the euro sign nor U+4E2D exists in code page 28591. The question comes once for
        // the whole save, not once for each character.
        doc.loadText(u"\u20AC and \u4E2D");
        std::u16string error;
        g_answer = 7; // No
        // The answer No gives -4, apart from the -1 of a save that failed, and it has to come
        // before anything on disk is touched.
        QCOMPARE(documents::saveDocumentToFile(u16(file), &doc, 28591, false, 1, error), -4);
        QCOMPARE(g_asked, 1);
        QCOMPARE(readBytes(file), std::string("original"));
        QVERIFY(QString::fromStdU16String(error).contains(QStringLiteral("not changed")));
        g_answer = 6; // Yes
        QCOMPARE(documents::saveDocumentToFile(u16(file), &doc, 28591, false, 1, error), 0);
        // After Yes, each character that does not fit becomes one question mark.
        QCOMPARE(readBytes(file), std::string("? and ?"));
    }

    // Each row breaks one step of the save with an error code typical for it, and names the words
    // the message has to start with.
    void failedSavesLeaveTheOriginal_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("err");
        QTest::addColumn<QString>("says");
        QTest::newRow("folder not writable") << int(documents::SaveStep::CreateTemporary) << EACCES
                                             << QStringLiteral("Cannot create a file in the folder");
        QTest::newRow("disk full") << int(documents::SaveStep::Write) << ENOSPC
                                   << QStringLiteral("Cannot write the file");
        QTest::newRow("sync fails") << int(documents::SaveStep::Sync) << EIO
                                    << QStringLiteral("Cannot write the file to the disk");
        QTest::newRow("rename fails") << int(documents::SaveStep::Rename) << EXDEV
                                      << QStringLiteral("Cannot replace the file");
    }
    void failedSavesLeaveTheOriginal() {
        QFETCH(int, step);
        QFETCH(int, err);
        QFETCH(QString, says);
        const fs::path file = dir_ / "page.html";
        const std::string original = "<p>the original</p>\n";
        writeBytes(file, original);
        // Returns the error only at the chosen step and 0 at the others, so the steps before it
        // really run. When the rename fails, for example, the temporary file has already been
        // written in full.
        documents::setSaveFaultInjector([=](documents::SaveStep s) { return int(s) == step ? err : 0; });
        EditDocument doc;
        // Far longer than the original, so even a partly written page.html would be noticed in the
        // comparison.
        doc.loadText(std::u16string(200000, u'x'));
        std::u16string error;
        QCOMPARE(documents::saveDocumentToFile(u16(file), &doc, 0, false, 2, error), -1);
        QCOMPARE(readBytes(file), original);
        const QString message = QString::fromStdU16String(error);
        QVERIFY2(message.startsWith(says), qPrintable(message));
        QVERIFY(message.contains(QString::fromLocal8Bit(strerror(err))));
        QVERIFY(message.contains(QStringLiteral("on disk was not changed")));
        // Only page.html may be in the folder; a temporary file left behind would make the count
        // 2. The 1L matches the signed type that std::distance gives on this platform.
        QCOMPARE(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1L); // no temporary left
    }

    void readOnlyFileIsNotReplaced() {
        const fs::path file = dir_ / "ro.html";
        writeBytes(file, "kept");
        // The folder stays writable, and that is all a rename needs: the system would let the file
        // be replaced. The refusal therefore has to come from a look at the file's own mode.
        fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
        EditDocument doc;
        doc.loadText(u"new");
        std::u16string error;
        QCOMPARE(documents::saveDocumentToFile(u16(file), &doc, 0, false, 1, error), -1);
        QCOMPARE(readBytes(file), std::string("kept"));
        QVERIFY(QString::fromStdU16String(error).contains(QStringLiteral("read-only")));
    }

    void folderWithoutWritePermissionAsAnotherUser() {
        // Root ignores file modes, so the save runs in a child that gives up
        // its privileges when it has them.
        const fs::path locked = dir_ / "locked";
        fs::create_directories(locked);
        const fs::path file = locked / "page.html";
        writeBytes(file, "kept");
        // The file itself is open to everyone, so a refusal can only come from the folder, whose
        // mode allows no new entries.
        chmod(file.c_str(), 0666);
        chmod(locked.c_str(), 0555);
        // The child may run as another user and has to be able to pass through the folders above
        // to reach the locked one.
        chmod(dir_.c_str(), 0755);
        chmod(env_->root().c_str(), 0755);
        const pid_t child = fork();
        if (child == 0) {
            // The group is given up first: once the user id is no longer root, setgid() would be
            // refused.
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                _exit(3);
            std::u16string error;
            const bool saved = documents::saveFileAtomically(file.string(), "new", error);
            // The exit code carries the result to the parent: 0 for a refusal with the right
            // message, 1 if the save went through, 2 for a wrong message, and 3 above if the
            // privileges stayed. _exit() skips the exit handlers and the buffered output copied
            // from the parent.
            _exit(saved ? 1 : (QString::fromStdU16String(error).contains(QStringLiteral("not changed")) ? 0 : 2));
        }
        int status = -1;
        QCOMPARE(waitpid(child, &status, 0), child);
        // Writable again before the results are checked, because a failing check leaves the
        // function and the folder could then not be emptied.
        chmod(locked.c_str(), 0755);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QCOMPARE(readBytes(file), std::string("kept"));
    }

    void symlinkIsWrittenThroughAndKept() {
        const fs::path target = dir_ / "real.html";
        const fs::path link = dir_ / "link.html";
        writeBytes(target, "old");
        // An unusual mode, so that a new file with default permissions would be noticed at the
        // end.
        chmod(target.c_str(), 0640);
        // The target is relative and is resolved from the link's own folder, not from the working
        // directory.
        fs::create_symlink("real.html", link);
        EditDocument doc;
        doc.loadText(u"new text");
        std::u16string error;
        QCOMPARE(documents::saveDocumentToFile(u16(link), &doc, 0, false, 1, error), 0);
        // A rename onto the link's own path would put a plain file in its place and leave
        // real.html with the old text, so the save has to follow the link first.
        QVERIFY(fs::is_symlink(link));
        QCOMPARE(readBytes(target), std::string("new text"));
        struct stat st{};
        QCOMPARE(stat(target.c_str(), &st), 0);
        // st_mode also holds the file type; the mask leaves only the permission bits.
        QCOMPARE(st.st_mode & 07777, mode_t(0640));
    }
};

// The include below brings in the moc output that a test class defined in a source file needs.
QTEST_MAIN(SaveLoadTest)
#include "save_load_test.moc"
