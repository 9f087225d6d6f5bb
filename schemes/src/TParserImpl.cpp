/*
 * Passes calls on to a ParserCore, which holds the schemes, the document pointer and the parse
 * results, and adds the little that the core leaves out: clamping, fallbacks and fold listings. A
 * new document or line limit discards earlier results before it is stored. The const fold queries
 * read the parse tree as it stands and ask for no parsing.
 */
#include "schemes/TParserImpl.h"

#include "ParserCore.h"

#include <climits>

namespace vandrel::schemes {

TParserImpl::TParserImpl(int tokenCacheLines, int contextSaveInterval)
    : core_(std::make_unique<ParserCore>(tokenCacheLines, contextSaveInterval))
{
}
// Defaulted here, where ParserCore is a complete type: unique_ptr needs that to delete it.
TParserImpl::~TParserImpl() = default;

void TParserImpl::LoadSchemeDoc(const QString &syntaxName, const QString &colorName)
{
    core_->LoadSchemeDoc(syntaxName, colorName);
}
void TParserImpl::UnloadSchemes() { core_->UnloadSchemes(); }
void TParserImpl::SetSchemeLoaders(SchemeLoader syntaxLoader, SchemeLoader colorLoader)
{
    core_->FSyntaxLoader = std::move(syntaxLoader);
    core_->FColorLoader = std::move(colorLoader);
}
// Exchanges whole cores, so the schemes come over together with the core built for them. Loaders,
// directories, document and line limit are swapped first, and the second swap brings them back:
// with document A here and B in loaded, A moves into loaded's core, which then becomes ours.
void TParserImpl::TakeSchemes(TParserImpl &loaded)
{
    // With one object on both sides, the last step would unload the very schemes to be kept.
    if (&loaded == this)
        return;
    ParserCore &from = *loaded.core_;
    ParserCore &to = *core_;
    std::swap(from.FSyntaxLoader, to.FSyntaxLoader);
    std::swap(from.FColorLoader, to.FColorLoader);
    std::swap(from.FSchemesDir, to.FSchemesDir);
    std::swap(from.FAttrsDir, to.FAttrsDir);
    std::swap(from.FDoc, to.FDoc);
    std::swap(from.FMaxLineLengthToParse, to.FMaxLineLengthToParse);
    std::swap(core_, loaded.core_);
    // What this core parsed before belonged to the other object's document.
    core_->InvalidateFrom(0);
    loaded.core_->UnloadSchemes();
}
void TParserImpl::SetSchemesDir(const QString &dir) { core_->FSchemesDir = dir; }
void TParserImpl::SetAttrsDir(const QString &dir) { core_->FAttrsDir = dir; }
QString TParserImpl::SchemesDir() const { return core_->FSchemesDir; }
QString TParserImpl::AttrsDir() const { return core_->FAttrsDir.isEmpty() ? core_->FSchemesDir : core_->FAttrsDir; }
bool TParserImpl::SchemeLoaded() const { return core_->FSchemeLoaded; }
std::vector<int> TParserImpl::GetAllTokenIDs(const QString &tokenName) const { return core_->GetAllTokenIDs(tokenName); }
QString TParserImpl::TokenName(int tokenId) const
{
    if (tokenId < 0 || tokenId >= static_cast<int>(core_->FTokenProps.size()))
        return QString();
    return core_->FTokenProps[static_cast<size_t>(tokenId)]->Name;
}
int TParserImpl::TokenCount() const { return static_cast<int>(core_->FTokenProps.size()); }

void TParserImpl::SetDocument(ParserTextSource *source)
{
    core_->InvalidateFrom(0);
    core_->FDoc = source;
}
ParserTextSource *TParserImpl::Document() const { return core_->FDoc; }
void TParserImpl::SetMaxLineLengthToParse(int value)
{
    // The limit shapes the tokens: at 10, no rule starts at offsets 10 to 24 of a 25-unit line,
    // and a match reaches offset 20 at most. Lines parsed under the old limit are therefore
    // dropped.
    core_->InvalidateFrom(0);
    core_->FMaxLineLengthToParse = value < 1 ? 1 : value;
}
int TParserImpl::MaxLineLengthToParse() const { return core_->FMaxLineLengthToParse; }
const TTokenLine &TParserImpl::GetParsedLine(int line) { return core_->GetParsedLine(line); }

void TParserImpl::MarkTokens(int line, const TokenHandler &handler)
{
    core_->checkLine(line);
    if (!core_->FSchemeLoaded) {
        TLMDEditAttributes a;
        a.BackgroundColor = 0xFF000001;
        a.TextColor = 0xFF000009;
        a.AttributesSet = TLMDEditAttributes::SetBackground | TLMDEditAttributes::SetText;
        handler(core_->FDoc->lineStart(line), core_->FDoc->lineLength(line), 0, a);
        return;
    }
    // A reference, not a copy: the line must stay unchanged until the handler has had its last
    // item.
    const TTokenLine &tl = core_->GetParsedLine(line);
    for (const TTokenLineItem &it : tl.items())
        handler(it.Start, it.Count, it.Token, tl.RuntimeAttributes(it));
}

void TParserImpl::EnsureLineParsed(int line) { core_->EnsureLineParsed(line); }
void TParserImpl::ParseRange(int first, int last) { core_->ParseRange(first, last); }
void TParserImpl::InvalidateFrom(int line) { core_->InvalidateFrom(line); }
void TParserImpl::LineChanged(int line) { core_->LineChanged(line); }
int TParserImpl::LastValidLine() const { return core_->FLastValidLine; }
bool TParserImpl::IsFoldStart(int line) { return core_->IsFoldStart(line); }
bool TParserImpl::IsFoldEnd(int line) { return core_->IsFoldEnd(line); }
int TParserImpl::GetFoldStart(int line) { return core_->GetFoldStart(line); }
int TParserImpl::GetFoldEnd(int line) { return core_->GetFoldEnd(line); }
int TParserImpl::GetParentLine(int line) { return core_->GetParentLine(line); }

int TParserImpl::FoldDepth(int line) const
{
    return core_->FParseTree.depthOf(core_->FParseTree.FindParent(line));
}
void TParserImpl::FoldDepths(int first, int last, std::vector<int> &depths, int startFlag) const
{
    depths.resize(first <= last ? static_cast<size_t>(last - first) + 1 : 0);
    const TParserTree &tree = core_->FParseTree;
    tree.depthsOf(first, last, depths.data());
    // The flag is added to the depth, so a caller can tell the two apart only if it exceeds any
    // depth.
    if (startFlag)
        for (int l = first; l <= last; ++l)
            if (tree.LineStartToNode(l) >= 0)
                depths[static_cast<size_t>(l - first)] += startFlag;
}
bool TParserImpl::KnownFoldStart(int line) const { return core_->FParseTree.LineStartToNode(line) >= 0; }
int TParserImpl::TakeFoldDirtyLine() { return core_->FParseTree.takeDirtyLine(); }

std::vector<FoldRegion> TParserImpl::Regions() const
{
    std::vector<FoldRegion> out;
    const TParserTree &t = core_->FParseTree;
    // Parents come before their children, and Root itself is not listed: a region 0 to 9 around
    // one from 2 to 5 gives depths 1 and 2. A std::function, since the lambda calls itself by
    // name.
    std::function<void(int, int)> walk = [&](int n, int depth) {
        for (int c : t.node(n).Childs) {
            out.push_back({t.node(c).StartLine, t.node(c).EndLine, depth + 1});
            walk(c, depth + 1);
        }
    };
    walk(TParserTree::Root, 0);
    return out;
}

} // namespace vandrel::schemes
