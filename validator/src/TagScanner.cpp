/*
 * Splits markup into tokens that carry offsets into the text, and builds two things on them: a
 * measure of how deeply elements nest, and the blanking of PHP blocks. TagScanner moves one
 * position forward through the text and remembers when the next stretch is raw text.
 * NestingDepthMeter must get the tokens in document order, since it keeps a stack of open elements
 * and closes them by rules for implied end tags. The measuring functions feed one into the other
 * until the text ends or the limit is passed.
 */
#include "TagScanner.h"

#include "HtmlElementTable.h"
#include "Text.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>
#include <string>
#include <unordered_map>

namespace zntengine {
namespace {

// Names are read loosely: anything but white space, slash, angle brackets, equals sign and quotes
// belongs to one, so "o:p" and letters outside ASCII pass.
bool isNameChar(char16_t c)
{
    return !(isSpace(c) || c == u'/' || c == u'>' || c == u'<' || c == u'=' || c == u'"' || c == u'\'');
}

// Markup inside these elements is not tokenized: all up to the matching end tag is one Text token.
// The names must be in lower case, as rawLower_ is taken from here.
constexpr std::string_view kRawTextElements[] = {"script", "style", "textarea", "title", "xmp"};

} // namespace

size_t TagScanner::skipProcessingInstruction(size_t from) const
{
    // The search starts after the "<?", so the question mark of "<?>" cannot serve as its own
    // closer. Without a closer the instruction takes the rest of the text.
    const size_t close = s_.find(u"?>", from + 2);
    return close == std::u16string_view::npos ? s_.size() : close + 2;
}

// Returns the offset of the "</" itself, so that next can read the end tag as a token of its own,
// or the text's end when no such tag follows.
size_t TagScanner::findRawTextEnd(size_t from) const
{
    size_t p = from;
    while ((p = s_.find(u"</", p)) != std::u16string_view::npos) {
        const std::u16string_view rest = s_.substr(p + 2);
        if (startsWithIgnoreCase(rest, rawLower_)) {
            const size_t after = p + 2 + rawTextElement_.size();
            // The name has to end here: "</scripts>" does not close "script", but "</script >"
            // does.
            if (after >= s_.size() || !isNameChar(s_[after]) || s_[after] == u'/')
                return p;
        }
        p += 2;
    }
    return s_.size();
}

// Each token begins where the one before ended, so the tokens cover the text without gaps. At the
// end of the text it returns false and leaves t reset.
bool TagScanner::next(MarkupToken &t)
{
    // The attribute list keeps its room from token to token.
    std::vector<MarkupAttribute> attributes = std::move(t.attributes);
    attributes.clear();
    t = MarkupToken{};
    t.attributes = std::move(attributes);
    const size_t n = s_.size();
    if (pos_ >= n)
        return false;
    t.begin = pos_;
    if (!rawTextElement_.empty()) {
        const size_t end = findRawTextEnd(pos_);
        // Cleared only after findRawTextEnd has used it. For "<script></script>" the end equals
        // pos_, so no empty Text token is made and the end tag is read below.
        rawTextElement_ = {};
        if (end > pos_) {
            t.kind = TokenKind::Text;
            t.end = pos_ = end;
            return true;
        }
    }
    if (s_[pos_] == u'<' && pos_ + 1 < n) {
        const char16_t c = s_[pos_ + 1];
        if (isAsciiAlpha(c)) {
            scanStartTag(t);
            return true;
        }
        if (c == u'/' && pos_ + 2 < n && isAsciiAlpha(s_[pos_ + 2])) {
            scanEndTag(t);
            return true;
        }
        if (c == u'!') {
            std::u16string_view rest = s_.substr(pos_);
            std::u16string_view closer = u">";
            t.kind = TokenKind::Declaration;
            if (rest.starts_with(u"<!--")) {
                t.kind = TokenKind::Comment;
                closer = u"-->";
            } else if (rest.starts_with(u"<![CDATA[")) {
                t.kind = TokenKind::CData;
                closer = u"]]>";
            }
            // Starting after all four characters of "<!--" keeps "<!-->" from being closed by its
            // own dashes.
            const size_t from = pos_ + (t.kind == TokenKind::Comment ? 4 : 2);
            const size_t close = s_.find(closer, from);
            t.closed = close != std::u16string_view::npos;
            // Without its closer the token takes all that is left, with closed false.
            t.end = pos_ = t.closed ? close + closer.size() : n;
            return true;
        }
        if (c == u'?') {
            t.kind = TokenKind::ProcessingInstruction;
            t.end = pos_ = skipProcessingInstruction(pos_);
            t.closed = t.end >= 2 && s_.substr(t.end - 2, 2) == u"?>";
            return true;
        }
    }
    // Text up to the next "<" that can start markup.
    t.kind = TokenKind::Text;
    // The character at pos_ is already known to start no markup. Stepping over it guarantees
    // progress when it is a "<".
    size_t p = pos_ + 1;
    while (p < n) {
        p = s_.find(u'<', p);
        if (p == std::u16string_view::npos || p + 1 >= n) {
            p = n;
            break;
        }
        const char16_t c = s_[p + 1];
        if (isAsciiAlpha(c) || c == u'!' || c == u'?' || (c == u'/' && p + 2 < n && isAsciiAlpha(s_[p + 2])))
            break;
        // This "<" is plain text, so "a < b" stays in one token.
        ++p;
    }
    t.end = pos_ = p;
    return true;
}

void TagScanner::scanStartTag(MarkupToken &t)
{
    const size_t n = s_.size();
    t.kind = TokenKind::StartTag;
    size_t p = pos_ + 1;
    t.nameBegin = p;
    while (p < n && isNameChar(s_[p]))
        ++p;
    t.nameEnd = p;
    t.closed = false;
    // Each pass consumes at least one character or leaves the loop. Leaving without a ">" keeps
    // closed false, and the token ends where the scan stopped.
    while (p < n) {
        const char16_t c = s_[p];
        if (isSpace(c)) {
            ++p;
            continue;
        }
        if (c == u'>') {
            ++p;
            t.closed = true;
            break;
        }
        if (c == u'/' && p + 1 < n && s_[p + 1] == u'>') {
            p += 2;
            t.selfClosing = t.closed = true;
            break;
        }
        if (c == u'<') {
            // A processing instruction or PHP block between attributes is skipped whole, so a ">"
            // inside it does not end the tag.
            if (p + 1 < n && s_[p + 1] == u'?') {
                p = skipProcessingInstruction(p);
                continue;
            }
            break; // a tag without its ">": the next markup starts here
        }
        if (c == u'/') {
            ++p;
            continue;
        }
        MarkupAttribute a;
        a.nameBegin = p;
        // isNameChar refuses these characters, so without this step p would stay put and empty
        // attributes would be added forever.
        if (c == u'=' || c == u'"' || c == u'\'')
            ++p; // stray character: part of a malformed name
        while (p < n && isNameChar(s_[p]))
            ++p;
        a.nameEnd = p;
        // q looks ahead for the "=" while p stays at the name's end, so in "a b" the second name
        // is read as an attribute of its own.
        size_t q = p;
        while (q < n && isSpace(s_[q]))
            ++q;
        if (q < n && s_[q] == u'=') {
            ++q;
            while (q < n && isSpace(s_[q]))
                ++q;
            a.hasValue = true;
            if (q < n && (s_[q] == u'"' || s_[q] == u'\'')) {
                a.quote = s_[q];
                a.valueBegin = q + 1;
                // A quoted value may hold ">" and "<". If the quote is never closed, the value
                // runs to the text's end and the tag stays unclosed.
                const size_t close = s_.find(a.quote, q + 1);
                a.valueEnd = close == std::u16string_view::npos ? n : close;
                p = close == std::u16string_view::npos ? n : close + 1;
            } else {
                a.valueBegin = q;
                // A slash belongs to an unquoted value: "<a href=x/>" has the value "x/" and is
                // not self-closing. A "<?" block is skipped whole because it may hold blanks and
                // ">".
                while (q < n && !isSpace(s_[q]) && s_[q] != u'>') {
                    if (s_[q] == u'<' && q + 1 < n && s_[q + 1] == u'?')
                        q = skipProcessingInstruction(q);
                    else
                        ++q;
                }
                a.valueEnd = p = q;
            }
        }
        t.attributes.push_back(a);
    }
    t.end = pos_ = p;
    // A self-closing "<script/>" has no content to protect, so the scanner goes on reading markup
    // after it.
    if (!t.selfClosing) {
        const std::u16string_view name = s_.substr(t.nameBegin, t.nameEnd - t.nameBegin);
        for (std::string_view raw : kRawTextElements)
            if (equalsIgnoreCase(name, raw)) {
                rawTextElement_ = name;
                rawLower_ = raw;
            }
    }
}

void TagScanner::scanEndTag(MarkupToken &t)
{
    const size_t n = s_.size();
    t.kind = TokenKind::EndTag;
    size_t p = pos_ + 2;
    t.nameBegin = p;
    while (p < n && isNameChar(s_[p]))
        ++p;
    t.nameEnd = p;
    t.closed = false;
    // Whatever follows the name is skipped. In "</p <b>" the end tag stops unclosed before "<b",
    // which becomes the next token.
    while (p < n && s_[p] != u'>' && s_[p] != u'<')
        ++p;
    if (p < n && s_[p] == u'>') {
        ++p;
        t.closed = true;
    }
    t.end = pos_ = p;
}

namespace {

using NameSet = std::initializer_list<std::u16string_view>;

// A start tag that closes an open element of its group (an earlier list
// item, cell, row, option), looking no further down than its scope.
struct ImpliedEnd {
    // opening is the start tag that triggers the rule, group the elements it may close, and scope
    // those at which the search stops without closing anything.
    std::u16string_view opening;
    NameSet group;
    NameSet scope;
};

const ImpliedEnd kImpliedEnds[] = {
    {u"li", {u"li"}, {u"ul", u"ol", u"menu"}},
    {u"dt", {u"dt", u"dd"}, {u"dl"}},
    {u"dd", {u"dt", u"dd"}, {u"dl"}},
    {u"tr", {u"tr"}, {u"table", u"thead", u"tbody", u"tfoot"}},
    {u"td", {u"td", u"th"}, {u"tr", u"table"}},
    {u"th", {u"td", u"th"}, {u"tr", u"table"}},
    {u"thead", {u"thead", u"tbody", u"tfoot"}, {u"table"}},
    {u"tbody", {u"thead", u"tbody", u"tfoot"}, {u"table"}},
    {u"tfoot", {u"thead", u"tbody", u"tfoot"}, {u"table"}},
    {u"option", {u"option"}, {u"select", u"datalist", u"optgroup"}},
    {u"optgroup", {u"optgroup"}, {u"select"}},
    {u"rt", {u"rt", u"rp"}, {u"ruby"}},
    {u"rp", {u"rt", u"rp"}, {u"ruby"}},
};

// Start tags that end an open paragraph.
const NameSet kClosesParagraph = {u"p", u"address", u"article", u"aside", u"blockquote", u"details", u"div",
                                  u"dl", u"dd", u"dt", u"fieldset", u"figure", u"footer", u"form", u"h1", u"h2",
                                  u"h3", u"h4", u"h5", u"h6", u"header", u"hr", u"li", u"main", u"nav", u"ol",
                                  u"pre", u"section", u"table", u"ul"};

// Bounds the cost of a start tag in a very deep document: an element further down is not looked
// for.
constexpr size_t kImpliedEndSearch = 64;

} // namespace

// Turns the name tables into ids once, so that add compares numbers instead of strings for each
// tag.
NestingDepthMeter::NestingDepthMeter(std::u16string_view text, size_t limit, bool foreignOnly)
    : text_(text), limit_(limit), foreignOnly_(foreignOnly)
{
    // Names beyond Rule::kMost are left out, so a longer group or scope in the table needs a
    // larger kMost.
    auto ids = [&](NameSet names, uint32_t *out, uint8_t &size) {
        for (std::u16string_view n : names)
            if (size < Rule::kMost)
                out[size++] = idOf(n);
    };
    rules_.reserve(std::size(kImpliedEnds));
    ruleOf_.reserve(std::size(kHtmlElements));
    closesParagraph_.reserve(std::size(kHtmlElements));
    auto mark = [](std::vector<uint8_t> &table, uint32_t id, uint8_t value) {
        if (id >= table.size())
            table.resize(id + 1);
        table[id] = value;
    };
    for (const ImpliedEnd &rule : kImpliedEnds) {
        Rule made;
        ids(rule.group, made.group, made.groupSize);
        ids(rule.scope, made.scope, made.scopeSize);
        rules_.push_back(made);
        const uint32_t opening = idOf(rule.opening);
        // ruleOf_ holds the rule's index plus one, with 0 for no rule, so rules_.size() after the
        // push is the right number. It is stored in a byte, which allows 255 rules.
        if (opening >= ruleOf_.size() || ruleOf_[opening] == 0) // the first rule of a name holds
            mark(ruleOf_, opening, uint8_t(rules_.size()));
    }
    for (std::u16string_view n : kClosesParagraph)
        mark(closesParagraph_, idOf(n), 1);
    paragraph_ = idOf(u"p");
    svg_ = idOf(u"svg");
    math_ = idOf(u"math");
}

// A name HTML defines gets its index in kHtmlElements; any other gets the next number from kKnown
// on, in the order first met. Letter case makes no difference, and a name keeps its id for the
// life of the meter.
uint32_t NestingDepthMeter::idOf(std::u16string_view name)
{
    constexpr uint32_t kKnown = uint32_t(std::size(kHtmlElements));
    char ascii[16];
    // Names of up to 15 ASCII characters are looked up from the stack buffer; longer or non-ASCII
    // ones go straight to the map.
    bool simple = name.size() < sizeof ascii;
    for (size_t i = 0; simple && i < name.size(); ++i) {
        const char16_t c = asciiLower(name[i]);
        simple = c < 0x80;
        ascii[i] = char(c);
    }
    if (simple)
        if (const HtmlElementInfo *info = findHtmlElement(std::string_view(ascii, name.size())))
            return uint32_t(info - kHtmlElements);
    lowered_.assign(name);
    for (char16_t &c : lowered_)
        c = asciiLower(c);
    // The new number is worked out before the insertion and is used only if the name was not there
    // yet.
    return otherNames_.try_emplace(lowered_, kKnown + uint32_t(otherNames_.size())).first->second;
}

// Keeps openCount_ in step with stack_, so elements must be taken off through here. foreignAt_ is
// the index of the svg or math element: with foreignAt_ 2, popTo(3) stays inside it and popTo(2)
// leaves it.
void NestingDepthMeter::popTo(size_t size)
{
    while (stack_.size() > size) {
        --openCount_[stack_.back()];
        stack_.pop_back();
    }
    if (foreignAt_ != kNoForeign && foreignAt_ >= size)
        foreignAt_ = kNoForeign;
}

// Returns false once the limit is passed and on every later call, which tells the caller to stop.
// element may be null; otherwise it must point into kHtmlElements, as its distance from the start
// becomes the id.
bool NestingDepthMeter::add(const MarkupToken &t, const HtmlElementInfo *element)
{
    if (report_.exceeded)
        return false;
    if (t.kind != TokenKind::StartTag && t.kind != TokenKind::EndTag)
        return true;
    if (t.attributes.size() > report_.mostAttributes) {
        report_.mostAttributes = t.attributes.size();
        report_.mostAttributesAt = t.begin;
    }
    if (t.kind == TokenKind::StartTag) {
        // Adds the depth before this tag is opened: three elements nested in one another add 0, 1
        // and 2.
        report_.nestingWork += stack_.size();
        report_.noteStartTag(t.attributes.size());
        for (const MarkupAttribute &a : t.attributes)
            report_.noteAttributeName(a.nameEnd - a.nameBegin, t.begin);
    }
    const uint32_t id = element ? uint32_t(element - kHtmlElements)
                                : idOf(text_.substr(t.nameBegin, t.nameEnd - t.nameBegin));
    if (t.kind == TokenKind::EndTag) {
        // An end tag with nothing open to match is dropped without walking the stack. The loops
        // below rely on this, as one match is then certain to exist.
        if (id >= openCount_.size() || openCount_[id] == 0)
            return true;
        if (foreignAt_ != kNoForeign) {
            // Inside svg or math an end tag closes its element with what it
            // holds; one that names nothing open there is dropped.
            for (size_t k = stack_.size(); k > foreignAt_; --k)
                if (stack_[k - 1] == id) {
                    popTo(k - 1);
                    break;
                }
            return true;
        }
        // Closes whatever lies above the match as well: with div, b and i open, "</b>" removes i
        // and b.
        while (!stack_.empty()) {
            const bool match = stack_.back() == id;
            popTo(stack_.size() - 1);
            if (match)
                break;
        }
        return true;
    }
    // Adds no level whatever the element is, inside svg and math too, since this comes before the
    // foreign test.
    if (t.selfClosing)
        return true;
    // Inside svg and math tidy nests every element in the one before, void
    // or not, and no start tag ends another.
    if (foreignAt_ != kNoForeign)
        return push(id, t.begin);
    // Void elements never take an end tag; a name HTML does not define does.
    if (id < std::size(kHtmlElements) && (kHtmlElements[id].flags & kElementVoid))
        return true;
    // Looks at the innermost element only: with a b open inside the p, a div leaves the p open.
    if (!stack_.empty() && stack_.back() == paragraph_ && id < closesParagraph_.size() && closesParagraph_[id])
        popTo(stack_.size() - 1);
    if (id < ruleOf_.size() && ruleOf_[id] != 0) {
        const Rule &rule = rules_[ruleOf_[id] - 1];
        auto in = [](const uint32_t *set, uint8_t size, uint32_t element) {
            return std::find(set, set + size, element) != set + size;
        };
        // Walks from the innermost element outwards. With table, tr, td and b open, a new td
        // passes b, finds td and removes both. With ul, li and ul open, a new li meets the inner
        // ul first and closes nothing.
        for (size_t k = stack_.size(), seen = 0; k > 0 && seen < kImpliedEndSearch; --k, ++seen) {
            if (in(rule.scope, rule.scopeSize, stack_[k - 1]))
                break;
            if (in(rule.group, rule.groupSize, stack_[k - 1])) {
                popTo(k - 1);
                break;
            }
        }
    }
    // Set before the push, so it is the index the element is about to take, and push already
    // treats the svg or math itself as foreign.
    if (id == svg_ || id == math_)
        foreignAt_ = stack_.size();
    return push(id, t.begin);
}

// A depth equal to the limit is allowed: with a limit of 3, the fourth open element fails. With
// foreignOnly_ the test applies only inside svg or math, yet the depth compared still counts the
// HTML elements around them.
bool NestingDepthMeter::push(uint32_t id, size_t at)
{
    if (id >= openCount_.size())
        openCount_.resize(id + 1);
    ++openCount_[id];
    stack_.push_back(id);
    if (stack_.size() > report_.maxDepth) {
        report_.maxDepth = stack_.size();
        report_.deepestAt = at;
    }
    const bool foreign = foreignAt_ != kNoForeign;
    if (stack_.size() > limit_ && (foreign || !foreignOnly_)) {
        report_.exceeded = true;
        report_.offset = at;
        return false;
    }
    return true;
}

namespace {

DepthReport measureDepth(std::u16string_view text, size_t limit, bool foreignOnly)
{
    NestingDepthMeter meter(text, limit, foreignOnly);
    TagScanner scanner(text);
    MarkupToken t;
    // After an exceeded limit, the report covers only the text up to the tag that passed it.
    while (scanner.next(t) && meter.add(t)) {
    }
    return meter.report();
}

} // namespace

DepthReport measureNestingDepth(std::u16string_view text, size_t limit)
{
    return measureDepth(text, limit, false);
}

DepthReport measureForeignNestingDepth(std::u16string_view text, size_t limit)
{
    return measureDepth(text, limit, true);
}

// A cheap test made without tokens. It may say yes for "<svgx" or for a tag inside a comment, but
// a no means that no svg or math start tag is there.
bool mayHoldForeignContent(std::u16string_view text)
{
    for (size_t p = text.find(u'<'); p != std::u16string_view::npos; p = text.find(u'<', p + 1)) {
        const std::u16string_view rest = text.substr(p + 1);
        if (startsWithIgnoreCase(rest, "svg") || startsWithIgnoreCase(rest, "math"))
            return true;
    }
    return false;
}

// Overwrites in place and keeps the length and every "\n", so offsets and line numbers in the text
// stay valid. Returns how many blocks were blanked; other instructions, such as "<?xml", are
// neither touched nor counted.
size_t blankPhpBlocks(std::u16string &text, bool shortTags)
{
    if (text.find(u"<?") == std::u16string::npos)
        return 0;
    // Attribute values that hold PHP: a block there becomes "x"s, so the value
    // keeps its length without turning into white space.
    std::vector<std::pair<size_t, size_t>> values;
    {
        // The scan is finished before the first change, while the PHP blocks still stand and the
        // scanner can skip over them. It runs forward, so values comes out sorted, as the search
        // below needs.
        TagScanner scanner(text);
        MarkupToken t;
        while (scanner.next(t)) {
            if (t.kind != TokenKind::StartTag)
                continue;
            for (const MarkupAttribute &a : t.attributes)
                if (a.hasValue && a.valueEnd > a.valueBegin)
                    values.emplace_back(a.valueBegin, a.valueEnd);
        }
    }
    auto insideValue = [&](size_t offset) {
        // SIZE_MAX makes a value that starts exactly at the offset count as before it. With a
        // value from 10 to 20, offset 10 is inside and offset 20 is not.
        auto it = std::upper_bound(values.begin(), values.end(), std::make_pair(offset, SIZE_MAX));
        return it != values.begin() && offset < std::prev(it)->second;
    };
    size_t blocks = 0;
    size_t p = 0;
    while ((p = text.find(u"<?", p)) != std::u16string::npos) {
        const std::u16string_view rest = std::u16string_view(text).substr(p + 2);
        // A short tag counts only when white space or the end of the text follows the "<?"; the
        // "<?=" form counts whatever shortTags says.
        const bool php = startsWithIgnoreCase(rest, "php") || rest.starts_with(u"=") ||
                         (shortTags && (rest.empty() || isSpace(rest[0])));
        if (!php) {
            p += 2;
            continue;
        }
        const size_t close = text.find(u"?>", p + 2);
        // A block without its closer runs to the end of the text, as PHP reads it.
        const size_t end = close == std::u16string::npos ? text.size() : close + 2;
        const char16_t fill = insideValue(p) ? u'x' : u' ';
        for (size_t i = p; i < end; ++i)
            if (text[i] != u'\n')
                text[i] = fill;
        ++blocks;
        p = end;
    }
    return blocks;
}

} // namespace zntengine
