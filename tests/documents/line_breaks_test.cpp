// The line breaks a save writes: a file's own (a mixed file's first), LF for
// a new document, unless the user's option forces CR LF, LF or CR. A file
// keeps its size when it is saved unchanged and grows only by what was typed.
#include "core/MessageSink.h"
#include "core/Settings.h"
#include "core/prgclass.h"
#include "core/prgconfigclass.h"
#include "documents/fileinfoclass.h"
#include "foundation/QVRegistryExW.h"
#include "platform/EditDocument.h"
#include "test_env.h"

#include <QtTest>

#include <filesystem>
#include <memory>
#include <optional>

namespace fs = std::filesystem;
using vandrel::test::firstDifference;
using vandrel::test::readBytes;
using vandrel::test::writeBytes;

namespace {

// Answers message boxes with 6, the Yes button, so a save that asks something goes on without a
// user.
int answerYes(void *, const char16_t *, const char16_t *, unsigned, const char16_t *, QVTDInfo *) { return 6; }

StrStoreW s16(const fs::path &p) { return StrStoreW(QString::fromStdString(p.string())); }

// 990 lines of page, LF only.
std::string lfPage() {
    std::string page;
    for (int i = 0; i < 990; ++i)
        page += "<p>line " + std::to_string(i) + "</p>\n";
    return page;
}

// Works byte by byte and treats only LF as a break, so the input has to be LF only: "a\r\n" with
// "\r\n" would come out as "a\r\r\n". An empty lineBreak joins the lines together.
std::string withBreak(const std::string &lf, const std::string &lineBreak) {
    std::string out;
    for (char c : lf) {
        if (c == '\n')
            out += lineBreak;
        else
            out += c;
    }
    return out;
}

} // namespace

class LineBreaksTest : public QObject {
    Q_OBJECT
    std::unique_ptr<vandrel::test::FreshEnvironment> env_;
private slots:
    // No prgclass is made here. Two tests make one after the registry is prepared, and the last
    // test runs without one.
    void init() {
        env_ = std::make_unique<vandrel::test::FreshEnvironment>();
        vandrel::setMessageBoxHandler(&answerYes);
    }
    void cleanup() {
        // The program object goes before the environment it was made in. In the test that never
        // makes one the pointer is null, and deleting null does nothing.
        delete prgptr;
        prgptr = nullptr;
        vandrel::setMessageBoxHandler(nullptr);
        env_.reset();
    }

    // The stored option counts 1 for CR LF, 2 for LF and 3 for CR. With 0 the file's own break is
    // expected back.
    void saveWritesTheOwnOrTheOptionsLineBreak_data() {
        QTest::addColumn<int>("stored"); // 0: nothing stored, the first run's default
        QTest::addColumn<QByteArray>("fileBreak"); // empty: a new document
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QByteArray>("lineBreak");
        QTest::newRow("LF file unchanged") << 0 << QByteArray("\n") << false << QByteArray("\n");
        QTest::newRow("CR LF file with one word typed") << 0 << QByteArray("\r\n") << true << QByteArray("\r\n");
        QTest::newRow("CR file with one word typed") << 0 << QByteArray("\r") << true << QByteArray("\r");
        QTest::newRow("new document") << 0 << QByteArray() << true << QByteArray("\n");
        // The option wins over the file here: each CR LF of the page loses its CR, so the size
        // check further down is skipped for this row.
        QTest::newRow("LF stored, CR LF file") << 2 << QByteArray("\r\n") << true << QByteArray("\n");
        QTest::newRow("CR LF stored") << 1 << QByteArray("\n") << false << QByteArray("\r\n");
        QTest::newRow("CR LF stored, new document") << 1 << QByteArray() << true << QByteArray("\r\n");
        QTest::newRow("CR stored") << 3 << QByteArray("\n") << true << QByteArray("\r");
    }
    void saveWritesTheOwnOrTheOptionsLineBreak() {
        QFETCH(int, stored);
        QFETCH(QByteArray, fileBreak);
        QFETCH(bool, edit);
        QFETCH(QByteArray, lineBreak);
        // The value has to be in the registry before LoadConfiguration() reads it. For 0 nothing
        // is written, so the default is what gets tested.
        if (stored) {
            QVRegistryExW registry(false);
            registry.registry->setRootKey(HKEY_CURRENT_USER);
            QVERIFY(registry.openKey(vandrel::settings::kOptionsKey, true));
            QVERIFY(registry.writeInteger(u"SaveFileFormat", stored));
            registry.close();
        }
        // The result of new is not kept; the object is reached through prgptr, which is passed in,
        // and cleanup() deletes it there.
        new prgclass(prgptr);
        QVERIFY(LoadConfiguration());
        QCOMPARE(prgptr->config->SaveFileFormat, stored);

        const bool fromFile = !fileBreak.isEmpty();
        const fs::path file = env_->root() / "page.html";
        const std::string original = withBreak(lfPage(), fileBreak.toStdString());
        fileinfoclass doc(nullptr);
        if (fromFile) {
            writeBytes(file, original);
            doc.path = s16(file);
            doc.isFile = 1;
            QCOMPARE(doc.loadFromFile(doc.path.buffer), 0);
            QCOMPARE(QString::fromStdU16String(doc.document->lineBreak()).toLatin1(), fileBreak);
        }
        // Kept with LF breaks until the comparison, where withBreak() turns it into the break the
        // row expects.
        std::string expected = fromFile ? lfPage() : std::string();
        if (edit) {
            // A word typed on the first line; a new document gets pasted
            // text with mixed breaks.
            if (fromFile) {
                // Position 3 is just behind "<p>" on the first line. No break comes before it, so
                // the editor and the LF string agree on the position whatever break the file has.
                doc.document->insertText(3, u"word ");
                expected.insert(3, "word ");
            } else {
                doc.document->insertText(0, u"<p>a</p>\r\n<p>b</p>\n<p>c</p>\r<p>d</p>");
                expected = "<p>a</p>\n<p>b</p>\n<p>c</p>\n<p>d</p>";
            }
        }
        QCOMPARE(doc.save(s16(file).buffer, doc.codePage, doc.usePreamble, 0), 0);
        const std::string want = withBreak(expected, lineBreak.toStdString());
        const std::string bytes = readBytes(file);
        QVERIFY2(firstDifference(want, bytes).empty(), firstDifference(want, bytes).c_str());
        // The 5 is the length of "word ", which holds no break, so the growth is the same for LF,
        // CR and CR LF files.
        if (fromFile && lineBreak == fileBreak)
            QCOMPARE(bytes.size(), original.size() + (edit ? 5 : 0));
        // What the editor writes from now on, and what the engine is told.
        QCOMPARE(QString::fromStdU16String(doc.document->lineBreak()).toLatin1(), lineBreak);
        // The engine's codes are not the option's: CR is 1 and CR LF is 3 here, while the stored
        // option has them the other way round. Only LF is 2 in both.
        QCOMPARE(doc.getEngineLineBreakCode(), lineBreak == "\n" ? 2 : lineBreak == "\r" ? 1 : 3);
    }

    void aMixedFileKeepsItsFirstLinesBreak_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("saved");
        // The first break found is written for all of them, and CR LF counts as one break, not
        // two: "a\nb\r\nc\r" is saved as "a\nb\nc\n".
        QTest::newRow("CR LF first") << QByteArray("a\r\nb\nc\rd\r\n") << QByteArray("a\r\nb\r\nc\r\nd\r\n");
        QTest::newRow("LF first") << QByteArray("a\nb\r\nc\r") << QByteArray("a\nb\nc\n");
        QTest::newRow("CR first") << QByteArray("a\rb\r\nc") << QByteArray("a\rb\rc");
        QTest::newRow("no break: LF") << QByteArray("abc") << QByteArray("abc");
    }
    void aMixedFileKeepsItsFirstLinesBreak() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, saved);
        new prgclass(prgptr);
        QVERIFY(LoadConfiguration());
        const fs::path file = env_->root() / "mixed.html";
        writeBytes(file, bytes.toStdString());
        fileinfoclass doc(nullptr);
        doc.path = s16(file);
        doc.isFile = 1;
        QCOMPARE(doc.loadFromFile(doc.path.buffer), 0);
        QCOMPARE(doc.saveToOwnPath(), 0);
        QCOMPARE(QByteArray::fromStdString(readBytes(file)), saved);
    }

    void withoutTheProgramsSettingsASaveWritesLf() {
        // prgptr is null during this test, so no SaveFileFormat can be looked up. The pasted CR LF
        // still has to come out as LF, with code page -1 and no mark.
        fileinfoclass doc(nullptr);
        doc.document->insertText(0, u"a\r\nb");
        const fs::path file = env_->root() / "new.html";
        QCOMPARE(doc.save(s16(file).buffer, -1, false, 0), 0);
        QCOMPARE(readBytes(file), std::string("a\nb"));
    }
};

// The test class is defined in this source file, so its moc output has to be included here for the
// meta-object to be linked.
QTEST_MAIN(LineBreaksTest)
#include "line_breaks_test.moc"
