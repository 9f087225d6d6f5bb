// Values of CSS properties and descriptors matched against their value
// definitions, and the names the definitions know.
#include "CssValues.h"

#include "CssGrammar.h"
#include "CssMatcher.h"
#include "CssTables.h"
#include "Text.h"

namespace zntengine {
namespace {

// Value matching may take this many steps per character of the text, and
// a few more, before further values go unchecked: a bound well inside a
// second per megabyte.
constexpr long kStepsPerUnit = 40;
constexpr long kBaseSteps = 2000000;
// One value may take this many steps, or its share by its length if that is
// more, whatever is left of the sheet's budget.
constexpr long kValueSteps = 200000;

using css::Grammars;
using css::findRow;
using css::isMathFunction;

// Needs a second dash behind a non-empty prefix: "-a-b" passes; "-ab" does not, nor does a custom
// property such as "--a-b".
bool isVendorName(std::u16string_view name)
{
    if (name.size() < 3 || name[0] != u'-' || name[1] == u'-')
        return false;
    const size_t dash = name.find(u'-', 1);
    return dash != std::u16string_view::npos && dash > 1;
}

// A binary search, so rows must be sorted by bytes. The comparison is exact: callers pass lower
// case. Overlong names are turned down before they are converted.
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
        // Goes into functions and blocks too, since one unknowable part at any depth leaves the
        // whole value undecided.
        if (holdsUnknowable(c.children))
            return true;
    }
    return false;
}

// Finds the innermost component to name for an offset. If the offset lies inside a component but
// behind its last child, the component itself is returned; if everything ends at or before the
// offset, null.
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

// A math function whose definition is known well enough to check it.
bool checkedMathFunction(const CssComponent &c)
{
    const Grammars &g = Grammars::instance();
    // Without a definition the function is left unchecked.
    const css::Node *f = g.function(toUtf8(asciiLower(c.token->value)));
    return f && g.resolved(f);
}

} // namespace

// Expects lower case. The table with syntaxes is asked first, so a name found there is Checked
// even if the other list has it too; Known means the name exists but its value cannot be matched.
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

// The budget is shared by all later calls of match() and badMathFunction(). A text of 1000
// characters gets 40 * 1000 + 2000000 = 2040000 steps.
CssValueMatcher::CssValueMatcher(size_t textLength)
    : budget_(kStepsPerUnit * long(std::min<size_t>(textLength, 1u << 30)) + kBaseSteps),
      matcher_(std::make_unique<css::Matcher>(Grammars::instance()))
{
}

// Defined here because destroying the matcher needs the complete type of css::Matcher.
CssValueMatcher::~CssValueMatcher() = default;

// A value of 100 characters would earn 4000 steps and is raised to 200000; one of 10000 characters
// gets 400000. Neither gets more than is left in budget_.
long CssValueMatcher::valueBudget(const std::vector<CssComponent> &value) const
{
    const size_t length = value.empty() ? 0 : value.back().end - value.front().token->begin;
    return std::min(budget_, std::max(kValueSteps, kStepsPerUnit * long(std::min<size_t>(length, 1u << 30))));
}

// The result stays as constructed wherever no answer is possible: unknowable parts, no usable
// grammar, a spent budget or a matcher that gave up. Only a completed match sets Valid or Invalid.
CssMatchResult CssValueMatcher::match(std::u16string_view lowerRule, std::u16string_view lowerName,
                                      const std::vector<CssComponent> &value)
{
    CssMatchResult result;
    if (value.empty() || lowerName.size() > 80 || lowerRule.size() > 80 || holdsUnknowable(value))
        return result;
    // These words are valid for every name, but only as the whole value, so "inherit 1px" still
    // goes to the grammar.
    if (value.size() == 1 && value[0].token->kind == CssTok::Ident) {
        const std::u16string word = asciiLower(value[0].token->value);
        for (std::u16string_view wide : {u"inherit", u"initial", u"unset", u"revert", u"revert-layer"})
            if (word == wide) {
                result.match = CssMatch::Valid;
                return result;
            }
    }
    const Grammars &g = Grammars::instance();
    // An empty rule name means a property, otherwise a descriptor of that at-rule.
    const css::Node *grammar = lowerRule.empty() ? g.property(toUtf8(lowerName))
                                                 : g.descriptor(toUtf8(lowerRule), toUtf8(lowerName));
    if (!grammar || !g.resolved(grammar))
        return result;
    if (budget_ <= 0)
        return result;
    matcher_->start(valueBudget(value));
    const bool ok = matcher_->whole(grammar, value);
    // Charged before looking at gaveUp(), so that values too costly to finish use up the budget as
    // well.
    budget_ -= matcher_->steps();
    if (matcher_->gaveUp())
        return result;
    result.match = ok ? CssMatch::Valid : CssMatch::Invalid;
    // Matching got stuck at the farthest offset, so the component there is the one to report. It
    // can be null when all components matched but the definition wanted more.
    if (!ok)
        result.offending = firstAtOrAfter(value, matcher_->farthest());
    return result;
}

// Runs on a start() of its own, and all math functions in the value share that one allowance.
const CssComponent *CssValueMatcher::badMathFunction(const std::vector<CssComponent> &value)
{
    if (budget_ <= 0)
        return nullptr;
    matcher_->start(valueBudget(value));
    const CssComponent *bad = nullptr;
    // Depth first, in the order of the text: the first bad one is named.
    std::vector<std::pair<const std::vector<CssComponent> *, size_t>> stack{{&value, 0}};
    while (!stack.empty() && !bad && !matcher_->gaveUp()) {
        auto &[list, next] = stack.back();
        if (next == list->size()) {
            stack.pop_back();
            continue;
        }
        // The position is advanced before anything is pushed, because push_back() may move the
        // stack and leave list and next dangling. c stays valid, as it lives in the value.
        const CssComponent &c = (*list)[next++];
        // The cheap tests come first. gaveUp() is asked again after the match because a negative
        // answer from a spent budget proves nothing. A function that holds or is not checked is
        // still entered, so the ones nested in it get their own turn.
        if (c.token->kind == CssTok::Function && isMathFunction(c.token->value) && !holdsUnknowable(c.children) &&
            checkedMathFunction(c) && !matcher_->mathFunctionHolds(c) && !matcher_->gaveUp())
            bad = &c;
        else if (!c.children.empty())
            stack.push_back({&c.children, 0});
    }
    budget_ -= matcher_->steps();
    return matcher_->gaveUp() ? nullptr : bad;
}

} // namespace zntengine
