// The value definition syntax of CSS (juxtaposition, "&&", "||", "|",
// brackets, the multipliers "*", "+", "?", "{A,B}", "#" and "!", types,
// property references, functions) parsed once into a grammar, and a
// backtracking matcher of component values against it.
#include "CssValues.h"

#include "CssTables.h"
#include "Text.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <mutex>

namespace zntengine {
namespace {

using csstables::SyntaxRow;

constexpr int kInfinite = std::numeric_limits<int>::max();
// Matching one value stops (and the value counts as unchecked) after this
// many steps, so that no definition can take long on any input.
constexpr long kStepBudget = 200000;

enum class Builtin {
    None,
    Length,
    Angle,
    Time,
    Frequency,
    Resolution,
    Flex,
    Decibel,
    Semitones,
    Number,
    Integer,
    Percentage,
    Dimension,
    String,
    Url,
    Ident,
    CustomIdent,
    DashedIdent,
    HexColor,
    Hash,
    AnyValue,
    Zero,
};

struct Node {
    enum Kind { Keyword, Literal, Type, Function, Block, Seq, AllOf, AnyOf, OneOf } kind = Seq;
    std::u16string name;      // keyword, function or type name (lower case)
    std::string ascii;        // the same name as ASCII
    char16_t ch = 0;          // literal, or the block's opening bracket
    std::vector<Node *> kids; // groups; a function or block has one
    int min = 1, max = 1;
    bool comma = false;    // "#": repetitions separated by commas
    bool nonEmpty = false; // "!"
    double rangeMin = -std::numeric_limits<double>::infinity();
    // Types: what the name stands for.
    Builtin builtin = Builtin::None;
    const Node *target = nullptr;
    bool unresolved = false;
    std::string reference; // the type's name as written ("length", "'margin'", "rgb()")
};

bool isMathFunction(std::u16string_view lower)
{
    static const char *const names[] = {"abs",  "acos", "asin", "atan", "atan2", "calc", "clamp", "cos",
                                        "exp",  "hypot", "log", "max",  "min",   "mod",  "pow",   "rem",
                                        "round", "sign", "sin", "sqrt", "tan"};
    for (const char *n : names)
        if (equalsIgnoreCase(lower, n))
            return true;
    return false;
}

bool isVendorName(std::u16string_view name)
{
    if (name.size() < 3 || name[0] != u'-' || name[1] == u'-')
        return false;
    const size_t dash = name.find(u'-', 1);
    return dash != std::u16string_view::npos && dash > 1;
}

// The grammar parser over one syntax text (ASCII and "∞").
class GrammarParser {
public:
    GrammarParser(std::string_view text, std::vector<std::unique_ptr<Node>> &pool) : s_(text), pool_(pool) {}

    Node *parse()
    {
        Node *n = oneOf();
        skipSpace();
        if (i_ < s_.size())
            failed_ = true;
        return failed_ ? nullptr : n;
    }

private:
    Node *make(Node::Kind kind)
    {
        pool_.push_back(std::make_unique<Node>());
        pool_.back()->kind = kind;
        return pool_.back().get();
    }

    void skipSpace()
    {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\t'))
            ++i_;
    }

    bool take(std::string_view t)
    {
        skipSpace();
        if (s_.substr(i_, t.size()) == t) {
            i_ += t.size();
            return true;
        }
        return false;
    }

    bool peek(std::string_view t)
    {
        skipSpace();
        return s_.substr(i_, t.size()) == t;
    }

    Node *group(Node::Kind kind, Node *(GrammarParser::*next)(), std::string_view separator)
    {
        Node *first = (this->*next)();
        if (!first)
            return nullptr;
        if (!peek(separator) || (separator == "|" && peek("||")))
            return first;
        Node *g = make(kind);
        g->kids.push_back(first);
        while (peek(separator) && !(separator == "|" && peek("||"))) {
            take(separator);
            Node *n = (this->*next)();
            if (!n)
                return nullptr;
            g->kids.push_back(n);
        }
        return g;
    }

    Node *oneOf() { return group(Node::OneOf, &GrammarParser::anyOf, "|"); }
    Node *anyOf() { return group(Node::AnyOf, &GrammarParser::allOf, "||"); }
    Node *allOf() { return group(Node::AllOf, &GrammarParser::sequence, "&&"); }

    Node *sequence()
    {
        Node *seq = make(Node::Seq);
        while (true) {
            skipSpace();
            if (i_ >= s_.size() || peek("|") || peek("&&") || peek("]") || peek(")") || peek("']'"))
                break;
            Node *n = component();
            if (!n) {
                failed_ = true;
                return nullptr;
            }
            seq->kids.push_back(n);
        }
        if (seq->kids.empty()) {
            failed_ = true;
            return nullptr;
        }
        return seq->kids.size() == 1 ? seq->kids[0] : seq;
    }

    static bool isNameChar(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    }

    Node *inner(Node *holder, char close)
    {
        Node *content = nullptr;
        skipSpace();
        if (i_ < s_.size() && s_[i_] == close) {
            ++i_;
            return holder; // an empty function: nothing inside
        }
        content = oneOf();
        if (!content)
            return nullptr;
        if (close == ')' ? !take(")") : !(take("']'") || take("]")))
            return nullptr;
        holder->kids.push_back(content);
        return holder;
    }

    Node *term()
    {
        skipSpace();
        if (i_ >= s_.size())
            return nullptr;
        const char c = s_[i_];
        if (c == '[') {
            ++i_;
            Node *n = oneOf();
            if (!n || !take("]"))
                return nullptr;
            Node *g = make(Node::Seq); // a group of its own, so multipliers apply to it whole
            g->kids.push_back(n);
            return g;
        }
        if (c == '<')
            return type();
        if (c == '\'') {
            const size_t close = s_.find('\'', i_ + 1);
            if (close == std::string_view::npos)
                return nullptr;
            const std::string_view lit = s_.substr(i_ + 1, close - i_ - 1);
            i_ = close + 1;
            if (lit == "[" || lit == "(") {
                Node *b = make(Node::Block);
                b->ch = char16_t(lit[0]);
                return inner(b, lit == "[" ? ']' : ')');
            }
            if (lit.size() == 1) {
                Node *l = make(Node::Literal);
                l->ch = char16_t(lit[0]);
                return l;
            }
            Node *k = make(Node::Keyword); // a quoted keyword such as '+' sign words
            k->name = asciiLower(u16(lit));
            k->ascii = toUtf8(k->name);
            return k;
        }
        if (c == '(') {
            ++i_;
            Node *b = make(Node::Block);
            b->ch = u'(';
            return inner(b, ')');
        }
        if (isNameChar(c) || c == '@') {
            size_t e = i_;
            while (e < s_.size() && (isNameChar(s_[e]) || (e == i_ && s_[e] == '@')))
                ++e;
            std::string word(s_.substr(i_, e - i_));
            i_ = e;
            if (i_ < s_.size() && s_[i_] == '(') {
                ++i_;
                Node *f = make(Node::Function);
                f->name = asciiLower(u16(word));
                f->ascii = toUtf8(f->name);
                return inner(f, ')');
            }
            Node *k = make(Node::Keyword);
            k->name = asciiLower(u16(word));
            k->ascii = toUtf8(k->name);
            return k;
        }
        if (c == ',' || c == '/' || c == ':' || c == ';' || c == '=' || c == '.' || c == '%' || c == '*' ||
            c == '+' || c == '-' || c == '>' || c == '<' || c == '&' || c == '~' || c == '$' || c == '^') {
            ++i_;
            Node *l = make(Node::Literal);
            l->ch = char16_t(c);
            return l;
        }
        return nullptr;
    }

    Node *type()
    {
        const size_t close = s_.find('>', i_);
        if (close == std::string_view::npos)
            return nullptr;
        std::string_view body = s_.substr(i_ + 1, close - i_ - 1);
        i_ = close + 1;
        Node *t = make(Node::Type);
        const size_t bracket = body.find('[');
        if (bracket != std::string_view::npos) {
            const std::string_view range = body.substr(bracket + 1);
            std::string lo(range.substr(0, range.find(',')));
            if (lo.find("\xE2\x88\x9E") == std::string::npos) // "∞"
                t->rangeMin = std::strtod(lo.c_str(), nullptr);
            body = body.substr(0, bracket);
        }
        while (!body.empty() && body.back() == ' ')
            body.remove_suffix(1);
        t->reference = std::string(body);
        return t;
    }

    Node *component()
    {
        Node *n = term();
        if (!n)
            return nullptr;
        while (i_ < s_.size()) {
            const char c = s_[i_];
            int lo = -1, hi = -1;
            bool comma = false, bang = false;
            if (c == '*') {
                lo = 0;
                hi = kInfinite;
            } else if (c == '+') {
                lo = 1;
                hi = kInfinite;
            } else if (c == '?') {
                lo = 0;
                hi = 1;
            } else if (c == '#') {
                lo = 1;
                hi = kInfinite;
                comma = true;
            } else if (c == '!') {
                bang = true;
            } else if (c == '{') {
                const size_t close = s_.find('}', i_);
                if (close == std::string_view::npos)
                    return nullptr;
                const std::string body(s_.substr(i_ + 1, close - i_ - 1));
                lo = std::atoi(body.c_str());
                const size_t commaAt = body.find(',');
                hi = commaAt == std::string::npos ? lo
                     : commaAt + 1 == body.size() ? kInfinite
                                                  : std::atoi(body.c_str() + commaAt + 1);
                // "#{A,B}": counts for the comma-separated list.
                if (n->comma && n->min == 1 && n->max == kInfinite) {
                    n->min = lo;
                    n->max = hi;
                    i_ = close + 1;
                    continue;
                }
                i_ = close;
            } else {
                break;
            }
            ++i_;
            if (bang) {
                n->nonEmpty = true;
                continue;
            }
            if (n->min != 1 || n->max != 1 || n->comma) {
                Node *g = make(Node::Seq);
                g->kids.push_back(n);
                n = g;
            }
            n->min = lo;
            n->max = hi;
            n->comma = comma;
        }
        return n;
    }

    std::string_view s_;
    size_t i_ = 0;
    bool failed_ = false;
    std::vector<std::unique_ptr<Node>> &pool_;
};

Builtin builtinOf(std::string_view name)
{
    static const std::pair<const char *, Builtin> table[] = {
        {"length", Builtin::Length},         {"angle", Builtin::Angle},
        {"time", Builtin::Time},             {"frequency", Builtin::Frequency},
        {"resolution", Builtin::Resolution}, {"flex", Builtin::Flex},
        {"decibel", Builtin::Decibel},       {"semitones", Builtin::Semitones},
        {"number", Builtin::Number},         {"integer", Builtin::Integer},
        {"percentage", Builtin::Percentage}, {"dimension", Builtin::Dimension},
        {"string", Builtin::String},         {"url", Builtin::Url},
        {"ident", Builtin::Ident},           {"custom-ident", Builtin::CustomIdent},
        {"dashed-ident", Builtin::DashedIdent}, {"custom-property-name", Builtin::DashedIdent},
        {"hex-color", Builtin::HexColor},    {"declaration-value", Builtin::AnyValue},
        {"any-value", Builtin::AnyValue},    {"zero", Builtin::Zero},
        {"number-token", Builtin::Number},   {"ident-token", Builtin::Ident},
        {"string-token", Builtin::String},   {"dimension-token", Builtin::Dimension},
        {"percentage-token", Builtin::Percentage}, {"hash-token", Builtin::Hash},
    };
    for (const auto &[n, b] : table)
        if (name == n)
            return b;
    return Builtin::None;
}

template <typename Row>
const Row *findRow(const Row *rows, size_t count, std::string_view name)
{
    const Row *end = rows + count;
    const Row *it = std::lower_bound(rows, end, name, [](const Row &r, std::string_view n) { return r.name < n; });
    return it != end && it->name == name ? it : nullptr;
}

bool inNameList(const char *const *rows, size_t count, std::u16string_view name)
{
    if (name.size() > 80)
        return false;
    const std::string key = toUtf8(name);
    const char *const *end = rows + count;
    const char *const *it =
        std::lower_bound(rows, end, key, [](const char *r, const std::string &n) { return std::string_view(r) < n; });
    return it != end && *it == key;
}

// Every definition, parsed once and linked.
class Grammars {
public:
    static const Grammars &instance()
    {
        static const Grammars grammars;
        return grammars;
    }

    const Node *property(std::string_view name) const { return find(properties_, name); }
    const Node *descriptor(const std::string &rule, std::string_view name) const
    {
        return find(descriptors_, rule + "/" + std::string(name));
    }
    const Node *function(std::string_view name) const { return find(functions_, name); }
    bool hasDescriptors(const std::string &rule) const { return rulesWithDescriptors_.count(rule) != 0; }
    // A definition that names a type without a known syntax is not checked.
    bool resolved(const Node *n) const { return !unresolved_.count(n); }

private:
    Grammars()
    {
        for (size_t i = 0; i < csstables::kPropertiesCount; ++i)
            properties_[csstables::kProperties[i].name] = parse(csstables::kProperties[i].syntax);
        for (size_t i = 0; i < csstables::kFunctionsCount; ++i)
            functions_[csstables::kFunctions[i].name] = parse(csstables::kFunctions[i].syntax);
        for (size_t i = 0; i < csstables::kDescriptorsCount; ++i) {
            const auto &d = csstables::kDescriptors[i];
            descriptors_[std::string(d.rule) + "/" + d.name] = parse(d.syntax);
            rulesWithDescriptors_.insert({d.rule, true});
        }
        for (auto &pool : {&properties_, &functions_, &descriptors_})
            for (auto &[name, node] : *pool)
                link(node);
        for (auto &pool : {&properties_, &functions_, &descriptors_})
            for (auto &[name, node] : *pool)
                if (node && !isResolved(node)) {
                    unresolved_.insert({node, true});
                }
        for (auto &pool : {&properties_, &functions_, &descriptors_})
            for (auto &[name, node] : *pool)
                if (!node)
                    unresolved_.insert({node, true});
    }

    static const Node *find(const std::map<std::string, Node *, std::less<>> &m, std::string_view name)
    {
        const auto it = m.find(name);
        return it == m.end() ? nullptr : it->second;
    }

    Node *parse(const char *syntax) { return GrammarParser(syntax, pool_).parse(); }

    Node *typeNode(const std::string &name)
    {
        auto it = types_.find(name);
        if (it != types_.end())
            return it->second;
        const SyntaxRow *row = findRow(csstables::kTypes, csstables::kTypesCount, name);
        Node *n = row ? parse(row->syntax) : nullptr;
        types_[name] = n;
        if (n)
            link(n);
        return n;
    }

    void link(Node *n)
    {
        if (!n || linked_.count(n))
            return;
        linked_.insert({n, true});
        for (Node *k : n->kids)
            link(k);
        if (n->kind != Node::Type)
            return;
        const std::string &ref = n->reference;
        if (ref.size() > 2 && ref.front() == '\'' && ref.back() == '\'') {
            const std::string prop = ref.substr(1, ref.size() - 2);
            auto it = properties_.find(prop);
            n->target = it == properties_.end() ? nullptr : it->second;
            n->unresolved = n->target == nullptr;
            return;
        }
        if (ref.size() > 2 && ref.ends_with("()")) {
            auto it = functions_.find(std::string_view(ref).substr(0, ref.size() - 2));
            n->target = it == functions_.end() ? nullptr : it->second;
            n->unresolved = n->target == nullptr;
            return;
        }
        n->builtin = builtinOf(ref);
        if (n->builtin != Builtin::None)
            return;
        n->target = typeNode(ref);
        n->unresolved = n->target == nullptr;
    }

    bool isResolved(const Node *n)
    {
        auto it = resolving_.find(n);
        if (it != resolving_.end())
            return it->second;
        resolving_[n] = true; // a cycle counts as resolved
        bool ok = !n->unresolved;
        for (const Node *k : n->kids)
            ok = ok && isResolved(k);
        if (ok && n->target)
            ok = isResolved(n->target);
        resolving_[n] = ok;
        return ok;
    }

    std::vector<std::unique_ptr<Node>> pool_;
    std::map<std::string, Node *, std::less<>> properties_, functions_, descriptors_, types_;
    std::map<std::string, bool> rulesWithDescriptors_;
    std::map<const Node *, bool> linked_, resolving_, unresolved_;
};

// Calls a continuation without allocating: a pointer to a callable and a
// function that invokes it.
class Next {
public:
    template <typename F>
    Next(const F &f) : object_(&f), call_([](const void *o, size_t e) { return (*static_cast<const F *>(o))(e); })
    {
    }
    bool operator()(size_t e) const { return call_(object_, e); }

private:
    const void *object_;
    bool (*call_)(const void *, size_t);
};

bool unitIn(std::u16string_view unit, std::initializer_list<const char *> units)
{
    for (const char *u : units)
        if (equalsIgnoreCase(unit, u))
            return true;
    return false;
}

class Matcher {
public:
    explicit Matcher(const Grammars &g, long budget = kStepBudget) : g_(g), budget_(std::min(budget, kStepBudget)) {}

    bool whole(const Node *n, const std::vector<CssComponent> &list)
    {
        return match(n, list, 0, [&](size_t e) { return e == list.size(); });
    }

    bool exhausted() const { return steps_ > budget_; }
    long steps() const { return steps_; }
    size_t farthest() const { return farthest_; }

private:
    void reached(const CssComponent &c) { farthest_ = std::max(farthest_, c.end); }

    bool match(const Node *n, const std::vector<CssComponent> &list, size_t i, Next k)
    {
        if (++steps_ > budget_)
            return true; // given up: counts as matched
        if (n->min == 1 && n->max == 1)
            return once(n, list, i, k);
        return repeat(n, list, i, 0, k);
    }

    bool repeat(const Node *n, const std::vector<CssComponent> &list, size_t i, int count, Next k)
    {
        if (++steps_ > budget_)
            return true;
        if (count < n->max) {
            size_t j = i;
            bool canGo = true;
            if (count > 0 && n->comma) {
                canGo = j < list.size() && list[j].token->kind == CssTok::Comma;
                if (canGo)
                    ++j;
            }
            if (canGo && once(n, list, j, [&](size_t e) {
                    if (e == j)
                        return count + 1 >= n->min ? k(i) : repeat(n, list, e, n->min, k);
                    return repeat(n, list, e, count + 1, k);
                }))
                return true;
        }
        return count >= n->min && k(i);
    }

    bool once(const Node *n, const std::vector<CssComponent> &list, size_t i, Next k)
    {
        if (n->nonEmpty)
            return onceInner(n, list, i, [&](size_t e) { return e > i && k(e); });
        return onceInner(n, list, i, k);
    }

    bool onceInner(const Node *n, const std::vector<CssComponent> &list, size_t i, Next k)
    {
        switch (n->kind) {
        case Node::Seq: return sequence(n, list, 0, i, k);
        case Node::OneOf:
            for (const Node *c : n->kids)
                if (match(c, list, i, k))
                    return true;
            return false;
        case Node::AllOf:
        case Node::AnyOf: return anyOrder(n, list, i, 0, k);
        case Node::Type: return type(n, list, i, k);
        default: break;
        }
        if (i >= list.size())
            return false;
        const CssComponent &c = list[i];
        const CssToken &t = *c.token;
        bool ok = false;
        switch (n->kind) {
        case Node::Keyword: ok = t.kind == CssTok::Ident && equalsIgnoreCase(t.value, n->ascii); break;
        case Node::Literal:
            ok = n->ch == u',' ? t.kind == CssTok::Comma
                 : n->ch == u':' ? t.kind == CssTok::Colon
                 : n->ch == u';' ? t.kind == CssTok::Semicolon
                                 : t.kind == CssTok::Delim && t.delim == n->ch;
            break;
        case Node::Function:
            ok = t.kind == CssTok::Function && equalsIgnoreCase(t.value, n->ascii) && inside(n, c);
            break;
        case Node::Block:
            ok = ((n->ch == u'(' && t.kind == CssTok::OpenParen) || (n->ch == u'[' && t.kind == CssTok::OpenSquare)) &&
                 inside(n, c);
            break;
        default: break;
        }
        if (!ok)
            return false;
        reached(c);
        return k(i + 1);
    }

    // The contents of a function or block against the node's one child.
    bool inside(const Node *n, const CssComponent &c)
    {
        if (n->kids.empty())
            return c.children.empty();
        return match(n->kids[0], c.children, 0, [&](size_t e) { return e == c.children.size(); });
    }

    // A comma of the definition may be left out next to an optional term
    // that is left out: before it (prevEmpty), or after it.
    bool sequence(const Node *n, const std::vector<CssComponent> &list, size_t index, size_t i, Next k,
                  bool prevEmpty = true)
    {
        if (index == n->kids.size())
            return k(i);
        const Node *kid = n->kids[index];
        if (match(kid, list, i, [&](size_t e) { return sequence(n, list, index + 1, e, k, e == i); }))
            return true;
        if (kid->kind != Node::Literal || kid->ch != u',' || kid->min != 1)
            return false;
        if (prevEmpty && index > 0)
            return sequence(n, list, index + 1, i, k, true);
        if (index + 1 < n->kids.size())
            return match(n->kids[index + 1], list, i,
                         [&](size_t e) { return e == i && sequence(n, list, index + 2, e, k, true); });
        return false;
    }

    bool nullable(const Node *n, int depth = 0)
    {
        if (depth > 32)
            return false;
        if (n->min == 0)
            return true;
        switch (n->kind) {
        case Node::Seq:
        case Node::AllOf:
            for (const Node *c : n->kids)
                if (!nullable(c, depth + 1))
                    return false;
            return true;
        case Node::OneOf:
        case Node::AnyOf:
            for (const Node *c : n->kids)
                if (nullable(c, depth + 1))
                    return true;
            return false;
        case Node::Type: return n->target && nullable(n->target, depth + 1);
        default: return false;
        }
    }

    bool anyOrder(const Node *n, const std::vector<CssComponent> &list, size_t i, uint64_t used, Next k)
    {
        const size_t count = std::min<size_t>(n->kids.size(), 64);
        for (size_t c = 0; c < count; ++c) {
            if (used & (uint64_t(1) << c))
                continue;
            if (match(n->kids[c], list, i, [&](size_t e) {
                    return e > i && anyOrder(n, list, e, used | (uint64_t(1) << c), k);
                }))
                return true;
        }
        if (n->kind == Node::AnyOf) {
            if (used == 0)
                return false;
        } else {
            for (size_t c = 0; c < count; ++c)
                if (!(used & (uint64_t(1) << c)) && !nullable(n->kids[c]))
                    return false;
        }
        return k(i);
    }

    bool aboveRange(const Node *n, double v) const { return v >= n->rangeMin && v >= floor_; }

    bool type(const Node *n, const std::vector<CssComponent> &list, size_t i, Next k)
    {
        if (n->builtin == Builtin::None) {
            if (!n->target)
                return false;
            if (!std::isfinite(n->rangeMin))
                return match(n->target, list, i, k);
            // "<length-percentage [0,∞]>": the range holds for the numbers
            // inside the type, and no longer once its match is done.
            const double outer = floor_;
            floor_ = std::max(floor_, n->rangeMin);
            const bool ok = match(n->target, list, i, [&](size_t e) {
                floor_ = outer;
                const bool rest = k(e);
                floor_ = std::max(outer, n->rangeMin);
                return rest;
            });
            floor_ = outer;
            return ok;
        }
        if (n->builtin == Builtin::AnyValue) {
            for (size_t e = list.size(); e > i; --e) {
                reached(list[e - 1]);
                if (k(e))
                    return true;
            }
            return false;
        }
        if (i >= list.size())
            return false;
        const CssComponent &c = list[i];
        if (builtinMatches(n, c)) {
            reached(c);
            return k(i + 1);
        }
        return false;
    }

    static bool isNumeric(Builtin b)
    {
        switch (b) {
        case Builtin::Length:
        case Builtin::Angle:
        case Builtin::Time:
        case Builtin::Frequency:
        case Builtin::Resolution:
        case Builtin::Flex:
        case Builtin::Decibel:
        case Builtin::Semitones:
        case Builtin::Number:
        case Builtin::Integer:
        case Builtin::Percentage:
        case Builtin::Dimension: return true;
        default: return false;
        }
    }

    bool builtinMatches(const Node *n, const CssComponent &c)
    {
        const CssToken &t = *c.token;
        const Builtin b = n->builtin;
        if (isNumeric(b) && t.kind == CssTok::Function && isMathFunction(t.value)) {
            const Node *f = g_.function(toUtf8(asciiLower(t.value)));
            if (!f)
                return true;
            Matcher inner(g_);
            const std::vector<CssComponent> one{c};
            return inner.whole(f, one) || inner.exhausted();
        }
        switch (b) {
        case Builtin::Number: return t.kind == CssTok::Number && aboveRange(n, t.number);
        case Builtin::Integer: return t.kind == CssTok::Number && t.integer && aboveRange(n, t.number);
        case Builtin::Percentage: return t.kind == CssTok::Percentage && aboveRange(n, t.number);
        case Builtin::Zero: return t.kind == CssTok::Number && t.number == 0;
        case Builtin::Dimension: return t.kind == CssTok::Dimension;
        case Builtin::Length:
            if (t.kind == CssTok::Number)
                return t.number == 0;
            return t.kind == CssTok::Dimension && aboveRange(n, t.number) &&
                   unitIn(t.value, {"px", "em", "rem", "ex", "rex", "cap", "rcap", "ch", "rch", "ic", "ric", "lh",
                                    "rlh", "vw", "svw", "lvw", "dvw", "vh", "svh", "lvh", "dvh", "vi", "svi", "lvi",
                                    "dvi", "vb", "svb", "lvb", "dvb", "vmin", "svmin", "lvmin", "dvmin", "vmax",
                                    "svmax", "lvmax", "dvmax", "cm", "mm", "q", "in", "pt", "pc", "cqw", "cqh",
                                    "cqi", "cqb", "cqmin", "cqmax"});
        case Builtin::Angle:
            if (t.kind == CssTok::Number)
                return t.number == 0;
            return t.kind == CssTok::Dimension && unitIn(t.value, {"deg", "grad", "rad", "turn"});
        case Builtin::Time:
            return t.kind == CssTok::Dimension && aboveRange(n, t.number) && unitIn(t.value, {"s", "ms"});
        case Builtin::Frequency: return t.kind == CssTok::Dimension && unitIn(t.value, {"hz", "khz"});
        case Builtin::Resolution:
            return t.kind == CssTok::Dimension && unitIn(t.value, {"dpi", "dpcm", "dppx", "x"});
        case Builtin::Flex: return t.kind == CssTok::Dimension && aboveRange(n, t.number) && unitIn(t.value, {"fr"});
        case Builtin::Decibel: return t.kind == CssTok::Dimension && unitIn(t.value, {"db"});
        case Builtin::Semitones: return t.kind == CssTok::Dimension && unitIn(t.value, {"st"});
        case Builtin::String: return t.kind == CssTok::String;
        case Builtin::Url:
            if (t.kind == CssTok::Url)
                return true;
            return t.kind == CssTok::Function && (equalsIgnoreCase(t.value, "url") || equalsIgnoreCase(t.value, "src")) &&
                   !c.children.empty() && c.children[0].token->kind == CssTok::String;
        case Builtin::Ident: return t.kind == CssTok::Ident;
        case Builtin::CustomIdent:
            return t.kind == CssTok::Ident &&
                   !(equalsIgnoreCase(t.value, "initial") || equalsIgnoreCase(t.value, "inherit") ||
                     equalsIgnoreCase(t.value, "unset") || equalsIgnoreCase(t.value, "default") ||
                     equalsIgnoreCase(t.value, "revert") || equalsIgnoreCase(t.value, "revert-layer"));
        case Builtin::Hash: return t.kind == CssTok::Hash;
        case Builtin::DashedIdent: return t.kind == CssTok::Ident && t.value.starts_with(u"--");
        case Builtin::HexColor: {
            if (t.kind != CssTok::Hash)
                return false;
            const size_t len = t.value.size();
            if (len != 3 && len != 4 && len != 6 && len != 8)
                return false;
            for (char16_t ch : t.value)
                if (!(isAsciiDigit(ch) || (asciiLower(ch) >= u'a' && asciiLower(ch) <= u'f')))
                    return false;
            return true;
        }
        default: return false;
        }
    }

    const Grammars &g_;
    long budget_;
    long steps_ = 0;
    size_t farthest_ = 0;
    double floor_ = -std::numeric_limits<double>::infinity(); // least number a range around the match allows
};

// Whether the value holds something whose meaning only a browser knows:
// var(), env(), attr(), a vendor-prefixed name, or an old IE expression.
bool holdsUnknowable(const std::vector<CssComponent> &value)
{
    for (const CssComponent &c : value) {
        const CssToken &t = *c.token;
        if (t.kind == CssTok::Function || t.kind == CssTok::Ident) {
            const std::u16string lower = asciiLower(t.value);
            if (t.kind == CssTok::Function &&
                (lower == u"var" || lower == u"env" || lower == u"attr" || lower == u"expression" ||
                 lower == u"if" || lower == u"inherit"))
                return true;
            if (isVendorName(lower) || lower.starts_with(u"progid"))
                return true;
        }
        if (holdsUnknowable(c.children))
            return true;
    }
    return false;
}

const CssComponent *firstAtOrAfter(const std::vector<CssComponent> &list, size_t offset)
{
    for (const CssComponent &c : list) {
        if (c.token->begin >= offset)
            return &c;
        if (c.end > offset && !c.children.empty())
            if (const CssComponent *inner = firstAtOrAfter(c.children, offset))
                return inner;
        if (c.end > offset)
            return &c;
    }
    return nullptr;
}

} // namespace

CssNameKind cssPropertyKind(std::u16string_view lowerName)
{
    if (lowerName.size() > 80)
        return CssNameKind::Unknown;
    const std::string name = toUtf8(lowerName);
    if (findRow(csstables::kProperties, csstables::kPropertiesCount, name))
        return CssNameKind::Checked;
    if (inNameList(csstables::kNamesOnly, csstables::kNamesOnlyCount, lowerName))
        return CssNameKind::Known;
    return CssNameKind::Unknown;
}

CssNameKind cssDescriptorKind(std::u16string_view lowerRule, std::u16string_view lowerName)
{
    if (lowerName.size() > 80 || lowerRule.size() > 80)
        return CssNameKind::Unknown;
    return Grammars::instance().descriptor(toUtf8(lowerRule), toUtf8(lowerName)) ? CssNameKind::Checked
                                                                                  : CssNameKind::Unknown;
}

bool cssAtRuleHasDescriptors(std::u16string_view lowerRule)
{
    return lowerRule.size() < 80 && Grammars::instance().hasDescriptors(toUtf8(lowerRule));
}

bool isKnownCssAtRule(std::u16string_view lowerName)
{
    return inNameList(csstables::kAtRules, csstables::kAtRulesCount, lowerName);
}

bool isKnownPseudoClass(std::u16string_view lowerName)
{
    return inNameList(csstables::kPseudoClasses, csstables::kPseudoClassesCount, lowerName);
}

bool isKnownPseudoElement(std::u16string_view lowerName)
{
    return inNameList(csstables::kPseudoElements, csstables::kPseudoElementsCount, lowerName);
}

CssMatchResult matchCssValue(std::u16string_view lowerRule, std::u16string_view lowerName,
                             const std::vector<CssComponent> &value, long &budget)
{
    CssMatchResult result;
    if (value.empty() || lowerName.size() > 80 || lowerRule.size() > 80 || holdsUnknowable(value))
        return result;
    if (value.size() == 1 && value[0].token->kind == CssTok::Ident) {
        const std::u16string word = asciiLower(value[0].token->value);
        for (std::u16string_view wide : {u"inherit", u"initial", u"unset", u"revert", u"revert-layer"})
            if (word == wide) {
                result.match = CssMatch::Valid;
                return result;
            }
    }
    const Grammars &g = Grammars::instance();
    const Node *grammar = lowerRule.empty() ? g.property(toUtf8(lowerName))
                                            : g.descriptor(toUtf8(lowerRule), toUtf8(lowerName));
    if (!grammar || !g.resolved(grammar))
        return result;
    if (budget <= 0)
        return result;
    Matcher m(g, budget);
    const bool ok = m.whole(grammar, value);
    budget -= m.steps();
    if (m.exhausted())
        return result;
    result.match = ok ? CssMatch::Valid : CssMatch::Invalid;
    if (!ok)
        result.offending = firstAtOrAfter(value, m.farthest());
    return result;
}

const CssComponent *findBadMathFunction(const std::vector<CssComponent> &value)
{
    const Grammars &g = Grammars::instance();
    for (const CssComponent &c : value) {
        if (c.token->kind == CssTok::Function && isMathFunction(c.token->value) && !holdsUnknowable(c.children)) {
            const Node *f = g.function(toUtf8(asciiLower(c.token->value)));
            if (f && g.resolved(f)) {
                Matcher m(g);
                const std::vector<CssComponent> one{c};
                if (!m.whole(f, one) && !m.exhausted())
                    return &c;
            }
        }
        if (const CssComponent *inner = findBadMathFunction(c.children))
            return inner;
    }
    return nullptr;
}

} // namespace zntengine
