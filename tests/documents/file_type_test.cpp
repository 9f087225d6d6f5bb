// A document's file type from its name, the configured type for names
// without a known extension, the opener's forced type and its text, and the
// schemes and word separators it gets.
#include "core/MessageSink.h"
#include "core/prgclass.h"
#include "core/Settings.h"
#include "core/prgconfigclass.h"
#include "documents/DocumentSchemes.h"
#include "documents/fileinfoclass.h"
#include "platform/EditDocument.h"
#include "schemes/SchemeCollection.h"
#include "test_env.h"

#include <QtTest>

#include <filesystem>
#include <memory>

using vandrel::schemes::ParserList;
using vandrel::schemes::SchemeCollections;

namespace {

// Checks which type, syntax scheme and word separators a document ends up with, from the bare name
// lookup to assignScheme() on a whole document. The parser table and the scheme collections are
// loaded once, and init() hands them to DocumentSchemes before each test, along with a new program
// object and a message box handler that counts instead of showing. The later tests build the table
// through DocumentSchemes itself, as the program does at its start. The box count is shared and
// init() does not reset it: the tests up to the scheme error one rely on it still being 0, and the
// later ones that count boxes set it to 0 themselves.
int boxes = 0;
std::u16string lastBox;
// Answers at once, so a test never waits for a user; the last text is kept for the test that
// checks its wording.
int countBox(void *, const char16_t *content, const char16_t *, unsigned, const char16_t *, QVTDInfo *) {
    ++boxes;
    lastBox = content;
    return 1;
}

} // namespace

class FileTypeTest : public QObject {
    Q_OBJECT
    std::unique_ptr<vandrel::test::FreshEnvironment> env_;
    // Passed by address to DocumentSchemes in init(), so they are members that outlive the single
    // tests; cleanup() takes the addresses back.
    ParserList table_;
    SchemeCollections master_;
private slots:
    void initTestCase() {
        env_ = std::make_unique<vandrel::test::FreshEnvironment>();
        vandrel::schemes::initDefaultParsers(&table_, QString::fromStdString(vandrel::test::programDir().string()));
        // A failure here makes Qt skip the test functions, which could not tell a missing scheme
        // from a wrong type.
        QCOMPARE(vandrel::schemes::loadSchemesIntoDocument(&table_, &master_), 0);
        // Must be empty before init() runs: assigning to env_ constructs the new environment
        // before the old one is destroyed, so the two would overlap.
        env_.reset();
    }
    void init() {
        env_ = std::make_unique<vandrel::test::FreshEnvironment>();
        // The result is not kept because the object is reached through prgptr, which the tests use
        // and cleanup() deletes.
        new prgclass(prgptr);
        DocumentSchemes::setFileTypeTable(&table_, &master_);
        vandrel::setMessageBoxHandler(&countBox);
    }
    // Undoes init() in reverse: the handler and the table go first, then the program object, and
    // the environment it was made in last. prgptr is set to null so that the next init() does not
    // start from a deleted object.
    void cleanup() {
        vandrel::setMessageBoxHandler(nullptr);
        DocumentSchemes::setFileTypeTable(nullptr, nullptr);
        delete prgptr;
        prgptr = nullptr;
        env_.reset();
    }

    // An empty entry column means that no table entry may be found. The type still tells two such
    // cases apart: 7 for an extension the table does not know or an empty name, 10 for a name
    // without an extension.
    void typeFromName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("url");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("entry");
        QTest::newRow("html") << "/s/index.html" << false << 1 << "HTML";
        QTest::newRow("case of the extension") << "/s/page.HTML" << false << 1 << "HTML";
        QTest::newRow("php is HTML's") << "/s/a.php" << false << 1 << "HTML";
        // The last suffix, en, does not decide: the html before it does.
        QTest::newRow("language suffix") << "/s/index.html.en" << false << 1 << "HTML";
        QTest::newRow("style sheet") << "/s/site.css" << false << 11 << "CSS";
        QTest::newRow("script") << "/s/app.js" << false << 13 << "JavaScript";
        QTest::newRow("text") << "/s/notes.txt" << false << 8 << "TEXTFILE";
        QTest::newRow("unknown extension") << "/s/data.zzz" << false << 7 << "";
        QTest::newRow("no extension") << "/s/Makefile" << false << 10 << "";
        // The dot in v1.2 stands before the last slash, so README has no extension; searching the
        // whole path for a dot would give "2/README".
        QTest::newRow("dot in a folder only") << "/s/v1.2/README" << false << 10 << "";
        QTest::newRow("empty") << "" << false << 7 << "";
        // Query and fragment do not belong to the name: page.css?v=2#top must be read as page.css.
        QTest::newRow("URL with query") << "http://h/x/page.css?v=2#top" << true << 11 << "CSS";
        QTest::newRow("URL folder") << "http://h/x.y/" << true << 10 << "";
    }
    void typeFromName() {
        QFETCH(QString, name);
        QFETCH(bool, url);
        QFETCH(int, type);
        QFETCH(QString, entry);
        // Starts as null, so a lookup that finds no entry compares as an empty name below.
        const vandrel::schemes::parserclass *found = nullptr;
        QCOMPARE(documents::getFileTypeFromName(StrStoreW(name), &found, url ? 0x2 : 0), type);
        QCOMPARE(found ? found->name : QString(), entry);
    }

    // The rows fix the order of the sources. A known extension wins over the forced type; without
    // one, the forced or the configured type is used; an untitled document is judged by its text
    // unless a type is forced.
    void assignedTypeAndSchemes_data() {
        QTest::addColumn<QString>("path"); // empty: untitled
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("forced");
        QTest::addColumn<QString>("noExtensionType");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("syntax");
        QTest::newRow("by extension") << "/s/a.html" << "" << 0 << "" << 1 << "HTML";
        QTest::newRow("extension beats forced") << "/s/a.css" << "" << 1 << "" << 11 << "CSS";
        QTest::newRow("no extension stays 10") << "/s/README" << "" << 0 << "" << 10 << "";
        // The configured value is matched with an entry's name whatever its case, so "html" finds
        // HTML.
        QTest::newRow("no extension, configured") << "/s/README" << "" << 0 << "html" << 1 << "HTML";
        // "txt" is an extension and not an entry's name (that one is TEXTFILE), so the type stays
        // 10 as if nothing were configured.
        QTest::newRow("configured names no entry") << "/s/README" << "" << 0 << "txt" << 10 << "";
        QTest::newRow("no extension, forced") << "/s/README" << "" << 11 << "" << 11 << "CSS";
        QTest::newRow("unknown extension, configured") << "/s/a.zzz" << "" << 0 << "CSS" << 11 << "CSS";
        QTest::newRow("text file has no syntax") << "/s/a.txt" << "" << 0 << "" << 8 << "";
        QTest::newRow("untitled DOCTYPE") << "" << "<!DOCTYPE html>\n<html>" << 0 << "" << 1 << "HTML";
        QTest::newRow("untitled CSS rule") << "" << "body {\n  color: red;\n}" << 0 << "" << 11 << "CSS";
        // The text alone would give type 1; the forced 13 comes first.
        QTest::newRow("untitled forced") << "" << "<!DOCTYPE html>" << 13 << "" << 13 << "JavaScript";
        // Coloured as new documents are (the default extension, html) while
        // its type waits for text that tells.
        QTest::newRow("untitled plain") << "" << "just words" << 0 << "" << 7 << "HTML";
    }
    void assignedTypeAndSchemes() {
        QFETCH(QString, path);
        QFETCH(QString, text);
        QFETCH(int, forced);
        QFETCH(QString, noExtensionType);
        QFETCH(int, type);
        QFETCH(QString, syntax);
        // Set for each row, also to empty, and before assignScheme(), which has to see it together
        // with the text, the forced type and the path.
        prgptr->config->NoExtensionFileTypeID = StrStoreW(noExtensionType);
        fileinfoclass doc(nullptr);
        doc.document->loadText(text.toStdU16String());
        doc.forcedFileType = forced;
        if (!path.isEmpty()) {
            doc.path = StrStoreW(path);
            doc.isFile = 1;
        }
        doc.assignScheme();
        QCOMPARE(doc.fileType, type);
        DocumentSchemes *schemes = DocumentSchemes::find(doc.document);
        QVERIFY(schemes);
        QCOMPARE(schemes->parser().syntaxSchemeName(), syntax);
        // Rows without a syntax scheme have no colour scheme or loaded parser to check.
        if (!syntax.isEmpty()) {
            QCOMPARE(schemes->parser().colorSchemeName(), QStringLiteral("default"));
            QVERIFY(schemes->parser().parser().Loaded());
        }
        QCOMPARE(boxes, 0);
    }

    // The document's parser reads the editor's own text: tokens stand at
    // UTF-16 places past characters of two, three and four bytes, follow an
    // edit, and the document can go with its parser.
    void parserReadsTheDocumentsTextInUnits() {
        auto *doc = new fileinfoclass(nullptr);
        doc->path = StrStoreW(QStringLiteral("/s/page.html"));
        doc->isFile = 1;
        doc->document->loadText(u"<p>\u00e9\u20ac\U0001F600 <b>x</b></p>\n<i>y</i>");
        doc->assignScheme();
        DocumentSchemes *schemes = DocumentSchemes::find(doc->document);
        QVERIFY(schemes);
        auto &parser = schemes->parser().parser();
        auto startOf = [&](int line, const QString &tokenName, int nth) {
            const vandrel::schemes::TTokenLine *tl = parser.GetParsedLine(line);
            int seen = 0;
            for (const auto &it : tl->items())
                if (parser.impl().TokenName(it.Token).endsWith(tokenName) && seen++ == nth)
                    return it.Start;
            return -1;
        };
        // "<p>" 3 units, e-acute 1, euro 1, the face 2, the blank 1: "<b" at
        // 8; the first line is 20 units, so "<i" is at 21
        QCOMPARE(startOf(0, QStringLiteral("tagname"), 1), 9);
        // Places count from the start of the document, not of the line: "<i" is at 21 and the name
        // follows its bracket, at 22.
        QCOMPARE(startOf(1, QStringLiteral("tagname"), 0), 22);
        // One UTF-16 unit goes in, so both places move by one, although the character takes two
        // bytes in UTF-8.
        doc->document->insertText(0, u"\u00e9");
        QCOMPARE(startOf(0, QStringLiteral("tagname"), 1), 10);
        QCOMPARE(startOf(1, QStringLiteral("tagname"), 0), 23);
        delete doc;
    }

    void forcedTypeStandsInForUnknown() {
        fileinfoclass doc(nullptr);
        doc.document->loadText(u"plain");
        QCOMPARE(doc.getFileType(0x1), 7); // assigned on demand
        // Set after the type was assigned: getFileType() now answers 33, while the stored fileType
        // keeps 7. The forced type is put in at the time of asking and does not overwrite what was
        // found.
        doc.forcedFileType = 33;
        QCOMPARE(doc.getFileType(0), 33);
        QCOMPARE(doc.fileType, 7);
        QVERIFY(!doc.canValidate());
    }

    void saveAsWithANewExtensionChangesTheType() {
        fileinfoclass doc(nullptr);
        doc.document->loadText(u"p { color: red }");
        doc.path = StrStoreW(u"/s/a.html");
        doc.isFile = 1;
        // The text is a CSS rule, yet the html extension decides.
        doc.assignScheme();
        QCOMPARE(doc.fileType, 1);
        doc.path = StrStoreW(u"/s/a.css");
        // A second call must work the type out again instead of keeping the 1 it already has, and
        // must exchange the syntax scheme with it.
        doc.assignScheme();
        QCOMPARE(doc.fileType, 11);
        QCOMPARE(DocumentSchemes::find(doc.document)->parser().syntaxSchemeName(), QStringLiteral("CSS"));
    }

    void highlightingOffKeepsTypeAndSeparators() {
        // With this bit cleared, assignScheme() still sets the type but attaches no syntax scheme.
        prgptr->config->Flags40 &= ~0x200000u;
        fileinfoclass doc(nullptr);
        doc.path = StrStoreW(u"/s/a.js");
        doc.isFile = 1;
        doc.assignScheme();
        QCOMPARE(doc.fileType, 13);
        DocumentSchemes *schemes = DocumentSchemes::find(doc.document);
        QVERIFY(schemes->parser().syntaxSchemeName().isEmpty());
        // The separators come from the table's entry and not from the scheme, so they must be
        // there without highlighting too.
        QCOMPARE(schemes->delimiters, vandrel::schemes::findParser(&table_, 2, 13, nullptr)->delimiters);
    }

    void schemeErrorIsShownOncePerRun() {
        // Collections without the schemes: assigning one fails.
        DocumentSchemes::setFileTypeTable(&table_, nullptr);
        fileinfoclass a(nullptr), b(nullptr);
        a.path = StrStoreW(u"/s/a.html");
        a.isFile = 1;
        a.assignScheme();
        // Exactly 1 also depends on the earlier tests having shown no box, as init() leaves the
        // count alone.
        QCOMPARE(boxes, 1);
        QVERIFY(lastBox.find(u"More info: ") != std::u16string::npos);
        QCOMPARE(a.fileType, 1);
        b.path = StrStoreW(u"/s/b.css");
        b.isFile = 1;
        // This one fails in the same way, but the count must stay at 1; the type from the
        // extension and an empty syntax scheme are what remains.
        b.assignScheme();
        QCOMPARE(boxes, 1);
        QVERIFY(DocumentSchemes::find(b.document)->parser().syntaxSchemeName().isEmpty());
    }

    void copyTakesTheSchemes() {
        fileinfoclass a(nullptr), b(nullptr);
        a.path = StrStoreW(u"/s/a.css");
        a.isFile = 1;
        a.assignScheme();
        // b has no path and no text of its own, so type 11 and the CSS scheme can only have come
        // from a.
        b.copyFrom(&a, 0x2);
        QCOMPARE(b.fileType, 11);
        QCOMPARE(DocumentSchemes::find(b.document)->parser().syntaxSchemeName(), QStringLiteral("CSS"));
    }

    // The table built ahead of the window is the one the window builds, and
    // is taken only for the folder it was built for; one with a scheme file
    // that cannot be read is built again by the window, which reports it once.
    void aTableBuiltAheadIsTheOneTheWindowBuilds_data() {
        QTest::addColumn<QString>("aheadFolder");
        QTest::addColumn<QString>("windowFolder");
        QTest::addColumn<int>("boxesShown");
        const QString program = QString::fromStdString(vandrel::test::programDir().string());
        const QString empty = QString::fromStdString(std::filesystem::temp_directory_path().string()) +
                              QStringLiteral("/no-schemes-here");
        // Another folder with the same schemes.
        const std::filesystem::path other = std::filesystem::temp_directory_path() / "other-program-folder";
        std::filesystem::create_directories(other);
        std::error_code ignored;
        // The error is ignored because the link may be left from an earlier run; the overload
        // without an error code would throw then.
        std::filesystem::create_directory_symlink(vandrel::test::programDir() / "ParserSchemes", other / "ParserSchemes",
                                                  ignored);
        QTest::newRow("the program folder") << program << program << 0;
        QTest::newRow("built for another folder") << QString::fromStdString(other.string()) << program << 0;
        // The table is built ahead for the same folder, but its failure must not be shown at that
        // point: the window builds it again and shows the one box.
        QTest::newRow("scheme files missing") << empty << empty << 1;
        QTest::newRow("none built ahead") << QString() << program << 0;
    }
    void aTableBuiltAheadIsTheOneTheWindowBuilds() {
        QFETCH(QString, aheadFolder);
        QFETCH(QString, windowFolder);
        QFETCH(int, boxesShown);
        // Turns the table into one string per entry, so two tables are equal only with the same
        // entries in the same order and the same six values.
        const auto shown = [] {
            QStringList rows;
            for (const auto &entry : *DocumentSchemes::fileTypeTable())
                rows << QStringLiteral("%1|%2|%3|%4|%5|%6")
                            .arg(entry->name)
                            .arg(entry->fileType)
                            .arg(entry->extensions, entry->schemeFilePath, entry->delimiters)
                            .arg(entry->flags);
            return rows;
        };
        boxes = 0;
        // The first build, with nothing prepared by this row, gives the rows and the box count
        // that the second has to match.
        DocumentSchemes::initFileTypeTable(windowFolder);
        const QStringList built = shown();
        const int builtBoxes = boxes;
        QCOMPARE(builtBoxes, boxesShown);

        boxes = 0;
        if (!aheadFolder.isEmpty())
            DocumentSchemes::prepareFileTypeTable(aheadFolder);
        // Building ahead must stay silent even when scheme files are missing, or the user would be
        // told twice.
        QCOMPARE(boxes, 0);
        DocumentSchemes::initFileTypeTable(windowFolder);
        QCOMPARE(shown(), built);
        QCOMPARE(boxes, boxesShown);
        // A document gets its schemes from the table the window took.
        fileinfoclass page(nullptr);
        page.path = StrStoreW(u"/s/site.css");
        page.isFile = 1;
        page.assignScheme();
        // Only the row with missing scheme files leaves the document without a syntax scheme.
        QCOMPARE(DocumentSchemes::find(page.document)->parser().syntaxSchemeName().isEmpty(), boxesShown > 0);
        // Neither init() nor cleanup() resets this global, so a test that calls
        // initFileTypeTable() clears it at its end.
        saveFileTypeTable = nullptr;
    }

    // Saving the settings writes the program's table; the next start builds
    // the table again from the built-in entries and the stored values.
    void editedFileTypeSurvivesTheNextStart() {
        using vandrel::schemes::findParser;
        using vandrel::schemes::parserclass;
        const QString folder = QString::fromStdString(vandrel::test::programDir().string());
        boxes = 0;
        DocumentSchemes::initFileTypeTable(folder);
        // Points into the live table, so the changes below are made in place and
        // SaveConfiguration() finds them there.
        parserclass *html = findParser(DocumentSchemes::fileTypeTable(), vandrel::schemes::FindByName, 0, u"HTML");
        QVERIFY(html);
        html->extensions = QStringLiteral("htm,html,page");
        html->flags &= ~parserclass::Highlighting;
        html->delimiters = QStringLiteral("<>\"");
        html->description = QStringLiteral("Web pages");
        QVERIFY(SaveConfiguration());

        // Deleting the program object and making a new one plays the restart. From here on html
        // must not be used; the entry is looked up again.
        delete prgptr;
        new prgclass(prgptr);
        // Must come before the table is built, since the stored values are laid over the built-in
        // entries during the build.
        QVERIFY(LoadConfiguration());
        DocumentSchemes::initFileTypeTable(folder);
        const parserclass *again =
            findParser(DocumentSchemes::fileTypeTable(), vandrel::schemes::FindByName, 0, u"HTML");
        QVERIFY(again);
        QCOMPARE(again->extensions, QStringLiteral("htm,html,page"));
        QCOMPARE(again->flags & parserclass::Highlighting, 0u);
        QCOMPARE(again->delimiters, QStringLiteral("<>\""));
        QCOMPARE(again->description, QStringLiteral("Web pages"));
        // The type was not edited and has to come back from the built-in entry.
        QCOMPARE(again->fileType, 1);
        // The added extension must also work in a lookup, not just be stored as text.
        QCOMPARE(vandrel::schemes::findParserByExtension(DocumentSchemes::fileTypeTable(), u"page"), again);
        QCOMPARE(boxes, 0);
        saveFileTypeTable = nullptr;
    }
};

QTEST_MAIN(FileTypeTest)
#include "file_type_test.moc"
