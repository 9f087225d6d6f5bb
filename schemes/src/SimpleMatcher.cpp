#include "SimpleMatcher.h"

#include <pcre2.h>

#include <algorithm>
#include <map>
#include <mutex>

namespace vandrel::schemes {

namespace {

// A pattern as read: a sequence of steps, or (alternatives) one Group step.
struct Node {
    // Look: one unit ahead or behind (set); Group: a choice of alts, in
    // order; Optional: a group tried, else passed over (passed over first
    // when Lazy) (alts[0]); AheadRun: a run looked at ahead (alts[0]);
    // Boundary: word units (set) on one side only (both or neither when
    // negate)
    enum Kind : uint8_t { Set, Open, Close, Bol, Eol, Group, Look, Optional, AheadRun, Boundary };
    enum Mode : uint8_t { Greedy, Lazy, Possessive };
    Kind kind = Set;
    Mode mode = Greedy;
    bool behind = false, negate = false; // Look
    int min = 1, max = 1; // Set
    int group = 0;        // Open, Close
    std::shared_ptr<const UnitSet> set;
    std::vector<struct Seq> alts; // Group, Optional
};

struct Seq {
    std::vector<Node> nodes;
};

// ---- the units an item matches, asked of the engine ----

const char16_t *allUnits()
{
    static const std::u16string all = [] {
        std::u16string s(65536, u'\0');
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = static_cast<char16_t>(i);
        return s;
    }();
    return all.data();
}

// Runs of units the item matches, found by searching the text of every unit
// in order for the item repeated.
std::shared_ptr<const UnitSet> probeSet(const std::u16string &item, uint32_t options)
{
    const std::u16string pattern = u"(?:" + item + u")++";
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code_16 *code = pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(pattern.data()), pattern.size(), options,
                                           &errorCode, &errorOffset, nullptr);
    if (!code)
        return nullptr;
    pcre2_jit_compile_16(code, PCRE2_JIT_COMPLETE);
    pcre2_match_data_16 *data = pcre2_match_data_create_16(1, nullptr);
    auto set = std::make_shared<UnitSet>();
    bool ok = true;
    PCRE2_SIZE pos = 0;
    while (pos < 65536) {
        const int rc = pcre2_match_16(code, reinterpret_cast<PCRE2_SPTR16>(allUnits()), 65536, pos, 0, data, nullptr);
        if (rc == PCRE2_ERROR_NOMATCH)
            break;
        if (rc < 0) {
            ok = false;
            break;
        }
        const PCRE2_SIZE *ov = pcre2_get_ovector_pointer_16(data);
        if (ov[1] <= ov[0] || ov[1] > 65536) { // an item that takes no unit, or more than one
            ok = false;
            break;
        }
        for (PCRE2_SIZE u = ov[0]; u < ov[1] && u < 256; ++u)
            set->addLow(static_cast<unsigned>(u));
        const PCRE2_SIZE from = std::max<PCRE2_SIZE>(ov[0], 256);
        if (from < ov[1])
            set->high.emplace_back(static_cast<char16_t>(from), static_cast<char16_t>(ov[1] - 1));
        pos = ov[1];
    }
    pcre2_match_data_free_16(data);
    pcre2_code_free_16(code);
    if (!ok)
        return nullptr;
    set->allHigh = set->high.size() == 1 && set->high[0].first == 256 && set->high[0].second == 0xFFFF;
    return set;
}

std::shared_ptr<const UnitSet> unitSet(const std::u16string &item, uint32_t options)
{
    static std::mutex lock;
    static std::map<std::pair<std::u16string, uint32_t>, std::shared_ptr<const UnitSet>> known;
    std::lock_guard<std::mutex> hold(lock);
    auto key = std::make_pair(item, options);
    auto it = known.find(key);
    if (it != known.end())
        return it->second;
    auto set = probeSet(item, options);
    if (known.size() < 20000)
        known.emplace(std::move(key), set);
    return set;
}

// ---- reading a pattern ----

bool isHex(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isAsciiLetterOrDigit(char16_t c)
{
    return isDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Reads the forms below and nothing else; anything else leaves the whole
// pattern to the engine.
class Reader {
public:
    Reader(const std::u16string &p, uint32_t options) : p_(p), options_(options) {}

    bool read(Seq &root)
    {
        std::vector<Seq> alts;
        if (!alternatives(alts, (options_ & PCRE2_CASELESS) != 0) || i_ != p_.size())
            return false;
        if (alts.size() == 1) {
            root = std::move(alts[0]);
        } else {
            Node g;
            g.kind = Node::Group;
            g.alts = std::move(alts);
            root.nodes.push_back(std::move(g));
        }
        return true;
    }
    int groups() const { return groups_; }

private:
    const std::u16string &p_;
    uint32_t options_;
    size_t i_ = 0;
    int groups_ = 0;

    bool at(char16_t c) const { return i_ < p_.size() && p_[i_] == c; }
    bool atText(const char16_t *t) const { return p_.compare(i_, std::char_traits<char16_t>::length(t), t) == 0; }

    // White space and comments, which extended patterns pass over; false
    // for a comment form this does not read.
    bool skipBlank(bool *sawComment = nullptr)
    {
        while (i_ < p_.size()) {
            const char16_t c = p_[i_];
            if (c == u' ' || (c >= u'\t' && c <= u'\r')) {
                ++i_;
            } else if (c == u'#') {
                const size_t e = p_.find(u'\n', i_);
                const size_t stop = e == std::u16string::npos ? p_.size() : e;
                for (size_t k = i_; k < stop; ++k)
                    if (p_[k] == u'\r' || p_[k] == 0x85 || p_[k] == 0x2028 || p_[k] == 0x2029)
                        return false;
                i_ = stop;
                if (sawComment)
                    *sawComment = true;
            } else if (c == 0x85 || c == 0x200E || c == 0x200F || c == 0x2028 || c == 0x2029) {
                return false;
            } else {
                return true;
            }
        }
        return true;
    }

    bool alternatives(std::vector<Seq> &alts, bool caseless)
    {
        alts.emplace_back();
        for (;;) {
            if (!sequence(alts.back(), caseless))
                return false;
            if (!at(u'|'))
                return true;
            ++i_;
            alts.emplace_back();
        }
    }

    bool sequence(Seq &seq, bool caseless)
    {
        for (;;) {
            if (!skipBlank())
                return false;
            if (i_ == p_.size() || at(u'|') || at(u')'))
                return true;
            if (!item(seq, caseless))
                return false;
        }
    }

    bool item(Seq &seq, bool caseless)
    {
        const char16_t c = p_[i_];
        if (c == u'(')
            return group(seq, caseless);
        if (c == u'^' || c == u'$') {
            ++i_;
            Node n;
            n.kind = c == u'^' ? Node::Bol : Node::Eol;
            seq.nodes.push_back(std::move(n));
            return !quantifierFollows();
        }
        const size_t start = i_;
        if (!unitItem())
            return false;
        Node n;
        n.kind = Node::Set;
        n.set = unitSet(p_.substr(start, i_ - start), setOptions(caseless));
        if (!n.set)
            return false;
        if (!quantifier(n))
            return false;
        seq.nodes.push_back(std::move(n));
        return true;
    }

    uint32_t setOptions(bool caseless) const
    {
        uint32_t o = options_ & ~(PCRE2_ANCHORED | PCRE2_CASELESS);
        return caseless ? o | PCRE2_CASELESS : o;
    }

    // One item that matches exactly one unit: a literal, a class, ".", or an
    // escape for one unit or a kind of unit.
    bool unitItem()
    {
        const char16_t c = p_[i_];
        if (c == u'.') {
            ++i_;
            return true;
        }
        if (c == u'[')
            return classItem();
        if (c == u'\\')
            return escapeItem();
        if (c < 0x21 || c > 0x7E)
            return false;
        switch (c) {
        case u'*':
        case u'+':
        case u'?':
        case u'{':
        case u')':
        case u'|':
            return false;
        default: break;
        }
        ++i_;
        return true;
    }

    bool classItem()
    {
        size_t k = i_ + 1;
        if (k < p_.size() && p_[k] == u'^')
            ++k;
        if (k < p_.size() && p_[k] == u']')
            ++k;
        while (k < p_.size() && p_[k] != u']') {
            const char16_t c = p_[k];
            if (c == u'\\') {
                if (k + 1 >= p_.size())
                    return false;
                const char16_t d = p_[k + 1];
                if (d == u'Q' || d == u'E' || d == u'c') // \c takes the next unit, even a backslash
                    return false;
                k += 2;
                continue;
            }
            if (c == u'[' && k + 1 < p_.size() && (p_[k + 1] == u':' || p_[k + 1] == u'.' || p_[k + 1] == u'='))
                return false;
            ++k;
        }
        if (k >= p_.size())
            return false;
        i_ = k + 1;
        return true;
    }

    bool escapeItem()
    {
        if (i_ + 1 >= p_.size())
            return false;
        const char16_t d = p_[i_ + 1];
        if (d < 0x80 && !isAsciiLetterOrDigit(d) && d >= 0x20) {
            i_ += 2;
            return true;
        }
        switch (d) {
        case u'd':
        case u'D':
        case u's':
        case u'S':
        case u'h':
        case u'H':
        case u'v':
        case u'V':
        case u't':
        case u'n':
        case u'r':
        case u'f':
        case u'e':
        case u'a':
            i_ += 2;
            return true;
        case u'x': {
            size_t k = i_ + 2;
            if (k < p_.size() && p_[k] == u'{') {
                size_t e = k + 1;
                while (e < p_.size() && isHex(p_[e]))
                    ++e;
                if (e == k + 1 || e - (k + 1) > 4 || e >= p_.size() || p_[e] != u'}')
                    return false;
                i_ = e + 1;
                return true;
            }
            size_t e = k;
            while (e < p_.size() && e < k + 2 && isHex(p_[e]))
                ++e;
            if (e == k)
                return false;
            i_ = e;
            return true;
        }
        case u'p':
        case u'P': {
            size_t k = i_ + 2;
            if (k < p_.size() && p_[k] == u'{') {
                const size_t e = p_.find(u'}', k);
                if (e == std::u16string::npos)
                    return false;
                for (size_t q = k + 1; q < e; ++q)
                    if (!isAsciiLetterOrDigit(p_[q]) && p_[q] != u'_' && p_[q] != u'^' && p_[q] != u'&')
                        return false;
                i_ = e + 1;
                return true;
            }
            if (k < p_.size() && ((p_[k] >= u'A' && p_[k] <= u'Z'))) {
                i_ = k + 1;
                return true;
            }
            return false;
        }
        default: return false;
        }
    }

    // A count after a one-unit item: *, +, ?, {n}, {n,}, {n,m}, then ? (as
    // few as possible) or + (no giving back) right after it.
    bool quantifier(Node &n)
    {
        bool comment = false;
        if (!skipBlank(&comment))
            return false;
        if (i_ >= p_.size())
            return true;
        const char16_t c = p_[i_];
        if (c == u'*' || c == u'+' || c == u'?') {
            if (comment)
                return false;
            n.min = c == u'+' ? 1 : 0;
            n.max = c == u'?' ? 1 : -1;
            ++i_;
        } else if (c == u'{') {
            if (comment)
                return false;
            size_t k = i_ + 1;
            long lo = 0, hi = 0;
            const size_t s1 = k;
            while (k < p_.size() && isDigit(p_[k]) && k - s1 < 6)
                lo = lo * 10 + (p_[k++] - u'0');
            if (k == s1 || k >= p_.size())
                return false;
            if (p_[k] == u'}') {
                hi = lo;
            } else if (p_[k] == u',') {
                ++k;
                const size_t s2 = k;
                while (k < p_.size() && isDigit(p_[k]) && k - s2 < 6)
                    hi = hi * 10 + (p_[k++] - u'0');
                if (k >= p_.size() || p_[k] != u'}')
                    return false;
                if (k == s2)
                    hi = -1;
            } else {
                return false;
            }
            if (lo > 65535 || hi > 65535 || (hi >= 0 && hi < lo))
                return false;
            n.min = static_cast<int>(lo);
            n.max = static_cast<int>(hi);
            i_ = k + 1;
        } else {
            return true;
        }
        if (n.max < 0)
            n.max = 1 << 30;
        if (at(u'?')) {
            n.mode = Node::Lazy;
            ++i_;
        } else if (at(u'+')) {
            n.mode = Node::Possessive;
            ++i_;
        }
        // a second count, or a modifier after blanks, is left to the engine
        if (!skipBlank())
            return false;
        return !(at(u'*') || at(u'+') || at(u'?') || at(u'{'));
    }

    bool quantifierFollows()
    {
        if (!skipBlank())
            return true;
        return at(u'*') || at(u'+') || at(u'?') || at(u'{');
    }

    // A group: captured or not, or with case folding switched on or off
    // inside, of one or more alternatives, with no count after it or with
    // ? (tried first, else passed over) or ?? (passed over first).
    bool group(Seq &seq, bool caseless)
    {
        ++i_; // (
        bool capture = true;
        bool innerCaseless = caseless;
        if (atText(u"?:")) {
            capture = false;
            i_ += 2;
        } else if (atText(u"?i:")) {
            capture = false;
            innerCaseless = true;
            i_ += 3;
        } else if (atText(u"?-i:")) {
            capture = false;
            innerCaseless = false;
            i_ += 4;
        } else if (atText(u"?=") || atText(u"?!") || atText(u"?<=") || atText(u"?<!")) {
            return look(seq, caseless);
        } else if (at(u'?') || at(u'*')) {
            return false;
        }
        const int number = capture ? ++groups_ : 0;
        std::vector<Seq> alts;
        if (!alternatives(alts, innerCaseless) || !at(u')'))
            return false;
        ++i_;
        if (alts.size() == 2 && !capture && !quantifierFollows() && boundary(seq, alts))
            return true;
        Seq body;
        if (capture) {
            Node open;
            open.kind = Node::Open;
            open.group = number;
            body.nodes.push_back(std::move(open));
        }
        if (alts.size() == 1) {
            for (Node &n : alts[0].nodes)
                body.nodes.push_back(std::move(n));
        } else {
            Node choice;
            choice.kind = Node::Group;
            choice.alts = std::move(alts);
            body.nodes.push_back(std::move(choice));
        }
        if (capture) {
            Node close;
            close.kind = Node::Close;
            close.group = number;
            body.nodes.push_back(std::move(close));
        }
        bool comment = false;
        if (!skipBlank(&comment))
            return false;
        if (!(at(u'*') || at(u'+') || at(u'?') || at(u'{'))) {
            for (Node &n : body.nodes)
                seq.nodes.push_back(std::move(n));
            return true;
        }
        // other counts of a group are left to the engine
        if (comment || !at(u'?'))
            return false;
        ++i_;
        Node optional;
        optional.kind = Node::Optional;
        if (at(u'?')) {
            optional.mode = Node::Lazy;
            ++i_;
        }
        if (quantifierFollows())
            return false; // ?+ and a second count are left to the engine
        optional.alts.push_back(std::move(body));
        seq.nodes.push_back(std::move(optional));
        return true;
    }

    // (?=x) (?!x) (?<=x) (?<!x) for one unit x, with nothing after them
    bool look(Seq &seq, bool caseless)
    {
        Node n;
        n.kind = Node::Look;
        n.behind = p_[i_ + 1] == u'<';
        n.negate = p_[i_ + (n.behind ? 2 : 1)] == u'!';
        i_ += n.behind ? 3 : 2;
        const int groupsBefore = groups_;
        std::vector<Seq> alts;
        if (!alternatives(alts, caseless) || !at(u')') || groups_ != groupsBefore || alts.size() != 1)
            return false;
        ++i_;
        if (quantifierFollows())
            return false;
        const std::vector<Node> &inner = alts[0].nodes;
        if (inner.size() != 1 || inner[0].kind != Node::Set || inner[0].min != 1 || inner[0].max != 1) {
            // a longer run is read only looking ahead
            if (n.behind)
                return false;
            n.kind = Node::AheadRun;
            n.alts = std::move(alts);
            seq.nodes.push_back(std::move(n));
            return true;
        }
        n.set = inner[0].set;
        seq.nodes.push_back(std::move(n));
        return true;
    }

    // A word boundary as written out: (?:(?<=w)(?!w)|(?<!w)(?=w)), or its
    // opposite (?:(?<=w)(?=w)|(?<!w)(?!w)), for one set of word units w.
    static bool boundary(Seq &seq, const std::vector<Seq> &alts)
    {
        auto looks = [](const Seq &a) {
            return a.nodes.size() == 2 && a.nodes[0].kind == Node::Look && a.nodes[0].behind
                && a.nodes[1].kind == Node::Look && !a.nodes[1].behind;
        };
        if (!looks(alts[0]) || !looks(alts[1]))
            return false;
        const Node &b0 = alts[0].nodes[0], &a0 = alts[0].nodes[1], &b1 = alts[1].nodes[0], &a1 = alts[1].nodes[1];
        if (b0.set != a0.set || b0.set != b1.set || b0.set != a1.set)
            return false;
        if (b0.negate || !b1.negate || a0.negate != !a1.negate)
            return false;
        Node n;
        n.kind = Node::Boundary;
        n.set = b0.set;
        n.negate = !a0.negate; // (?<=w)(?=w): both sides, not a boundary
        seq.nodes.push_back(std::move(n));
        return true;
    }
};

bool within(const UnitSet &a, const UnitSet &b)
{
    for (int w = 0; w < 4; ++w)
        if (a.low[w] & ~b.low[w])
            return false;
    for (const auto &[lo, hi] : a.high) {
        bool covered = false;
        for (const auto &[lo2, hi2] : b.high)
            covered = covered || (lo2 <= lo && hi <= hi2);
        if (!covered)
            return false;
    }
    return true;
}

bool overlaps(const UnitSet &a, const UnitSet &b)
{
    for (int w = 0; w < 4; ++w)
        if (a.low[w] & b.low[w])
            return true;
    for (const auto &[lo, hi] : a.high)
        for (const auto &[lo2, hi2] : b.high)
            if (lo <= hi2 && lo2 <= hi)
                return true;
    return false;
}

// What comes after a sequence that is one branch of a choice: the rest of
// the sequence the choice stands in, from `from` on, and what comes after
// that in turn (null: nothing more is known, openEnd tells).
struct After {
    const Seq *seq = nullptr;
    size_t from = 0;
    bool openEnd = false;
    const After *next = nullptr;
};

// Whether anything but group bounds comes after alt.nodes[i], or after the
// sequence itself (openEnd).
bool followed(const Seq &alt, size_t i, bool openEnd)
{
    for (size_t j = i + 1; j < alt.nodes.size(); ++j)
        if (alt.nodes[j].kind != Node::Open && alt.nodes[j].kind != Node::Close)
            return true;
    return openEnd;
}

// Whether a greedy count of units `set` at alt.nodes[i] can take all it
// can without ever giving any back. A shorter count would leave one of its
// own units next; it never has to give back when that unit is sure to make
// what follows fail: the next item that must take a unit cannot take it
// (optional items between cannot either), or the end of the text or a
// one-unit look ahead comes first that refuses it. With only optional
// items after it and nothing after the sequence (openEnd false), the
// greedy count matches and is the engine's answer. In a branch of a
// choice, what follows the choice (after) is looked at too.
bool keepsAll(const Seq &alt, size_t i, const UnitSet &set, bool openEnd, const After *after = nullptr)
{
    for (size_t j = i + 1; j < alt.nodes.size(); ++j) {
        const Node &after = alt.nodes[j];
        switch (after.kind) {
        case Node::Open:
        case Node::Close: continue;
        case Node::Eol: return true;
        case Node::Set:
            if (overlaps(set, *after.set))
                return false;
            if (after.min > 0)
                return true;
            continue;
        case Node::Look:
            if (after.behind)
                return false;
            return after.negate ? within(set, *after.set) : !overlaps(set, *after.set);
        case Node::Optional:
            // nothing after it can fail, once it has matched or not
            if (followed(alt, j, openEnd))
                return false;
            continue;
        default: return false;
        }
    }
    if (after)
        return keepsAll(*after->seq, after->from - 1, set, after->openEnd, after->next);
    return !openEnd;
}

// Turns one alternative (or a group's content) into steps for plain
// matching; false for a form only the engine reads. A count that may have
// to give units back, a choice and a group tried or passed over are steps
// that go back and try again, as the engine does; openEnd: more may follow
// the sequence, which such a step's later tries have to match too; after:
// what follows a branch of a choice, which its counts keep all before.
bool toSteps(const Seq &alt, std::vector<SimpleMatcher::Step> &steps, bool openEnd, const After *after = nullptr)
{
    using Step = SimpleMatcher::Step;
    for (size_t i = 0; i < alt.nodes.size(); ++i) {
        const Node &n = alt.nodes[i];
        Step step;
        switch (n.kind) {
        case Node::Set:
            step.kind = n.min == 1 && n.max == 1 ? Step::One : Step::Units;
            step.units = n.set.get();
            step.low = n.set->lowBytes;
            step.min = n.min;
            step.max = n.max;
            if (n.min == n.max || n.mode == Node::Possessive)
                break;
            if (n.mode == Node::Lazy)
                step.kind = Step::Fewest;
            else if (!keepsAll(alt, i, *n.set, openEnd, after))
                step.kind = Step::GiveBack;
            break;
        case Node::Open:
            step.kind = Step::Open;
            step.min = n.group;
            break;
        case Node::Close:
            step.kind = Step::Close;
            step.min = n.group;
            break;
        case Node::Bol: step.kind = Step::Start; break;
        case Node::Eol: step.kind = Step::End; break;
        case Node::Look:
            step.kind = n.behind ? Step::Behind : Step::Ahead;
            step.units = n.set.get();
            step.min = n.negate ? 1 : 0;
            break;
        case Node::Boundary:
            step.kind = Step::Boundary;
            step.units = n.set.get();
            step.min = n.negate ? 1 : 0;
            break;
        case Node::AheadRun: {
            // looking ahead is settled once it matched: nothing after it
            // makes it try again
            step.kind = Step::AheadRun;
            step.min = n.negate ? 1 : 0;
            const size_t at = steps.size();
            steps.push_back(step);
            if (!toSteps(n.alts[0], steps, false))
                return false;
            steps[at].max = static_cast<int>(steps.size() - at - 1);
            continue;
        }
        case Node::Optional: {
            const bool more = followed(alt, i, openEnd);
            const size_t at = steps.size();
            if (n.mode == Node::Lazy) {
                // a choice of nothing first, then the group
                step.kind = Step::Choice;
                steps.push_back(step);
                Step none;
                none.kind = Step::Branch;
                steps.push_back(none);
                const size_t content = steps.size();
                steps.push_back(none);
                if (!toSteps(n.alts[0], steps, more))
                    return false;
                steps[content].max = static_cast<int>(steps.size() - content - 1);
            } else {
                step.kind = Step::Optional;
                step.min = more ? 0 : 1; // 1: nothing after it can fail
                steps.push_back(step);
                if (!toSteps(n.alts[0], steps, more))
                    return false;
            }
            steps[at].max = static_cast<int>(steps.size() - at - 1);
            continue;
        }
        case Node::Group: {
            const bool more = followed(alt, i, openEnd);
            step.kind = Step::Choice;
            const size_t at = steps.size();
            steps.push_back(step);
            const After rest{&alt, i + 1, openEnd, after};
            for (const Seq &branch : n.alts) {
                Step head;
                head.kind = Step::Branch;
                const size_t h = steps.size();
                steps.push_back(head);
                if (!toSteps(branch, steps, more, &rest))
                    return false;
                steps[h].max = static_cast<int>(steps.size() - h - 1);
            }
            steps[at].max = static_cast<int>(steps.size() - at - 1);
            continue;
        }
        default: return false;
        }
        steps.push_back(step);
    }
    return true;
}

// What the unit at the start must be for steps [from, to) to match: that of
// the first item that has to take one, or of a look ahead before it, or
// the end of the text for a $ before them. False when nothing is known.
bool firstNeed(const std::vector<SimpleMatcher::Step> &steps, int from, int to, SimpleMatcher::Alternative &out)
{
    using Step = SimpleMatcher::Step;
    for (int k = from; k < to; ++k) {
        const Step &st = steps[static_cast<size_t>(k)];
        switch (st.kind) {
        case Step::Open:
        case Step::Close:
        case Step::Behind:
        case Step::Boundary:
        case Step::Start: continue; // these take no unit and look at none ahead
        case Step::Ahead:
            if (st.min != 0)
                continue;
            out.first = st.units;
            return true;
        case Step::AheadRun:
            if (st.min == 0 && firstNeed(steps, k + 1, k + 1 + st.max, out))
                return true;
            k += st.max;
            continue;
        case Step::End:
            out.atEnd = true;
            return true;
        case Step::One:
        case Step::Units:
        case Step::GiveBack:
        case Step::Fewest:
            if (st.min == 0)
                return false;
            out.first = st.units;
            return true;
        default: return false;
        }
    }
    return false;
}

// Whether steps [from, to) take at least one unit wherever they match:
// one of them that is always made (not in a group that may be passed over,
// a branch or a look ahead) takes one.
bool takesUnit(const std::vector<SimpleMatcher::Step> &steps, int from, int to)
{
    using Step = SimpleMatcher::Step;
    for (int k = from; k < to; ++k) {
        const Step &st = steps[static_cast<size_t>(k)];
        switch (st.kind) {
        case Step::One: return true;
        case Step::Units:
        case Step::GiveBack:
        case Step::Fewest:
            if (st.min > 0)
                return true;
            break;
        case Step::Optional:
        case Step::AheadRun:
        case Step::Choice: k += st.max; break;
        default: break;
        }
    }
    return false;
}

// The unit of a set of exactly one unit, or -1.
int onlyUnit(const UnitSet &set)
{
    if (!set.high.empty() || set.allHigh)
        return -1;
    int found = -1;
    for (int w = 0; w < 4; ++w) {
        const uint64_t bits = set.low[w];
        if (!bits)
            continue;
        if (found >= 0 || (bits & (bits - 1)))
            return -1;
        found = w * 64 + __builtin_ctzll(bits);
    }
    return found;
}

// Two units one right after the other that every match of steps [from,
// to) takes, at or after where it starts (in the match, or in a run looked
// at ahead): the last such pair along the steps that must match.
void lastPairTaken(const std::vector<SimpleMatcher::Step> &steps, int from, int to, int &pair)
{
    using Step = SimpleMatcher::Step;
    int before = -1; // the unit just taken, when one was
    for (int k = from; k < to; ++k) {
        const Step &st = steps[static_cast<size_t>(k)];
        switch (st.kind) {
        case Step::One: {
            const int u = onlyUnit(*st.units);
            if (u >= 0 && before >= 0)
                pair = before << 16 | u;
            before = u;
            continue;
        }
        case Step::Open:
        case Step::Close:
        case Step::Start:
        case Step::Ahead:
        case Step::Behind:
        case Step::Boundary: continue; // take nothing
        case Step::AheadRun:
            if (st.min == 0)
                lastPairTaken(steps, k + 1, k + 1 + st.max, pair);
            k += st.max;
            break;
        case Step::Optional:
        case Step::Choice: k += st.max; break;
        default: break;
        }
        before = -1;
    }
}

void keepSets(const Seq &seq, std::vector<std::shared_ptr<const UnitSet>> &sets)
{
    for (const Node &n : seq.nodes) {
        if (n.set)
            sets.push_back(n.set);
        for (const Seq &a : n.alts)
            keepSets(a, sets);
    }
}

} // namespace

SimpleMatcher::~SimpleMatcher() = default;

namespace {

// A pattern read and laid out as steps, going back where it has to.
struct Laid {
    std::vector<SimpleMatcher::Step> steps;
    std::vector<SimpleMatcher::Alternative> alts;
    std::vector<std::shared_ptr<const UnitSet>> sets;
};

// Lays out each alternative as steps; false when one has a form plain
// matching does not read.
bool layOutAlternatives(const std::vector<Seq> &alts, Laid &out)
{
    for (const Seq &a : alts) {
        SimpleMatcher::Alternative alt;
        alt.firstStep = static_cast<int>(out.steps.size());
        if (!toSteps(a, out.steps, false))
            return false;
        alt.endStep = static_cast<int>(out.steps.size());
        firstNeed(out.steps, alt.firstStep, alt.endStep, alt);
        alt.firstIsOne = alt.first && alt.firstStep < alt.endStep
            && out.steps[static_cast<size_t>(alt.firstStep)].kind == SimpleMatcher::Step::One;
        out.alts.push_back(alt);
    }
    // the sets stay alive with the steps
    for (const Seq &a : alts)
        keepSets(a, out.sets);
    return true;
}

// The alternatives of seq with every group of alternatives in it (not in
// an optional group or a look ahead) spread out: A(?:B|C)D is ABD|ACD, tried
// in the same order; so is a unit that may be left out, greedily: Ax?D is
// AxD|AD. False past limit alternatives.
bool spreadOut(const Seq &seq, std::vector<Seq> &out, size_t limit)
{
    for (size_t i = 0; i < seq.nodes.size(); ++i) {
        const Node &n = seq.nodes[i];
        // what follows a group that may be passed over is tried with each
        // way through the group in turn: spread out, it would be tried in
        // another order
        if (n.kind == Node::Optional)
            break;
        if (n.kind == Node::Set && n.min == 0 && n.max == 1 && n.mode == Node::Greedy) {
            Seq with = seq, without = seq;
            with.nodes[i].min = 1;
            without.nodes.erase(without.nodes.begin() + static_cast<std::ptrdiff_t>(i));
            return spreadOut(with, out, limit) && spreadOut(without, out, limit);
        }
        if (n.kind != Node::Group)
            continue;
        for (const Seq &branch : seq.nodes[i].alts) {
            Seq one;
            one.nodes.assign(seq.nodes.begin(), seq.nodes.begin() + static_cast<std::ptrdiff_t>(i));
            one.nodes.insert(one.nodes.end(), branch.nodes.begin(), branch.nodes.end());
            one.nodes.insert(one.nodes.end(), seq.nodes.begin() + static_cast<std::ptrdiff_t>(i) + 1, seq.nodes.end());
            if (!spreadOut(one, out, limit))
                return false;
        }
        return true;
    }
    if (out.size() >= limit)
        return false;
    out.push_back(seq);
    return true;
}

// spread: groups of alternatives spread out (see spreadOut) where they make
// few enough alternatives.
bool layOut(const std::u16string &pattern, uint32_t options, int captureCount, Laid &out, bool spread = false)
{
    if (captureCount + 1 > kMaxGroups)
        return false;
    Reader reader(pattern, options);
    Seq root;
    if (!reader.read(root) || reader.groups() != captureCount)
        return false;
    const bool alternatives = root.nodes.size() == 1 && root.nodes[0].kind == Node::Group;
    std::vector<Seq> single, spreadAlts;
    const std::vector<Seq> &alts = alternatives ? root.nodes[0].alts : (single.push_back(std::move(root)), single);
    if (spread) {
        bool fits = true;
        for (const Seq &a : alts)
            fits = fits && spreadOut(a, spreadAlts, 16);
        if (fits)
            return layOutAlternatives(spreadAlts, out);
    }
    return layOutAlternatives(alts, out);
}

} // namespace

std::unique_ptr<SimpleMatcher> SimpleMatcher::build(const std::u16string &pattern, uint32_t options, int captureCount)
{
    Laid laid;
    if (!layOut(pattern, options, captureCount, laid, true))
        return nullptr;
    // steps that go back are the engine's to match, but for a choice that
    // holds no other: its branches are tried in turn, each with all that
    // follows it, and no step of either ever has to go back
    const int count = static_cast<int>(laid.steps.size());
    for (int k = 0; k < count; ++k) {
        const Step &st = laid.steps[static_cast<size_t>(k)];
        if (st.kind == Step::GiveBack || st.kind == Step::Fewest || (st.kind == Step::Optional && st.min == 0))
            return nullptr;
        if (st.kind == Step::Choice)
            for (int q = k + 1; q <= k + st.max; ++q)
                if (laid.steps[static_cast<size_t>(q)].kind == Step::Choice)
                    return nullptr;
    }
    std::unique_ptr<SimpleMatcher> m(new SimpleMatcher);
    m->steps_ = std::move(laid.steps);
    m->alts_ = std::move(laid.alts);
    m->sets_ = std::move(laid.sets);
    m->groups_ = captureCount + 1;
    m->needsUnit_ = true;
    for (Alternative &a : m->alts_) {
        m->makeRuns(a);
        const bool runsAlone = a.first && a.runFirst >= 0 && a.runOptional == a.runEnd;
        a.span = runsAlone && m->groups_ == 1;
        a.spanGroups = a.first && a.runFirst >= 0 && m->groups_ > 1 && m->boundsAll(a);
        m->needsUnit_ = m->needsUnit_ && (a.first || takesUnit(m->steps_, a.firstStep, a.endStep));
    }
    return m;
}

bool SimpleMatcher::boundsAll(const Alternative &a) const
{
    int opened = 0;
    for (int k = a.runFirst; k < a.runEnd; ++k)
        for (int8_t g : runs_[static_cast<size_t>(k)].open)
            opened += g >= 0;
    return opened == groups_ - 1;
}

void SimpleMatcher::makeRuns(Alternative &a)
{
    std::vector<Run> runs;
    int8_t opening[2] = {-1, -1};
    int pending = 0;
    int optional = -1;
    for (int k = a.firstStep; k < a.endStep; ++k) {
        const Step &st = steps_[static_cast<size_t>(k)];
        switch (st.kind) {
        case Step::Optional:
            // a group at the end, tried, else passed over: its runs follow;
            // one that ends with a group of its own is left to the steps
            if (optional >= 0 || k + 1 + st.max != a.endStep || pending > 0)
                return;
            optional = static_cast<int>(runs.size());
            break;
        case Step::Open:
            // a group starts where the next run does
            if (pending == 2)
                return;
            opening[pending++] = static_cast<int8_t>(st.min);
            break;
        case Step::Close: {
            // and ends where the last run did; one that takes no run of
            // its own is left to the steps
            if (runs.empty() || pending > 0 || static_cast<int>(runs.size()) == optional)
                return;
            int8_t *close = runs.back().close;
            if (close[1] >= 0)
                return;
            close[close[0] >= 0 ? 1 : 0] = static_cast<int8_t>(st.min);
            break;
        }
        case Step::One:
        case Step::Units: {
            Run r;
            r.low = st.low;
            r.units = st.units;
            r.min = st.kind == Step::One ? 1 : st.min;
            r.max = st.kind == Step::One ? 1 : st.max;
            r.open[0] = opening[0];
            r.open[1] = opening[1];
            opening[0] = opening[1] = -1;
            pending = 0;
            runs.push_back(r);
            break;
        }
        default: return;
        }
    }
    if (pending > 0 || runs.empty() || static_cast<int>(runs.size()) == optional || optional == 0)
        return;
    int opened = 0;
    for (int k = 0; k < (optional >= 0 ? optional : static_cast<int>(runs.size())); ++k)
        opened += (runs[static_cast<size_t>(k)].open[0] >= 0) + (runs[static_cast<size_t>(k)].open[1] >= 0);
    a.setsAll = optional < 0 && opened == groups_ - 1;
    a.runFirst = static_cast<int>(runs_.size());
    a.runOptional = a.runFirst + (optional >= 0 ? optional : static_cast<int>(runs.size()));
    runs_.insert(runs_.end(), runs.begin(), runs.end());
    a.runEnd = static_cast<int>(runs_.size());
}

int SimpleMatcher::runRuns(const Alternative &a, const char16_t *subject, int length, int offset, bool firstKnown,
                           RegexMatch &m) const
{
    auto bound = [](int *bounds, const int8_t (&groups)[2], int at) {
        if (groups[0] >= 0) {
            bounds[groups[0]] = at;
            if (groups[1] >= 0)
                bounds[groups[1]] = at;
        }
    };
    // Where run r taken from pos ends, -1 when it takes too few.
    auto take = [&](const Run &r, int pos) {
        bound(m.starts, r.open, pos);
        const int at = r.max == 1 ? pos + (pos < length && takes(r, subject[pos]))
                                  : spanRun(r, subject, pos, length - pos < r.max ? length : pos + r.max);
        if (at - pos < r.min)
            return -1;
        bound(m.ends, r.close, at);
        return at;
    };
    const Run *r = runs_.data() + a.runFirst, *optional = runs_.data() + a.runOptional, *end = runs_.data() + a.runEnd;
    int pos = offset;
    if (firstKnown) {
        // the first run has taken the unit at offset
        bound(m.starts, r->open, offset);
        pos = offset + 1;
        if (r->max > 1) {
            pos = spanRun(*r, subject, pos, length - offset < r->max ? length : offset + r->max);
            if (pos - offset < r->min)
                return -1;
        }
        bound(m.ends, r->close, pos);
        ++r;
    }
    for (; r != optional; ++r)
        if ((pos = take(*r, pos)) < 0)
            return -1;
    if (r == end)
        return pos;
    // the group at the end, tried
    int at = pos;
    while (r != end && (at = take(*r, at)) >= 0)
        ++r;
    if (r == end)
        return at;
    // and passed over: none of its groups is set
    for (const Run *q = optional; q != end; ++q)
        for (int8_t g : q->open)
            if (g >= 0)
                m.starts[g] = m.ends[g] = -1;
    return pos;
}

int SimpleMatcher::pairEveryMatchTakes(const std::u16string &pattern, uint32_t options, int captureCount)
{
    Laid laid;
    int pair = -1;
    if (layOut(pattern, options, captureCount, laid) && laid.alts.size() == 1)
        lastPairTaken(laid.steps, 0, static_cast<int>(laid.steps.size()), pair);
    return pair;
}

const UnitSet *SimpleMatcher::singleUnit() const
{
    if (groups_ != 1 || alts_.size() != 1 || steps_.size() != 1 || steps_[0].kind != Step::One)
        return nullptr;
    return steps_[0].units;
}

bool SimpleMatcher::shortTexts(std::vector<std::u16string> &texts) const
{
    texts.clear();
    if (groups_ != 1)
        return false;
    for (const Alternative &a : alts_) {
        std::u16string text;
        for (int k = a.firstStep; k < a.endStep; ++k) {
            const Step &st = steps_[static_cast<size_t>(k)];
            const int unit = st.kind == Step::One ? onlyUnit(*st.units) : -1;
            if (unit < 0 || text.size() == 4)
                return false;
            text += static_cast<char16_t>(unit);
        }
        if (text.empty())
            return false;
        texts.push_back(std::move(text));
    }
    return !texts.empty();
}

bool SimpleMatcher::firstUnitsBeforeEnd(FirstChars &units) const
{
    units = FirstChars();
    for (const Alternative &a : alts_) {
        if (a.atEnd)
            continue;
        if (!a.first)
            return false;
        for (unsigned u = 0; u < 256; ++u)
            if (a.first->hasLow(u))
                units.ansi.set(u);
        units.unicode = units.unicode || a.first->allHigh || !a.first->high.empty();
    }
    return true;
}

bool SimpleMatcher::alternativesFor(char16_t c, uint64_t &mask) const
{
    if (alts_.size() > 64)
        return false;
    mask = 0;
    for (size_t k = 0; k < alts_.size(); ++k)
        if (!alts_[k].atEnd && (!alts_[k].first || alts_[k].first->contains(c)))
            mask |= uint64_t(1) << k;
    return true;
}

inline bool SimpleMatcher::spanned(const Alternative &a, const char16_t *subject, int length, int offset,
                                   RegexMatch &m) const
{
    const int end = matchSpan(a, subject, length, offset);
    if (end < 0)
        return false;
    m.starts[0] = offset;
    m.ends[0] = end;
    return true;
}

inline bool SimpleMatcher::spannedGroups(const Alternative &a, const char16_t *subject, int length, int offset,
                                         RegexMatch &m) const
{
    const int end = runRuns(a, subject, length, offset, true, m);
    if (end < 0) {
        clearGroups(m);
        return false;
    }
    m.starts[0] = offset;
    m.ends[0] = end;
    return true;
}

inline void SimpleMatcher::clearGroups(RegexMatch &m) const
{
    // every place but the whole match's, a fixed count that the compiler
    // writes in a few wide stores: the places past the expression's own
    // groups are never read
    for (int g = 1; g < kMaxGroups; ++g)
        m.starts[g] = m.ends[g] = -1;
}

inline bool SimpleMatcher::runAlternative(const Alternative &a, const char16_t *subject, int length, int offset,
                                          bool firstKnown, RegexMatch &m) const
{
    int pos;
    if (a.runFirst >= 0) {
        pos = runRuns(a, subject, length, offset, firstKnown, m);
    } else {
        // a first step that takes one unit has taken it
        const bool firstTaken = firstKnown && a.firstIsOne;
        pos = firstTaken ? offset + 1 : offset;
        const int from = firstTaken ? a.firstStep + 1 : a.firstStep;
        if (!runSteps(subject, length, from, a.endStep, pos, m))
            pos = -1;
    }
    if (pos >= 0) {
        m.starts[0] = offset;
        m.ends[0] = pos;
        return true;
    }
    clearGroups(m);
    return false;
}

[[gnu::always_inline]] inline bool SimpleMatcher::tryAlternative(const Alternative &a, const char16_t *subject,
                                                                  int length, int offset, RegexMatch &m,
                                                                  bool &cleared) const
{
    if (a.span)
        return spanned(a, subject, length, offset, m);
    if (a.spanGroups) {
        if (spannedGroups(a, subject, length, offset, m))
            return true;
        cleared = true;
        return false;
    }
    if (!a.setsAll && !cleared) {
        clearGroups(m);
        cleared = true;
    }
    if (runAlternative(a, subject, length, offset, a.first != nullptr, m))
        return true;
    cleared = true;
    return false;
}

bool SimpleMatcher::matchAlternatives(const char16_t *subject, int length, int offset, RegexMatch &m,
                                      uint64_t mask) const
{
    // the groups an alternative leaves unset are cleared before it runs
    // (and again after one that failed)
    bool cleared = false;
    while (mask) {
        const Alternative &a = alts_[static_cast<size_t>(__builtin_ctzll(mask))];
        mask &= mask - 1;
        // the unit at offset is one the alternative begins with
        if (tryAlternative(a, subject, length, offset, m, cleared))
            return true;
    }
    return false;
}

bool SimpleMatcher::runSteps(const char16_t *subject, int length, int from, int to, int &pos, RegexMatch &m) const
{
    const Step *steps = steps_.data();
    for (int k = from; k < to; ++k) {
        const Step &st = steps[k];
        switch (st.kind) {
        case Step::One: {
            if (pos >= length)
                return false;
            const char16_t u = subject[pos];
            if (u < 256 ? !st.low[u] : !st.units->contains(u))
                return false;
            ++pos;
            break;
        }
        case Step::Units: {
            // units below 256 are looked up in the step itself
            const int limit = pos + std::min(st.max, length - pos);
            int at = pos;
            while (at < limit) {
                const char16_t u = subject[at];
                if (u < 256 ? !st.low[u] : !st.units->contains(u))
                    break;
                ++at;
            }
            if (at - pos < st.min)
                return false;
            pos = at;
            break;
        }
        case Step::Open: m.starts[st.min] = pos; break;
        case Step::Close: m.ends[st.min] = pos; break;
        case Step::Start:
            if (pos != 0)
                return false;
            break;
        case Step::End:
            if (pos != length)
                return false;
            break;
        case Step::Ahead:
            if ((pos < length && st.units->contains(subject[pos])) == (st.min != 0))
                return false;
            break;
        case Step::Behind:
            if ((pos > 0 && st.units->contains(subject[pos - 1])) == (st.min != 0))
                return false;
            break;
        case Step::Boundary: {
            const bool before = pos > 0 && st.units->contains(subject[pos - 1]);
            const bool after = pos < length && st.units->contains(subject[pos]);
            if ((before != after) == (st.min != 0))
                return false;
            break;
        }
        case Step::AheadRun: {
            int ahead = pos;
            if (runSteps(subject, length, k + 1, k + 1 + st.max, ahead, m) == (st.min != 0))
                return false;
            k += st.max;
            break;
        }
        case Step::Choice: {
            // each branch with all the steps after the choice, the first
            // that matches wins; what a branch tried and failed leaves no
            // group set
            const int rest = k + 1 + st.max;
            for (int h = k + 1; h < rest; h += 1 + steps[h].max) {
                int tried = pos;
                if (runSteps(subject, length, h + 1, h + 1 + steps[h].max, tried, m)
                    && runSteps(subject, length, rest, to, tried, m)) {
                    pos = tried;
                    return true;
                }
                for (int q = h + 1; q < to; ++q)
                    if (steps[q].kind == Step::Open)
                        m.starts[steps[q].min] = m.ends[steps[q].min] = -1;
            }
            return false;
        }
        case Step::GiveBack:
        case Step::Fewest:
        case Step::Branch: return false; // never in a matcher build() makes
        case Step::Optional: {
            int tried = pos;
            if (runSteps(subject, length, k + 1, k + 1 + st.max, tried, m)) {
                pos = tried;
            } else {
                for (int q = k + 1; q <= k + st.max; ++q)
                    if (steps[q].kind == Step::Open)
                        m.starts[steps[q].min] = m.ends[steps[q].min] = -1;
            }
            k += st.max;
            break;
        }
        }
    }
    return true;
}

bool SimpleMatcher::match(const char16_t *subject, int length, int offset, RegexMatch &m) const
{
    bool cleared = false;
    for (const Alternative &a : alts_) {
        if (a.first && !(offset < length && a.first->contains(subject[offset])))
            continue;
        if (a.atEnd && offset != length)
            continue;
        // a first unit looked at above is known
        if (tryAlternative(a, subject, length, offset, m, cleared))
            return true;
    }
    return false;
}

} // namespace vandrel::schemes
