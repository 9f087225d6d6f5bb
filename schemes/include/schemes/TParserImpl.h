// The scheme parser: loads a colour document and a syntax document into a
// compiled model, tokenizes lines on demand, keeps fold regions, and throws
// away only what an edit invalidated.
#pragma once

#include "schemes/ParserTextSource.h"
#include "schemes/TTokenLine.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace vandrel::schemes {

class ParserCore;

// name -> scheme text; raises (any exception) when there is none.
using SchemeLoader = std::function<QByteArray(const QString &name)>;

// One token of a line as the editor sees it.
using TokenHandler = std::function<void(int start, int count, int tokenId, const TLMDEditAttributes &)>;

// A fold region: start line and end line (-1 while still open).
struct FoldRegion {
    int startLine = -1;
    int endLine = -1;
    int depth = 0; // 1 for a top-level region
};

class TParserImpl {
public:
    TParserImpl(int tokenCacheLines = 201, int contextSaveInterval = 50);
    ~TParserImpl();
    TParserImpl(const TParserImpl &) = delete;
    TParserImpl &operator=(const TParserImpl &) = delete;

    // Loading
    void LoadSchemeDoc(const QString &syntaxName, const QString &colorName);
    void UnloadSchemes();
    void SetSchemeLoaders(SchemeLoader syntaxLoader, SchemeLoader colorLoader);
    // Takes the schemes another parser loaded (made the same way, on any
    // thread): this parser keeps its text, loaders, folders and line-length
    // limit and parses again from the top; the other is left unloaded.
    void TakeSchemes(TParserImpl &loaded);
    void SetSchemesDir(const QString &dir);
    void SetAttrsDir(const QString &dir);
    QString SchemesDir() const;
    QString AttrsDir() const;
    bool SchemeLoaded() const;
    std::vector<int> GetAllTokenIDs(const QString &tokenName) const;
    QString TokenName(int tokenId) const;
    int TokenCount() const;

    // Document and parsing
    void SetDocument(ParserTextSource *source);
    ParserTextSource *Document() const;
    void SetMaxLineLengthToParse(int value);
    int MaxLineLengthToParse() const;
    const TTokenLine &GetParsedLine(int line);
    void MarkTokens(int line, const TokenHandler &handler);
    void EnsureLineParsed(int line);
    // Parses the lines first..last at once (those not kept already), as a
    // view about to show them wants: reading them line by line afterwards
    // parses nothing, and the parse does not run on past them.
    void ParseRange(int first, int last);
    void InvalidateFrom(int line);
    // Only the text of this line changed: no line break came or went. The
    // next parse starts with the line alone and goes on only when the line
    // ends in another state than before. May be told before an insertion
    // whose text is not known yet: when the document has another number of
    // lines at the next parse than when told, the parse starts again from
    // the line instead.
    void LineChanged(int line);
    void Refresh() { InvalidateFrom(0); }
    int LastValidLine() const;

    // Folding
    bool IsFoldStart(int line);
    bool IsFoldEnd(int line);
    int GetFoldStart(int line);
    int GetFoldEnd(int line);
    int GetParentLine(int line);
    // Number of fold regions (started on an earlier line) that cover the
    // line, counting open regions as running to the parse frontier; and
    // whether a region starts on it. Parses nothing.
    int FoldDepth(int line) const;
    // FoldDepth of every line first..last (depths[i] for line first + i),
    // worked out in one walk: cheaper than asking line by line. A startFlag
    // is added to the depth of each line where KnownFoldStart holds.
    void FoldDepths(int first, int last, std::vector<int> &depths, int startFlag = 0) const;
    bool KnownFoldStart(int line) const;
    // Earliest line whose fold answers changed since the last call (INT_MAX
    // when none); the lexer re-sends fold levels from there.
    int TakeFoldDirtyLine();
    // All regions known so far, in tree order (for tests).
    std::vector<FoldRegion> Regions() const;

private:
    std::unique_ptr<ParserCore> core_;
};

} // namespace vandrel::schemes
