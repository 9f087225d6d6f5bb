/*
 * Builds and searches two lookup structures: a hash set of keywords, and chains of rules picked by
 * the first unit of a text. Words enter through AddWord, which searches before it inserts and
 * grows the table so that probing stays short. Rules enter through Add, which links them by
 * falling priority and also queues them; Seal then turns the queue into flat arrays with bit masks
 * over the second unit. Seal must follow the last Add, since only then do the flat chains cover
 * every rule. The rest lists small stop sets and lays one set of text attributes over another.
 */
#include "SchemeModel.h"

#include "SimpleMatcher.h"

#include <QChar>

#include <algorithm>

namespace vandrel::schemes {

namespace {
// Maps one unit to one unit, so folding never changes a text's length and Find can rule texts out
// by length even when case is ignored.
inline char16_t upper(char16_t c)
{
    if (c < 128)
        return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    return QChar(c).toUpper().unicode();
}
} // namespace

inline uint64_t TKeywordMap::key(const char16_t *text, int count) const
{
    // Packs the units 16 bits each, the first one lowest: "ab" gives 0x00620061, or 0x00420041
    // when case is ignored. A trailing zero unit leaves the key as it was, so a search has to
    // compare lengths as well.
    if (count <= kShort) {
        uint64_t k = 0;
        if (FIgnoreCase) {
            for (int i = 0; i < count; ++i)
                k |= static_cast<uint64_t>(upper(text[i])) << (16 * i);
        } else {
            for (int i = 0; i < count; ++i)
                k |= static_cast<uint64_t>(text[i]) << (16 * i);
        }
        return k;
    }
    // Four units fill the 64 bits, so longer texts are mixed into a wrapping hash. Two different
    // words may share it, and equal() has the last say.
    uint64_t h = 14695981039346656037ull;
    if (FIgnoreCase) {
        for (int i = 0; i < count; ++i)
            h = (h ^ upper(text[i])) * 1099511628211ull;
    } else {
        for (int i = 0; i < count; ++i)
            h = (h ^ text[i]) * 1099511628211ull;
    }
    return h;
}

inline bool TKeywordMap::equal(const std::u16string &w, const char16_t *text, int count) const
{
    if (static_cast<int>(w.size()) != count)
        return false;
    if (!FIgnoreCase)
        return std::char_traits<char16_t>::compare(w.data(), text, count) == 0;
    for (int i = 0; i < count; ++i)
        if (w[i] != text[i] && upper(w[i]) != upper(text[i]))
            return false;
    return true;
}

// Probes linearly from the home slot, wrapping through the mask: with 8 slots, a taken slot 7
// leads to slot 0. The loop ends only because the table is never full, and duplicates aren't
// looked for here.
void TKeywordMap::place(int index)
{
    const std::u16string &w = words_[static_cast<size_t>(index)].Word;
    const int length = static_cast<int>(w.size());
    const uint64_t k = key(w.data(), length);
    const size_t mask = table_.size() - 1;
    size_t i = home(k, mask);
    while (table_[i].index >= 0)
        i = (i + 1) & mask;
    table_[i] = {k, index, length};
}

void TKeywordMap::rehash(size_t size)
{
    table_.assign(size, Slot());
    // in the order the words came: where two words are equal (ignoring case
    // set after they were added), a search meets the first one first
    for (size_t i = 0; i < words_.size(); ++i)
        place(static_cast<int>(i));
    // The case setting also decides which units a one-unit word answers for, so these entries are
    // worked out anew.
    single_.fill(-1);
    for (size_t i = 0; i < words_.size(); ++i)
        noteSingle(static_cast<int>(i));
}

void TKeywordMap::noteSingle(int index)
{
    const std::u16string &w = words_[static_cast<size_t>(index)].Word;
    if (w.size() != 1)
        return;
    // the first word equal to a unit is the one a search finds
    for (char16_t u = 0; u < single_.size(); ++u)
        if (single_[u] < 0 && equal(w, &u, 1))
            single_[u] = index;
}

void TKeywordMap::setIgnoreCase(bool v)
{
    if (v == FIgnoreCase)
        return;
    FIgnoreCase = v;
    if (!table_.empty())
        rehash(table_.size());
}

int TKeywordMap::AddWord(const std::u16string &word, int id)
{
    // A word already held keeps its old id; the one passed in is dropped.
    int found = Find(word.data(), static_cast<int>(word.size()));
    if (found >= 0)
        return found;
    words_.push_back({id, word});
    const int length = static_cast<int>(word.size());
    // The first word sets both limits, as the initial 0 would otherwise stay the minimum for good.
    minLength_ = words_.size() == 1 ? length : std::min(minLength_, length);
    maxLength_ = words_.size() == 1 ? length : std::max(maxLength_, length);
    // The new word is already counted: a fifth word in 8 slots gives 10 > 8 and grows the table to
    // 16. The rehash places the new word too, so only the other branch places it by itself.
    if (words_.size() * 2 > table_.size()) {
        rehash(table_.empty() ? 8 : table_.size() * 2);
    } else {
        place(static_cast<int>(words_.size() - 1));
        noteSingle(static_cast<int>(words_.size() - 1));
    }
    return static_cast<int>(words_.size() - 1);
}

int TKeywordMap::Find(const char16_t *text, int count) const
{
    // most texts asked about are no word's length at all
    if (table_.empty() || count < minLength_ || count > maxLength_)
        return -1;
    // Final either way: -1 here means no word equals this unit, and the table need not be asked.
    if (count == 1 && text[0] < single_.size())
        return single_[text[0]];
    const uint64_t k = key(text, count);
    const size_t mask = table_.size() - 1;
    for (size_t i = home(k, mask);; i = (i + 1) & mask) {
        const Slot &s = table_[i];
        if (s.index < 0)
            return -1;
        // For a short text, equal key and length prove equality, since the key holds every unit.
        // An empty slot ends the search above, which is why the table must keep free slots.
        if (s.key == k && s.length == count
            && (count <= kShort || equal(words_[static_cast<size_t>(s.index)].Word, text, count)))
            return s.index;
    }
}

// Needs a rule or a block, as priority() reads the block when there is no rule. The start
// expression and LineBound are copied here, so changes made to the rule afterwards don't reach the
// link.
void TRulesHash::addTo(TRuleRef *&head, TRule *rule, TSyntaxBlock *block)
{
    for (TRuleRef *r = head; r; r = r->Next)
        if (r->Rule == rule && r->SynBlock == block)
            return;
    auto link = std::make_unique<TRuleRef>();
    link->Rule = rule;
    link->SynBlock = block;
    if (rule) {
        link->Start = rule->StartRegex.get();
        link->LineBound = rule->LineBound;
    }
    if (block)
        link->BlockStart = block->StartRegex.get();
    int prio = link->priority();
    // Walks past links of equal priority, so ties stay in the order added: a new 5 put into 5, 3
    // lands between them.
    TRuleRef **slot = &head;
    while (*slot && (*slot)->priority() >= prio)
        slot = &(*slot)->Next;
    link->Next = *slot;
    *slot = link.get();
    // The chain holds raw pointers; links_ owns the links, whose addresses stay put when the
    // vector grows.
    links_.push_back(std::move(link));
    ++Count;
}

TRuleTry TRulesHash::makeTry(TRule *rule, uint32_t code)
{
    // The defaults rule nothing out, so a rule without a start expression is still tried whatever
    // unit comes second.
    TRuleTry t;
    t.Rule = rule;
    t.LineBound = rule->LineBound;
    t.Keywords = rule->Kind == RuleKind::Keywords;
    t.HasInnerName = !rule->InnerSchemeName.isEmpty();
    if (const RuleRegex *start = rule->StartRegex.get()) {
        t.HasStart = true;
        t.Groups = static_cast<int8_t>(start->groupCount());
        t.Plain = start->plainMatcher();
        t.Before = start->unitBefore();
        t.BeginsAtStart = start->beginsAtStart();
        t.Required = static_cast<int16_t>(start->unitEveryMatchHolds());
        // looked for only where a unit is (the pair's rules hold one)
        if (const int pair = start->pairEveryMatchHolds(); t.Required >= 0 && pair > 0 && (pair >> 16) != 0) {
            // The pair comes packed with its first unit in the high half: 0x003C0021 is '<' then
            // '!'.
            t.PairFirst = static_cast<char16_t>(pair >> 16);
            t.PairSecond = static_cast<char16_t>(pair & 0xFFFF);
        }
        // Code 256 stands for every unit from 256 up, so facts about one exact first unit can't be
        // worked out for it.
        if (t.Plain && code < 256) {
            const UnitSet *unit = t.Plain->singleUnit();
            t.WholeUnit = unit && unit->hasLow(code);
            t.UseAlternatives = t.Plain->alternativesFor(static_cast<char16_t>(code), t.Alternatives);
        }
        if (const FirstChars *second = start->secondChars(code)) {
            // Turns the 128 low flags into two words that acceptsSecond reads with a shift: 'a'
            // (97) is bit 33 of word 1.
            for (int w = 0; w < 2; ++w) {
                uint64_t bits = 0;
                for (int b = 0; b < 64; ++b)
                    if (second->ansi.test(static_cast<size_t>(w * 64 + b)))
                        bits |= uint64_t(1) << b;
                t.Second[w] = bits;
            }
            t.SecondLatin1 = false;
            for (int u = 128; u < 256; ++u)
                t.SecondLatin1 = t.SecondLatin1 || second->ansi.test(static_cast<size_t>(u));
            t.SecondHigh = second->unicode;
        }
    }
    return t;
}

void TRulesHash::Seal()
{
    // by code; in a chain the same order as the linked one: falling
    // priority, ties as first added, each rule once
    std::stable_sort(FPending.begin(), FPending.end(), [](const Pending &a, const Pending &b) {
        return a.Code != b.Code ? a.Code < b.Code : a.Rule->Priority > b.Rule->Priority;
    });
    FTries.clear();
    FTries.reserve(FPending.size());
    // each chain's rules in FTries, from start to end
    uint32_t start[257], end[257];
    size_t p = 0;
    for (uint32_t k = 0; k <= 256; ++k) {
        // Offsets are kept until all the vectors are complete; pointers are taken only at the end.
        start[k] = static_cast<uint32_t>(FTries.size());
        for (; p < FPending.size() && FPending[p].Code == k; ++p) {
            // The whole chain so far is searched, since other rules of the same priority can stand
            // between two entries of one rule.
            bool seen = false;
            for (size_t j = start[k]; j < FTries.size() && !seen; ++j)
                seen = FTries[j].Rule == FPending[p].Rule;
            if (!seen)
                FTries.push_back(makeTry(FPending[p].Rule, k));
        }
        end[k] = static_cast<uint32_t>(FTries.size());
    }
    // an empty chain's masks are all clear
    FSeconds.assign(1, TSecondMasks{});
    std::vector<int> which(257, 0);
    for (uint32_t k = 0; k <= 256; ++k) {
        const uint32_t first = start[k], count = end[k] - first;
        if (count > TSecondMasks::kMost || count < TSecondMasks::kFewest) {
            which[k] = -1;
            continue;
        }
        TSecondMasks m{};
        for (uint32_t j = 0; j < count; ++j) {
            const TRuleTry &t = FTries[first + j];
            const uint16_t bit = static_cast<uint16_t>(1u << j);
            // Rule j owns bit j. In a chain of five where the first and fourth accept 'x', the
            // mask for 'x' is 9, while the kNone mask is 31.
            m.mask[TSecondMasks::kNone] |= bit;
            for (char16_t u = 0; u < 128; ++u)
                if (t.acceptsSecond(u))
                    m.mask[u] |= bit;
            if (t.SecondLatin1)
                m.mask[TSecondMasks::kLatin1] |= bit;
            if (t.SecondHigh)
                m.mask[TSecondMasks::kHigh] |= bit;
        }
        // chains of one scheme often share their masks (a rule alone in
        // the chain of each letter)
        size_t at = 0;
        while (at < FSeconds.size() && !(FSeconds[at] == m))
            ++at;
        if (at == FSeconds.size())
            FSeconds.push_back(m);
        which[k] = static_cast<int>(at);
    }
    // FSeconds has stopped growing by now, so pointers into it stay valid.
    for (uint32_t k = 0; k <= 256; ++k)
        FChains[k] = {FTries.data() + start[k], FTries.data() + end[k],
                      which[k] >= 0 ? &FSeconds[static_cast<size_t>(which[k])] : nullptr};
}

// A block added without a rule goes into the linked chains alone; the queue for Seal takes rules
// only.
void TRulesHash::Add(TRule *rule, TSyntaxBlock *block, const FirstChars &accepted)
{
    for (int c = 0; c < 256; ++c)
        if (accepted.ansi.test(c)) {
            addTo(FAnsiHash[c], rule, block);
            if (rule)
                FPending.push_back({rule, static_cast<uint32_t>(c)});
        }
    if (accepted.unicode) {
        addTo(FUnicodeRules, rule, block);
        if (rule)
            FPending.push_back({rule, 256});
    }
    FKeys.ansi |= accepted.ansi;
    FKeys.unicode = FKeys.unicode || accepted.unicode;
}

void TStops::listFew()
{
    FewCount = 0;
    for (size_t u = ansi._Find_first(); u < ansi.size(); u = ansi._Find_next(u)) {
        // A fifth character makes the list useless, and -1 records that the set was looked at.
        if (FewCount == 4) {
            FewCount = -1;
            return;
        }
        Few[FewCount++] = static_cast<char16_t>(u);
    }
    // Repeating the first character lets all four places be compared without asking the count: '&'
    // and '<' give '&', '<', '&', '&'. For an empty set only FewCount 0 tells that nothing is
    // listed.
    for (int k = FewCount; k < 4; ++k)
        Few[k] = Few[0];
}

TLMDEditAttributes mergeAttributes(const TLMDEditAttributes &base, const TLMDEditAttributes &overlay, bool *ownsResult)
{
    TLMDEditAttributes r = base;
    bool owns = false;
    if (overlay.AttributesSet & TLMDEditAttributes::SetBackground)
        r.BackgroundColor = overlay.BackgroundColor;
    if (overlay.AttributesSet & TLMDEditAttributes::SetText)
        r.TextColor = overlay.TextColor;
    // Font styles add up, whereas an overlay's colours replace the base's.
    if (overlay.AttributesSet & TLMDEditAttributes::SetFontStyle)
        r.FontStyle |= overlay.FontStyle;
    const bool baseCustom = base.AttributesSet & TLMDEditAttributes::SetCustom;
    const bool overCustom = overlay.AttributesSet & TLMDEditAttributes::SetCustom;
    if (baseCustom && overCustom && base.CustomAttributes && overlay.CustomAttributes) {
        // Merges into a fresh table, because the base's may be shared with other attributes.
        auto merged = std::make_shared<CustomAttributeTable>(*base.CustomAttributes);
        for (auto it = overlay.CustomAttributes->cbegin(); it != overlay.CustomAttributes->cend(); ++it)
            merged->insert(it.key(), it.value());
        r.CustomAttributes = std::move(merged);
        owns = true;
    } else if (overCustom) {
        // Takes over the overlay's table without merging, so ownsResult reports false.
        r.CustomAttributes = overlay.CustomAttributes;
    }
    r.AttributesSet = base.AttributesSet | overlay.AttributesSet;
    if (ownsResult)
        *ownsResult = owns;
    return r;
}

} // namespace vandrel::schemes
