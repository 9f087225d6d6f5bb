/*
 * Answers questions about tokens and folds from one of two sources: the base class, which needs no
 * scheme, or FImpl, which parses under one. Fold and token-ID queries test Loaded() on each call
 * and fall back to the base; change notices are dropped until a scheme is loaded. The document and
 * the line limit go to both sides, so that either can answer.
 */
#include "schemes/TLMDEditParser.h"

namespace vandrel::schemes {

void TLMDEditParserBase::MarkTokens(int line, const TokenHandler &handler)
{
    // Without a document, or for a line outside 0 to lineCount() - 1, the handler is not called at
    // all.
    if (!FDoc || line < 0 || line >= FDoc->lineCount())
        return;
    handler(FDoc->lineStart(line), FDoc->lineLength(line), 0, TLMDEditAttributes{});
}

void TLMDEditParser::SetDocument(ParserTextSource *doc)
{
    TLMDEditParserBase::SetDocument(doc);
    FImpl.SetDocument(doc);
}

int TLMDEditParser::GetParentLine(int line) { return Loaded() ? FImpl.GetParentLine(line) : TLMDEditParserBase::GetParentLine(line); }
int TLMDEditParser::GetFoldEnd(int line) { return Loaded() ? FImpl.GetFoldEnd(line) : TLMDEditParserBase::GetFoldEnd(line); }
int TLMDEditParser::GetFoldStart(int line) { return Loaded() ? FImpl.GetFoldStart(line) : TLMDEditParserBase::GetFoldStart(line); }
bool TLMDEditParser::IsFoldStart(int line) { return Loaded() ? FImpl.IsFoldStart(line) : TLMDEditParserBase::IsFoldStart(line); }
bool TLMDEditParser::IsFoldEnd(int line) { return Loaded() ? FImpl.IsFoldEnd(line) : TLMDEditParserBase::IsFoldEnd(line); }
void TLMDEditParser::EnsureLineParsed(int line)
{
    if (Loaded())
        FImpl.EnsureLineParsed(line);
}
void TLMDEditParser::SetMaxLineLengthToParse(int value)
{
    // Setting the limit makes FImpl drop what it has parsed, so an unchanged value stops here.
    if (value == FMaxLineLengthToParse)
        return;
    TLMDEditParserBase::SetMaxLineLengthToParse(value);
    FImpl.SetMaxLineLengthToParse(value);
}
// No Loaded() test is needed: without a scheme FImpl reports the line as one run itself.
void TLMDEditParser::MarkTokens(int line, const TokenHandler &handler) { FImpl.MarkTokens(line, handler); }
const TTokenLine *TLMDEditParser::GetParsedLine(int line) { return &FImpl.GetParsedLine(line); }
void TLMDEditParser::LineChanged(int line)
{
    if (Loaded())
        FImpl.LineChanged(line);
}
void TLMDEditParser::LinesChangedFrom(int firstLine)
{
    if (Loaded())
        FImpl.InvalidateFrom(firstLine);
}
void TLMDEditParser::Refresh()
{
    if (Loaded())
        FImpl.Refresh();
}
std::vector<int> TLMDEditParser::GetAllTokenIDs(const QString &tokenName)
{
    return Loaded() ? FImpl.GetAllTokenIDs(tokenName) : TLMDEditParserBase::GetAllTokenIDs(tokenName);
}

} // namespace vandrel::schemes
