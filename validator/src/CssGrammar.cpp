// The grammar parser of value definitions and the table of every parsed
// definition.
#include "CssGrammar.h"

#include "CssTables.h"
#include "Text.h"

#include <cstdlib>

namespace zntengine::css {
namespace {

using csstables::SyntaxRow;

// The grammar parser over one syntax text (ASCII and "∞").
class GrammarParser {
public:
    GrammarParser(std::string_view text, std::vector<std::unique_ptr<Node>> &pool) : s_(text), pool_(pool) {}

    // Starts at oneOf, the loosest-binding rule, which works down to single terms. Text left over
    // after trailing space also fails the parse: in "a ]" the sequence stops at the bracket,
    // nothing takes it, and the result is null rather than a half-read syntax.
    Node *parse()
    {
        Node *n = oneOf();
        skipSpace();
        if (i_ < s_.size())
            failed_ = true;
        return failed_ ? nullptr : n;
    }

private:
    // Nodes belong to the pool, and the raw pointers handed out stay valid while the vector grows
    // because each node has its own heap allocation. A failed parse leaves the nodes it made in
    // the pool.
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

    // Leading space is skipped even when the text does not match, so a failed take can still move
    // i_, though only past space. peek shares this.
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

    // One precedence level: operands come from the next tighter rule. A single operand is returned
    // as it is, so a group node exists only where its separator was written and has at least two
    // kids.
    Node *group(Node::Kind kind, Node *(GrammarParser::*next)(), std::string_view separator)
    {
        Node *first = (this->*next)();
        if (!first)
            return nullptr;
        // "|" also matches the front of "||", so a single bar counts only when no second bar
        // follows it directly.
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

    // Binding from loose to tight is "|", "||", "&&", then plain juxtaposition. "a b | c && d"
    // becomes OneOf(Seq(a, b), AllOf(c, d)).
    Node *oneOf() { return group(Node::OneOf, &GrammarParser::anyOf, "|"); }
    Node *anyOf() { return group(Node::AnyOf, &GrammarParser::allOf, "||"); }
    Node *allOf() { return group(Node::AllOf, &GrammarParser::sequence, "&&"); }

    // Reads components until a separator or closer that belongs to a caller, and leaves that text
    // unread. An empty sequence is an error, which is how "a | | b" is rejected: after the first
    // bar there is no component before the second.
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
        // A lone component is returned without the Seq around it and keeps its own multipliers.
        return seq->kids.size() == 1 ? seq->kids[0] : seq;
    }

    static bool isNameChar(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    }

    // The caller has already moved past the opening bracket. On success the holder has either no
    // kids, for empty brackets, or exactly one kid that stands for the whole content.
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

    // Reads one unit without its multipliers, which component adds. Null means the text was
    // malformed or not recognised, and sequence turns that into failure of the whole parse.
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
            // A quoted bracket is a bracket expected in the value, so it opens a Block, whereas a
            // bare "[" only groups parts of the syntax.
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
            // "@" is accepted only as the first character of a word, so a later one ends it.
            while (e < s_.size() && (isNameChar(s_[e]) || (e == i_ && s_[e] == '@')))
                ++e;
            std::string word(s_.substr(i_, e - i_));
            i_ = e;
            // The bracket must touch the word: "rgb(" starts a function, while "rgb (" is a
            // keyword followed by a block.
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

    // Handles "<name>" with an optional range. "<length [0,∞]>" gives the reference "length" and
    // rangeMin 0; the upper bound is not kept. Quotes and "()" stay in the reference, since link
    // uses them to choose the table.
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
            // strtod cannot read "∞" and would return 0, turning "-∞" into a minimum of 0.
            // Skipping it leaves rangeMin at its default.
            if (lo.find("\xE2\x88\x9E") == std::string::npos) // "∞"
                t->rangeMin = std::strtod(lo.c_str(), nullptr);
            body = body.substr(0, bracket);
        }
        while (!body.empty() && body.back() == ' ')
            body.remove_suffix(1);
        t->reference = std::string(body);
        return t;
    }

    // Multipliers must follow the term without a space, because this loop never skips any. "a+"
    // repeats a, while "a +" is a followed by a literal plus.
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
                // "{2}" gives 2 to 2, "{2,}" gives 2 to kInfinite and "{1,4}" gives 1 to 4.
                hi = commaAt == std::string::npos ? lo
                     : commaAt + 1 == body.size() ? kInfinite
                                                  : std::atoi(body.c_str() + commaAt + 1);
                // "#{A,B}": counts for the comma-separated list.
                if (n->comma && n->min == 1 && n->max == kInfinite) {
                    // For "a#{1,4}" the "#" has already set 1 to kInfinite with commas on this
                    // node. Only the counts are replaced, so the comma flag stays and no wrapper
                    // is made.
                    n->min = lo;
                    n->max = hi;
                    i_ = close + 1;
                    continue;
                }
                // Stops on the closing brace, since the shared increment below steps over it.
                i_ = close;
            } else {
                break;
            }
            ++i_;
            if (bang) {
                // "!" changes no counts, so it marks the current node directly and needs no
                // wrapper.
                n->nonEmpty = true;
                continue;
            }
            // A node holds just one multiplier. In "a+#" the plus is already on a, so a wrapping
            // Seq takes the "#"; without it the second multiplier would overwrite the first.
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

    // A view, not a copy: the syntax text must outlive the parser. Names and references are copied
    // into the nodes, so these do not depend on it afterwards.
    std::string_view s_;
    size_t i_ = 0;
    bool failed_ = false;
    std::vector<std::unique_ptr<Node>> &pool_;
};

// Exact, case-sensitive lookup in which several names may share one builtin. None tells link to
// try the table of types instead.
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

} // namespace

// Expects the bare function name without its bracket, as the table holds it.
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

// The order of the passes matters. Every row is parsed before any linking, since a reference may
// name a row further down; resolution and start sets come last because both follow the targets
// that linking fills in.
Grammars::Grammars()
{
    for (size_t i = 0; i < csstables::kPropertiesCount; ++i)
        properties_[csstables::kProperties[i].name] = parse(csstables::kProperties[i].syntax);
    for (size_t i = 0; i < csstables::kFunctionsCount; ++i)
        functions_[csstables::kFunctions[i].name] = parse(csstables::kFunctions[i].syntax);
    for (size_t i = 0; i < csstables::kDescriptorsCount; ++i) {
        const auto &d = csstables::kDescriptors[i];
        // Descriptors are keyed by rule and name joined with "/", so the same descriptor name can
        // appear under different rules.
        descriptors_[std::string(d.rule) + "/" + d.name] = parse(d.syntax);
        rulesWithDescriptors_.insert({d.rule, true});
    }
    // Linking may parse more types, but these go into types_ and pool_, so the maps being walked
    // here do not change.
    for (auto &pool : {&properties_, &functions_, &descriptors_})
        for (auto &[name, node] : *pool)
            link(node);
    for (auto &pool : {&properties_, &functions_, &descriptors_})
        for (auto &[name, node] : *pool)
            if (node && !isResolved(node)) {
                unresolved_.insert({node, true});
            }
    // A row that failed to parse has a null node, which the loop above passes over; it is recorded
    // here under the null key.
    for (auto &pool : {&properties_, &functions_, &descriptors_})
        for (auto &[name, node] : *pool)
            if (!node)
                unresolved_.insert({node, true});
    // Walks pool_ rather than the maps so that nodes of types parsed during linking are settled
    // too. Nothing called here may add to pool_, as that would invalidate the loop.
    for (const std::unique_ptr<Node> &n : pool_)
        settleStart(n.get());
}

Node *Grammars::parse(const char *syntax)
{
    return GrammarParser(syntax, pool_).parse();
}

// Parses a named type on first use and caches the outcome, null included, so an unknown or
// malformed type is tried only once.
Node *Grammars::typeNode(const std::string &name)
{
    auto it = types_.find(name);
    if (it != types_.end())
        return it->second;
    const SyntaxRow *row = findRow(csstables::kTypes, csstables::kTypesCount, name);
    Node *n = row ? parse(row->syntax) : nullptr;
    // Must be stored before linking. A type that refers to itself then finds this entry; otherwise
    // it would be parsed again without end.
    types_[name] = n;
    if (n)
        link(n);
    return n;
}

void Grammars::link(Node *n)
{
    if (!n || linked_.count(n))
        return;
    // Marked before descending so that cycles end. It also keeps a second visit from adding the
    // keywords and others twice.
    linked_.insert({n, true});
    for (Node *k : n->kids)
        link(k);
    // Splits the choices into plain keywords, sorted by their ASCII text, and the rest in syntax
    // order. "foo | bar | baz? | <length>" gives keywords bar, foo and others baz?, <length>: a
    // keyword with a multiplier or "!" stays a node so that this is not lost.
    if (n->kind == Node::OneOf) {
        for (const Node *k : n->kids) {
            if (k->kind == Node::Keyword && k->min == 1 && k->max == 1 && !k->nonEmpty)
                n->keywords.push_back(k->ascii);
            else
                n->others.push_back(k);
        }
        std::sort(n->keywords.begin(), n->keywords.end());
    }
    if (n->kind != Node::Type)
        return;
    const std::string &ref = n->reference;
    // A quoted reference such as <'width'> names a property and takes over its whole definition.
    // It is unresolved both when there is no such row and when the row failed to parse.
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
    // Builtins are tried before the types table, so a row there with the name of a builtin is not
    // consulted.
    n->builtin = builtinOf(ref);
    if (n->builtin != Builtin::None)
        return;
    n->target = typeNode(ref);
    n->unresolved = n->target == nullptr;
}

// Works out which token kinds a node can start with, as a bit set in first, and whether it can
// match nothing. Kids and target are settled before the node itself because their results are
// merged into it.
void Grammars::settleStart(Node *n)
{
    if (n->settled)
        return; // settled, or being settled: a cycle keeps "anything"
    n->settled = 1;
    for (Node *k : n->kids)
        settleStart(k);
    if (n->target)
        settleStart(const_cast<Node *>(n->target));
    // Each token kind is one bit of a 32-bit mask, so CssTok values must stay below 32.
    auto bit = [](CssTok kind) { return uint32_t(1) << unsigned(kind); };
    uint32_t first = 0;
    bool empty = false;
    switch (n->kind) {
    case Node::Keyword: first = bit(CssTok::Ident); break;
    case Node::Literal:
        first = n->ch == u',' ? bit(CssTok::Comma)
                : n->ch == u':' ? bit(CssTok::Colon)
                : n->ch == u';' ? bit(CssTok::Semicolon)
                                : bit(CssTok::Delim);
        break;
    case Node::Function: first = bit(CssTok::Function); break;
    case Node::Block: first = bit(CssTok::OpenParen) | bit(CssTok::OpenSquare); break;
    case Node::Type:
        if (n->target) {
            first = n->target->first;
            empty = n->target->mayBeEmpty;
        } else if (n->builtin == Builtin::AnyValue) {
            first = ~0u;
        } else if (n->builtin == Builtin::String) {
            first = bit(CssTok::String);
        } else if (n->builtin == Builtin::Url) {
            // An unquoted url is a single Url token, while url("...") arrives as a function token.
            first = bit(CssTok::Url) | bit(CssTok::Function);
        } else if (n->builtin == Builtin::Ident || n->builtin == Builtin::CustomIdent ||
                   n->builtin == Builtin::DashedIdent) {
            first = bit(CssTok::Ident);
        } else if (n->builtin == Builtin::HexColor || n->builtin == Builtin::Hash) {
            first = bit(CssTok::Hash);
        } else if (n->builtin != Builtin::None) { // numbers, dimensions, and math functions for them
            first = bit(CssTok::Number) | bit(CssTok::Dimension) | bit(CssTok::Percentage) | bit(CssTok::Function);
        }
        break;
    case Node::Seq:
        // A comma may be left out next to an optional part: it does not end
        // what the sequence may start with.
        empty = true;
        // Collects starts up to the first part that must be present. In "a? , b" the optional a
        // adds Ident, the comma adds Comma without stopping the loop, and b adds Ident and ends it
        // with empty false.
        for (const Node *k : n->kids) {
            first |= k->first;
            if (!k->mayBeEmpty && !(k->kind == Node::Literal && k->ch == u',')) {
                empty = false;
                break;
            }
        }
        break;
    case Node::OneOf:
        for (const Node *k : n->kids) {
            first |= k->first;
            empty = empty || k->mayBeEmpty;
        }
        break;
    // The parts may come in any order, so each one can start the match, but all of them must be
    // nullable for the whole to be empty.
    case Node::AllOf:
        empty = true;
        for (const Node *k : n->kids) {
            first |= k->first;
            empty = empty && nullable(k);
        }
        break;
    case Node::AnyOf: // each part taken takes something
        for (const Node *k : n->kids)
            first |= k->first;
        break;
    }
    n->first = first;
    // A minimum of zero wins over "!". With a minimum of 1, "[a? b?]!" has empty true but is not
    // allowed to match nothing.
    n->mayBeEmpty = n->min == 0 || (!n->nonEmpty && empty);
    n->settled = 2;
}

// Answers from counts and structure alone, without needing settled nodes. The depth limit ends
// recursion through types that refer to themselves; beyond 32 levels the answer is false.
bool nullable(const Node *n, int depth)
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
    // A builtin has no target and so counts as not nullable.
    case Node::Type: return n->target && nullable(n->target, depth + 1);
    default: return false;
    }
}

// True when no unresolved reference is found in the node, its kids or its target. Answers are
// cached in resolving_, which also holds the provisional entry that stops cycles.
bool Grammars::isResolved(const Node *n)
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

} // namespace zntengine::css
