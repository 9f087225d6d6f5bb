// The line tokenizer: one line under a stack of scheme contexts.
#include "ParserCore.h"

#include "SimpleMatcher.h"

#include <QChar>

#include <algorithm>
#include <climits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vandrel::schemes {

namespace {

bool isIgnored(char16_t c)
{
    if (c <= 32)
        return true;
    if (c < 127)
        return false;
    switch (QChar(c).category()) {
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Separator_Space:
    case QChar::Other_Control:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_Format:
        return true;
    default:
        return false;
    }
}

// Iterations at one position after which the scan moves on regardless.
constexpr int kMaxStepsWithoutProgress = 256;
// Contexts nested deeper than this are not entered (their rules are passed
// over there): each line's work and each state kept for later lines grow
// with the contexts open, so that thousands of unclosed braces, one a line,
// took seconds for a few hundred kilobytes.
constexpr int kMaxContexts = 256;

} // namespace

void ParserCore::fillRecord(TRule *rule, int row, const RegexMatch &m, int groups)
{
    TMatchRec &r = FMatch;
    r.Count = groups;
    const int S = L_.S;
    // groups from Count on are never read; the whole match always counts
    r.Starts[0] = m.starts[0] >= 0 ? m.starts[0] + S : -1;
    r.Ends[0] = m.starts[0] >= 0 ? m.ends[0] + S : -1;
    if (groups > 1) {
        const std::vector<int> &tokens = rule->Tokens[row];
        const int withTokens = static_cast<int>(tokens.size());
        // A group with a token that ends no later than one before it (inside
        // it) is left out: the furthest end of those before, in one pass.
        int furthest = INT_MIN;
        for (int g = 1; g < groups; ++g) {
            if (m.starts[g] < 0 || g >= withTokens || tokens[static_cast<size_t>(g)] < 0) {
                r.Starts[g] = r.Ends[g] = -1;
                continue;
            }
            const int end = m.ends[g] + S;
            const bool inside = furthest >= end;
            r.Starts[g] = inside ? -1 : m.starts[g] + S;
            r.Ends[g] = inside ? -1 : end;
            furthest = std::max(furthest, end);
        }
    }
    const int ig = rule->FInnerContentGroup;
    if (ig >= 0 && ig < groups && m.starts[ig] >= 0) {
        r.InnerStart = m.starts[ig] + S;
        r.InnerCount = m.ends[ig] - m.starts[ig];
    } else {
        r.InnerStart = -1;
        r.InnerCount = 0;
    }
}

inline int ParserCore::subjectEnd(int pos, int count) const
{
    // A match never reaches further than twice the parse limit.
    long long end = static_cast<long long>(pos) + count;
    if (end > L_.cap)
        end = L_.cap < pos ? pos : L_.cap;
    return static_cast<int>(end - L_.S);
}

namespace {

// The first u in [p, end), or end; eight units at a time where the
// processor compares eight at once.
const char16_t *findUnit(const char16_t *p, const char16_t *end, char16_t u)
{
#if defined(__SSE2__)
    const __m128i want = _mm_set1_epi16(static_cast<short>(u));
    for (; end - p >= 8; p += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(units, want)));
        if (hits)
            return p + __builtin_ctz(hits) / 2;
    }
#endif
    while (p < end && *p != u)
        ++p;
    return p;
}

// The first place in [k, limit) of chars holding a unit at which a
// context with these stops has work, or limit; eight units at a time where
// the stops are few and the processor compares eight at once. For a run
// longer than most, whose eight units before k are no stops: the stops are
// listed for it.
[[gnu::noinline]] int nextStopFar(TStops &stops, const char16_t *chars, int k, int limit)
{
#if defined(__SSE2__)
    if (stops.FewCount == TStops::kNotListed)
        stops.listFew();
    if (stops.FewCount >= 0) {
        // a stop list of none (only units from 256 up stop) compares with
        // a unit that is no stop: 0 stands in for it
        const bool none = stops.FewCount == 0;
        const __m128i a = _mm_set1_epi16(static_cast<short>(stops.Few[0])),
                      b = _mm_set1_epi16(static_cast<short>(stops.Few[1])),
                      c = _mm_set1_epi16(static_cast<short>(stops.Few[2])),
                      d = _mm_set1_epi16(static_cast<short>(stops.Few[3]));
        const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF00)), zero = _mm_setzero_si128();
        const bool unicode = stops.unicode; // every unit from 256 up
        // two bits for each stop of the eight units at p
        auto stopsAt = [&](int p) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(chars + p));
            __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(units, a), _mm_cmpeq_epi16(units, b)),
                                        _mm_or_si128(_mm_cmpeq_epi16(units, c), _mm_cmpeq_epi16(units, d)));
            if (none)
                hits = zero;
            if (unicode)
                hits = _mm_or_si128(hits, _mm_andnot_si128(_mm_cmpeq_epi16(_mm_and_si128(units, high), zero),
                                                           _mm_cmpeq_epi16(zero, zero)));
            return static_cast<unsigned>(_mm_movemask_epi8(hits));
        };
        for (; limit - k >= 8; k += 8)
            if (const unsigned bits = stopsAt(k))
                return k + __builtin_ctz(bits) / 2;
        // the last few: the eight units that end at limit, those before k
        // known to be no stops
        if (k < limit && k >= 8) {
            const unsigned bits = stopsAt(limit - 8);
            return bits ? limit - 8 + __builtin_ctz(bits) / 2 : limit;
        }
    }
#endif
    while (k < limit && !stops.accepts(chars[k]))
        ++k;
    return k;
}

// The last place in s[0, n) where a stands right before b, or -1; eight
// units at a time where the processor compares eight at once.
int lastPair(const char16_t *s, int n, char16_t a, char16_t b)
{
    int i = n; // no b in s[i, n) has a before it
#if defined(__SSE2__)
    // each b of s[i - 8, i) and the unit before it, compared at once
    const __m128i second = _mm_set1_epi16(static_cast<short>(b)), first = _mm_set1_epi16(static_cast<short>(a));
    for (; i >= 9; i -= 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i - 8));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i - 9));
        // two bits a unit, the last unit's highest
        const unsigned hits = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(units, second), _mm_cmpeq_epi16(before, first))));
        if (hits)
            return i - 8 + (31 - __builtin_clz(hits)) / 2 - 1;
    }
#endif
    for (int k = i - 1; k >= 1; --k)
        if (s[k] == b && s[k - 1] == a)
            return k - 1;
    return -1;
}

} // namespace

bool ParserCore::unitAhead(int u, int offset, int length)
{
    const int lineLength = L_.E - L_.S;
    const char16_t unit = static_cast<char16_t>(u);
    if (length > lineLength)
        return offset < length && findUnit(L_.chars + offset, L_.chars + length, unit) < L_.chars + length;
    LineState::NextUnit &n = L_.next[u];
    if (n.line != L_.lineStamp || offset < n.from || offset > n.at) {
        n.line = L_.lineStamp;
        n.from = offset;
        n.at = static_cast<int>(findUnit(L_.chars + offset, L_.chars + lineLength, unit) - L_.chars);
    }
    return n.at < length;
}

bool ParserCore::pairAhead(char16_t a, char16_t b, int offset)
{
    const uint32_t key = static_cast<uint32_t>(a) << 16 | b;
    LineState::LastPair *slot = nullptr;
    for (LineState::LastPair &p : L_.pairs) {
        if (p.pair == key && p.line == L_.lineStamp)
            return p.at >= offset;
        if (!slot || p.line != L_.lineStamp)
            slot = &p;
    }
    const int at = lastPair(L_.chars, L_.E - L_.S, a, b);
    *slot = {L_.lineStamp, key, at};
    return at >= offset;
}

inline bool ParserCore::matchStart(const TRuleTry &t, int pos, int length)
{
    if ((t.LineBound && !(L_.state & 1)) || !t.HasStart)
        return false;
    const int offset = pos - L_.S;
    RegexMatch m;
    if (offset < length && (t.WholeUnit || t.UseAlternatives)) {
        // the chain's first unit stands at offset
        if (t.WholeUnit) {
            m.starts[0] = offset;
            m.ends[0] = offset + 1;
        } else if (!t.Plain->matchAlternatives(L_.chars, length, offset, m, t.Alternatives)) {
            return false;
        }
    } else if (!(t.Plain ? t.Plain->match(L_.chars, length, offset, m)
                         : t.Rule->StartRegex->matchChecked(L_.chars, length, offset, m))) {
        return false;
    }
    TRule *rule = t.Rule;
    if (t.HasInnerName && !rule->InnerScheme)
        return false;
    if (t.Keywords) {
        TMatchRec &r = FMatch;
        r.Count = 3;
        r.Starts[1] = r.Ends[1] = r.Starts[2] = r.Ends[2] = -1;
        r.InnerStart = -1;
        r.InnerCount = 0;
        r.Starts[0] = m.starts[0] + L_.S;
        r.Ends[0] = m.ends[0] + L_.S;
        const TKeywordMap &kw = rule->FScheme->Keywords;
        bool isKeyword = kw.Find(L_.chars + m.starts[0], m.ends[0] - m.starts[0]) >= 0;
        int g = isKeyword ? 1 : 2;
        r.Starts[g] = r.Starts[0];
        r.Ends[g] = r.Ends[0];
        return true;
    }
    fillRecord(rule, 0, m, t.Groups);
    return true;
}

inline bool ParserCore::endMayStartAt(const TContextItem &ctx, int pos) const
{
    // where the text an end sees ends here (at the line's end, or as far
    // as a match may reach), an end may match there without a unit
    if (pos >= L_.E || pos >= L_.cap)
        return true;
    return ctx.EndStops->accepts(L_.chars[pos - L_.S]);
}

bool ParserCore::matchEnd(TContextItem &ctx, int pos, int count)
{
    TRule *rule = ctx.SchemeEndRule;
    if (!rule || !rule->IsBlockRule)
        return false;
    if (rule->LineBound && !(L_.state & 1))
        return false;
    const RuleRegex *re = ctx.BoundEnd ? ctx.BoundEnd.get() : rule->EndRegex.get();
    if (!re)
        return false;
    const int length = subjectEnd(pos, count), offset = pos - L_.S;
    if (re->textOnly()) {
        // the whole match and nothing else, as fillRecord() would record it
        const int end = re->matchText(L_.chars, length, offset);
        if (end < 0)
            return false;
        FMatch.Count = 1;
        FMatch.Starts[0] = pos;
        FMatch.Ends[0] = end + L_.S;
        FMatch.InnerStart = -1;
        FMatch.InnerCount = 0;
        return true;
    }
    // where the text seen ends (most often the line's end, where every end
    // is tried), an end that needs a unit is answered here
    if (offset >= length && re->needsUnit())
        return false;
    RegexMatch m;
    if (!re->match(L_.chars, length, offset, m))
        return false;
    fillRecord(rule, 1, m, re->groupCount());
    FMatch.InnerStart = -1;
    FMatch.InnerCount = 0;
    return true;
}

void ParserCore::bindVariables(TRule *rule, TContextItem &ctx)
{
    if (!rule || !rule->EndNeedsVariables) {
        if (ctx.BoundEnd) {
            ctx.BoundEnd.reset();
            computeStops(*L_.st);
        }
        return;
    }
    LastBound &last = lastBound_;
    if (last.rule == rule && last.texts == ctx.Variables && last.valid == ctx.VariableValid) {
        ctx.BoundEnd = last.end;
        computeStops(*L_.st);
        return;
    }
    std::u16string pat = RuleRegex::substitute(rule->EndPattern, [&](int n, std::u16string &text) {
        if (n >= static_cast<int>(ctx.Variables.size()) || !ctx.VariableValid[static_cast<size_t>(n)])
            return false;
        text = ctx.Variables[static_cast<size_t>(n)];
        return true;
    });
    auto key = std::make_pair(static_cast<const void *>(rule), pat);
    auto it = boundRules_.find(key);
    if (it == boundRules_.end()) {
        if (boundRules_.size() > 4096)
            boundRules_.clear();
        QString error;
        std::shared_ptr<const RuleRegex> re(
            RuleRegex::compile(pat, rule->EndCaseless, rule->EndSeparators, rule->EndWordChars, &error).release());
        it = boundRules_.emplace(key, std::move(re)).first;
    }
    ctx.BoundEnd = it->second;
    last = {rule, ctx.Variables, ctx.VariableValid, it->second};
    computeStops(*L_.st);
}

void ParserCore::computeStops(TParserContext &st)
{
    TContextItem &c = st.LastItem();
    const TRule *end = c.SchemeEndRule;
    // the stops matter only before the end of the line
    c.EndStops = end && end->IsBlockRule ? (c.BoundEnd ? &c.BoundEnd->firstCharsBeforeEnd() : &end->EndAccepted) : nullptr;
    if (end && !c.BoundEnd && !c.CheckEndParentContext) {
        c.Stops = end->InnerStops;
        return;
    }
    // Worked out in place from the ends' own characters: every context
    // below keeps its EndStops from when it was on top.
    c.Stops = c.Scheme->RulesHash.keys();
    auto addEnd = [&c](const TContextItem &x) {
        if (!x.EndStops)
            return;
        c.Stops.ansi |= x.EndStops->ansi;
        c.Stops.unicode = c.Stops.unicode || x.EndStops->unicode;
    };
    addEnd(c);
    if (c.CheckEndParentContext)
        for (const TContextItem &p : st.Items)
            addEnd(p);
}

void ParserCore::topChanged()
{
    LineState::Top &t = L_.top;
    TContextItem &c = L_.st->LastItem();
    t.item = &c;
    t.scheme = c.Scheme;
    const TLMDEditAttributes &a = c.DefaultAttributes;
    t.background = a.BackgroundColor;
    t.text = a.TextColor;
    t.font = a.FontStyle;
    t.set = a.AttributesSet;
    t.plain = !a.CustomAttributes;
    t.codes = L_.fresh && c.Scheme->hasSyntaxBlocks();
    t.defaultToken = c.Scheme->DefaultToken;
    t.defaultCodes = L_.fresh && c.Scheme->DefaultCodes;
}

void ParserCore::emitMerged(int tokenId, int a, int b)
{
    const LineState::Top &c = L_.top;
    c.sink->AddMerged(tokenId, c.item->DefaultAttributes, FTokenProps[static_cast<size_t>(tokenId)]->Attributes, a,
                      b - a);
}

inline void ParserCore::emitGroup(int tokenId, int a, int b)
{
    const LineState::Top &c = L_.top;
    if (b > a && c.sink) {
        const TokenFacts &t = FTokenFacts[static_cast<size_t>(tokenId)];
        if (t.Custom || !c.plain) [[unlikely]] {
            emitMerged(tokenId, a, b);
        } else {
            // mergeAttributes without tables
            const uint8_t set = t.Set;
            c.sink->AddColours(tokenId, (set & TLMDEditAttributes::SetBackground) ? t.Background : c.background,
                               (set & TLMDEditAttributes::SetText) ? t.Text : c.text,
                               (set & TLMDEditAttributes::SetFontStyle) ? (c.font | t.FontStyle) : c.font,
                               c.set | set, a, b - a);
        }
    }
    if (c.codes && !c.scheme->skips(tokenId))
        pushCode(*c.item, tokenId, L_.chars + (a - L_.S), b - a);
}

void ParserCore::emitDefaultRun(int a, int b)
{
    const LineState::Top &c = L_.top;
    if (!c.plain || c.defaultCodes) [[unlikely]] {
        emitDefaultRare(a, b);
        return;
    }
    if (c.sink)
        c.sink->AddColours(c.defaultToken, c.background, c.text, c.font, c.set, a, b - a);
}

void ParserCore::emitDefaultRare(int a, int b)
{
    const LineState::Top &c = L_.top;
    const int token = c.defaultToken;
    if (c.sink) {
        if (c.plain)
            c.sink->AddColours(token, c.background, c.text, c.font, c.set, a, b - a);
        else
            c.sink->AddPlain(token, c.item->DefaultAttributes, a, b - a);
    }
    // Text that is not blank counts as one default code for the syntax
    // blocks, where the scheme has any and keeps that token.
    if (!c.defaultCodes)
        return;
    for (int i = a; i < b; ++i) {
        if (!isIgnored(L_.chars[i - L_.S])) {
            addCode(*L_.st, token, nullptr, 0);
            break;
        }
    }
}

[[gnu::always_inline]] inline int ParserCore::emitMatch(const std::vector<int> &row, int pos)
{
    emitDefault(L_.T, pos);
    const int e0 = FMatch.Ends[0] < pos ? pos : FMatch.Ends[0];
    if (e0 > pos && !row.empty() && row.front() >= 0) {
        // the whole match is one token: the common case
        emitGroup(row.front(), pos, e0);
        L_.T = e0;
        return e0;
    }
    return emitGroups(row, pos, e0);
}

int ParserCore::emitGroups(const std::vector<int> &row, int pos, int e0)
{
    const TMatchRec &r = FMatch;
    L_.T = pos;
    const int *tokens = row.data();
    const int groups = static_cast<int>(row.size());
    if (e0 <= pos) {
        int t = -1;
        for (int g = 0; g < groups && t < 0; ++g)
            t = tokens[g];
        if (t < 0)
            t = L_.st->LastItem().Scheme->DefaultToken;
        addCode(*L_.st, t, nullptr, 0);
        return pos;
    }
    int last = pos;
    const int count = std::min(std::min(r.Count, kMaxGroups), groups);
    for (int n = 1; n < count; ++n) {
        if (r.Starts[n] < 0 || tokens[n] < 0)
            continue;
        const int gs = r.Starts[n] < last ? last : r.Starts[n];
        const int ge = r.Ends[n] > e0 ? e0 : r.Ends[n];
        if (ge < gs)
            continue;
        emitDefault(last, gs);
        emitGroup(tokens[n], gs, ge);
        last = ge;
    }
    emitDefault(last, e0);
    L_.T = e0;
    return e0;
}

void ParserCore::enterContext(TRule *rule)
{
    std::vector<TContextItem> &items = L_.st->Items;
    const TContextItem &c = items.back();
    const bool check = c.CheckEndParentContext || (c.SchemeEndRule && c.SchemeEndRule->CloseInnerSchemesOnMatchEnd);
    const TLMDEditAttributes &base = c.DefaultAttributes;
    const int inner = rule->InnerScheme->DefaultToken;
    const TokenFacts &overlay = FTokenFacts[static_cast<size_t>(inner)];
    bool owns = false;
    TLMDEditAttributes attributes;
    if (base.CustomAttributes || overlay.Custom) {
        attributes = mergeAttributes(base, FTokenProps[static_cast<size_t>(inner)]->Attributes, &owns);
    } else {
        // mergeAttributes without tables, worked out here
        const uint8_t set = overlay.Set;
        attributes.BackgroundColor = (set & TLMDEditAttributes::SetBackground) ? overlay.Background : base.BackgroundColor;
        attributes.TextColor = (set & TLMDEditAttributes::SetText) ? overlay.Text : base.TextColor;
        attributes.FontStyle =
            (set & TLMDEditAttributes::SetFontStyle) ? (base.FontStyle | overlay.FontStyle) : base.FontStyle;
        attributes.AttributesSet = base.AttributesSet | set;
    }
    // made in place, each field once: the new context is large
    SpareLists &spare = spares_[items.size()];
    items.emplace_back(rule, check, rule->IsBlockRule ? -1 : FMatch.Ends[0], std::move(attributes), owns,
                       std::move(spare.tail), std::move(spare.blocks));
    // its stops were the rule's own, unless it watches enclosing ends
    if (check) [[unlikely]]
        computeStops(*L_.st);
    topChanged();
}

void ParserCore::leaveContext(TParserContext &st)
{
    TContextItem &c = st.LastItem();
    // The lists' room goes back to the spares of this depth, where they are
    // empty: a context copied from a saved stack took none, and no more is
    // kept than one for each depth.
    SpareLists &spare = spares_[st.Items.size() - 1];
    if (spare.tail.capacity() == 0) {
        c.SyntaxTail.clear();
        spare.tail.swap(c.SyntaxTail);
    }
    if (spare.blocks.capacity() == 0) {
        c.OpenSyntaxBlocks.clear();
        spare.blocks.swap(c.OpenSyntaxBlocks);
    }
    st.Items.pop_back();
    topChanged();
}

void ParserCore::tokenizeLine(TParserContext &st, int line, bool emitOn, bool fresh, TTokenLine *out)
{
    L_.st = &st;
    L_.line = line;
    int N = 0;
    L_.chars = FDoc->lineText(line, &L_.S, &N);
    L_.E = L_.S + N;
    L_.T = L_.S;
    L_.emitOn = emitOn;
    L_.fresh = fresh;
    L_.out = out;
    if (++L_.lineStamp == 0) // wrapped: no entry may look current
    {
        for (LineState::NextUnit &n : L_.next)
            n.line = ~0u;
        for (LineState::LastPair &p : L_.pairs)
            p.line = ~0u;
    }
    if (out)
        out->LineStart = L_.S;
    L_.state = 1;
    L_.cap = static_cast<long long>(L_.S) + 2LL * FMaxLineLengthToParse;
    const int S = L_.S, E = L_.E;
    const long long pl = static_cast<long long>(S) + FMaxLineLengthToParse;
    const int P = pl > INT_MAX ? INT_MAX : static_cast<int>(pl);
    L_.top.sink = emitOn ? out : nullptr;
    // every depth a context may be entered at has its spares
    if (spares_.empty()) [[unlikely]]
        spares_.resize(static_cast<size_t>(kMaxContexts) + 1);
    topChanged();
    if (fresh)
        pendingFoldNodes(st);

    // no-progress guard: an empty match at the same place, depth and rule is no match
    int emptyPos = -1, emptyDepth = -1;
    const TRule *emptyRule = nullptr;
    int stepPos = -1, steps = 0;

    int l = S;
    // the contexts open, kept up to date where they change
    int depth = st.Count();
    // Where the text every rule of the innermost context sees ends: the end
    // of the line or of the context, within the reach of a match (a match
    // at l sees up to here, or nothing past l); kept with depth.
    auto reachOf = [&](const TContextItem &c) {
        const long long end = c.EndOfScheme >= 0 ? c.EndOfScheme : E;
        return static_cast<int>(end < L_.cap ? end : L_.cap);
    };
    int reach = reachOf(st.LastItem());
    // Where an iteration leaves l where it was (l never goes back): past a
    // number of iterations at one place, the scan moves on regardless.
    auto stayed = [&] {
        if (l != stepPos) {
            stepPos = l;
            steps = 0;
        }
        if (++steps > kMaxStepsWithoutProgress) {
            ++l;
            steps = 0;
            L_.state &= ~1u;
        }
    };
    while (l <= E) {
        TContextItem *C = &st.LastItem();
        if (l < E && l < P && !C->Stops.accepts(L_.chars[l - S])) {
            // Nothing can start or end here: pass over the whole run of such
            // characters, up to where this context (or one it watches) ends.
            int limit = E < P ? E : P;
            if (C->EndOfScheme >= 0 && C->EndOfScheme < limit)
                limit = C->EndOfScheme;
            if (C->CheckEndParentContext)
                for (const TContextItem &p : st.Items)
                    if (p.EndOfScheme >= 0 && p.EndOfScheme < limit)
                        limit = p.EndOfScheme;
            if (l < limit) {
                // most runs are short: a long one is passed over eight
                // units at a time where the stops are few
                int k = l + 1;
                const int near = limit - k > 8 ? k + 8 : limit;
                while (k < near && !C->Stops.accepts(L_.chars[k - S]))
                    ++k;
                if (k == near && k < limit)
                    k = S + nextStopFar(C->Stops, L_.chars, k - S, limit - S);
                l = k;
                L_.state &= ~1u;
                if (k == limit)
                    continue;
                // a stop, tried right here
            }
        }
        bool ends = false;
        if (endedByPosition(*C, l)) {
            ends = true;
            FMatch.clear();
        } else if (C->EndStops && endMayStartAt(*C, l) && matchEnd(*C, l, E - l)) {
            ends = true;
        } else if (C->CheckEndParentContext) {
            for (int k = st.Count() - 2; k >= 0; --k) {
                TContextItem &p = st.Items[static_cast<size_t>(k)];
                if (endedByPosition(p, l)
                    || (p.EndStops && endMayStartAt(p, l) && matchEnd(p, l, E - l))) {
                    ends = true;
                    FMatch.clear();
                    FMatch.Count = 1;
                    FMatch.Starts[0] = FMatch.Ends[0] = l;
                    break;
                }
            }
        }
        if (ends && st.Count() > 1) {
            TRule *rule = C->SchemeEndRule;
            int np = l;
            if (rule && rule->IsBlockRule && FMatch.Starts[0] >= 0) {
                np = emitMatch(rule->Tokens[1], l);
            } else {
                emitDefault(L_.T, l);
                L_.T = l;
            }
            runSyntaxTail(st, true);
            // the variables go on to a context chained after this one
            if (rule && rule->ChainedBlockRule && rule->ChainedBlockRule->InnerScheme) {
                std::vector<std::u16string> vars = std::move(st.LastItem().Variables);
                std::vector<bool> valid = std::move(st.LastItem().VariableValid);
                leaveContext(st);
                while (st.Count() > 1 && endedByPosition(st.LastItem(), np))
                    leaveContext(st);
                FMatch.Ends[0] = np;
                enterContext(rule->ChainedBlockRule);
                st.LastItem().Variables = std::move(vars);
                st.LastItem().VariableValid = std::move(valid);
                bindVariables(rule->ChainedBlockRule, st.LastItem());
            } else {
                leaveContext(st);
                while (st.Count() > 1 && endedByPosition(st.LastItem(), np))
                    leaveContext(st);
            }
            depth = st.Count();
            reach = reachOf(st.LastItem());
            const bool stays = np == l;
            l = np;
            L_.state &= ~1u;
            if (stays)
                stayed();
            continue;
        }
        TRuleTries chain;
        if (l == E) {
            chain = C->Scheme->RulesHash.GetRuleTries(0);
            if (chain.empty()) {
                // no rule starts where the line ends
                L_.state &= ~1u;
                break;
            }
        } else if (l < P) {
            chain = C->Scheme->RulesHash.GetRuleTries(L_.chars[l - S]);
        } else {
            FMatch.clear();
            FMatch.Count = 3;
            FMatch.Starts[0] = FMatch.Starts[1] = l;
            FMatch.Ends[0] = FMatch.Ends[1] = E;
            emitMatch(FMaxLnTokens, l);
            l = E;
            L_.state &= ~1u;
            continue;
        }
        if (chain.empty()) {
            ++l;
            L_.state &= ~1u;
            continue;
        }
        TRule *taken = nullptr;
        // every rule here sees the same text
        const int length = (reach > l ? reach : l) - S;
        // the unit after this one, where a match could reach it, rules out
        // most of the chain at once
        const bool second = l - S + 1 < length;
        const char16_t next = second ? L_.chars[l - S + 1] : 0;
        auto tryRule = [&](const TRuleTry &t) {
            if (t.Before && (l == S ? !t.BeginsAtStart : !t.Before->accepts(L_.chars[l - S - 1])))
                return false;
            // the pair, where there is one, rules out more places (a line
            // has it or not) than the unit
            if (t.Required >= 0
                && ((t.PairFirst && !pairAhead(t.PairFirst, t.PairSecond, l - S))
                    || !unitAhead(t.Required, l - S, length)))
                return false;
            if (depth >= kMaxContexts && t.Rule->InnerScheme)
                return false;
            if (!matchStart(t, l, length))
                return false;
            TRule *rule = t.Rule;
            bool consumes = FMatch.Ends[0] > l && (!rule->InnerScheme || rule->HasTokens[0]);
            if (!consumes) {
                if (emptyPos == l && emptyDepth == depth && emptyRule == rule)
                    return false;
                emptyPos = l;
                emptyDepth = depth;
                emptyRule = rule;
            }
            taken = rule;
            return true;
        };
        if (chain.seconds) [[likely]] {
            // the rules the unit after leaves to try, a bit each
            uint64_t left = second ? chain.seconds->forUnit(next) : chain.seconds->mask[TSecondMasks::kNone];
            for (; left; left &= left - 1)
                if (tryRule(chain.begin()[__builtin_ctzll(left)]))
                    break;
        } else {
            for (const TRuleTry &t : chain)
                if ((!second || t.acceptsSecond(next)) && tryRule(t))
                    break;
        }
        if (!taken) {
            ++l;
            L_.state &= ~1u;
            continue;
        }
        if (taken->InnerScheme) {
            emitDefault(L_.T, l);
            L_.T = l;
            const int innerStart = FMatch.InnerStart;
            addCode(st, taken->InnerScheme->DefaultToken, innerStart >= 0 ? L_.chars + (innerStart - S) : nullptr,
                    innerStart >= 0 ? FMatch.InnerCount : 0);
            runSyntaxTail(st, false);
            // entering the context and binding its end leave the start's
            // record as it is, for the tokens below
            enterContext(taken);
            depth = st.Count();
            reach = reachOf(st.LastItem());
            if (taken->EndNeedsVariables) {
                TContextItem &n = st.LastItem();
                int maxVar = taken->MaxVarId();
                n.Variables.assign(static_cast<size_t>(maxVar + 1), std::u16string());
                n.VariableValid.assign(static_cast<size_t>(maxVar + 1), false);
                RegexMatch raw;
                // re-run to get every group, not only those with tokens
                long long capEnd = static_cast<long long>(S) + 2LL * FMaxLineLengthToParse;
                long long end = std::min<long long>(static_cast<long long>(E), capEnd);
                if (taken->StartRegex->match(L_.chars, static_cast<int>(std::max<long long>(end, l) - S), l - S, raw)) {
                    for (int g = 0; g <= maxVar && g < kMaxGroups; ++g) {
                        if (raw.starts[g] >= 0) {
                            n.Variables[static_cast<size_t>(g)] =
                                std::u16string(L_.chars + raw.starts[g], L_.chars + raw.ends[g]);
                            n.VariableValid[static_cast<size_t>(g)] = true;
                        }
                    }
                }
                bindVariables(taken, n);
            }
            if (!taken->HasTokens[0]) {
                L_.state &= ~1u;
                stayed();
                continue;
            }
        }
        // the word of a keyword rule is one token, whichever group took it
        // (a match whose start was moved on, by "\K", leaves what it read
        // before to the text around)
        const bool word = !taken->InnerScheme && taken->Kind == RuleKind::Keywords && FMatch.Ends[0] > l
                          && FMatch.Starts[0] == l;
        const int from = l;
        l = emitMatch(word ? taken->WordTokens[FMatch.Starts[1] < 0] : taken->Tokens[0], l);
        L_.state &= ~1u;
        if (l == from)
            stayed();
    }
    if (L_.T < E)
        emitDefault(L_.T, E);
    // Only the last two lines can be followed by a single unit; asking the
    // total of a large document for every line would cost O(n) each.
    const bool closing = line + 2 >= L_.lines && static_cast<long long>(E) + 1 == FDoc->totalCount();
    runSyntaxTail(st, closing);
    while (st.Count() > 1 && st.LastItem().EndOfScheme >= 0)
        leaveContext(st);
    // A context that ended by position below the top never outlives its line.
    for (TContextItem &c : st.Items)
        if (c.EndOfScheme >= 0)
            c.EndOfScheme = 0;
    if (fresh)
        pendingFoldNodes(st);
    L_.out = nullptr;
    L_.top.sink = nullptr;
}

} // namespace vandrel::schemes
