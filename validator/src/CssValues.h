// Values of CSS properties and descriptors matched against their value
// definitions: the component values of a declaration, and the grammar
// each property's definition gives (generated tables, see CssTables.h).
#pragma once

#include "CssTokenizer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zntengine {

// A token, or a function or block with what it holds (white space dropped).
struct CssComponent {
    const CssToken *token = nullptr; // the token; for a function or block its opening token
    std::vector<CssComponent> children;
    size_t end = 0;      // offset after the component (after the closing bracket)
    bool closed = true;  // a function or block found its closing bracket
    bool isFunction() const { return token->kind == CssTok::Function; }
    bool isBlock() const
    {
        return token->kind == CssTok::OpenParen || token->kind == CssTok::OpenSquare || token->kind == CssTok::OpenCurly;
    }
};

enum class CssMatch {
    Valid,
    Invalid,   // see the offending component
    Unchecked, // the definition is not known well enough, or the value holds var() and the like
};

struct CssMatchResult {
    CssMatch match = CssMatch::Unchecked;
    const CssComponent *offending = nullptr; // first component not matched; null: the value ended too soon
};

enum class CssNameKind { Unknown, Known, Checked };

// How a property name is known: not at all, by name only, or with a syntax.
CssNameKind cssPropertyKind(std::u16string_view lowerName);
// Whether an at-rule has a descriptor of this name, and whether it has any.
CssNameKind cssDescriptorKind(std::u16string_view lowerRule, std::u16string_view lowerName);
bool cssAtRuleHasDescriptors(std::u16string_view lowerRule);
bool isKnownCssAtRule(std::u16string_view lowerName);
bool isKnownPseudoClass(std::u16string_view lowerName);
bool isKnownPseudoElement(std::u16string_view lowerName);

namespace css {
class Matcher;
}

// Matches the values of one sheet's declarations against their definitions.
// All of them draw on one budget of matching steps, in proportion to the
// length of the sheet: once it is spent (or one value alone takes more than
// its share), values are left unchecked, so that no sheet takes long however
// its values branch.
class CssValueMatcher {
public:
    // For a sheet (or a style attribute) of this many UTF-16 units.
    explicit CssValueMatcher(size_t textLength);
    ~CssValueMatcher();
    CssValueMatcher(const CssValueMatcher &) = delete;
    CssValueMatcher &operator=(const CssValueMatcher &) = delete;

    // Matches a value (the components after the colon, "!important" taken
    // off) against a property's definition, or a descriptor's when rule is
    // not empty.
    CssMatchResult match(std::u16string_view lowerRule, std::u16string_view lowerName,
                         const std::vector<CssComponent> &value);
    // A math function (calc() and its kin) found anywhere in the value that
    // does not follow its own definition.
    const CssComponent *badMathFunction(const std::vector<CssComponent> &value);

private:
    // Steps one value may take: its share, at least a fixed number.
    long valueBudget(const std::vector<CssComponent> &value) const;

    long budget_;
    std::unique_ptr<css::Matcher> matcher_;
};

} // namespace zntengine
