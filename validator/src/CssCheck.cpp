// The style-sheet checker: the sheet is tokenized and parsed as the CSS
// syntax defines it, with its error recovery (a bad declaration is dropped
// up to its ";", a bad rule up to its block), and every declaration's value
// is matched against its property's definition.
#include "Checks.h"

#include "AttributeText.h"
#include "CssTokenizer.h"
#include "CssValues.h"

namespace zntengine {
namespace {

// Nesting of blocks and functions beyond this is not looked into.
constexpr int kMaxDepth = 200;

// Decides how blockContents() reads what is not an at-rule: as rules for Rules and Keyframes, as
// declarations for Style and Descriptors. Only Style lets a failed declaration be read again as a
// nested rule.
enum class BlockKind {
    Rules,     // @media and the like: rule sets
    Style,     // a rule set: declarations and nested rules
    Keyframes, // keyframe selectors with declarations
    // Declarations without nested rules. The inside of a single keyframe is read this way too,
    // under the rule name "keyframes".
    Descriptors,
    Skip, // an unknown at-rule's block
};

// A recursive-descent parser over one token list. The constructor tokenizes; sheet() or
// declarationList() then moves the one cursor, pos_, to the end, and each reading method leaves it
// behind what it took. Components point into tokens_, so that list must not change after
// construction. Use one object per text and call one of the two once.
class CssChecker {
public:
    // Checks text[begin, end); origin, when given, holds the source offset
    // of each unit of text (an attribute value with its references decoded).
    CssChecker(const Source &source, std::u16string_view text, size_t begin, size_t end, Result &result,
               const std::vector<size_t> *origin = nullptr)
        : source_(source), s_(text), result_(result), origin_(origin),
          values_(end - begin)
    {
        std::vector<CssTokenProblem> problems;
        tokens_ = tokenizeCss(s_, begin, end, problems);
        for (CssTokenProblem &p : problems)
            report(1, p.offset, p.length, std::move(p.text));
        // Needs the finished token list, and must run before parsing because
        // valueHoldsBlockAndMore() jumps by its result.
        matchCurlies();
    }

    // Every branch moves pos_ by at least one token, which is what ends the loop on malformed
    // input. Any new branch must do the same.
    void sheet()
    {
        bool rulesSeen = false;
        while (!atEnd()) {
            const CssToken &t = tok();
            switch (t.kind) {
            case CssTok::Whitespace:
            case CssTok::Cdo:
            case CssTok::Cdc: ++pos_; break;
            case CssTok::CloseCurly:
                report(1, t.begin, 1, u"Unexpected '}': no block is open here.");
                ++pos_;
                break;
            case CssTok::AtKeyword: {
                const std::u16string name = asciiLower(t.value);
                // @charset is compared with the first token that is not white space, @import with
                // rulesSeen, which an earlier @import, @charset or @layer leaves unset. A
                // misplaced rule is reported and still parsed.
                if ((name == u"import" && rulesSeen) || (name == u"charset" && pos_ != firstToken()))
                    report(1, t.begin, int32_t(t.end - t.begin),
                           u"@" + name + u" is ignored here: it must come before all other rules.");
                if (name != u"import" && name != u"charset" && name != u"layer" && name != u"namespace")
                    rulesSeen = true;
                atRule(std::u16string());
                break;
            }
            default:
                rulesSeen = true;
                qualifiedRule(BlockKind::Rules, std::u16string());
                break;
            }
        }
    }

    // The declarations of a style attribute.
    void declarationList()
    {
        // Without braces the list runs to the last token, and a "}" in it is reported instead of
        // ending it. Being of kind Style, it may hold nested rules.
        blockContents(BlockKind::Style, std::u16string(), false);
    }

private:
    // --- tokens ---

    bool atEnd() const { return pos_ >= tokens_.size(); }
    // Call only when atEnd() is false. The reference stays valid while pos_ moves on, which
    // atRule() and declaration() rely on for their later messages.
    const CssToken &tok() const { return tokens_[pos_]; }
    size_t firstToken() const
    {
        size_t k = 0;
        while (k < tokens_.size() && tokens_[k].kind == CssTok::Whitespace)
            ++k;
        return k;
    }
    void skipWhitespace()
    {
        while (!atEnd() && tok().kind == CssTok::Whitespace)
            ++pos_;
    }

    // A Function token includes its "(", so it closes with ")" just as a bare one does.
    static CssTok closerOf(CssTok open)
    {
        switch (open) {
        case CssTok::OpenParen:
        case CssTok::Function: return CssTok::CloseParen;
        case CssTok::OpenSquare: return CssTok::CloseSquare;
        default: return CssTok::CloseCurly;
        }
    }

    // One component value at pos_: a token, or a function or block with all
    // it holds. A round or square bracket left open gives up at a "}" that
    // closes an enclosing "{" block, so one typo does not swallow the sheet.
    CssComponent component(int depth)
    {
        // Children are read by recursion and white space is dropped, so a check that cares about
        // adjacency has to compare token offsets. The caller makes sure that a token is left.
        CssComponent c;
        c.token = &tokens_[pos_];
        const CssTok kind = c.token->kind;
        ++pos_;
        c.end = c.token->end;
        if (kind != CssTok::Function && kind != CssTok::OpenParen && kind != CssTok::OpenSquare &&
            kind != CssTok::OpenCurly)
            return c;
        const CssTok closer = closerOf(kind);
        // Counted here as well as around rule blocks, so that a bracket inside this block knows a
        // "}" has something to close.
        if (kind == CssTok::OpenCurly)
            ++curlyDepth_;
        while (true) {
            if (atEnd()) {
                c.closed = false;
                break;
            }
            const CssToken &t = tok();
            if (t.kind == closer) {
                c.end = t.end;
                ++pos_;
                break;
            }
            // In "a { color: rgb(1, 2 }" the "(" stops here without taking the "}", which then
            // closes the rule's block. With no block open, the "}" becomes a child like other
            // tokens.
            if (kind != CssTok::OpenCurly && t.kind == CssTok::CloseCurly && curlyDepth_ > 0) {
                c.closed = false;
                break;
            }
            if (t.kind == CssTok::Whitespace) {
                ++pos_;
                continue;
            }
            // At the depth limit tokens are stepped over without making children, which bounds the
            // recursion and thus the stack.
            if (depth >= kMaxDepth) {
                ++pos_;
                continue;
            }
            c.children.push_back(component(depth + 1));
            // Keeps the end at the last child in case the closing token never comes.
            c.end = c.children.back().end;
        }
        if (kind == CssTok::OpenCurly)
            --curlyDepth_;
        if (!c.closed)
            reportUnclosed(c);
        return c;
    }

    // The message points at the opening bracket. For a function that is the last unit of its
    // token, hence t.end - 1.
    void reportUnclosed(const CssComponent &c)
    {
        const CssToken &t = *c.token;
        if (t.kind == CssTok::OpenCurly)
            report(1, t.begin, 1, u"The block opened here is not closed: '}' is missing.");
        else if (t.kind == CssTok::OpenSquare)
            report(1, t.begin, 1, u"The '[' opened here is not closed.");
        else
            report(1, t.kind == CssTok::Function ? t.end - 1 : t.begin, 1, u"The '(' opened here is not closed.");
    }

    // Components up to (not including) a top-level token of one of the stop
    // kinds, or a "}" that closes the enclosing block.
    std::vector<CssComponent> componentsUntil(std::initializer_list<CssTok> stops, bool nested)
    {
        // A stop token inside brackets does not count, because component() takes in the whole
        // bracket: the ";" in "(a;b)" is passed. The stop token is left at pos_ so the caller can
        // tell what ended the run.
        std::vector<CssComponent> out;
        while (!atEnd()) {
            const CssToken &t = tok();
            if (nested && t.kind == CssTok::CloseCurly)
                break;
            bool stop = false;
            for (CssTok s : stops)
                stop = stop || t.kind == s;
            if (stop)
                break;
            if (t.kind == CssTok::Whitespace) {
                ++pos_;
                continue;
            }
            out.push_back(component(0));
        }
        return out;
    }

    // --- rules ---

    static BlockKind blockOfAtRule(const std::u16string &name)
    {
        // The name must be in lower case already. Names in this list hold rules; the tests below
        // sort out the rest, and what is left over is skipped unread.
        for (std::u16string_view rules : {u"media", u"supports", u"document", u"-moz-document", u"layer",
                                          u"container", u"scope", u"starting-style", u"when", u"else",
                                          u"font-feature-values"})
            if (name == rules)
                return BlockKind::Rules;
        // Takes prefixed names such as "-webkit-keyframes".
        if (name == u"keyframes" || (name.ends_with(u"-keyframes") && name[0] == u'-'))
            return BlockKind::Keyframes;
        if (name == u"page" || name == u"position-try" || cssAtRuleHasDescriptors(name) ||
            (isKnownCssAtRule(name) && name != u"import" && name != u"charset" && name != u"namespace"))
            return BlockKind::Descriptors;
        return BlockKind::Skip;
    }

    // Reads prelude and block from the at-keyword on. insideStyleRule serves as a flag: it is not
    // empty when the at-rule stands in a Style block, and its text is not used otherwise.
    void atRule(const std::u16string &insideStyleRule)
    {
        const CssToken &at = tok();
        const std::u16string name = asciiLower(at.value);
        ++pos_;
        // Inside a block a "}" must end the prelude, as in "a { @media print }", or it would be
        // taken as part of it.
        const bool nested = curlyDepth_ > 0;
        std::vector<CssComponent> prelude = componentsUntil({CssTok::Semicolon, CssTok::OpenCurly}, nested);
        const bool known = isKnownCssAtRule(name) || name == u"-moz-document" || name == u"document" ||
                           (name[0] == u'-' && name.ends_with(u"keyframes"));
        // Unknown names with a leading "-" pass without a message, but their block is skipped like
        // that of other unknown rules.
        if (!known && !(name.size() > 1 && name[0] == u'-'))
            report(2, at.begin, int32_t(at.end - at.begin), u"Unknown at-rule \"@" + name + u"\".");
        if (name == u"import" || name == u"namespace" || name == u"charset")
            checkStatementPrelude(at, name, prelude);
        if (atEnd() || tok().kind != CssTok::OpenCurly) {
            // The statement form ends here. A ";" is consumed, while a "}" stays for the enclosing
            // block to close on.
            if (!atEnd() && tok().kind == CssTok::Semicolon)
                ++pos_;
            else if (known && name != u"import" && name != u"charset" && name != u"namespace" && name != u"layer")
                report(1, at.begin, int32_t(at.end - at.begin), u"The @" + name + u" rule has no block.");
            return;
        }
        BlockKind kind = known ? blockOfAtRule(name) : BlockKind::Skip;
        // Conditional rules inside a rule set hold declarations too.
        if (kind == BlockKind::Rules && !insideStyleRule.empty())
            kind = BlockKind::Style;
        // The "{" is passed before tooDeep() is asked, since both tooDeep() and the block readers
        // take the token at pos_ - 1 as the brace.
        ++pos_;
        if (tooDeep())
            return;
        ++curlyDepth_;
        if (kind == BlockKind::Skip)
            skipBlock();
        else
            blockContents(kind, name, true);
        --curlyDepth_;
    }

    void checkStatementPrelude(const CssToken &at, const std::u16string &name, const std::vector<CssComponent> &prelude)
    {
        // An unquoted address comes as one Url token, a quoted one in url() as a Function token,
        // so both are accepted.
        auto isUrlOrString = [](const CssComponent &c) {
            const CssTok k = c.token->kind;
            return k == CssTok::String || k == CssTok::Url ||
                   (k == CssTok::Function && equalsIgnoreCase(c.token->value, "url"));
        };
        // @charset takes exactly one string. @import looks at its first component alone, leaving
        // media and other conditions unchecked. @namespace takes an address with an optional
        // prefix before it.
        bool ok = false;
        if (name == u"charset")
            ok = prelude.size() == 1 && prelude[0].token->kind == CssTok::String;
        else if (name == u"import")
            ok = !prelude.empty() && isUrlOrString(prelude[0]);
        else
            ok = (prelude.size() == 1 && isUrlOrString(prelude[0])) ||
                 (prelude.size() == 2 && prelude[0].token->kind == CssTok::Ident && isUrlOrString(prelude[1]));
        if (!ok)
            report(1, at.begin, int32_t(at.end - at.begin),
                   name == u"charset" ? u"@charset must be followed by one quoted encoding name."
                                      : u"@" + name + u" needs a URL or a quoted address.");
    }

    // Counts braces only and reads nothing else. It starts just behind a "{", hence depth 1 and
    // open at pos_ - 1, and ends just behind the matching "}".
    void skipBlock()
    {
        int depth = 1;
        const size_t open = pos_ - 1;
        while (!atEnd()) {
            const CssTok k = tok().kind;
            ++pos_;
            if (k == CssTok::OpenCurly)
                ++depth;
            else if (k == CssTok::CloseCurly && --depth == 0)
                return;
        }
        report(1, tokens_[open].begin, 1, u"The block opened here is not closed: '}' is missing.");
    }

    // A rule set (or keyframe) from its prelude to the end of its block.
    void qualifiedRule(BlockKind context, const std::u16string &rule)
    {
        // Kept because the prelude moves pos_, and the messages about a missing block point at its
        // first token.
        const size_t start = pos_;
        const bool nested = curlyDepth_ > 0;
        std::vector<CssComponent> prelude = componentsUntil({CssTok::OpenCurly, CssTok::Semicolon}, nested);
        if (atEnd() || tok().kind != CssTok::OpenCurly) {
            const size_t at = tokens_[start].begin;
            if (!atEnd() && tok().kind == CssTok::Semicolon) {
                // The ";" has to be consumed, or the calling loop would come back to the same
                // token for ever.
                ++pos_;
                report(1, at, tokenLength(start),
                       context == BlockKind::Rules ? u"A declaration or selector stands outside of any rule set."
                                                   : u"Expected a declaration or a nested rule here.");
            } else if (!prelude.empty() && !isHtmlCommentOnly(prelude)) {
                report(1, at, tokenLength(start),
                       context == BlockKind::Style && !atEnd() ? u"Expected a declaration or a nested rule here."
                                                               : u"A selector has no declaration block.");
            }
            return;
        }
        // A bad or missing selector is reported, yet the block is still read so that its
        // declarations are checked.
        if (prelude.empty())
            report(1, tok().begin, 1, u"A rule set has no selector before '{'.");
        else if (context == BlockKind::Keyframes)
            checkKeyframeSelector(prelude);
        else
            checkSelector(prelude, nested);
        ++pos_;
        if (tooDeep())
            return;
        ++curlyDepth_;
        // A keyframe's block becomes Descriptors named "keyframes", which rules out nesting there;
        // checkDeclaration() then looks its names up as ordinary properties.
        blockContents(context == BlockKind::Keyframes ? BlockKind::Descriptors : BlockKind::Style,
                      context == BlockKind::Keyframes ? u"keyframes" : rule, true);
        --curlyDepth_;
    }

    // Past kMaxDepth nested blocks the block is skipped, with one message.
    bool tooDeep()
    {
        // With 200 blocks open the next one is skipped. When this returns true the block is
        // already consumed through its "}", so the caller must return without touching
        // curlyDepth_.
        if (curlyDepth_ < kMaxDepth)
            return false;
        if (!deepReported_)
            report(1, tokens_[pos_ - 1].begin, 1,
                   u"Blocks are nested more than " + number(kMaxDepth) + u" levels deep here; they were not checked.");
        deepReported_ = true;
        skipBlock();
        return true;
    }

    // Lets a lone "<!--" or "-->" inside a block of rules or keyframes pass without a message; at
    // the top level sheet() has stepped over them before.
    static bool isHtmlCommentOnly(const std::vector<CssComponent> &prelude)
    {
        for (const CssComponent &c : prelude)
            if (c.token->kind != CssTok::Cdo && c.token->kind != CssTok::Cdc)
                return false;
        return true;
    }

    // Capped at 64 units so that a very long token does not flag a whole stretch of the sheet.
    int32_t tokenLength(size_t index) const
    {
        return int32_t(std::min<size_t>(tokens_[index].end - tokens_[index].begin, 64));
    }

    // The inside of a block up to its "}" (consumed); braced is false for a
    // style attribute, which has none.
    void blockContents(BlockKind kind, const std::u16string &rule, bool braced)
    {
        // Remembers the "{" for the message in case the text ends inside the block.
        const size_t open = pos_ - (braced ? 1 : 0);
        while (true) {
            if (atEnd()) {
                if (braced)
                    report(1, tokens_[open].begin, 1, u"The block opened here is not closed: '}' is missing.");
                return;
            }
            const CssToken &t = tok();
            switch (t.kind) {
            case CssTok::Whitespace:
            case CssTok::Semicolon: ++pos_; continue;
            case CssTok::CloseCurly:
                if (braced) {
                    ++pos_;
                    return;
                }
                report(1, t.begin, 1, u"Unexpected '}': no block is open here.");
                ++pos_;
                continue;
            case CssTok::AtKeyword:
                atRule(kind == BlockKind::Style ? u"style" : std::u16string());
                continue;
            default: break;
            }
            // No declaration is tried in these kinds, so "color: red;" directly in @media reaches
            // qualifiedRule(), which reports it at the ";".
            if (kind == BlockKind::Rules || kind == BlockKind::Keyframes) {
                qualifiedRule(kind, rule);
                continue;
            }
            if (t.kind == CssTok::Cdo || t.kind == CssTok::Cdc) {
                ++pos_;
                continue;
            }
            // On false pos_ is back at the start of the item, so the rule's selector is read
            // whole.
            if (!declaration(kind, rule))
                qualifiedRule(BlockKind::Style, rule);
        }
    }

    // A declaration at pos_; false (pos_ unchanged) when the text there is
    // a nested rule instead.
    bool declaration(BlockKind kind, const std::u16string &rule)
    {
        const size_t start = pos_;
        const CssToken &nameTok = tok();
        // A token such as "." or "&" may begin a nested selector in a rule set. Elsewhere it is an
        // error, and the text up to the next ";" is dropped.
        if (nameTok.kind != CssTok::Ident) {
            if (kind == BlockKind::Style)
                return false;
            report(1, nameTok.begin, tokenLength(start), u"Expected a property name here.");
            skipDeclaration();
            return true;
        }
        ++pos_;
        // White space may stand before the colon, as in "color : red".
        skipWhitespace();
        if (atEnd() || tok().kind != CssTok::Colon) {
            // "name {" or "name.class {" is a nested rule; anything else ending
            // at ";" is a declaration without its colon.
            if (kind == BlockKind::Style && nestedRuleAhead()) {
                pos_ = start;
                return false;
            }
            report(1, nameTok.begin, tokenLength(start),
                   u"Expected ':' after the property name \"" + nameTok.value + u"\".");
            skipDeclaration();
            return true;
        }
        ++pos_;
        if (kind == BlockKind::Style && !nameTok.value.starts_with(u"--") && valueHoldsBlockAndMore()) {
            pos_ = start; // "a:hover { ... }"
            return false;
        }
        // The "}" stops the value even in a style attribute without braces; blockContents() then
        // reports it as unexpected.
        std::vector<CssComponent> value = componentsUntil({CssTok::Semicolon}, true);
        checkDeclaration(nameTok, value, kind, rule);
        return true;
    }

    // Looks past pos_ for a "{" before any ";" or "}" at this level.
    bool nestedRuleAhead() const
    {
        // Called when no colon follows the name. "li a { }" reaches a "{" and is a rule, while
        // "color red; b { }" meets the ";" first and is a declaration lacking its colon.
        int depth = 0;
        for (size_t k = pos_; k < tokens_.size(); ++k) {
            const CssTok t = tokens_[k].kind;
            if (t == CssTok::OpenParen || t == CssTok::Function || t == CssTok::OpenSquare)
                ++depth;
            else if ((t == CssTok::CloseParen || t == CssTok::CloseSquare) && depth > 0)
                --depth;
            else if (depth == 0 && t == CssTok::OpenCurly)
                return true;
            else if (t == CssTok::Semicolon || t == CssTok::CloseCurly || t == CssTok::OpenCurly)
                return false;
        }
        return false;
    }

    // Whether the value at pos_ holds a "{ }" block beside other components,
    // which makes the declaration a nested rule. Told from the tokens, going
    // over each block by its matching "}", so that a block is read once, as
    // the rule's, and not first as a value at every level it is nested in.
    bool valueHoldsBlockAndMore() const
    {
        // The rules for giving up must agree with component(), which reads the same tokens
        // afterwards; a difference would have one text judged one way and parsed another. In
        // "a:hover { }" the value has the components "hover" and the block, so the result is true;
        // "a: { }" has the block alone and stays a declaration.
        std::vector<CssTok> closers; // of the round and square brackets open
        size_t components = 0;
        bool block = false;
        for (size_t k = pos_; k < tokens_.size(); ++k) {
            const CssTok t = tokens_[k].kind;
            if (t == CssTok::OpenCurly) {
                // A block inside round or square brackets belongs to the bracket and is not
                // counted.
                if (closers.empty()) {
                    block = true;
                    ++components;
                }
                // Jumps to the matching "}", and the loop's own step then passes it. Where none
                // exists the index is past the last token and the loop ends.
                k = curlyEnd_[k];
            } else if (t == CssTok::CloseCurly && (closers.empty() || curlyDepth_ > 0)) {
                break; // the end of the value; a bracket left open inside a block gives up here
            } else if (!closers.empty()) {
                if (t == closers.back())
                    closers.pop_back();
                else if (t == CssTok::Function || t == CssTok::OpenParen || t == CssTok::OpenSquare)
                    closers.push_back(closerOf(t));
            } else if (t == CssTok::Semicolon) {
                break;
            } else if (t != CssTok::Whitespace) {
                ++components;
                if (t == CssTok::Function || t == CssTok::OpenParen || t == CssTok::OpenSquare)
                    closers.push_back(closerOf(t));
            }
            if (block && components > 1)
                return true;
        }
        return false;
    }

    // For each "{", the index of the "}" that closes it (past the last token
    // where none does); other tokens keep their own index.
    void matchCurlies()
    {
        // A stack of open braces pairs them in one pass. With tokens a { b { } } numbered 0 to 5,
        // entry 3 becomes 4 and entry 1 becomes 5. A "}" without an opener is ignored.
        curlyEnd_.resize(tokens_.size());
        std::vector<size_t> open;
        for (size_t k = 0; k < tokens_.size(); ++k) {
            curlyEnd_[k] = k;
            if (tokens_[k].kind == CssTok::OpenCurly) {
                open.push_back(k);
            } else if (tokens_[k].kind == CssTok::CloseCurly && !open.empty()) {
                curlyEnd_[open.back()] = k;
                open.pop_back();
            }
        }
        for (size_t k : open)
            curlyEnd_[k] = tokens_.size();
    }

    // The components are thrown away, but reading them still reports unclosed brackets. The ";" is
    // left for blockContents() to step over.
    void skipDeclaration() { componentsUntil({CssTok::Semicolon}, true); }

    // The tests run from the name to the value and return at the first that settles the matter, so
    // values_ is asked only about a known name and a value whose brackets are closed.
    void checkDeclaration(const CssToken &nameTok, std::vector<CssComponent> &value, BlockKind kind,
                          const std::u16string &rule)
    {
        const std::u16string &name = nameTok.value;
        const int32_t nameLength = int32_t(std::min<size_t>(nameTok.end - nameTok.begin, 64));
        if (name.starts_with(u"--"))
            return; // a custom property takes any value
        // "!important" at the end.
        if (value.size() >= 2 && value[value.size() - 2].token->kind == CssTok::Delim &&
            value[value.size() - 2].token->delim == u'!') {
            // The reference goes to a token in tokens_, so it outlasts the shortening of value
            // below.
            const CssToken &word = *value.back().token;
            if (word.kind != CssTok::Ident || !equalsIgnoreCase(word.value, "important"))
                report(1, value[value.size() - 2].token->begin, 1, u"Only \"!important\" may follow a value.");
            // Both components are dropped even when the word is wrong, so the rest is still
            // checked: "red !important" leaves "red". With nothing before the "!", the value
            // counts as missing.
            value.resize(value.size() - 2);
        }
        if (value.empty()) {
            report(1, nameTok.begin, nameLength, u"The property \"" + name + u"\" has no value.");
            return;
        }
        const std::u16string lower = asciiLower(name);
        // A second hyphen past index 1 marks a prefix: "-webkit-box" has it at 7. "-x" has none
        // and is looked up like an ordinary name.
        const bool vendor = lower.size() > 2 && lower[0] == u'-' && lower.find(u'-', 1) != std::u16string::npos &&
                            lower.find(u'-', 1) > 1;
        if (vendor)
            return; // a browser's own property: its values are the browser's
        std::u16string descriptorRule;
        // Keyframes and @position-try hold ordinary properties, so they go straight to the
        // property look-up. In @page, or a known at-rule without descriptors of its own, a name
        // that is no descriptor is tried as a property as well.
        if (kind == BlockKind::Descriptors && rule != u"keyframes" && rule != u"position-try") {
            if (cssDescriptorKind(rule, lower) != CssNameKind::Unknown)
                descriptorRule = rule;
            else if (rule != u"page" && !(isKnownCssAtRule(rule) && !cssAtRuleHasDescriptors(rule))) {
                report(2, nameTok.begin, nameLength, u"Unknown descriptor \"" + name + u"\" in @" + rule + u".");
                return;
            }
        }
        if (descriptorRule.empty()) {
            const CssNameKind known = cssPropertyKind(lower);
            if (known == CssNameKind::Unknown) {
                report(2, nameTok.begin, nameLength, u"Unknown property \"" + name + u"\".");
                return;
            }
            // Here the name alone is known, so its value is not matched.
            if (known == CssNameKind::Known)
                return;
        }
        if (holdsBadToken(value))
            return; // the bad string or URL was reported already
        // Asked before the general match so that the message can point at the faulty function
        // itself.
        if (const CssComponent *bad = values_.badMathFunction(value)) {
            report(1, bad->token->begin, int32_t(bad->token->end - bad->token->begin),
                   u"The " + bad->token->value + u"() expression in the value of \"" + name + u"\" is not valid.");
            return;
        }
        const CssMatchResult m = values_.match(descriptorRule, lower, value);
        if (m.match != CssMatch::Invalid)
            return;
        // No single component is to blame when the value stops too early, so its first token is
        // flagged.
        if (!m.offending) {
            report(1, value.front().token->begin, int32_t(value.front().token->end - value.front().token->begin),
                   u"The value of \"" + name + u"\" is incomplete.");
            return;
        }
        const CssToken &bad = *m.offending->token;
        // "color: red background: blue" - a ";" is missing after "red".
        if (bad.kind == CssTok::Ident) {
            // The components here are red, background, ":" and blue. The offending one is at 1
            // with a colon behind it, so the message goes to "red" at 0. It is found by address,
            // so value must not be changed or copied between match() and this loop.
            for (size_t k = 1; k + 1 < value.size(); ++k)
                if (&value[k] == m.offending && value[k + 1].token->kind == CssTok::Colon) {
                    const CssToken &before = *value[k - 1].token;
                    report(1, before.begin, int32_t(std::min<size_t>(before.end - before.begin, 64)),
                           u"A ';' is missing after \"" +
                               std::u16string(s_.substr(before.begin, std::min<size_t>(before.end - before.begin, 40))) +
                               u"\", before \"" + bad.value + u"\".");
                    return;
                }
        }
        // The quoted text is cut to 40 units and the flagged length to 64. Offsets index the
        // checked text here; report() turns them into source offsets.
        const std::u16string shown = std::u16string(s_.substr(bad.begin, std::min<size_t>(bad.end - bad.begin, 40)));
        report(1, bad.begin, int32_t(std::min<size_t>(bad.end - bad.begin, 64)),
               u"\"" + shown + u"\" is not a valid value of \"" + name + u"\" here.");
    }

    // Looks into nested components too. An unclosed bracket counts as bad, since component() has
    // already reported it.
    static bool holdsBadToken(const std::vector<CssComponent> &value)
    {
        for (const CssComponent &c : value)
            if (c.token->kind == CssTok::BadString || c.token->kind == CssTok::BadUrl || !c.closed ||
                holdsBadToken(c.children))
                return true;
        return false;
    }

    // --- selectors ---

    void checkKeyframeSelector(const std::vector<CssComponent> &prelude)
    {
        // Items and commas take turns: in "from, 50%" each of the three components flips the flag.
        bool expectItem = true;
        for (const CssComponent &c : prelude) {
            const CssToken &t = *c.token;
            const bool item = t.kind == CssTok::Percentage ||
                              (t.kind == CssTok::Ident && (equalsIgnoreCase(t.value, "from") ||
                                                           equalsIgnoreCase(t.value, "to")));
            if (expectItem ? item : t.kind == CssTok::Comma) {
                expectItem = !expectItem;
                continue;
            }
            // Named ranges of scroll-driven animations ("entry 10%") pass.
            if (t.kind == CssTok::Ident || t.kind == CssTok::Percentage)
                continue;
            report(1, t.begin, int32_t(t.end - t.begin),
                   u"A keyframe selector is \"from\", \"to\" or a percentage.");
            return;
        }
    }

    void checkSelector(const std::vector<CssComponent> &prelude, bool nested)
    {
        // Reads simple selectors, combinators and commas in turn and stops at the first problem.
        // White space is no component, so a descendant selector is just two simple ones in a row.
        // The prelude must not be empty, as its last component may be flagged at the end.
        bool empty = true;         // nothing yet in this comma-separated item
        bool afterCombinator = false;
        const CssToken *lastCombinator = nullptr;
        for (size_t k = 0; k < prelude.size(); ++k) {
            const CssComponent &c = prelude[k];
            const CssToken &t = *c.token;
            switch (t.kind) {
            case CssTok::Comma:
                if (empty || afterCombinator) {
                    report(1, t.begin, 1, u"A selector is missing before ','.");
                    return;
                }
                empty = true;
                afterCombinator = false;
                continue;
            case CssTok::Delim:
                if (t.delim == u'>' || t.delim == u'+' || t.delim == u'~') {
                    // A nested rule may begin with a combinator, as in "> b", where the outer
                    // selector stands before it; at the outermost level that is an error.
                    if (afterCombinator || (empty && !nested)) {
                        report(1, t.begin, 1, u"A combinator '" + std::u16string(1, t.delim) + u"' has no selector before it.");
                        return;
                    }
                    afterCombinator = true;
                    lastCombinator = &t;
                    empty = false;
                    continue;
                }
                if (t.delim == u'.') {
                    // White space was dropped from the prelude, so comparing offsets is the way to
                    // tell ".a" from ". a".
                    if (k + 1 >= prelude.size() || prelude[k + 1].token->kind != CssTok::Ident ||
                        prelude[k + 1].token->begin != t.end) {
                        report(1, t.begin, 1, u"A class selector needs a name right after '.'.");
                        return;
                    }
                    ++k;
                } else if (t.delim != u'*' && t.delim != u'&' && t.delim != u'|') {
                    report(1, t.begin, 1, u"Unexpected '" + std::u16string(1, t.delim) + u"' in the selector.");
                    return;
                }
                break;
            case CssTok::Hash:
                // "#1a" is a hash token but no identifier, and so cannot be an ID selector.
                if (!t.idHash) {
                    report(1, t.begin, int32_t(t.end - t.begin), u"\"" + std::u16string(s_.substr(t.begin, t.end - t.begin)) +
                                                                 u"\" is not a valid ID selector.");
                    return;
                }
                break;
            case CssTok::Colon:
                // k is passed by reference and comes back at the pseudo's last component, so the
                // loop goes on behind it.
                if (!checkPseudo(prelude, k))
                    return;
                break;
            case CssTok::Ident:
            // What stands inside an attribute selector's brackets is not checked.
            case CssTok::OpenSquare: break;
            default:
                report(1, t.begin, int32_t(std::min<size_t>(t.end - t.begin, 64)),
                       u"\"" + std::u16string(s_.substr(t.begin, std::min<size_t>(t.end - t.begin, 40))) +
                           u"\" is not valid in a selector.");
                return;
            }
            // Reached after a simple selector only; commas and combinators set their own state and
            // continue.
            empty = false;
            afterCombinator = false;
        }
        // Tested first because a combinator also clears empty: "a >" ends here, while "a," falls
        // to the next branch and flags the comma.
        if (afterCombinator && lastCombinator)
            report(1, lastCombinator->begin, 1, u"The selector ends with a combinator.");
        else if (empty)
            report(1, prelude.back().token->begin, 1, u"A selector is missing after ','.");
    }

    // ":name", "::name" or ":name(...)" at k; moves k to its last component.
    bool checkPseudo(const std::vector<CssComponent> &prelude, size_t &k)
    {
        // Kept before k moves, so that messages start at the first colon.
        const CssToken &colon = *prelude[k].token;
        bool element = false;
        if (k + 1 < prelude.size() && prelude[k + 1].token->kind == CssTok::Colon) {
            element = true;
            ++k;
        }
        if (k + 1 >= prelude.size() ||
            (prelude[k + 1].token->kind != CssTok::Ident && prelude[k + 1].token->kind != CssTok::Function)) {
            report(1, colon.begin, 1, u"A pseudo-class or pseudo-element needs a name after ':'.");
            return false;
        }
        ++k;
        const CssToken &t = *prelude[k].token;
        const std::u16string lower = asciiLower(t.value);
        // Prefixed names pass unchecked, and so do the arguments of any functional pseudo-class.
        if (lower.size() > 1 && lower[0] == u'-')
            return true; // a browser's own
        const bool known = element ? isKnownPseudoElement(lower) : isKnownPseudoClass(lower);
        if (!known) {
            report(1, colon.begin, int32_t(t.end - colon.begin),
                   (element ? u"Unknown pseudo-element \"::" : u"Unknown pseudo-class \":") + t.value + u"\".");
            return false;
        }
        return true;
    }

    // The one way to the result for this class. Offsets in a decoded attribute value go through
    // origin_ to the source before line and character are looked up; one past the last unit lands
    // just behind that unit's source offset. The length is at least 1.
    void report(int32_t type, size_t offset, int32_t length, std::u16string text)
    {
        if (origin_ && !origin_->empty())
            offset = offset < origin_->size() ? (*origin_)[offset] : origin_->back() + 1;
        result_.add(type, source_.lineOf(offset), source_.characterOf(offset), std::max<int32_t>(length, 1),
                    std::move(text));
    }

    const Source &source_;
    // A view, like origin_ a pointer: the caller keeps the text and the offsets alive as long as
    // the checker.
    std::u16string_view s_;
    Result &result_;
    const std::vector<size_t> *origin_;
    std::vector<CssToken> tokens_;
    std::vector<size_t> curlyEnd_; // see matchCurlies()
    size_t pos_ = 0;
    CssValueMatcher values_; // with the value-matching steps left for this text
    // The "{" blocks open around pos_, counted by component() and by the rule readers. Every
    // increment needs its decrement, or later "}" tokens are judged wrongly.
    int curlyDepth_ = 0;
    bool deepReported_ = false;
};

} // namespace

// end may lie past the text and is cut back to it; begin must not lie beyond that end, because the
// difference is taken unsigned.
void checkCss(const Source &source, size_t begin, size_t end, Result &result)
{
    CssChecker(source, source.text(), begin, std::min(end, source.text().size()), result).sheet();
}

void checkCssDeclarations(const Source &source, size_t begin, size_t end, Result &result)
{
    // Decoded first, so "&quot;" is checked as a quotation mark. The checker works on the decoded
    // text from 0, and the local value outlives it.
    const MappedText value = attributeText(source.text(), begin, std::min(end, source.text().size()));
    CssChecker(source, value.code, 0, value.code.size(), result, &value.origin).declarationList();
}

} // namespace zntengine
