/*
 * Builds the list of syntax and colour scheme entries from a built-in table, then overlays each
 * entry with values from its own registry key under HKEY_CURRENT_USER. The list owns the entries,
 * and the lookups hand out raw pointers into it, the first match in list order winning. Saving
 * writes the current values to the same key layout that loading reads. List functions accept a
 * null list and report it as null, an empty string or -1.
 */
#include "schemes/parserclass.h"

#include "foundation/QVRegistryExW.h"
#include "foundation/StrStoreW.h"

#include <QFileInfo>

namespace vandrel::schemes {

const char16_t FileTypesAndParsersKey[] = u"Software\\Orvane\\Vandrel Lite v6\\FileTypesAndParsers";

namespace {

// A null schemeFile marks an entry without a scheme file, such as the text one. An empty
// extensions string, as PHP has, never matches an extension lookup; in this table "php" belongs to
// the HTML entry.
struct BuiltInEntry {
    const char16_t *description;
    const char16_t *name;
    int fileType;
    const char16_t *extensions;
    const char16_t *schemeFile;
    uint32_t flagsToAdd;
};

// In lookup order.
constexpr BuiltInEntry builtInEntries[] = {
    {u"Default Color Scheme", u"default", -1, nullptr, u"default.xml", parserclass::ColorScheme},
    {u"HTML", u"HTML", 1,
     u"htm,html,shtm,shtml,asa,asp,aspx,cfm,cfml,dwt,inc,jsp,php,php3,php4,rt,sgml,sgm,smi,smil,tpl,vtm,vtml,wml,"
     u"xhtml",
     u"HTML.xml", parserclass::LiveSpelling},
    {u"JavaScript", u"JavaScript", 13, u"js", u"JavaScript.xml", 0},
    {u"VBScript", u"VB", 6, u"vb,vbs", u"VB.xml", 0},
    {u"PHP", u"PHP", 33, u"", u"PHP.xml", 0},
    {u"CSS", u"CSS", 11, u"css,less,scss", u"CSS.xml", 0},
    {u"C", u"C", 2, u"c", u"C.xml", 0},
    {u"C++", u"CPP", 34, u"cpp,h,hpp", u"CPP.xml", 0},
    {u"Delphi", u"DELPHI", 3, u"pas", u"Pascal.xml", 0},
    {u"DFM Files", u"DFM", 25, u"dfm", u"DFM.xml", 0},
    {u"Lua", u"Lua", 35, u"lua", u"Lua.xml", 0},
    {u"Perl", u"Perl", 4, u"perl,pl,pls,plx,pm,cgi", u"Perl.xml", 0},
    {u"Python", u"Python", 16, u"pw,pyw", u"Python.xml", 0},
    {u"Rexx", u"Rexx", 36, u"rex", u"Rexx.xml", 0},
    {u"SQL", u"SQL", 9, u"sql", u"SQL.xml", 0},
    {u"Tcl/Tk", u"TCL", 29, u"tcl,tk", u"TCL.xml", 0},
    {u"Text File", u"TEXTFILE", 8, u"txt,bak,bat,cmd,val,appcache,json,htaccess", nullptr, parserclass::LiveSpelling},
    {u"XML", u"XML", 22, u"xml,xsd,xsl", u"xml.xml", 0},
};

QString fromText(const char16_t *text)
{
    return text ? QString::fromUtf16(text) : QString();
}

// Returns an owned copy, so callers must keep it in a local for as long as they use its c_str().
const std::u16string keyOrDefault(const char16_t *keyPath)
{
    return keyPath ? std::u16string(keyPath) : std::u16string(FileTypesAndParsersKey);
}

// The pointer borrows the QString's buffer and is valid only while that string lives unchanged.
const char16_t *u16(const QString &s)
{
    return reinterpret_cast<const char16_t *>(s.utf16());
}

} // namespace

QString parserclass::defaultDelimiters()
{
    return QStringLiteral("{}+-*()=,;><$[]^|'\"");
}

QString parserclass::getListText(int column, int type) const
{
    switch (column) {
    case 1:
        // Type -1 acts as a wildcard; any other type shows the extensions only on the entry with
        // that file type.
        return (type == -1 || type == fileType) ? extensions : QString();
    case 2:
        return description;
    case 3:
        return (flags & Highlighting) ? QStringLiteral("On") : QStringLiteral("Off");
    default:
        return QString();
    }
}

// Compares whole comma-separated items without regard to case, so "PHP" matches "php" but not
// "php3". The extension comes without its dot, and items aren't trimmed, so a space after a comma
// becomes part of the item.
bool parserclass::hasExtension(QStringView ext) const
{
    if (ext.isEmpty())
        return false;
    for (QStringView item : QStringView(extensions).tokenize(u',')) {
        if (!item.isEmpty() && item.compare(ext, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString builtInSchemePath(const QString &programFolder, bool colorScheme, const QString &schemeFile)
{
    return programFolder + QStringLiteral("/ParserSchemes/") +
           (colorScheme ? QStringLiteral("color/") : QStringLiteral("syntax/")) + schemeFile;
}

// Appends without checking for duplicates. The returned pointer belongs to the list and holds
// until that entry is removed; adding more entries moves the owning pointer, not the object.
parserclass *addParser(ParserList *list, const QString &programFolder, const char16_t *description,
                       const char16_t *name, int fileType, const char16_t *extensions,
                       const char16_t *schemeFile, const char16_t *delimiters, uint32_t flagsToAdd)
{
    if (!list)
        return nullptr;
    auto entry = std::make_unique<parserclass>();
    entry->fileType = fileType;
    entry->description = fromText(description);
    entry->name = fromText(name);
    entry->extensions = fromText(extensions);
    entry->schemeFile = fromText(schemeFile);
    if (delimiters)
        entry->delimiters = QString::fromUtf16(delimiters);
    // Must come before the path is built, since isColorScheme() decides the folder: HTML.xml goes
    // under ParserSchemes/syntax/, default.xml under ParserSchemes/color/.
    entry->flags |= flagsToAdd;
    if (!entry->schemeFile.isEmpty())
        entry->schemeFilePath = builtInSchemePath(programFolder, entry->isColorScheme(), entry->schemeFile);
    list->push_back(std::move(entry));
    return list->back().get();
}

// Entries are added first because loading only visits those already in the list. The list isn't
// cleared, so a second call adds the built-ins again. On -2 the list is still filled; only some
// registry access failed.
int initDefaultParsers(ParserList *list, const QString &programFolder, const char16_t *keyPath)
{
    if (!list)
        return -1;
    for (const BuiltInEntry &e : builtInEntries)
        addParser(list, programFolder, e.description, e.name, e.fileType, e.extensions, e.schemeFile, nullptr,
                  e.flagsToAdd);
    const std::u16string key = keyOrDefault(keyPath);
    return loadParsersFromRegistry(list, key.c_str()) == 0 ? 0 : -2;
}

parserclass *findParser(const ParserList *list, int how, int fileType, const char16_t *name)
{
    if (!list)
        return nullptr;
    // Without this check a null name would turn into an empty string and match an entry whose name
    // is empty.
    if (how == FindByName && !name)
        return nullptr;
    const QString wanted = fromText(name);
    for (const auto &entry : *list) {
        if (!entry)
            continue;
        if (how == FindByName && entry->name.compare(wanted, Qt::CaseInsensitive) == 0)
            return entry.get();
        if (how == FindByFileType && entry->fileType == fileType)
            return entry.get();
    }
    return nullptr;
}

parserclass *findParserByExtension(const ParserList *list, QStringView ext)
{
    if (!list || ext.isEmpty())
        return nullptr;
    for (const auto &entry : *list) {
        // Colour schemes and entries flagged NoExtensionLookup are skipped even when their
        // extensions match; they can still be found through findParser.
        if (entry && !(entry->flags & (parserclass::NoExtensionLookup | parserclass::ColorScheme)) &&
            entry->hasExtension(ext))
            return entry.get();
    }
    return nullptr;
}

parserclass *findParserForPath(const ParserList *list, QStringView path)
{
    // Cutting at the last slash keeps dots in folder names out: "a.b/readme" has no extension and
    // gives null. Without a slash the index is -1, so mid(0) takes the whole path. ".htaccess"
    // yields "htaccess", which the built-in text entry lists.
    const qsizetype slash = path.lastIndexOf(u'/');
    const QStringView fileName = path.mid(slash + 1);
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0)
        return nullptr;
    return findParserByExtension(list, fileName.mid(dot + 1));
}

// Searches from index start onwards and works only with how equal to 1. A null description matches
// the first non-null entry there, so a caller can step through names by index.
QString findParserNameByDescription(const ParserList *list, int how, const char16_t *description, int start)
{
    if (!list || how != 1)
        return QString();
    if (start < 0)
        start = 0;
    const QString wanted = fromText(description);
    for (std::size_t i = std::size_t(start); i < list->size(); ++i) {
        const parserclass *entry = (*list)[i].get();
        if (!entry)
            continue;
        if (!description || entry->description.compare(wanted, Qt::CaseInsensitive) == 0)
            return entry->name;
    }
    return QString();
}

// The key depends on both the name and the colour flag, so a colour and a syntax entry of the same
// name stay apart. The HTML entry uses the subkey V9_SYNTAX_HTML. keyPath must already be resolved
// by keyOrDefault.
QString parserKeyPath(const parserclass &entry, const char16_t *keyPath)
{
    return QString::fromUtf16(keyPath) +
           (entry.isColorScheme() ? QStringLiteral("\\V9_COLOR_") : QStringLiteral("\\V9_SYNTAX_")) + entry.name;
}

// One failure doesn't stop the loop: an entry whose key can't be opened keeps its values, the
// others are still read, and the result is -2.
int loadParsersFromRegistry(ParserList *list, const char16_t *keyPath)
{
    if (!list)
        return -1;
    const std::u16string key = keyOrDefault(keyPath);
    QVRegistryExW reg(false);
    reg.reset(false);
    reg.registry->setRootKey(HKEY_CURRENT_USER);
    constexpr int writeBack = 1;
    bool failed = false;
    for (const auto &entryPtr : *list) {
        parserclass *entry = entryPtr.get();
        if (!entry)
            continue;
        const QString path = parserKeyPath(*entry, key.c_str());
        if (!reg.openKey(u16(path), true)) {
            failed = true;
            continue;
        }
        // The local starts with the entry's current value and is copied back after the read; the
        // values below follow the same pattern.
        unsigned flags = entry->flags;
        if (!reg.readUnsigned(u"ParserFlags", flags, writeBack))
            failed = true;
        entry->flags = flags;
        // Stored as an unsigned word: the colour entry's -1 is 0xFFFFFFFF.
        unsigned fileType = unsigned(entry->fileType);
        if (!reg.readUnsigned(u"FileType", fileType, writeBack))
            failed = true;
        entry->fileType = int(fileType);
        StrStoreW text(entry->delimiters);
        if (!reg.readString(u"Delimiters", text, writeBack))
            failed = true;
        entry->delimiters = text.toQString();
        text = StrStoreW(entry->description);
        if (!reg.readString(u"Description", text, writeBack))
            failed = true;
        entry->description = text.toQString();
        text = StrStoreW(entry->extensions);
        if (!reg.readString(u"FileExtensions", text, writeBack))
            failed = true;
        entry->extensions = text.toQString();
        // A stored scheme path replaces the built-in one only when that file
        // exists: a moved or removed install keeps highlighting.
        StrStoreW stored;
        // Passes 0 instead of writeBack and ignores the result, so a missing path doesn't turn the
        // load into a failure.
        reg.readString(u"SchemeFileV150", stored, 0);
        const QString storedPath = stored.toQString();
        if (!storedPath.isEmpty() && QFileInfo(storedPath).isFile())
            entry->schemeFilePath = storedPath;
        reg.closeKey();
    }
    reg.close();
    return failed ? -2 : 0;
}

int saveParsersToRegistry(const ParserList *list, const char16_t *keyPath)
{
    if (!list)
        return -1;
    const std::u16string key = keyOrDefault(keyPath);
    QVRegistryExW reg(false);
    reg.reset(false);
    reg.registry->setRootKey(HKEY_CURRENT_USER);
    bool failed = false;
    for (const auto &entryPtr : *list) {
        const parserclass *entry = entryPtr.get();
        if (!entry)
            continue;
        // The temporary path string lives until the end of this full expression, so the pointer
        // from u16() is valid throughout openKey.
        if (!reg.openKey(u16(parserKeyPath(*entry, key.c_str())), true)) {
            failed = true;
            continue;
        }
        // The |= form runs every write even after an earlier one failed, where || would skip the
        // rest.
        failed |= !reg.writeInteger(u"ParserFlags", int(entry->flags));
        failed |= !reg.writeInteger(u"FileType", entry->fileType);
        failed |= !reg.writeString(u"Delimiters", entry->delimiters);
        failed |= !reg.writeString(u"Description", entry->description);
        failed |= !reg.writeString(u"FileExtensions", entry->extensions);
        // Stores the full path in use, not the bare file name, because loading tests this value as
        // a file before adopting it.
        failed |= !reg.writeString(u"SchemeFileV150", entry->schemeFilePath);
        reg.closeKey();
    }
    reg.close();
    return failed ? -2 : 0;
}

} // namespace vandrel::schemes
