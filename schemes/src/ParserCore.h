// The parser's state and work: loading (SchemeLoader.cpp), the line tokenizer
// (Tokenizer.cpp), syntax blocks (SyntaxBlocks.cpp) and the parse driver
// (ParseDriver.cpp).
#pragma once

#include "ParserContext.h"
#include "ParserTree.h"
#include "SavedStacks.h"
#include "SchemeModel.h"
#include "TokenCache.h"
#include "schemes/ParserErrors.h"
#include "schemes/TParserImpl.h"

#include <QDomElement>
#include <QHash>
#include <map>
#include <memory>

namespace vandrel::schemes {

class ParserCore {
public:
    ParserCore(int tokenCacheLines, int saveInterval) : FTokenCache(tokenCacheLines), FContextSaveInterval(saveInterval) {}
    ~ParserCore();

    // ---- loading (SchemeLoader.cpp) ----
    void LoadSchemeDoc(const QString &syntaxName, const QString &colorName);
    void UnloadSchemes();
    int ResolveTokenId(const QString &reference);
    int RegisterToken(std::unique_ptr<TTokenProps> token);
    int FindTokenID(const QString &name) const;
    uint32_t ResolveCode(const QString &codeName);
    std::vector<int> GetAllTokenIDs(const QString &name) const;

    SchemeLoader FSyntaxLoader, FColorLoader;
    QString FSchemesDir, FAttrsDir;
    std::vector<std::unique_ptr<TTokenProps>> FTokenProps;
    // What emitting a token reads of it, for all tokens side by side (their
    // own records lie apart in memory, a cache miss each): one entry per
    // token, added with it and filled in again when loading ends.
    struct TokenFacts {
        uint32_t Background = 0, Text = 0;
        uint8_t FontStyle = 0, Set = 0;
        bool Custom = false;     // a custom table: merged the long way
        bool HasContent = false; // some of its texts have codes of their own
        uint32_t ContentID = 0;  // the code of any other text
    };
    std::vector<TokenFacts> FTokenFacts;
    // Also forgets the content codes found (see contentCodes_) and fills in
    // the token's codes of one-unit texts (see unitCodes_).
    void refreshTokenFacts(int id);
    // The codes of the texts of one unit below 128 of the tokens with
    // content codes (symbols, mostly: the commonest texts with codes of
    // their own), 256 to a token: its case-sensitive codes, then its
    // caseless ones. unitRows_ holds where each token's begin.
    static constexpr int kUnitCodes = 128;
    std::vector<uint32_t> unitCodes_;
    std::vector<uint32_t> unitRows_;
    QHash<QString, int> FTokenIndex; // lower-cased name -> first id
    int FTokenID = -1;
    int FTokenKeyword = -1;
    std::vector<std::unique_ptr<TScheme>> FSchemes;
    TScheme *FRootSc = nullptr;
    QStringList FInheritPath;
    QString FCurDocName, FCurDocPath;
    TScheme *FCurScheme = nullptr;
    QString FCurSchemeName;
    QString FCurRule, FCurBlock;
    std::vector<int> FMaxLnTokens;
    bool FSchemeLoaded = false;

    // ---- parsing ----
    ParserTextSource *FDoc = nullptr;
    int FMaxLineLengthToParse = 1000;
    TTokenCache FTokenCache;
    int FContextSaveInterval;
    // The room of the long lists below for a long text (declared first: it
    // goes after them).
    TChunkRegions FListRegions;
    static constexpr int kLongText = 16384; // lines
    TSavedStacks FContextCache; // ascending Line
    // Takes the saved stacks of lines after line off the cache.
    void dropSavedAfter(int line);
    TParserTree FParseTree;
    // The stack ParseLines works on: assigned from a saved one, it keeps the
    // room its lists had, instead of growing them again on every call.
    TParserContext FWork;
    int FLastValidLine = -1;
    TTokenLine FDummyTokLine;

    // Parses from the saved stack nearest above line up to last (-1: the
    // usual look-ahead past line), keeping the token lines from about a
    // third of the cache above line on.
    void ParseLines(int line, int last = -1, bool view = false);
    // Parses first..last (and the few lines that decide their fold starts)
    // unless their token lines are kept already: a view's lines in one go,
    // without the look-ahead.
    void ParseRange(int first, int last);
    // A stack is saved at an asked line this far from the last saved one
    // (a view's first line and the line after it always get one).
    static constexpr int kAnchorGap = 4;
    // Only the text of the line changed (no line break came or went): when
    // the stacks at its start and after it are kept and no region was made
    // on it, the line alone is parsed again at the next parse and, when it
    // leaves the same stack and closes the same regions as before,
    // everything after it stays. An insertion told before it happens may
    // still bring line breaks: that shows in the document's line count,
    // which the parse compares with the count when told.
    void LineChanged(int line);
    // Parses the line changed alone, or invalidates from it when that does
    // not end as before. Every parse and every question that parses first
    // settles.
    void settle()
    {
        if (FPendingLine >= 0)
            settleLine();
    }
    void settleLine();
    // The index of the stack saved for the line, -1 none.
    int savedAt(int line) const;
    int FPendingLine = -1;
    int FPendingLineCount = 0; // the document's lines when FPendingLine was told
    // The greatest minLines of the loaded blocks.
    int FMaxMinLines = 2;
    void InvalidateFrom(int line);
    const TTokenLine &GetParsedLine(int line);
    void EnsureLineParsed(int line);
    // What the fold questions parse first: see ParseDriver.cpp.
    void EnsureFoldsKnown(int line);
    void checkLine(int line) const
    {
        if (!FDoc || line < 0 || line >= FDoc->lineCount()) [[unlikely]]
            badLine(line);
    }
    [[noreturn, gnu::cold, gnu::noinline]] void badLine(int line) const;

    // ---- tokenizer (Tokenizer.cpp) ----
    void tokenizeLine(TParserContext &stack, int line, bool emitOn, bool fresh, TTokenLine *out);

    // ---- syntax blocks (SyntaxBlocks.cpp) ----
    void addCode(TParserContext &st, int tokenId, const char16_t *text, int count);
    // The code of a token the context's scheme keeps for its syntax blocks.
    void pushCode(TContextItem &c, int tokenId, const char16_t *text, int count);
    // Matches the syntax blocks against the codes the context has gathered
    // since the last time (all of them when closing).
    void runSyntaxTail(TParserContext &st, bool closing)
    {
        if (!L_.fresh)
            return;
        const TContextItem &c = st.LastItem();
        if (c.Scheme->hasSyntaxBlocks() && !c.SyntaxTail.empty() && (c.NewCodes || closing))
            matchSyntaxTail(st, closing);
    }
    void matchSyntaxTail(TParserContext &st, bool closing);
    // Makes the fold nodes of the blocks that have lasted long enough.
    void pendingFoldNodes(TParserContext &st)
    {
        if (L_.line >= st.NextFoldDue)
            makePendingFoldNodes(st);
    }
    void makePendingFoldNodes(TParserContext &st);
    bool markFoldNodes(TParserContext &st, int x, int i);
    bool foldNodeDue(TParserContext &st) const;
    void openBlock(TParserContext &st, TSyntaxBlock *block, const RegexMatch &m, const uint32_t *codes, int first,
                   int last, bool dontCreate);
    // The end of a block whose end refers to what its start took: the
    // start's groups (in m, of codes) bound into it.
    [[gnu::noinline]] void bindEnd(TOpenBlock &ob, const RegexMatch &m, const uint32_t *codes);
    // endLine: the line where the block's end ends.
    void closeInnermostBlock(TParserContext &st, int endLine);
    bool IsFoldStart(int line);
    bool IsFoldEnd(int line);
    int GetFoldStart(int line);
    int GetFoldEnd(int line);
    int GetParentLine(int line);

private:
    // tokenizer state for the line being parsed
    struct LineState {
        TParserContext *st = nullptr;
        const char16_t *chars = nullptr;
        int S = 0, E = 0, T = 0, line = -1;
        int lines = 0; // the document's lines while one parse runs
        bool emitOn = false, fresh = false;
        unsigned state = 0;
        // a match never reaches further than twice the parse limit
        long long cap = 0;
        TTokenLine *out = nullptr;
        // The innermost context as emitting a token reads it, kept in step
        // with the stack by topChanged(): read from here, a token's colours
        // and codes need no walk to the context and its scheme.
        struct Top {
            TContextItem *item = nullptr;
            const TScheme *scheme = nullptr;
            TTokenLine *sink = nullptr; // where the line's tokens go, null: nowhere
            uint32_t background = 0, text = 0;
            uint8_t font = 0, set = 0;
            bool plain = true;  // the context's attributes have no custom table
            bool codes = false; // the line is parsed fresh and the scheme has syntax blocks
            // text between tokens may count as a code: codes, and the scheme
            // keeps its default token
            bool defaultCodes = false;
            int defaultToken = -1; // the scheme's
        } top;
        // Where the next of each unit below 128 that rules need stands on
        // this line (at or after from; the line's length when nowhere), so
        // that rules tried along the line do not each look for it again.
        struct NextUnit {
            unsigned line = 0;
            int from = 0, at = 0;
        } next[128];
        // Where the last of a few pairs of units rules need stands on
        // this line (-1: nowhere), found once a line for each.
        struct LastPair {
            unsigned line = 0;
            uint32_t pair = 0;
            int at = -1;
        } pairs[4];
        unsigned lineStamp = 0;
    } L_;
    // Whether unit u stands in the line's text within [offset, length).
    bool unitAhead(int u, int offset, int length);
    // Whether units a, b stand one right after the other in the line's
    // text at or after offset.
    bool pairAhead(char16_t a, char16_t b, int offset);
    TMatchRec FMatch;
    // Where a match from pos may reach at most (count units at most), as a
    // length of the line's text.
    int subjectEnd(int pos, int count) const;
    bool matchStart(const TRuleTry &t, int pos, int length);
    // Callers ask endMayStartAt first: it is the cheap look at the first
    // character that spares most calls.
    bool matchEnd(TContextItem &ctx, int pos, int count);
    // False when the context's end cannot begin at pos (the context has an
    // end: EndStops is set).
    bool endMayStartAt(const TContextItem &ctx, int pos) const;
    void fillRecord(TRule *rule, int row, const RegexMatch &m, int groups);
    // Emits the match's tokens from pos on (row: token by group) and
    // returns where the match ends.
    int emitMatch(const std::vector<int> &row, int pos);
    // The same for a match of several groups, or an empty one (it ends at
    // e0), kept apart from the common case.
    [[gnu::noinline]] int emitGroups(const std::vector<int> &row, int pos, int e0);
    // A group's token (a to b) and its code for the syntax blocks.
    void emitGroup(int tokenId, int a, int b);
    // A token whose colours merge with custom tables.
    [[gnu::noinline]] void emitMerged(int tokenId, int a, int b);
    // most calls have nothing to emit: that is answered without a call
    void emitDefault(int a, int b)
    {
        if (a < b && L_.emitOn)
            emitDefaultRun(a, b);
    }
    void emitDefaultRun(int a, int b);
    // The same where the context has a custom table or the text may count
    // as a code, kept apart from the common case.
    [[gnu::noinline]] void emitDefaultRare(int a, int b);
    void enterContext(TRule *rule);
    // Takes the innermost context of the stack being parsed into L_.top.
    void topChanged();
    // Pops the innermost context, keeping its lists' room for the next ones.
    void leaveContext(TParserContext &st);
    // Emptied lists of contexts left, by depth (one for every depth a
    // context may be entered at): a context entered takes those of its
    // depth without allocating, and gives them back when it is left.
    struct SpareLists {
        std::vector<uint32_t> tail;
        std::vector<TOpenBlock> blocks;
    };
    std::vector<SpareLists> spares_;
    // The codes of short texts of tokens with content codes (tag names,
    // mostly) found last: a page repeats a few dozen of them, and the
    // token's own tables lie apart in memory. Each text has a set of a few
    // entries, so that two texts a page keeps using in turn do not keep
    // pushing each other out. Forgotten whenever a token's facts change.
    struct ContentCode {
        uint64_t units[2] = {0, 0}; // the text's units, four to a word
        int key = -1;               // token id times two, plus one when caseless
        int count = 0;
        uint32_t code = 0;
    };
    static constexpr int kContentCodeSetBits = 7, kContentCodeWays = 2, kContentCodeUnits = 8;
    static constexpr int kContentCodes = kContentCodeWays << kContentCodeSetBits;
    alignas(64) ContentCode contentCodes_[kContentCodes];
    // The code of a token's text: its content code, or the token's default one.
    uint32_t contentCode(int tokenId, bool caseless, const char16_t *text, int count);
    // The blocks markFoldNodes makes nodes for (context, block), kept for its room.
    std::vector<std::pair<int, int>> foldWanting_;
    void computeStops(TParserContext &st);
    void bindVariables(TRule *rule, TContextItem &ctx);
    bool endedByPosition(const TContextItem &c, int pos) const { return c.EndOfScheme >= 0 && pos >= c.EndOfScheme; }

    // loader helpers
    friend class SchemeDocReader;
    TScheme *findScheme(const QString &name) const;
    TScheme *findOrLoad(const QString &qualified);
    void resolveScheme(TScheme *s);
    void readSyntaxDocument(const QString &name);
    void readColorDocument(const QString &name);
    [[noreturn]] void schemeError(const QString &message) const;
    [[noreturn]] void documentError(const QString &message) const;
    std::map<std::pair<const void *, std::u16string>, std::shared_ptr<const RuleRegex>> boundRules_;
    // The end bound last and what it was bound from: a page repeats one
    // binding (the same label after each opening) far more often than it
    // varies it, and this spares writing and looking up the end again.
    struct LastBound {
        const TRule *rule = nullptr;
        std::vector<std::u16string> texts;
        std::vector<bool> valid;
        std::shared_ptr<const RuleRegex> end;
    } lastBound_;
    std::map<std::pair<const void *, std::vector<uint32_t>>, std::shared_ptr<const CodeRegex>> boundBlocks_;
public:
    std::shared_ptr<const CodeRegex> bindBlockEnd(TSyntaxBlock *b, const std::vector<std::vector<uint32_t>> &vars);
};

QString qualify(const QString &reference, const QString &document);
QString documentPart(const QString &qualified);

} // namespace vandrel::schemes
