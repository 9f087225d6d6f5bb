// The editor document's view of its parser: sixteen operations.
#pragma once

#include "schemes/ParserTextSource.h"
#include "schemes/TParserImpl.h"
#include "schemes/TTokenLine.h"

#include <QString>
#include <vector>

namespace vandrel::schemes {

// The inline defaults describe a parser without results: -1 for no such line, false for no fold,
// null for no parsed line, an empty list for no token ids. A subclass overrides what it can
// answer.
class TLMDEditParserBase {
public:
    virtual ~TLMDEditParserBase() = default;

    // Keeps the pointer without owning it; the text source must outlive its use here, or be
    // replaced first.
    virtual void SetDocument(ParserTextSource *doc) { FDoc = doc; }
    virtual ParserTextSource *GetDocument() const { return FDoc; }
    virtual int GetFoldLevel(int line) { return 0; }
    virtual int GetParentLine(int line) { return -1; }
    virtual int GetFoldEnd(int startLine) { return -1; }
    virtual int GetFoldStart(int endLine) { return -1; }
    virtual bool IsFoldStart(int line) { return false; }
    virtual bool IsFoldEnd(int line) { return false; }
    virtual void EnsureLineParsed(int line) {}
    // Only stores the limit; a parser that must react to a new one does so in its override.
    virtual void SetMaxLineLengthToParse(int value) { FMaxLineLengthToParse = value; }
    virtual void MarkTokens(int line, const TokenHandler &handler);
    virtual const TTokenLine *GetParsedLine(int line) { return nullptr; }
    virtual void LineChanged(int line) {}
    virtual void LinesChangedFrom(int firstLine) {}
    virtual void Refresh() {}
    virtual std::vector<int> GetAllTokenIDs(const QString &tokenName) { return {}; }

    int MaxLineLengthToParse() const { return FMaxLineLengthToParse; }

protected:
    ParserTextSource *FDoc = nullptr;
    // The limit in force until SetMaxLineLengthToParse is called.
    int FMaxLineLengthToParse = 1000;
};

} // namespace vandrel::schemes
