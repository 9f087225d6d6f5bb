// The value definition syntax of CSS (juxtaposition, "&&", "||", "|",
// brackets, the multipliers "*", "+", "?", "{A,B}", "#" and "!", types,
// property references, functions) parsed once into a grammar: a tree of
// nodes per property, descriptor, function and value type, whose type
// references are linked to the definitions they name.
#pragma once

#include "CssTokenizer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zntengine::css {

constexpr int kInfinite = std::numeric_limits<int>::max();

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
    // "|": its plain keywords, sorted, looked up at once, and its other kids.
    std::vector<std::string> keywords;
    std::vector<const Node *> others;
    // How a match can begin: the kinds of token it may start at (a bit per
    // CssTok), and whether it may match nothing. Both err on the side of
    // more, so that a node they rule out at a place cannot match there.
    uint32_t first = ~0u;
    bool mayBeEmpty = true;
    uint8_t settled = 0; // 1 while the two above are worked out, 2 after
};

// Whether a node may match nothing, as "&&" groups take it: a node whose
// min is 0, or a group whose parts may (to a depth of 32).
bool nullable(const Node *n, int depth = 0);

// calc() and its kin, by lower-case name.
bool isMathFunction(std::u16string_view lower);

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
    Grammars();

    static const Node *find(const std::map<std::string, Node *, std::less<>> &m, std::string_view name)
    {
        const auto it = m.find(name);
        return it == m.end() ? nullptr : it->second;
    }

    Node *parse(const char *syntax);
    Node *typeNode(const std::string &name);
    void link(Node *n);
    bool isResolved(const Node *n);
    static void settleStart(Node *n);

    std::vector<std::unique_ptr<Node>> pool_;
    std::map<std::string, Node *, std::less<>> properties_, functions_, descriptors_, types_;
    std::map<std::string, bool> rulesWithDescriptors_;
    std::map<const Node *, bool> linked_, resolving_, unresolved_;
};

// A row of a generated table sorted by name, or null.
template <typename Row>
const Row *findRow(const Row *rows, size_t count, std::string_view name)
{
    const Row *end = rows + count;
    const Row *it = std::lower_bound(rows, end, name, [](const Row &r, std::string_view n) { return r.name < n; });
    return it != end && it->name == name ? it : nullptr;
}

} // namespace zntengine::css
