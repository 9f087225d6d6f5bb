#include "SimpleMatcher.h"

#include <pcre2.h>

#include <map>
#include <mutex>

namespace vandrel::schemes {

struct SimpleMatcher::Node {
    enum Kind : uint8_t { Set, Open, Close, Bol, Eol, Group, Look };
    enum Mode : uint8_t { Greedy, Lazy, Possessive };
    Kind kind = Set;
    Mode mode = Greedy;
    bool behind = false; // Look
    bool negate = false; // Look
    int min = 1, max = 1; // Set
    int group = 0;        // Open, Close
    int firstGroup = 0, endGroup = 0; // Group: the capture groups inside
    std::shared_ptr<const UnitSet> set;
    std::vector<Seq> alts; // Group, Look
};

struct SimpleMatcher::Seq {
    std::vector<Node> nodes;
    int length = -1; // units a match always takes, -1 when it varies
};

namespace {

using Node = SimpleMatcher::Node;
using Seq = SimpleMatcher::Seq;

// Work allowed to one match before the engine is asked instead: far below
// the engine's own limit, so a match found here is one the engine finds too.
constexpr int kBudget = 4000;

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
            set->low.set(u);
        const PCRE2_SIZE from = std::max<PCRE2_SIZE>(ov[0], 256);
        if (from < ov[1])
            set->high.emplace_back(static_cast<char16_t>(from), static_cast<char16_t>(ov[1] - 1));
        pos = ov[1];
    }
    pcre2_match_data_free_16(data);
    pcre2_code_free_16(code);
    if (!ok)
        return nullptr;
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
            g.firstGroup = 1;
            g.endGroup = groups_ + 1;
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
    int lookDepth_ = 0;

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
                if (d == u'Q' || d == u'E')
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

    bool group(Seq &seq, bool caseless)
    {
        ++i_; // (
        enum { Capture, Plain, Ahead, Behind } kind = Capture;
        bool negate = false;
        bool innerCaseless = caseless;
        if (at(u'?')) {
            if (atText(u"?:")) {
                kind = Plain;
                i_ += 2;
            } else if (atText(u"?i:")) {
                kind = Plain;
                innerCaseless = true;
                i_ += 3;
            } else if (atText(u"?-i:")) {
                kind = Plain;
                innerCaseless = false;
                i_ += 4;
            } else if (atText(u"?=") || atText(u"?!")) {
                kind = Ahead;
                negate = p_[i_ + 1] == u'!';
                i_ += 2;
            } else if (atText(u"?<=") || atText(u"?<!")) {
                kind = Behind;
                negate = p_[i_ + 2] == u'!';
                i_ += 3;
            } else {
                return false;
            }
        } else if (at(u'*')) {
            return false;
        }
        int number = 0;
        if (kind == Capture) {
            if (lookDepth_ > 0)
                return false; // groups inside assertions are left to the engine
            number = ++groups_;
        }
        const int firstInside = groups_ + 1;
        const bool look = kind == Ahead || kind == Behind;
        if (look)
            ++lookDepth_;
        std::vector<Seq> alts;
        if (!alternatives(alts, innerCaseless))
            return false;
        if (look)
            --lookDepth_;
        if (!at(u')'))
            return false;
        ++i_;
        if (quantifierFollows())
            return false;
        if (look) {
            Node n;
            n.kind = Node::Look;
            n.behind = kind == Behind;
            n.negate = negate;
            for (Seq &a : alts) {
                a.length = fixedLength(a);
                if (n.behind && a.length < 0)
                    return false;
            }
            n.alts = std::move(alts);
            seq.nodes.push_back(std::move(n));
            return true;
        }
        if (kind == Capture) {
            Node open;
            open.kind = Node::Open;
            open.group = number;
            seq.nodes.push_back(std::move(open));
        }
        if (alts.size() == 1) {
            for (Node &n : alts[0].nodes)
                seq.nodes.push_back(std::move(n));
        } else {
            Node g;
            g.kind = Node::Group;
            g.firstGroup = firstInside;
            g.endGroup = groups_ + 1;
            g.alts = std::move(alts);
            seq.nodes.push_back(std::move(g));
        }
        if (kind == Capture) {
            Node close;
            close.kind = Node::Close;
            close.group = number;
            seq.nodes.push_back(std::move(close));
        }
        return true;
    }

    static int fixedLength(const Seq &s)
    {
        int total = 0;
        for (const Node &n : s.nodes) {
            if (n.kind == Node::Set) {
                if (n.min != n.max)
                    return -1;
                total += n.min;
            } else if (n.kind == Node::Group) {
                int len = -2;
                for (const Seq &a : n.alts) {
                    const int l = fixedLength(a);
                    if (l < 0 || (len != -2 && l != len))
                        return -1;
                    len = l;
                }
                total += len < 0 ? 0 : len;
            }
        }
        return total;
    }
};

// ---- matching ----

struct Cont {
    const Seq *seq;
    size_t index;
    const Cont *next;
};

struct State {
    const char16_t *s;
    int length;
    int budget;
    int end;
    int *starts;
    int *ends;
};

// Tries seq from index at pos, then what follows (k); in the engine's own
// order: more units first for a greedy count, fewer for a lazy one,
// alternatives left to right.
bool run(State &st, const Seq *seq, size_t i, int pos, const Cont *k)
{
    if (--st.budget < 0)
        return false;
    for (;;) {
        if (i == seq->nodes.size()) {
            if (!k) {
                st.end = pos;
                return true;
            }
            seq = k->seq;
            i = k->index;
            k = k->next;
            continue;
        }
        const Node &n = seq->nodes[i];
        switch (n.kind) {
        case Node::Set: {
            const UnitSet &set = *n.set;
            const int room = st.length - pos;
            if (n.min == n.max || n.mode == Node::Lazy) {
                if (n.min > room)
                    return false;
                for (int c = 0; c < n.min; ++c)
                    if (!set.contains(st.s[pos + c]))
                        return false;
                if (n.min == n.max) {
                    pos += n.min;
                    ++i;
                    continue;
                }
                const int limit = std::min(n.max, room);
                for (int c = n.min;; ++c) {
                    if (run(st, seq, i + 1, pos + c, k))
                        return true;
                    if (st.budget < 0 || c >= limit || !set.contains(st.s[pos + c]))
                        return false;
                }
            }
            const int limit = std::min(n.max, room);
            int got = 0;
            while (got < limit && set.contains(st.s[pos + got]))
                ++got;
            if (got < n.min)
                return false;
            if (n.mode == Node::Possessive) {
                pos += got;
                ++i;
                continue;
            }
            for (int c = got; c >= n.min; --c) {
                if (run(st, seq, i + 1, pos + c, k))
                    return true;
                if (st.budget < 0)
                    return false;
            }
            return false;
        }
        case Node::Open:
            st.starts[n.group] = pos;
            ++i;
            continue;
        case Node::Close:
            st.ends[n.group] = pos;
            ++i;
            continue;
        case Node::Bol:
            if (pos != 0)
                return false;
            ++i;
            continue;
        case Node::Eol:
            if (pos != st.length)
                return false;
            ++i;
            continue;
        case Node::Group: {
            const Cont next{seq, i + 1, k};
            for (const Seq &a : n.alts) {
                for (int g = n.firstGroup; g < n.endGroup; ++g)
                    st.starts[g] = st.ends[g] = -1;
                if (run(st, &a, 0, pos, &next))
                    return true;
                if (st.budget < 0)
                    return false;
            }
            return false;
        }
        case Node::Look: {
            bool found = false;
            for (const Seq &a : n.alts) {
                const int from = n.behind ? pos - a.length : pos;
                if (from < 0)
                    continue;
                if (run(st, &a, 0, from, nullptr)) {
                    found = true;
                    break;
                }
                if (st.budget < 0)
                    return false;
            }
            if (found == n.negate)
                return false;
            ++i;
            continue;
        }
        }
    }
}

} // namespace

SimpleMatcher::~SimpleMatcher() = default;

std::unique_ptr<SimpleMatcher> SimpleMatcher::build(const std::u16string &pattern, uint32_t options, int captureCount)
{
    if (captureCount + 1 > kMaxGroups)
        return nullptr;
    Reader reader(pattern, options);
    auto root = std::make_unique<Seq>();
    if (!reader.read(*root) || reader.groups() != captureCount)
        return nullptr;
    std::unique_ptr<SimpleMatcher> m(new SimpleMatcher);
    m->root_ = std::move(root);
    m->groups_ = captureCount + 1;
    return m;
}

SimpleMatcher::Result SimpleMatcher::match(const char16_t *subject, int length, int offset, RegexMatch &m) const
{
    for (int g = 1; g < groups_; ++g)
        m.starts[g] = m.ends[g] = -1;
    State st{subject, length, kBudget, offset, m.starts, m.ends};
    if (run(st, root_.get(), 0, offset, nullptr)) {
        m.starts[0] = offset;
        m.ends[0] = st.end;
        return Match;
    }
    return st.budget < 0 ? AskEngine : NoMatch;
}

} // namespace vandrel::schemes
