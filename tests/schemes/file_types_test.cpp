// The file-type table: built-in entries, lookups, the stored overlay and the
// registration of scheme files with a document's collections.
#include "schemes/ParserErrors.h"
#include "schemes/SchemeCollection.h"
#include "schemes/TParserImpl.h"
#include "schemes/parserclass.h"
#include "test_env.h"

#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace vandrel::schemes;
using namespace vandrel::test;

namespace {

// The folder the built-in scheme paths are made from; tests that need other paths pass builtIns()
// a folder of their own.
QString programFolder()
{
    return QString::fromStdString(programDir().string());
}

// initDefaultParsers also reads stored values over the built-in ones and stores them on a first
// run, so anything a test writes with writeRaw() has to be written before this call. The check is
// EXPECT_EQ since ASSERT_EQ can't be used in a function that returns a value.
ParserList builtIns(const QString &folder = programFolder())
{
    ParserList list;
    EXPECT_EQ(initDefaultParsers(&list, folder), 0);
    return list;
}

// Each entry has a key of its own below FileTypesAndParsersKey, and the prefix keeps colour and
// syntax entries apart: u"HTML" gives the suffix \V9_SYNTAX_HTML, and u"default" with color set
// gives \V9_COLOR_default.
QString keyOf(const char16_t *name, bool color = false)
{
    return QString::fromUtf16(FileTypesAndParsersKey) + QString::fromUtf16(color ? u"\\V9_COLOR_" : u"\\V9_SYNTAX_") +
           QString::fromUtf16(name);
}

// Returns void because the ASSERT macros need it. A failed assertion leaves this helper only; the
// calling test records the failure and runs on.
void writeRaw(const QString &key, const QString &name, const vandrel::RegistryValue &value)
{
    vandrel::Registry r;
    ASSERT_EQ(r.openKey(key, true), vandrel::Registry::Result::Ok);
    ASSERT_EQ(r.writeValue(name, value), vandrel::Registry::Result::Ok);
    r.closeKey();
}

// An absent key and an absent value both come back as nullopt, so a caller can't tell them apart.
// A value stored as empty text is still a value.
std::optional<vandrel::RegistryValue> readRaw(const QString &key, const QString &name)
{
    vandrel::Registry r;
    if (r.openKeyReadOnly(key) != vandrel::Registry::Result::Ok)
        return std::nullopt;
    vandrel::RegistryValue v;
    if (r.readValue(name, v) != vandrel::Registry::Result::Ok)
        return std::nullopt;
    return v;
}

// The pointer leads into the entry's own string and holds only while the entry lives and its name
// is unchanged. A null entry gives "(none)", which is no entry's name, so a failed lookup shows up
// as a mismatch instead of a crash.
const char16_t *nameOf(const parserclass *entry)
{
    return entry ? reinterpret_cast<const char16_t *>(entry->name.utf16()) : u"(none)";
}

// A folder of this test's own (below the fresh home).
QString scratch(const char *name)
{
    const QString dir = qEnvironmentVariable("HOME") + u'/' + QString::fromLatin1(name);
    QDir().mkpath(dir);
    return dir;
}

// QFile::copy neither makes the target's folder nor replaces an existing file, hence the mkpath
// and the remove before it.
void copyFile(const QString &from, const QString &to)
{
    QDir().mkpath(QFileInfo(to).path());
    QFile::remove(to);
    ASSERT_TRUE(QFile::copy(from, to)) << from.toStdString();
}

// A QString can't be written to a std::ostream directly, so failure messages go through this.
std::string str(const QString &s)
{
    return s.toStdString();
}

} // namespace

// The order is part of the contract: where several entries could match, a lookup takes the first,
// and other tests here rely on positions such as 1 for HTML, 4 for PHP and 16 for TEXTFILE.
TEST(FileTypes, BuiltInEntriesInLookupOrder)
{
    const ParserList list = builtIns();
    const char16_t *names[] = {u"default", u"HTML",   u"JavaScript", u"VB",  u"PHP",  u"CSS",
                               u"C",       u"CPP",    u"DELPHI",     u"DFM", u"Lua",  u"Perl",
                               u"Python",  u"Rexx",   u"SQL",        u"TCL", u"TEXTFILE", u"XML"};
    // Fatal, because the loop below indexes names by the list's size and the checks after it reach
    // up to list[16].
    ASSERT_EQ(list.size(), std::size(names));
    for (std::size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(list[i]->name, QString::fromUtf16(names[i])) << i;

    // The one colour entry comes first. Its type is -1, and its low flag bits are 0xB where the
    // syntax entries checked below have 0x7.
    const parserclass &color = *list[0];
    EXPECT_EQ(color.fileType, -1);
    EXPECT_EQ(color.flags, 0x7FFF000Bu);
    EXPECT_EQ(color.schemeFilePath, programFolder() + "/ParserSchemes/color/default.xml");
    const parserclass &html = *list[1];
    EXPECT_EQ(html.flags, 0x7FFF0007u);
    EXPECT_EQ(html.schemeFilePath, programFolder() + "/ParserSchemes/syntax/HTML.xml");
    // The scheme file's name is separate from the entry's: DELPHI is read from Pascal.xml.
    EXPECT_EQ(list[8]->schemeFilePath, programFolder() + "/ParserSchemes/syntax/Pascal.xml");
    // PHP lists no extensions of its own; php belongs to HTML's list, which is why the extension
    // test expects HTML for "Php".
    EXPECT_EQ(list[4]->extensions, QString());
    const parserclass &text = *list[16];
    EXPECT_EQ(text.fileType, 8);
    EXPECT_EQ(text.flags, 0x7FFF0007u);
    // TEXTFILE has no scheme file, and its path stays empty instead of becoming the bare syntax
    // folder.
    EXPECT_TRUE(text.schemeFilePath.isEmpty());
    for (const auto &e : list) {
        EXPECT_EQ(e->delimiters, QStringLiteral("{}+-*()=,;><$[]^|'\"")) << str(e->name);
        EXPECT_EQ(e->delimiters.size(), 19);
    }
}

// An extension has to equal one whole item of an entry's comma-separated list, whatever its case.
// So "HPP" finds CPP, while "ht", a mere beginning of htm, and "htm,html", two items at once, find
// nothing.
TEST(FileTypes, ExtensionLookup)
{
    ParserList list = builtIns();
    struct Case {
        const char16_t *ext;
        const char16_t *expected; // scheme name, null for no entry
    } cases[] = {
        {u"htm", u"HTML"},       {u"HTML", u"HTML"},      {u"Php", u"HTML"},   {u"xhtml", u"HTML"},
        {u"js", u"JavaScript"},  {u"vbs", u"VB"},         {u"scss", u"CSS"},   {u"h", u"CPP"},
        {u"HPP", u"CPP"},        {u"pas", u"DELPHI"},     {u"cgi", u"Perl"},   {u"pyw", u"Python"},
        {u"py", nullptr},        {u"txt", u"TEXTFILE"},   {u"json", u"TEXTFILE"}, {u"xsl", u"XML"},
        {u"xml", u"XML"},        {u"", nullptr},          {u"xyz", nullptr},   {u"ht", nullptr},
        {u"htm,html", nullptr},  {u"default.xml", nullptr},
    };
    for (const Case &c : cases) {
        const parserclass *found = findParserByExtension(&list, QString::fromUtf16(c.ext));
        if (c.expected)
            EXPECT_EQ(QString::fromUtf16(nameOf(found)), QString::fromUtf16(c.expected)) << str(QString::fromUtf16(c.ext));
        else
            EXPECT_EQ(found, nullptr) << str(QString::fromUtf16(c.ext)) << " -> " << str(QString::fromUtf16(nameOf(found)));
    }

    // The extension is what follows the last dot of the file name alone: "archive.tar.sql" gives
    // sql, the dot in the folder "a.b" doesn't count, ".htaccess" gives htaccess, and "trailing."
    // gives an empty extension that matches nothing.
    struct PathCase {
        const char *path;
        const char16_t *expected;
    } paths[] = {
        {"/site/index.HTML", u"HTML"},  {"/site/a.b/readme", nullptr}, {"/site/.htaccess", u"TEXTFILE"},
        {"/site/archive.tar.sql", u"SQL"}, {"/site/noext", nullptr},     {"/site/trailing.", nullptr},
    };
    for (const PathCase &c : paths) {
        const parserclass *found = findParserForPath(&list, QString::fromUtf8(c.path));
        if (c.expected)
            EXPECT_EQ(QString::fromUtf16(nameOf(found)), QString::fromUtf16(c.expected)) << c.path;
        else
            EXPECT_EQ(found, nullptr) << c.path;
    }

    // An entry marked 0x10 takes no part; the next entry listing the
    // extension wins. Empty items of a list never match.
    list[1]->flags |= parserclass::NoExtensionLookup;
    // PHP comes after HTML, so it can win php only now that HTML is left out. The doubled comma
    // makes an empty item, which the lookup of an empty extension below must not hit.
    list[4]->extensions = QStringLiteral("php,,phtml");
    EXPECT_EQ(QString::fromUtf16(nameOf(findParserByExtension(&list, u"php"))), QStringLiteral("PHP"));
    // No other entry lists htm, so leaving HTML out leaves the extension without a type.
    EXPECT_EQ(findParserByExtension(&list, u"htm"), nullptr);
    EXPECT_EQ(findParserByExtension(&list, u""), nullptr);
    EXPECT_EQ(findParserByExtension(nullptr, u"htm"), nullptr);
}

// The second argument selects what is compared, and the argument not needed for it is ignored.
// Names match in any case; a null name, an unknown kind such as 3 and a null list all give null.
TEST(FileTypes, LookupsByNameTypeAndDescription)
{
    const ParserList list = builtIns();
    EXPECT_EQ(findParser(&list, FindByName, 0, u"html"), list[1].get());
    EXPECT_EQ(findParser(&list, FindByName, 0, u"Default"), list[0].get());
    EXPECT_EQ(findParser(&list, FindByName, 0, nullptr), nullptr);
    EXPECT_EQ(findParser(&list, FindByName, 0, u"Ruby"), nullptr);
    EXPECT_EQ(findParser(&list, FindByFileType, 7, nullptr), nullptr);
    EXPECT_EQ(findParser(&list, FindByFileType, 22, nullptr), list[17].get());
    EXPECT_EQ(findParser(&list, FindByFileType, -1, nullptr), list[0].get());
    EXPECT_EQ(findParser(&list, 3, 1, u"HTML"), nullptr);
    EXPECT_EQ(findParser(nullptr, FindByFileType, 1, nullptr), nullptr);

    // The last argument is the index the search starts from. HTML sits at 1, so starting at 2
    // misses it, while -5 counts as the beginning.
    EXPECT_EQ(findParserNameByDescription(&list, 1, u"text file", 0), QStringLiteral("TEXTFILE"));
    EXPECT_EQ(findParserNameByDescription(&list, 1, u"HTML", 2), QString());
    EXPECT_EQ(findParserNameByDescription(&list, 1, u"HTML", -5), QStringLiteral("HTML"));
    // Without a description the index itself picks the entry: 4 is PHP, and 18 is one past the
    // last of the 18 entries and gives a null string.
    EXPECT_EQ(findParserNameByDescription(&list, 1, nullptr, 4), QStringLiteral("PHP"));
    EXPECT_TRUE(findParserNameByDescription(&list, 1, nullptr, 18).isNull());
    EXPECT_TRUE(findParserNameByDescription(&list, 2, u"HTML", 0).isNull());
}

TEST(FileTypes, ListTextColumns)
{
    ParserList list = builtIns();
    parserclass &html = *list[1];
    // The second argument matters for column 1 only: the extensions are given for -1 or for HTML's
    // own type, 1, and a null string for another type such as 5. Columns 2 and 3 answer for 5 just
    // the same.
    EXPECT_TRUE(html.getListText(1, 5).isNull());
    EXPECT_EQ(html.getListText(1, -1), html.extensions);
    EXPECT_EQ(html.getListText(1, 1), html.extensions);
    EXPECT_EQ(html.getListText(2, 5), QStringLiteral("HTML"));
    EXPECT_EQ(html.getListText(3, 5), QStringLiteral("On"));
    html.flags &= ~parserclass::Highlighting;
    // Column 3 is worked out from the Highlighting bit at each call, so it follows a changed flag
    // at once.
    EXPECT_EQ(html.getListText(3, 5), QStringLiteral("Off"));
    EXPECT_TRUE(html.getListText(0, -1).isNull());
    EXPECT_TRUE(html.getListText(4, -1).isNull());
}

TEST(FileTypes, FirstRunStoresBuiltInValuesWithoutSchemePath)
{
    // A key for a type that is not built in is left alone and adds nothing.
    writeRaw(keyOf(u"Ruby"), QStringLiteral("FileExtensions"), vandrel::RegistryValue::fromText(u"rb"));
    // This call does the storing as well as the building, so the keys read below exist only after
    // it.
    const ParserList list = builtIns();
    ASSERT_EQ(list.size(), 18u);
    EXPECT_EQ(findParserByExtension(&list, u"rb"), nullptr);

    for (const auto &e : list) {
        const QString key = keyOf(nameOf(e.get()), e->isColorScheme());
        SCOPED_TRACE(str(key));
        const auto flags = readRaw(key, QStringLiteral("ParserFlags"));
        ASSERT_TRUE(flags.has_value());
        EXPECT_EQ(flags->toNumber32(), std::optional<uint32_t>(e->flags));
        const auto type = readRaw(key, QStringLiteral("FileType"));
        ASSERT_TRUE(type.has_value());
        // The type is stored as an unsigned 32-bit number, so the colour entry's -1 is kept as
        // 0xFFFFFFFF and has to be cast back to compare.
        EXPECT_EQ(type->toNumber32(), std::optional<uint32_t>(uint32_t(e->fileType)));
        for (auto [name, value] : {std::pair{"Delimiters", e->delimiters}, std::pair{"Description", e->description},
                                   std::pair{"FileExtensions", e->extensions}}) {
            const auto stored = readRaw(key, QString::fromLatin1(name));
            // Empty text is stored too, as for PHP's extensions, so a value must be there for
            // every entry, even one with nothing to say.
            ASSERT_TRUE(stored.has_value()) << name;
            EXPECT_TRUE(stored->isText()) << name;
            EXPECT_EQ(stored->toText(), value) << name;
        }
        // Leaving the path out keeps the built-in paths tied to the program folder of the day; a
        // stored path to an existing file would be used in its place.
        EXPECT_FALSE(readRaw(key, QStringLiteral("SchemeFileV150")).has_value());
    }
    EXPECT_EQ(readRaw(keyOf(u"default", true), QStringLiteral("FileType"))->toNumber32(),
              std::optional<uint32_t>(0xFFFFFFFFu));
}

TEST(FileTypes, SavedTableReadsBackTheSame)
{
    // The copy has to be a real file: a stored scheme path that leads to no file is dropped for
    // the built-in one when the table is read back.
    const QString own = scratch("own") + QStringLiteral("/MyHTML.xml");
    copyFile(programFolder() + "/ParserSchemes/syntax/HTML.xml", own);

    ParserList edited = builtIns();
    parserclass &html = *findParser(&edited, FindByName, 0, u"HTML");
    html.extensions = QStringLiteral("htm,html,hta");
    html.flags &= ~parserclass::Highlighting;
    html.delimiters = QStringLiteral("<>\"'");
    html.description = QStringLiteral("HTML pages");
    html.schemeFilePath = own;
    findParser(&edited, FindByName, 0, u"PHP")->extensions = QStringLiteral("phtml");
    findParser(&edited, FindByName, 0, u"Lua")->fileType = 40;
    findParser(&edited, FindByName, 0, u"default")->flags |= 0x00100000u; // a bit without meaning here
    // Saving writes the whole table to the key that builtIns() reads from, so the reloads below
    // see these edits laid over the built-in entries.
    ASSERT_EQ(saveParsersToRegistry(&edited, FileTypesAndParsersKey), 0);

    // The same program folder and a moved one: a stored scheme path that
    // exists is used as stored, the built-in paths follow the folder.
    for (const QString &folder : {programFolder(), scratch("moved")}) {
        SCOPED_TRACE(str(folder));
        const ParserList reloaded = builtIns(folder);
        ASSERT_EQ(reloaded.size(), edited.size());
        for (std::size_t i = 0; i < edited.size(); ++i) {
            const parserclass &a = *edited[i];
            const parserclass &b = *reloaded[i];
            SCOPED_TRACE(str(a.name));
            EXPECT_EQ(b.fileType, a.fileType);
            EXPECT_EQ(b.flags, a.flags);
            EXPECT_EQ(b.description, a.description);
            EXPECT_EQ(b.name, a.name);
            EXPECT_EQ(b.extensions, a.extensions);
            EXPECT_EQ(b.delimiters, a.delimiters);
            EXPECT_EQ(b.schemeFile, a.schemeFile);
            // With the moved folder the built-in paths differ from those in edited, so they are
            // compared only for the program folder. HTML is compared both times, since its path
            // was stored and its file exists; the addresses tell which entry it is.
            if (folder == programFolder() || &a == &html) {
                EXPECT_EQ(b.schemeFilePath, a.schemeFilePath);
            }
        }
        EXPECT_EQ(QString::fromUtf16(nameOf(findParserByExtension(&reloaded, u"hta"))), QStringLiteral("HTML"));
        EXPECT_EQ(QString::fromUtf16(nameOf(findParserByExtension(&reloaded, u"phtml"))), QStringLiteral("PHP"));
    }
    // Unlike the first run, an explicit save writes a path for TEXTFILE too, as empty text.
    EXPECT_EQ(readRaw(keyOf(u"TEXTFILE"), QStringLiteral("SchemeFileV150"))->toText(), QString());
}

TEST(FileTypes, BadStoredValuesFallBackToBuiltIns)
{
    using vandrel::RegistryValue;
    // Values of the wrong type, numbers stored as text, an id of the user's
    // choosing, an empty extension list and a scheme path to no file.
    writeRaw(keyOf(u"HTML"), QStringLiteral("ParserFlags"), RegistryValue::fromBinary("\x01\x02"));
    writeRaw(keyOf(u"HTML"), QStringLiteral("Description"), RegistryValue::fromNumber32(7));
    // A number kept as text is accepted, in hexadecimal as well, and replaces the flags whole: SQL
    // ends up with 0x5 and none of the high bits the built-in flags carry.
    writeRaw(keyOf(u"SQL"), QStringLiteral("ParserFlags"), RegistryValue::fromText(u"0x5"));
    writeRaw(keyOf(u"TCL"), QStringLiteral("ParserFlags"), RegistryValue::fromText(u"lots"));
    writeRaw(keyOf(u"CSS"), QStringLiteral("FileType"), RegistryValue::fromNumber32(99));
    writeRaw(keyOf(u"C"), QStringLiteral("FileType"), RegistryValue::fromText(u"1"));
    writeRaw(keyOf(u"JavaScript"), QStringLiteral("FileExtensions"), RegistryValue::fromText(u""));
    writeRaw(keyOf(u"Lua"), QStringLiteral("SchemeFileV150"), RegistryValue::fromText(u"/nowhere/Lua.xml"));
    writeRaw(keyOf(u"Perl"), QStringLiteral("SchemeFileV150"), RegistryValue::fromText(u""));
    writeRaw(keyOf(u"Rexx"), QStringLiteral("SchemeFileV150"), RegistryValue::fromNumber32(3));
    // This path exists but is a folder, so checking for mere existence would wrongly accept it.
    writeRaw(keyOf(u"XML"), QStringLiteral("SchemeFileV150"), RegistryValue::fromText(programFolder() + "/ParserSchemes"));

    const ParserList list = builtIns();
    ASSERT_EQ(list.size(), 18u);
    const auto entry = [&](const char16_t *name) { return findParser(&list, FindByName, 0, name); };
    EXPECT_EQ(entry(u"HTML")->flags, 0x7FFF0007u);
    EXPECT_EQ(entry(u"HTML")->description, QStringLiteral("HTML"));
    EXPECT_EQ(entry(u"SQL")->flags, 0x5u);
    EXPECT_EQ(entry(u"TCL")->flags, 0x7FFF0003u);
    // A stored id is the entry's id; one stored as text reads as a number.
    EXPECT_EQ(entry(u"CSS")->fileType, 99);
    EXPECT_EQ(findParser(&list, FindByFileType, 99, nullptr), entry(u"CSS"));
    EXPECT_EQ(findParser(&list, FindByFileType, 11, nullptr), nullptr);
    EXPECT_EQ(entry(u"C")->fileType, 1);
    // C now has type 1 as well. Types need not be unique, and HTML still answers because it comes
    // earlier in the list.
    EXPECT_EQ(findParser(&list, FindByFileType, 1, nullptr), entry(u"HTML"));
    // An emptied list is the user's choice: nothing maps to the type.
    EXPECT_EQ(entry(u"JavaScript")->extensions, QString());
    EXPECT_EQ(findParserByExtension(&list, u"js"), nullptr);
    // Four kinds of unusable path, namely a missing file, empty text, a number and a folder, all
    // end in the built-in path.
    for (const char16_t *name : {u"Lua", u"Perl", u"Rexx", u"XML"})
        EXPECT_EQ(entry(name)->schemeFilePath,
                  builtInSchemePath(programFolder(), false, entry(name)->schemeFile))
            << str(QString::fromUtf16(name));
}

TEST(FileTypes, EveryShippedSchemeRegistersAndLoads)
{
    const ParserList list = builtIns();
    for (const auto &e : list) {
        if (!e->schemeFile.isEmpty()) {
            EXPECT_TRUE(QFileInfo(e->schemeFilePath).isFile()) << str(e->schemeFilePath);
        }
    }

    SchemeCollections document;
    int messages = 0;
    EXPECT_EQ(loadSchemesIntoDocument(&list, &document, [&](const SchemeLoadMessage &) { ++messages; }), 0);
    EXPECT_EQ(messages, 0);
    EXPECT_EQ(document.colorSchemes.count(), 1);
    // Of the 18 entries one is the colour scheme and TEXTFILE has no scheme file, which leaves 16
    // syntax schemes.
    EXPECT_EQ(document.syntaxSchemes.count(), 16);
    EXPECT_EQ(document.syntaxSchemes.find(QStringLiteral("TEXTFILE")), nullptr);

    for (const auto &e : list) {
        if (e->schemeFile.isEmpty() || e->isColorScheme())
            continue;
        // A new parser for each entry, so that nothing loaded for one scheme can help or hide a
        // failure in the next. The loaders have to be set before LoadSchemeDoc, which asks them
        // for schemes by name.
        TParserImpl parser;
        parser.SetSchemeLoaders(document.syntaxLoader(), document.colorLoader());
        try {
            parser.LoadSchemeDoc(e->name, QStringLiteral("default"));
        } catch (const std::exception &ex) {
            // Caught here so that one broken scheme is reported by name and the loop still tries
            // the others.
            ADD_FAILURE() << str(e->name) << ": " << ex.what();
        }
        EXPECT_TRUE(parser.SchemeLoaded()) << str(e->name);
    }

    // A name the document does not hold.
    const SchemeLoader syntax = document.syntaxLoader();
    // Written out instead of using EXPECT_THROW because the message is checked too; it has to name
    // the scheme that was asked for.
    try {
        syntax(QStringLiteral("Ruby"));
        ADD_FAILURE() << "no error for an unknown scheme";
    } catch (const ELMDEditDocumentError &ex) {
        EXPECT_STREQ(ex.what(), "Can't find syntax scheme by name: Ruby");
    }
    EXPECT_THROW(document.colorLoader()(QStringLiteral("night")), ELMDEditDocumentError);
}

TEST(FileTypes, MissingSchemeShowsMessageAndStopsRegistration)
{
    // A program folder holding only the colour scheme.
    const QString folder = scratch("partial");
    copyFile(programFolder() + "/ParserSchemes/color/default.xml", folder + "/ParserSchemes/color/default.xml");
    const ParserList list = builtIns(folder);

    SchemeCollections document;
    std::vector<SchemeLoadMessage> shown;
    const auto show = [&](const SchemeLoadMessage &m) { shown.push_back(m); };
    // Entries are registered in list order: the colour scheme succeeds, HTML as the second entry
    // fails with -2, and the rest are not tried. That is why exactly one message is shown although
    // no syntax file exists in this folder.
    EXPECT_EQ(loadSchemesIntoDocument(&list, &document, show), -2);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, QStringLiteral("Vandrel: Could Not Load Scheme"));
    EXPECT_EQ(shown[0].instruction, QStringLiteral("Can't load scheme."));
    EXPECT_EQ(shown[0].text, QStringLiteral("Could not load the editor parser syntax scheme for HTML."));
    EXPECT_EQ(shown[0].footer, QStringLiteral("File: ") + folder + "/ParserSchemes/syntax/HTML.xml");
    EXPECT_EQ(document.colorSchemes.count(), 1);
    EXPECT_EQ(document.syntaxSchemes.count(), 0);

    // One entry at a time: no scheme file, no document, a colour entry
    // without a description.
    EXPECT_EQ(loadSchemeIntoDocument(&document, findParser(&list, FindByName, 0, u"TEXTFILE"), show), 1);
    EXPECT_EQ(loadSchemeIntoDocument(nullptr, list[0].get(), show), -1);
    EXPECT_EQ(loadSchemeIntoDocument(&document, nullptr, show), -1);
    // A copy, so the description and path can be changed while the list stays as it was.
    parserclass color = *list[0];
    color.description.clear();
    color.schemeFilePath = folder + "/ParserSchemes/color/missing.xml";
    // A colour scheme that can't be loaded gives -3, where a syntax scheme gave -2 above.
    EXPECT_EQ(loadSchemeIntoDocument(&document, &color, show), -3);
    ASSERT_EQ(shown.size(), 2u);
    // With an empty description the sentence ends after "scheme" instead of naming an entry with
    // "for".
    EXPECT_EQ(shown[1].text, QStringLiteral("Could not load the editor parser color scheme."));
    EXPECT_EQ(document.colorSchemes.count(), 1);
    // Without a handler nothing is shown and the result is the same.
    EXPECT_EQ(loadSchemeIntoDocument(&document, &color), -3);
    EXPECT_EQ(loadSchemesIntoDocument(nullptr, &document), -1);
}

TEST(FileTypes, MissingListIsRefused)
{
    EXPECT_EQ(initDefaultParsers(nullptr, programFolder()), -1);
    EXPECT_EQ(loadParsersFromRegistry(nullptr, FileTypesAndParsersKey), -1);
    EXPECT_EQ(saveParsersToRegistry(nullptr, FileTypesAndParsersKey), -1);
    EXPECT_EQ(addParser(nullptr, programFolder(), u"X", u"X", 1, nullptr, nullptr, nullptr, 0), nullptr);

    ParserList list;
    // Null texts become empty strings. The given flags are added to a fixed base, 0x7FFF0003 with
    // 0x10 making 0x7FFF0013, and the path is put together from the folder, the syntax subfolder
    // and the file name.
    const parserclass *e = addParser(&list, QStringLiteral("/p"), nullptr, u"X", 5, nullptr, u"x.xml", u";", 0x10);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->description, QString());
    EXPECT_EQ(e->delimiters, QStringLiteral(";"));
    EXPECT_EQ(e->flags, 0x7FFF0013u);
    EXPECT_EQ(e->schemeFilePath, QStringLiteral("/p/ParserSchemes/syntax/x.xml"));
}
