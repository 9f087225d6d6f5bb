// The parse driver: saved stacks, cached token lines, invalidation, and the
// fold questions that first make sure a line and the lines after it are parsed.
#include "ParserCore.h"

#include <algorithm>

namespace vandrel::schemes {

void ParserCore::badLine(int line) const
{
    const int count = FDoc ? FDoc->lineCount() : 0;
    throw ELMDEditParserError(
        QStringLiteral("Invalid line index: %1. Valid range: [%2, %3]").arg(line).arg(0).arg(count - 1));
}

void ParserCore::ParseLines(int A, int last, bool view)
{
    settle();
    if (!FDoc || !FSchemeLoaded || !FRootSc)
        return;
    const int lineCount = FDoc->lineCount();
    if (A < 0 || A >= lineCount)
        return;
    // the room the text could need: a stack every save interval and the
    // anchors of a few views
    const size_t stacks = static_cast<size_t>(lineCount / std::max(1, FContextSaveInterval)) + 64;
    FContextCache.trim(stacks);
    FContextCache.reserve(stacks);
    FParseTree.reserveLines(lineCount);
    if (lineCount >= kLongText) {
        // what the lists hold for the lines parsed so far tells what the rest
        // of the text will add
        const double done = FLastValidLine + 1.0;
        const double held = static_cast<double>(FParseTree.listBytes() + FContextCache.listBytes());
        FListRegions.expect(done < 1 ? 0 : static_cast<size_t>(held / done * std::max(0.0, lineCount - done)));
        FParseTree.useRegions(&FListRegions);
        FContextCache.useRegions(&FListRegions);
    }
    FMatch.clear();
    L_.lines = lineCount;
    const int third = FTokenCache.MaxCount / 3;
    if (FContextCache.empty()) {
        TParserContext initial;
        TContextItem bottom;
        bottom.Scheme = FRootSc;
        bottom.DefaultAttributes = FTokenProps[static_cast<size_t>(FRootSc->DefaultToken)]->Attributes;
        bottom.ParentNode = TParserTree::Root;
        bottom.Stops = FRootSc->RulesHash.keys();
        initial.Items.push_back(std::move(bottom));
        FContextCache.push(initial, 0, FParseTree.LastKnownLine);
    }
    // the saved stack with the greatest line not above A
    const std::vector<TSavedStacks::Entry> &entries = FContextCache.entries();
    auto it = std::upper_bound(entries.begin(), entries.end(), A,
                               [](int a, const TSavedStacks::Entry &c) { return a < c.Line; });
    const size_t saved = it == entries.begin() ? 0 : static_cast<size_t>(it - entries.begin()) - 1;
    // Parse on as far as asked, never past the usual look-ahead.
    const long long ahead = static_cast<long long>(A) + FTokenCache.MaxCount / 2;
    const long long endL = std::min<long long>(lineCount, (last < A ? ahead : std::min<long long>(last, ahead)) + 1);
    const int End = static_cast<int>(endL);
    const size_t lastSaved = FContextCache.size() - 1;
    const int lastSavedLine = FContextCache.back().Line;
    TParserContext &work = FWork;
    FContextCache.restore(saved, work);
    int L = work.Line;
    int lastSaveLine = L;
    while (L < End) {
        if (L == FLastValidLine + 1 && saved != lastSaved && L == lastSavedLine)
            FContextCache.restore(lastSaved, work);
        const bool fresh = L > FLastValidLine;
        // tokens are kept for the lines from a third of the cache above A on
        // that have none kept yet
        TTokenLine *out = static_cast<long long>(A) - L <= third ? FTokenCache.CreateIfAbsent(L) : nullptr;
        tokenizeLine(work, L, out != nullptr, fresh, out);
        ++L;
        // The stack is kept where the asked line starts, too: the next edit
        // of that line, or the next look at it, starts there.
        const bool anchor = (L == A && L - lastSaveLine >= (view ? 1 : kAnchorGap)) || (view && L == A + 1);
        if (L > FLastValidLine + 1 && (L - lastSaveLine > FContextSaveInterval || L == End || anchor)) {
            // never keep two stacks for one line
            dropSavedAfter(L - 1);
            FContextCache.push(work, L, FParseTree.LastKnownLine);
            work.LastTreeLine = -1;
            lastSaveLine = L;
        }
    }
    if (End - 1 > FLastValidLine)
        FLastValidLine = End - 1;
}

void ParserCore::InvalidateFrom(int line)
{
    if (FPendingLine >= 0) {
        line = std::min(line, FPendingLine);
        FPendingLine = -1;
    }
    if (line < 0)
        line = 0;
    // A change on a line leaves the stack at its start as it was.
    dropSavedAfter(line);
    const int K = FContextCache.empty() ? 0 : FContextCache.back().Line;
    FTokenCache.KillFrom(K);
    // Remove what was made while lines from K on were parsed: those lines are
    // parsed again, and nothing saved before K refers to it.
    FParseTree.KillMadeFrom(K);
    FLastValidLine = K - 1;
}

void ParserCore::dropSavedAfter(int line)
{
    const std::vector<TSavedStacks::Entry> &entries = FContextCache.entries();
    auto it = std::upper_bound(entries.begin(), entries.end(), line,
                               [](int l, const TSavedStacks::Entry &c) { return l < c.Line; });
    FContextCache.truncate(static_cast<size_t>(it - entries.begin()));
}

int ParserCore::savedAt(int line) const
{
    const std::vector<TSavedStacks::Entry> &entries = FContextCache.entries();
    auto it = std::lower_bound(entries.begin(), entries.end(), line,
                               [](const TSavedStacks::Entry &c, int l) { return c.Line < l; });
    return it != entries.end() && it->Line == line ? static_cast<int>(it - entries.begin()) : -1;
}

void ParserCore::LineChanged(int line)
{
    if (FPendingLine == line)
        return; // changed again before anything parsed it
    if (FPendingLine < 0 && FSchemeLoaded && FDoc && line >= 0 && line <= FLastValidLine && savedAt(line) >= 0 &&
        savedAt(line + 1) >= 0 && !FParseTree.madeAt(line)) {
        FPendingLine = line;
        FPendingLineCount = FDoc->lineCount();
        FTokenCache.Kill(line);
        return;
    }
    InvalidateFrom(line);
}

void ParserCore::settleLine()
{
    const int A = FPendingLine;
    FPendingLine = -1;
    const int before = savedAt(A);
    const int after = savedAt(A + 1);
    if (!FDoc || !FSchemeLoaded || FDoc->lineCount() != FPendingLineCount || A + 1 >= FDoc->lineCount() || before < 0 ||
        after < 0) {
        InvalidateFrom(A);
        return;
    }
    FMatch.clear();
    L_.lines = FDoc->lineCount();
    // The line may close regions again, as it did before: the same nodes at
    // the same lines, found on their end lines in the same order.
    const int nodes = FParseTree.nodeCount(), commits = FParseTree.commitCount();
    const int lastKnown = FParseTree.LastKnownLine;
    const std::vector<std::pair<int, int>> closed = FParseTree.closingsAt(A);
    std::vector<std::vector<int>> chains;
    for (const auto &c : closed)
        chains.push_back(FParseTree.endChain(c.second));
    // FWork serves: every parse writes its stack over it first
    TParserContext &work = FWork;
    FContextCache.restore(static_cast<size_t>(before), work);
    try {
        tokenizeLine(work, A, true, true, FTokenCache.CreateLine(A));
    } catch (...) {
        InvalidateFrom(A); // what the line made so far goes with the rest
        throw;
    }
    bool same = FParseTree.nodeCount() == nodes && FParseTree.closingsFrom(commits) == closed;
    for (size_t i = 0; same && i < closed.size(); ++i)
        same = FParseTree.endChain(closed[i].second) == chains[i];
    if (same && FContextCache.sameStateAs(static_cast<size_t>(after), work)) {
        FParseTree.dropCommitsFrom(commits, lastKnown);
        // The lines after it keep their tokens, moved with the text.
        FTokenCache.ShiftAfter(A, [this](int line) { return FDoc->lineStart(line); });
        return;
    }
    // Anything made on the line goes with the rest from there.
    InvalidateFrom(A);
}

const TTokenLine &ParserCore::GetParsedLine(int line)
{
    checkLine(line);
    settle();
    if (!FSchemeLoaded)
        return FDummyTokLine;
    if (TTokenLine *t = FTokenCache.GetLine(line))
        return *t;
    ParseLines(line);
    if (TTokenLine *t = FTokenCache.GetLine(line))
        return *t;
    return FDummyTokLine;
}

void ParserCore::ParseRange(int first, int last)
{
    settle();
    if (!FSchemeLoaded || !FDoc)
        return;
    const int count = FDoc->lineCount();
    if (first < 0 || first >= count)
        return;
    last = std::min(last, count - 1);
    while (first <= last && FTokenCache.Has(first))
        ++first;
    if (first > last)
        return;
    // Regions starting on the last lines get their fold node a few lines
    // further down.
    ParseLines(first, std::min<long long>(static_cast<long long>(last) + FMaxMinLines + 1, count - 1), true);
}

void ParserCore::EnsureLineParsed(int line)
{
    settle();
    if (!FSchemeLoaded || !FDoc || line < 0 || line >= FDoc->lineCount())
        return;
    if (line > FLastValidLine)
        ParseLines(line);
}

// A region's node is made some lines below its start: it waits for the
// region's minLines, and an enclosing region gets its node when an inner one
// does. After an edit the nodes made on lines parsed again are gone while the
// lines above the new parse frontier count as known, so a region starting
// there would read as no region until something parsed further down. The fold
// questions therefore parse as far past the line as a first parse asking
// about it would (the parse-ahead of ParseLines), whatever is known already.
void ParserCore::EnsureFoldsKnown(int line)
{
    settle();
    if (!FSchemeLoaded || !FDoc || line < 0 || line >= FDoc->lineCount())
        return;
    const long long ahead = static_cast<long long>(line) + FTokenCache.MaxCount / 2;
    const int wanted = static_cast<int>(std::min<long long>(FDoc->lineCount() - 1, ahead));
    if (FLastValidLine < wanted)
        ParseLines(std::max(line, FLastValidLine + 1));
}

bool ParserCore::IsFoldStart(int line)
{
    if (line < 0)
        return false;
    EnsureFoldsKnown(line);
    return FParseTree.LineStartToNode(line) >= 0;
}

bool ParserCore::IsFoldEnd(int line)
{
    if (line < 0)
        return false;
    EnsureFoldsKnown(line);
    return FParseTree.LineEndToNode(line) >= 0;
}

int ParserCore::GetFoldStart(int line)
{
    if (line < 0)
        return -1;
    EnsureFoldsKnown(line);
    int n = FParseTree.LineEndToNode(line);
    return n < 0 ? -1 : FParseTree.node(n).StartLine;
}

int ParserCore::GetFoldEnd(int line)
{
    if (line < 0 || !FDoc)
        return -1;
    EnsureFoldsKnown(line);
    int n = FParseTree.LineStartToNode(line);
    if (n < 0)
        return -1;
    const int count = FDoc->lineCount();
    while (n < FParseTree.nodeCount() && FParseTree.node(n).EndLine < 0 && FLastValidLine < count - 1) {
        int before = FLastValidLine;
        ParseLines(FLastValidLine + 1);
        if (FLastValidLine <= before)
            break;
        n = FParseTree.LineStartToNode(line);
        if (n < 0)
            return -1;
    }
    int end = FParseTree.node(n).EndLine;
    return end < 0 ? count - 1 : end;
}

int ParserCore::GetParentLine(int line)
{
    if (line < 0)
        return -1;
    EnsureFoldsKnown(line);
    int n = FParseTree.FindParent(line);
    return n == TParserTree::Root ? -1 : FParseTree.node(n).StartLine;
}

} // namespace vandrel::schemes
