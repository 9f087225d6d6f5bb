// The file-type table: which kinds of documents exist, which extensions
// belong to each, which scheme file colours them and which characters end a
// word in them. One entry is the colour scheme all syntax schemes draw from.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace vandrel::schemes {

class parserclass {
public:
    static constexpr uint32_t Highlighting = 0x1;
    static constexpr uint32_t LiveSpelling = 0x4;
    static constexpr uint32_t ColorScheme = 0x8;
    static constexpr uint32_t NoExtensionLookup = 0x10;
    static constexpr uint32_t InitialFlags = 0x7FFF0003;

    int fileType = 0;
    uint32_t flags = InitialFlags;
    QString description;
    QString name;
    QString extensions;
    QString schemeFilePath;
    QString schemeFile;
    QString delimiters = defaultDelimiters();

    // {}+-*()=,;><$[]^|' and a double quote.
    static QString defaultDelimiters();

    // A row of the options dialog's file-type list: column 1 the extensions
    // (when fileType is -1 or this entry's type), 2 the description, 3 "On" or
    // "Off" for highlighting; a null string otherwise.
    QString getListText(int column, int fileType) const;
    // True when the comma list holds ext (without regard to case; empty items
    // never match).
    bool hasExtension(QStringView ext) const;
    bool isColorScheme() const { return (flags & ColorScheme) != 0; }
};

// The table; the order of the entries is the order of every lookup.
using ParserList = std::vector<std::unique_ptr<parserclass>>;

// The key below HKEY_CURRENT_USER that holds one subkey per entry.
extern const char16_t FileTypesAndParsersKey[];

// Makes an entry and appends it. A null text leaves its field empty; null
// delimiters keep the default set. The scheme path is built from the program
// folder when schemeFile is given.
parserclass *addParser(ParserList *list, const QString &programFolder, const char16_t *description,
                       const char16_t *name, int fileType, const char16_t *extensions,
                       const char16_t *schemeFile, const char16_t *delimiters, uint32_t flagsToAdd);

// programFolder/ParserSchemes/color/ or .../syntax/ + file.
QString builtInSchemePath(const QString &programFolder, bool colorScheme, const QString &schemeFile);

// The 18 built-in entries, then the stored overlay under keyPath (the
// program's key when null). 0; -1 without a list; -2 when the registry step
// failed (the entries are still usable).
int initDefaultParsers(ParserList *list, const QString &programFolder, const char16_t *keyPath = nullptr);

enum FindHow { FindByName = 1, FindByFileType = 2 };
// The first entry in list order: how 1 compares names without regard to case
// (a null name never matches), how 2 file types; anything else finds nothing.
parserclass *findParser(const ParserList *list, int how, int fileType, const char16_t *name);
// The first entry outside the colour scheme and not marked 0x10 whose
// extension list holds ext (without a dot, any case); null when none does.
parserclass *findParserByExtension(const ParserList *list, QStringView ext);
// The same for the extension of a path (the text after the last "." of its
// file name); null for a name without one.
parserclass *findParserForPath(const ParserList *list, QStringView path);
// The name of the first entry from start on whose description equals
// description without regard to case; how 1 with a null description takes the
// first entry from start. Null (a null QString) when nothing matches.
QString findParserNameByDescription(const ParserList *list, int how, const char16_t *description, int start);

// The stored values of the entries already in the list (never adds or
// removes entries) and their saving; 0, -1 without a list, -2 when any key
// could not be opened or any value not read or written.
int loadParsersFromRegistry(ParserList *list, const char16_t *keyPath);
int saveParsersToRegistry(const ParserList *list, const char16_t *keyPath);
// keyPath + "\V9_COLOR_" or "\V9_SYNTAX_" + name.
QString parserKeyPath(const parserclass &entry, const char16_t *keyPath);

} // namespace vandrel::schemes
