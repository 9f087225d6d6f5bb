// The parser an editor document owns: the sixteen operations over TParserImpl.
#pragma once

#include "schemes/TLMDEditParserBase.h"
#include "schemes/TParserImpl.h"

namespace vandrel::schemes {

// Overrides the base's parsing, folding and change operations and adds scheme handling that is
// forwarded to the TParserImpl it holds. GetDocument and GetFoldLevel are not overridden, so the
// fold level stays at the base's 0.
class TLMDEditParser : public TLMDEditParserBase {
public:
    TLMDEditParser() : FImpl(201, 50) {}

    void SetDocument(ParserTextSource *doc) override;
    int GetParentLine(int line) override;
    int GetFoldEnd(int startLine) override;
    int GetFoldStart(int endLine) override;
    bool IsFoldStart(int line) override;
    bool IsFoldEnd(int line) override;
    void EnsureLineParsed(int line) override;
    void SetMaxLineLengthToParse(int value) override;
    void MarkTokens(int line, const TokenHandler &handler) override;
    const TTokenLine *GetParsedLine(int line) override;
    void LineChanged(int line) override;
    void LinesChangedFrom(int firstLine) override;
    void Refresh() override;
    std::vector<int> GetAllTokenIDs(const QString &tokenName) override;

    void LoadSchemeDoc(const QString &syntaxName, const QString &colorName) { FImpl.LoadSchemeDoc(syntaxName, colorName); }
    void UnloadSchemes() { FImpl.UnloadSchemes(); }
    // Loaders made by SchemeCollections refer to those collections. ParserDocument declares its
    // collections before its parser, so the parser is destroyed first.
    void SetSchemeLoaders(SchemeLoader syntax, SchemeLoader color) { FImpl.SetSchemeLoaders(std::move(syntax), std::move(color)); }
    QString SchemesDir() const { return FImpl.SchemesDir(); }
    void SetSchemesDir(const QString &d) { FImpl.SetSchemesDir(d); }
    QString AttrsDir() const { return FImpl.AttrsDir(); }
    void SetAttrsDir(const QString &d) { FImpl.SetAttrsDir(d); }
    bool Loaded() const { return FImpl.SchemeLoaded(); }
    // Gives direct access to the member; the reference is valid only as long as this parser lives.
    TParserImpl &impl() { return FImpl; }

private:
    TParserImpl FImpl;
};

} // namespace vandrel::schemes
