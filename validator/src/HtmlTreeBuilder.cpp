// Tree construction: the stack of open elements and its scopes, where nodes
// are inserted, the list of active formatting elements, and the insertion
// modes before and after the body, each as the HTML standard gives it.
#include "HtmlTreeBuilder.h"

#include "Text.h"

#include <algorithm>

namespace zntengine {
namespace {

// Both sides are lowered, in ASCII only, so the prefix may be written in either case. A text
// shorter than the prefix does not match.
bool startsWithIgnoringCase(std::u16string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (asciiLower(text[i]) != char16_t(asciiLower(char16_t(prefix[i]))))
            return false;
    return true;
}

// With equal lengths a prefix match covers the whole text.
bool equalsIgnoringCase(std::u16string_view text, std::string_view other)
{
    return text.size() == other.size() && startsWithIgnoringCase(text, other);
}

// Public identifiers that put a document in quirks mode, by prefix.
constexpr std::string_view kQuirksPublicPrefixes[] = {
    "+//silmaril//dtd html pro v0r11 19970101//",
    "-//as//dtd html 3.0 aswedit + extensions//",
    "-//advasoft ltd//dtd html 3.0 aswedit + extensions//",
    "-//ietf//dtd html 2.0 level 1//",
    "-//ietf//dtd html 2.0 level 2//",
    "-//ietf//dtd html 2.0 strict level 1//",
    "-//ietf//dtd html 2.0 strict level 2//",
    "-//ietf//dtd html 2.0 strict//",
    "-//ietf//dtd html 2.0//",
    "-//ietf//dtd html 2.1e//",
    "-//ietf//dtd html 3.0//",
    "-//ietf//dtd html 3.2 final//",
    "-//ietf//dtd html 3.2//",
    "-//ietf//dtd html 3//",
    "-//ietf//dtd html level 0//",
    "-//ietf//dtd html level 1//",
    "-//ietf//dtd html level 2//",
    "-//ietf//dtd html level 3//",
    "-//ietf//dtd html strict level 0//",
    "-//ietf//dtd html strict level 1//",
    "-//ietf//dtd html strict level 2//",
    "-//ietf//dtd html strict level 3//",
    "-//ietf//dtd html strict//",
    "-//ietf//dtd html//",
    "-//metrius//dtd metrius presentational//",
    "-//microsoft//dtd internet explorer 2.0 html strict//",
    "-//microsoft//dtd internet explorer 2.0 html//",
    "-//microsoft//dtd internet explorer 2.0 tables//",
    "-//microsoft//dtd internet explorer 3.0 html strict//",
    "-//microsoft//dtd internet explorer 3.0 html//",
    "-//microsoft//dtd internet explorer 3.0 tables//",
    "-//netscape comm. corp.//dtd html//",
    "-//netscape comm. corp.//dtd strict html//",
    "-//o'reilly and associates//dtd html 2.0//",
    "-//o'reilly and associates//dtd html extended 1.0//",
    "-//o'reilly and associates//dtd html extended relaxed 1.0//",
    "-//sq//dtd html 2.0 hotmetal + extensions//",
    "-//softquad software//dtd hotmetal pro 6.0::19990601::extensions to html 4.0//",
    "-//softquad//dtd hotmetal pro 4.0::19971010::extensions to html 4.0//",
    "-//spyglass//dtd html 2.0 extended//",
    "-//sun microsystems corp.//dtd hotjava html//",
    "-//sun microsystems corp.//dtd hotjava strict html//",
    "-//w3c//dtd html 3 1995-03-24//",
    "-//w3c//dtd html 3.2 draft//",
    "-//w3c//dtd html 3.2 final//",
    "-//w3c//dtd html 3.2//",
    "-//w3c//dtd html 3.2s draft//",
    "-//w3c//dtd html 4.0 frameset//",
    "-//w3c//dtd html 4.0 transitional//",
    "-//w3c//dtd html experimental 19960712//",
    "-//w3c//dtd html experimental 970421//",
    "-//w3c//dtd w3 html//",
    "-//w3o//dtd w3 html 3.0//",
    "-//webtechs//dtd mozilla html 2.0//",
    "-//webtechs//dtd mozilla html//",
};

// Decides from the doctype token alone whether the document is in quirks mode. Whole identifiers
// are compared first, then the prefixes, and last the two HTML 4.01 prefixes, which count only
// when there is no system identifier.
bool quirksDoctype(const HtmlToken &t)
{
    const HtmlDoctype &d = t.doctype;
    if (t.forceQuirks || d.name != u"html")
        return true;
    const std::u16string_view pub = d.publicId;
    if (d.hasPublicId && (equalsIgnoringCase(pub, "-//w3o//dtd w3 html strict 3.0//en//") ||
                          equalsIgnoringCase(pub, "-/w3c/dtd html 4.0 transitional/en") ||
                          equalsIgnoringCase(pub, "html")))
        return true;
    if (d.hasSystemId && equalsIgnoringCase(d.systemId, "http://www.ibm.com/data/dtd/v11/ibmxhtml1-transitional.dtd"))
        return true;
    // From here on only the public identifier can still matter; without one the doctype is not a
    // quirks one.
    if (!d.hasPublicId)
        return false;
    for (std::string_view prefix : kQuirksPublicPrefixes)
        if (startsWithIgnoringCase(pub, prefix))
            return true;
    // "-//W3C//DTD HTML 4.01 Transitional//EN" alone gives true here; the same identifier followed
    // by a system identifier gives false.
    return !d.hasSystemId && (startsWithIgnoringCase(pub, "-//w3c//dtd html 4.01 frameset//") ||
                              startsWithIgnoringCase(pub, "-//w3c//dtd html 4.01 transitional//"));
}

} // namespace

HtmlTreeBuilder::HtmlTreeBuilder(std::u16string_view text, const HtmlParseOptions &options, HtmlParse &out)
    : tokenizer_(text, out.errors), options_(options), out_(out), text_(text)
{
    // The counts are indexed by name index: the known tags come first, and the 64 spare entries
    // take the first names outside the table. push() grows the vector when a name index lies
    // beyond it.
    openCount_.resize(size_t(HtmlTag::Count) + 64);
}

// Running.

void HtmlTreeBuilder::run()
{
    if (!options_.fragmentContext.empty()) {
        // The fragment case: an <html> root, the context element beside the
        // tree, the tokenizer in the state the context's content is in.
        HtmlToken context;
        context.kind = HtmlTokenKind::StartTag;
        context.name = options_.fragmentContext;
        context.tag = htmlTagOf(context.name);
        // The context element is created but neither linked into the tree nor pushed.
        // adjustedCurrent() and resetInsertionMode() put it in the place of the root when they ask
        // what the content stands in.
        context_ = createElement(context, options_.fragmentNamespace);
        node(context_).flags |= kHtmlImplied;
        if (options_.fragmentNamespace == HtmlNamespace::Html) {
            switch (context.tag) {
            case HtmlTag::Title:
            case HtmlTag::Textarea: tokenizer_.setState(HtmlTokenizer::State::Rcdata); break;
            case HtmlTag::Style:
            case HtmlTag::Xmp:
            case HtmlTag::Iframe:
            case HtmlTag::Noembed:
            case HtmlTag::Noframes: tokenizer_.setState(HtmlTokenizer::State::Rawtext); break;
            case HtmlTag::Script: tokenizer_.setState(HtmlTokenizer::State::ScriptData); break;
            case HtmlTag::Noscript:
                if (options_.scripting)
                    tokenizer_.setState(HtmlTokenizer::State::Rawtext);
                break;
            case HtmlTag::Plaintext: tokenizer_.setState(HtmlTokenizer::State::Plaintext); break;
            default: break;
            }
        }
        // The stack is still empty, so this goes straight under the document and becomes the
        // bottom entry of the stack.
        const uint32_t root = insertImplied(HtmlTag::Html);
        out_.fragmentRoot = root;
        // Must come before the reset below, which reads the top of templateModes_ when it meets a
        // template.
        if (is(context_, HtmlTag::Template))
            templateModes_.push_back(Mode::InTemplate);
        resetInsertionMode();
        // The context has no parent here, so this in effect asks whether the context itself is a
        // form.
        for (uint32_t n = context_; n != kNone; n = tree().parent(n))
            if (is(n, HtmlTag::Form)) {
                form_ = n;
                break;
            }
    }
    while (!stopped_) {
        // Set anew before each token, because the token before may have changed the current node.
        // CDATA sections are read as such only where the adjusted current node is an SVG or MathML
        // element.
        tokenizer_.setCdataAllowed(!open_.empty() && tree().node(adjustedCurrent()).ns != HtmlNamespace::Html);
        HtmlToken &t = tokenizer_.next();
        // The flag holds for one token only, whatever its kind: a line feed at the start of a
        // characters token is dropped, and a later one is kept.
        if (ignoreNextLineFeed_) {
            ignoreNextLineFeed_ = false;
            if (t.kind == HtmlTokenKind::Characters && !t.data.empty() && t.data[0] == u'\n') {
                t.data.erase(0, 1);
                // In a verbatim token the characters stand one for one in the source, so the start
                // moves along with the erased one: "\nab" at 20 becomes "ab" at 21.
                if (t.verbatim)
                    ++t.begin;
                if (t.data.empty())
                    continue;
            }
        }
        // Kept for the handlers that have no token at hand: pop() writes these offsets as the
        // closing place, and insertImplied() and reconstructFormatting() use the start as the
        // position of what they make.
        tokenBegin_ = t.begin;
        tokenEnd_ = t.end;
        const bool end = t.kind == HtmlTokenKind::EndOfFile;
        const uint32_t begin = t.begin;
        process(t);
        if (t.kind == HtmlTokenKind::StartTag && t.selfClosing && !stopped_) {
            const uint32_t n = current();
            // Makes sure that the current node is the element this very tag opened. Implied
            // elements and copies made while handling the tag carry the same offset, so the flags
            // have to be looked at too.
            if (options_.xmlSyntax && n != kNone && tree().node(n).begin == begin &&
                !(tree().node(n).flags & (kHtmlImplied | kHtmlCopy))) {
                // Read as XML, "/>" ends the element it opened.
                pop();
                // A tag such as title has already switched to text mode through parseText(). With
                // the element closed, both the mode and the tokenizer state have to go back, or
                // the markup that follows would be read as its text.
                if (mode_ == Mode::Text) {
                    mode_ = originalMode_;
                    tokenizer_.setState(HtmlTokenizer::State::Data);
                }
            } else if (!options_.xmlSyntax) {
                // A start tag ending in "/>" that its rule did not take as such.
                errorAt(HtmlError::NonVoidHtmlElementStartTagWithTrailingSolidus, t.begin, t.end, t.name);
            }
        }
        // Uses the value taken before process(), and leaves the loop after the end-of-file token
        // even when no handler has set stopped_.
        if (end)
            break;
    }
    // The end: everything still open is closed where the text ends.
    tokenBegin_ = tokenEnd_ = uint32_t(text_.size());
    while (!open_.empty()) {
        node(current()).flags |= kHtmlClosedAtEnd;
        pop();
    }
    // Nodes keep only the public flags.
    for (uint32_t n = 0; n < tree().size(); ++n)
        node(n).flags &= uint16_t(~(kOnStack | kIntegrationPoint));
}

// Sends a token either to the rules of the current insertion mode or to those for foreign content,
// judged by the adjusted current node. A start tag p directly inside svg goes to the foreign
// rules; inside a foreignObject in that svg it goes to the insertion mode. An end tag there still
// goes to the foreign rules, since integration points let only start tags and characters through.
void HtmlTreeBuilder::process(HtmlToken &t)
{
    // The tree construction dispatcher.
    if (open_.empty()) {
        processIn(mode_, t);
        return;
    }
    const uint32_t adjusted = adjustedCurrent();
    const HtmlNode &a = tree().node(adjusted);
    const bool start = t.kind == HtmlTokenKind::StartTag;
    const bool characters = t.kind == HtmlTokenKind::Characters;
    if (a.ns == HtmlNamespace::Html ||
        (isMathMlTextIntegrationPoint(adjusted) &&
         ((start && t.tag != HtmlTag::Mglyph && t.tag != HtmlTag::Malignmark) || characters)) ||
        (a.ns == HtmlNamespace::MathMl && a.tag == HtmlTag::AnnotationXml && start && t.tag == HtmlTag::Svg) ||
        (isHtmlIntegrationPoint(adjusted) && (start || characters)) || t.kind == HtmlTokenKind::EndOfFile)
        processIn(mode_, t);
    else
        inForeignContent(t);
}

void HtmlTreeBuilder::processIn(Mode mode, HtmlToken &t)
{
    switch (mode) {
    case Mode::Initial: initial(t); break;
    case Mode::BeforeHtml: beforeHtml(t); break;
    case Mode::BeforeHead: beforeHead(t); break;
    case Mode::InHead: inHead(t); break;
    case Mode::InHeadNoscript: inHeadNoscript(t); break;
    case Mode::AfterHead: afterHead(t); break;
    case Mode::InBody: inBody(t); break;
    case Mode::Text: textMode(t); break;
    case Mode::InTable: inTable(t); break;
    case Mode::InTableText: inTableText(t); break;
    case Mode::InCaption: inCaption(t); break;
    case Mode::InColumnGroup: inColumnGroup(t); break;
    case Mode::InTableBody: inTableBody(t); break;
    case Mode::InRow: inRow(t); break;
    case Mode::InCell: inCell(t); break;
    case Mode::InTemplate: inTemplate(t); break;
    case Mode::AfterBody: afterBody(t); break;
    case Mode::InFrameset: inFrameset(t); break;
    case Mode::AfterFrameset: afterFrameset(t); break;
    case Mode::AfterAfterBody: afterAfterBody(t); break;
    case Mode::AfterAfterFrameset: afterAfterFrameset(t); break;
    }
}

// Parse errors.

void HtmlTreeBuilder::errorAt(HtmlError code, uint32_t begin, uint32_t end, std::u16string name, std::u16string other)
{
    HtmlParseError e;
    e.code = code;
    e.begin = begin;
    e.end = end;
    e.name = std::move(name);
    e.other = std::move(other);
    out_.errors.push_back(std::move(e));
}

void HtmlTreeBuilder::error(HtmlError code, const HtmlToken &t, std::u16string other)
{
    errorAt(code, t.begin, t.end, t.name, std::move(other));
}

// True for HTML elements that may go without an end tag, which is why reportUnclosedAbove() passes
// over them. The list is wider than that of generateImpliedEndTags(): it also has the table parts,
// html, head and body. An SVG or MathML element does not count, whatever its name.
bool HtmlTreeBuilder::endTagOptional(uint32_t n) const
{
    const HtmlNode &x = tree().node(n);
    if (x.ns != HtmlNamespace::Html)
        return false;
    switch (x.tag) {
    case HtmlTag::Dd: case HtmlTag::Dt: case HtmlTag::Li: case HtmlTag::Optgroup: case HtmlTag::Option:
    case HtmlTag::P: case HtmlTag::Rb: case HtmlTag::Rp: case HtmlTag::Rt: case HtmlTag::Rtc:
    case HtmlTag::Caption: case HtmlTag::Colgroup: case HtmlTag::Tbody: case HtmlTag::Td: case HtmlTag::Tfoot:
    case HtmlTag::Th: case HtmlTag::Thead: case HtmlTag::Tr: case HtmlTag::Body: case HtmlTag::Html:
    case HtmlTag::Head:
        return true;
    default:
        return false;
    }
}

// Searches from the top, so the innermost match wins. The result 0 can mean the root or no match
// at all; handed to reportUnclosedAbove(), it then covers everything above the root.
size_t HtmlTreeBuilder::lastOnStack(std::initializer_list<HtmlTag> tags) const
{
    for (size_t i = open_.size(); i-- > 0;) {
        const HtmlNode &x = tree().node(open_[i]);
        if (x.ns == HtmlNamespace::Html && std::find(tags.begin(), tags.end(), x.tag) != tags.end())
            return i;
    }
    return 0;
}

// Passes over elements the parser made itself, so that a message names something that stands in
// the source: with table written and tbody implied above it, the result is "table". If nothing on
// the stack was written, the current node's name is used.
std::u16string HtmlTreeBuilder::writtenCurrentName() const
{
    for (size_t i = open_.size(); i-- > 0;)
        if (!(tree().node(open_[i]).flags & (kHtmlImplied | kHtmlCopy)))
            return nameOf(open_[i]);
    return open_.empty() ? std::u16string() : nameOf(current());
}

// Narrower than endTagOptional(): an open caption, colgroup or head gives false here although its
// end tag may be left out.
bool HtmlTreeBuilder::mayStayOpen(uint32_t n) const
{
    const HtmlNode &x = tree().node(n);
    return endTagOptional(n) && !(x.ns == HtmlNamespace::Html && (x.tag == HtmlTag::Caption ||
                                                                  x.tag == HtmlTag::Colgroup ||
                                                                  x.tag == HtmlTag::Head));
}

// Only reports and pops nothing, so it has to run before the elements are popped. The element at
// index itself is left out: with five open elements and index 2, those at 3 and 4 are looked at.
// Each error points at the start tag of the unclosed element, not at the token that closes it.
void HtmlTreeBuilder::reportUnclosedAbove(size_t index)
{
    for (size_t i = index + 1; i < open_.size(); ++i) {
        const uint32_t n = open_[i];
        const HtmlNode &x = tree().node(n);
        if (endTagOptional(n) || (x.flags & (kHtmlImplied | kHtmlCopy)))
            continue;
        errorAt(HtmlError::UnclosedElement, x.begin, x.end, nameOf(n));
    }
}

// Characters.

HtmlToken HtmlTreeBuilder::splitWhitespace(HtmlToken &t)
{
    // Cuts the leading white space off t and returns it as a token of its own; t keeps the rest,
    // which may be empty. For the verbatim text "  ab" at [10, 14) the result covers [10, 12) and
    // t now begins at 12.
    HtmlToken white;
    white.kind = HtmlTokenKind::Characters;
    white.begin = t.begin;
    white.verbatim = t.verbatim;
    size_t n = 0;
    while (n < t.data.size() && isWhite(t.data[n]))
        ++n;
    white.data.assign(t.data, 0, n);
    // Without one-for-one offsets the split cannot be placed in the source, so both parts keep the
    // range of the whole token.
    white.end = t.verbatim ? uint32_t(t.begin + n) : t.end;
    t.data.erase(0, n);
    if (t.verbatim)
        t.begin += uint32_t(n);
    return white;
}

// True for empty data too.
bool HtmlTreeBuilder::allWhite(const HtmlToken &t)
{
    return std::all_of(t.data.begin(), t.data.end(), isWhite);
}

void HtmlTreeBuilder::insertCharacters(const HtmlToken &t)
{
    insertCharacters(t.data, t, 0);
}

void HtmlTreeBuilder::insertCharacters(std::u16string_view data, const HtmlToken &t, size_t from)
{
    // An empty piece would otherwise make an empty text node, which firstBrokenLink() counts as an
    // error. Callers can therefore pass the result of splitWhitespace() without looking at it.
    if (data.empty())
        return;
    const Place place = appropriatePlace();
    if (tree().kind(place.parent) == HtmlNodeKind::Document)
        return; // text never goes straight into the document
    // Where the first of these characters was written, and the first that is
    // not white space.
    auto offsetOf = [&](size_t i) { return t.verbatim ? uint32_t(t.begin + from + i) : t.begin; };
    // Joins a text node that already stands right before the insertion point, so no two text nodes
    // end up side by side through this path. If the "a" and "b" of a table holding a, a tr tag and
    // then b are both moved before the table, they share one node there.
    uint32_t text = place.before == kNone ? tree().lastChild(place.parent) : tree().previousSibling(place.before);
    if (text == kNone || tree().kind(text) != HtmlNodeKind::Text) {
        HtmlNode x;
        x.kind = HtmlNodeKind::Text;
        x.begin = offsetOf(0);
        // Stands for "only white space so far" until a later piece brings another character.
        x.closeBegin = UINT32_MAX;
        text = tree().addNode(x);
        tree().insertBefore(place.parent, text, place.before);
        if (fosterParenting_ && place.before != kNone)
            node(text).flags |= kHtmlFosterParented;
    }
    // Taken only after addNode(), which may move the nodes and leave an older reference dangling.
    HtmlNode &x = node(text);
    // Set once over all pieces: with a space at 5 and then "ab" at 6, closeBegin becomes 6 and
    // later pieces leave it alone.
    if (x.closeBegin == UINT32_MAX)
        for (size_t i = 0; i < data.size(); ++i)
            if (!isWhite(data[i])) {
                x.closeBegin = offsetOf(i);
                break;
            }
    // begin stays where the first piece was written while end moves on, so the range may also span
    // markup that lies between two pieces.
    x.end = t.verbatim ? uint32_t(t.begin + from + data.size()) : t.end;
    // With an offset the tree can keep the data as a range of the source; UINT32_MAX makes it
    // store a copy.
    tree().appendData(text, data, t.verbatim ? uint32_t(t.begin + from) : UINT32_MAX);
}

// The stack of open elements.

uint32_t HtmlTreeBuilder::adjustedCurrent() const
{
    // While only the root is open in a fragment, the context element stands in for it. The first
    // tokens of a fragment with an svg context are thus treated as foreign content although the
    // root is an HTML element.
    if (fragment() && open_.size() == 1)
        return context_;
    return current();
}

// The namespace is asked first because names overlap: title is special both in HTML and in SVG,
// but mi only in MathML.
bool HtmlTreeBuilder::isSpecial(uint32_t n) const
{
    const HtmlNode &x = tree().node(n);
    if (x.ns == HtmlNamespace::MathMl)
        return x.tag == HtmlTag::Mi || x.tag == HtmlTag::Mo || x.tag == HtmlTag::Mn || x.tag == HtmlTag::Ms ||
               x.tag == HtmlTag::Mtext || x.tag == HtmlTag::AnnotationXml;
    if (x.ns == HtmlNamespace::Svg)
        return x.tag == HtmlTag::ForeignObject || x.tag == HtmlTag::Desc || x.tag == HtmlTag::Title;
    switch (x.tag) {
    case HtmlTag::Address: case HtmlTag::Applet: case HtmlTag::Area: case HtmlTag::Article: case HtmlTag::Aside:
    case HtmlTag::Base: case HtmlTag::Basefont: case HtmlTag::Bgsound: case HtmlTag::Blockquote:
    case HtmlTag::Body: case HtmlTag::Br: case HtmlTag::Button: case HtmlTag::Caption: case HtmlTag::Center:
    case HtmlTag::Col: case HtmlTag::Colgroup: case HtmlTag::Dd: case HtmlTag::Details: case HtmlTag::Dir:
    case HtmlTag::Div: case HtmlTag::Dl: case HtmlTag::Dt: case HtmlTag::Embed: case HtmlTag::Fieldset:
    case HtmlTag::Figcaption: case HtmlTag::Figure: case HtmlTag::Footer: case HtmlTag::Form:
    case HtmlTag::Frame: case HtmlTag::Frameset: case HtmlTag::H1: case HtmlTag::H2: case HtmlTag::H3:
    case HtmlTag::H4: case HtmlTag::H5: case HtmlTag::H6: case HtmlTag::Head: case HtmlTag::Header:
    case HtmlTag::Hgroup: case HtmlTag::Hr: case HtmlTag::Html: case HtmlTag::Iframe: case HtmlTag::Img:
    case HtmlTag::Input: case HtmlTag::Keygen: case HtmlTag::Li: case HtmlTag::Link: case HtmlTag::Listing:
    case HtmlTag::Main: case HtmlTag::Marquee: case HtmlTag::Menu: case HtmlTag::Meta: case HtmlTag::Nav:
    case HtmlTag::Noembed: case HtmlTag::Noframes: case HtmlTag::Noscript: case HtmlTag::Object:
    case HtmlTag::Ol: case HtmlTag::P: case HtmlTag::Param: case HtmlTag::Plaintext: case HtmlTag::Pre:
    case HtmlTag::Script: case HtmlTag::Search: case HtmlTag::Section: case HtmlTag::Select:
    case HtmlTag::Source: case HtmlTag::Style: case HtmlTag::Summary: case HtmlTag::Table:
    case HtmlTag::Tbody: case HtmlTag::Td: case HtmlTag::Template: case HtmlTag::Textarea:
    case HtmlTag::Tfoot: case HtmlTag::Th: case HtmlTag::Thead: case HtmlTag::Title: case HtmlTag::Tr:
    case HtmlTag::Track: case HtmlTag::Ul: case HtmlTag::Wbr: case HtmlTag::Xmp:
        return true;
    default:
        return false;
    }
}

bool HtmlTreeBuilder::isMathMlTextIntegrationPoint(uint32_t n) const
{
    const HtmlNode &x = tree().node(n);
    return x.ns == HtmlNamespace::MathMl && (x.tag == HtmlTag::Mi || x.tag == HtmlTag::Mo || x.tag == HtmlTag::Mn ||
                                             x.tag == HtmlTag::Ms || x.tag == HtmlTag::Mtext);
}

// For annotation-xml the tag is not enough: createElement() sets kIntegrationPoint from the
// encoding attribute, and run() clears that flag only after parsing. The three SVG elements
// qualify by tag alone.
bool HtmlTreeBuilder::isHtmlIntegrationPoint(uint32_t n) const
{
    const HtmlNode &x = tree().node(n);
    if (x.ns == HtmlNamespace::MathMl)
        return x.tag == HtmlTag::AnnotationXml && (x.flags & kIntegrationPoint);
    return x.ns == HtmlNamespace::Svg &&
           (x.tag == HtmlTag::ForeignObject || x.tag == HtmlTag::Desc || x.tag == HtmlTag::Title);
}

// Tells whether a scope search has to stop at n. Table scope has its own short list and looks
// through foreign elements; the other scopes share one list, to which ListItem adds ol and ul and
// Button adds button. With p, button and b open, a search for p from b finds it in default scope
// but stops at the button in button scope.
bool HtmlTreeBuilder::isBoundary(uint32_t n, Scope scope) const
{
    const HtmlNode &x = tree().node(n);
    if (scope == Scope::Table)
        return x.ns == HtmlNamespace::Html &&
               (x.tag == HtmlTag::Html || x.tag == HtmlTag::Table || x.tag == HtmlTag::Template);
    if (x.ns == HtmlNamespace::Html) {
        switch (x.tag) {
        case HtmlTag::Applet: case HtmlTag::Caption: case HtmlTag::Html: case HtmlTag::Table: case HtmlTag::Td:
        case HtmlTag::Th: case HtmlTag::Marquee: case HtmlTag::Object: case HtmlTag::Select:
        case HtmlTag::Template:
            return true;
        case HtmlTag::Ol:
        case HtmlTag::Ul: return scope == Scope::ListItem;
        case HtmlTag::Button: return scope == Scope::Button;
        default: return false;
        }
    }
    return isMathMlTextIntegrationPoint(n) || (x.ns == HtmlNamespace::MathMl && x.tag == HtmlTag::AnnotationXml) ||
           (x.ns == HtmlNamespace::Svg &&
            (x.tag == HtmlTag::ForeignObject || x.tag == HtmlTag::Desc || x.tag == HtmlTag::Title));
}

bool HtmlTreeBuilder::inScope(HtmlTag tag, Scope scope) const
{
    // None open at all: no need to look (a stray end tag deep in a page).
    if (openCount_[size_t(tag)] == 0)
        return false;
    // The match is tested before the boundary, so an element that is itself a boundary can be
    // found: a search for table succeeds at the table instead of stopping there.
    for (size_t i = open_.size(); i-- > 0;) {
        const uint32_t n = open_[i];
        if (is(n, tag))
            return true;
        if (isBoundary(n, scope))
            return false;
    }
    return false;
}

// Asks for this very element, so another open one of the same tag does not count.
bool HtmlTreeBuilder::nodeInScope(uint32_t target) const
{
    for (size_t i = open_.size(); i-- > 0;) {
        const uint32_t n = open_[i];
        if (n == target)
            return true;
        if (isBoundary(n, Scope::Default))
            return false;
    }
    return false;
}

// Accepts a heading of whatever level, as popUntilHeading() does when it pops.
bool HtmlTreeBuilder::headingInScope() const
{
    for (size_t i = open_.size(); i-- > 0;) {
        const HtmlNode &x = tree().node(open_[i]);
        if (x.ns == HtmlNamespace::Html && isHeadingTag(x.tag))
            return true;
        if (isBoundary(open_[i], Scope::Default))
            return false;
    }
    return false;
}

// The flag set by push() spares the scan for an element that is not open. SIZE_MAX stands for "not
// on the stack", also when n is kNone.
size_t HtmlTreeBuilder::stackIndexOf(uint32_t n) const
{
    if (n == kNone || !onStack(n))
        return SIZE_MAX;
    for (size_t i = open_.size(); i-- > 0;)
        if (open_[i] == n)
            return i;
    return SIZE_MAX;
}

HtmlTreeBuilder::Place HtmlTreeBuilder::appropriatePlace(uint32_t target) const
{
    // Without a target the place is found for the current node. The result names a parent and the
    // sibling to insert before, where kNone means at the end.
    if (target == kNone)
        target = current();
    Place place{target, kNone};
    const HtmlNode &x = tree().node(target);
    // Foster parenting matters only when the target is a table or one of its row containers. Text
    // in a td inside the table is thus placed normally even while the switch is on.
    if (fosterParenting_ && x.ns == HtmlNamespace::Html &&
        (x.tag == HtmlTag::Table || x.tag == HtmlTag::Tbody || x.tag == HtmlTag::Tfoot ||
         x.tag == HtmlTag::Thead || x.tag == HtmlTag::Tr)) {
        // Scanning from the top, the first hit of either kind is the innermost one, and later hits
        // do not replace it.
        size_t lastTemplate = SIZE_MAX, lastTable = SIZE_MAX;
        for (size_t i = open_.size(); i-- > 0;) {
            if (lastTemplate == SIZE_MAX && is(open_[i], HtmlTag::Template))
                lastTemplate = i;
            if (lastTable == SIZE_MAX && is(open_[i], HtmlTag::Table))
                lastTable = i;
        }
        // A template opened inside the table holds its own content, so nothing leaves it: with the
        // table at 2 and the template at 4 the place is in the template.
        if (lastTemplate != SIZE_MAX && (lastTable == SIZE_MAX || lastTemplate > lastTable)) {
            place = Place{open_[lastTemplate], kNone};
        } else if (lastTable == SIZE_MAX) {
            place = Place{open_.front(), kNone}; // the fragment case
        } else if (tree().parent(open_[lastTable]) != kNone) {
            // The usual case: the node goes right before the table, as its sibling.
            place = Place{tree().parent(open_[lastTable]), open_[lastTable]};
        } else {
            // The table has been taken out of the tree but is still open, so the element below it
            // on the stack takes the node.
            place = Place{open_[lastTable - 1], kNone};
        }
    }
    // Applies to a template reached either way. createElement() gives each HTML template its
    // content node as first child, which this relies on.
    if (is(place.parent, HtmlTag::Template))
        place.parent = tree().firstChild(place.parent); // its content
    return place;
}

uint32_t HtmlTreeBuilder::createElement(HtmlToken &t, HtmlNamespace ns)
{
    // Makes the node with its name and attributes but neither links nor pushes it; insertCreated()
    // does both. The attributes are taken out of the token, so a rule that still needs them has to
    // read them before this call.
    HtmlNode x;
    x.kind = HtmlNodeKind::Element;
    x.ns = ns;
    x.tag = t.tag;
    // A tag's name is the tag's own, but in SVG ("foreignObject").
    x.name = t.tag != HtmlTag::Other && ns != HtmlNamespace::Svg ? uint32_t(t.tag) : tree().nameIndex(t.name);
    x.begin = t.begin;
    x.end = t.end;
    if (t.selfClosing)
        x.flags |= kHtmlSelfClosing;
    if (ns == HtmlNamespace::MathMl && t.tag == HtmlTag::AnnotationXml)
        for (const HtmlAttribute &a : t.attributes)
            if (a.name == u"encoding" && (equalsIgnoringCase(a.value, "text/html") ||
                                          equalsIgnoringCase(a.value, "application/xhtml+xml")))
                x.flags |= kIntegrationPoint;
    x.count = uint32_t(t.attributes.size());
    x.first = tree().addAttributes(std::move(t.attributes));
    // addAttributes() moves the strings out but leaves the vector at its old length, so the
    // emptied entries are removed here. The count was taken above, while the length was still at
    // hand.
    t.attributes.clear();
    const uint32_t n = tree().addNode(x);
    if (ns == HtmlNamespace::Html && t.tag == HtmlTag::Template) {
        HtmlNode content;
        content.kind = HtmlNodeKind::TemplateContent;
        content.begin = t.begin;
        content.end = t.end;
        tree().append(n, tree().addNode(content));
    }
    return n;
}

uint32_t HtmlTreeBuilder::insertElement(HtmlToken &t, HtmlNamespace ns)
{
    const uint32_t n = createElement(t, ns);
    insertCreated(n);
    return n;
}

void HtmlTreeBuilder::insertCreated(uint32_t n)
{
    // Found before the push, since afterwards the new element would be the current node and would
    // be given itself as parent.
    const Place place = appropriatePlace();
    tree().insertBefore(place.parent, n, place.before);
    if (fosterParenting_ && place.before != kNone)
        node(n).flags |= kHtmlFosterParented;
    push(n);
}

// A stand-alone token for a tag that has none in the source. Its name comes from the table by the
// tag's value.
HtmlToken HtmlTreeBuilder::madeTag(HtmlTokenKind kind, HtmlTag tag, uint32_t begin, uint32_t end)
{
    HtmlToken t;
    t.kind = kind;
    t.tag = tag;
    t.name = u16(kHtmlTagNames[size_t(tag)]);
    t.begin = begin;
    t.end = end;
    return t;
}

uint32_t HtmlTreeBuilder::copyElement(uint32_t original, uint32_t at)
{
    // begin and end are both the offset of the token that calls for the copy, so the copy has an
    // empty start tag range.
    HtmlToken copy = madeTag(HtmlTokenKind::StartTag, tree().node(original).tag, at, at);
    copy.name = nameOf(original);
    const auto attributes = tree().attributes(original);
    // The span points into the tree's attribute store, which createElement() is about to extend.
    // The attributes must therefore be copied into the token before that call.
    copy.attributes.assign(attributes.begin(), attributes.end());
    const uint32_t n = createElement(copy, HtmlNamespace::Html);
    node(n).flags |= kHtmlCopy;
    return n;
}

uint32_t HtmlTreeBuilder::insertImplied(HtmlTag tag)
{
    HtmlToken t = madeTag(HtmlTokenKind::StartTag, tag, tokenBegin_, tokenBegin_);
    uint32_t n;
    // The root has no current node to go into, so it is linked to the document directly;
    // appropriatePlace() needs an open element.
    if (open_.empty()) {
        n = createElement(t, HtmlNamespace::Html);
        tree().append(HtmlTree::kDocument, n);
        push(n);
    } else {
        n = insertElement(t);
    }
    node(n).flags |= kHtmlImplied;
    return n;
}

void HtmlTreeBuilder::insertComment(const HtmlToken &t, uint32_t parent)
{
    HtmlNode x;
    x.kind = HtmlNodeKind::Comment;
    x.begin = t.begin;
    x.end = t.end;
    const uint32_t n = tree().addNode(x);
    // No offset is passed, so a comment's data is kept as a copy, even where it stands in the
    // source unchanged.
    tree().appendData(n, t.data);
    // A given parent overrides the usual place: comments outside the root go to the document, and
    // those after the body to the html element.
    if (parent != kNone) {
        tree().append(parent, n);
        return;
    }
    const Place place = appropriatePlace();
    tree().insertBefore(place.parent, n, place.before);
}

// Puts n on the stack and keeps kOnStack, openCount_ and the depth in step with it. It does not
// link n, so an element that already has its place can be pushed again, as afterHead() does with
// the head.
void HtmlTreeBuilder::push(uint32_t n)
{
    open_.push_back(n);
    HtmlNode &x = node(n);
    x.flags |= kOnStack;
    // Only HTML elements are counted, so an open SVG title does not make inScope() look for an
    // HTML one.
    if (x.ns == HtmlNamespace::Html) {
        if (x.name >= openCount_.size())
            openCount_.resize(x.name + 64);
        ++openCount_[x.name];
    }
    out_.maxDepth = std::max(out_.maxDepth, open_.size());
    // A limit of 0 means none. With a limit of 3 the fourth open element is still pushed, then its
    // offset is recorded and stopped_ ends the loop in run().
    if (options_.maxDepth && open_.size() > options_.maxDepth && !out_.depthExceeded) {
        out_.depthExceeded = true;
        out_.depthExceededAt = x.begin;
        stopped_ = true;
    }
}

// Undoes the bookkeeping of push() and notes the current token as the one that closed the element.
// kHtmlEndTag is not set here: a rule that closes an element by its own end tag sets it before the
// call. The stack must not be empty.
void HtmlTreeBuilder::pop()
{
    const uint32_t n = open_.back();
    open_.pop_back();
    HtmlNode &x = node(n);
    x.flags &= uint16_t(~kOnStack);
    if (x.ns == HtmlNamespace::Html)
        --openCount_[x.name];
    x.closeBegin = tokenBegin_;
    x.closeEnd = tokenEnd_;
}

// The index becomes the new height, so the element at it is popped as well: popTo(2) leaves those
// at 0 and 1.
void HtmlTreeBuilder::popTo(size_t index)
{
    while (open_.size() > index)
        pop();
}

// Pops the match too. Without a match it empties the whole stack, so callers have to know
// beforehand that such an element is open, as the template rule does through openCount_.
void HtmlTreeBuilder::popUntil(HtmlTag tag)
{
    while (!open_.empty()) {
        const bool found = currentIs(tag);
        pop();
        if (found)
            return;
    }
}

void HtmlTreeBuilder::popUntilHeading()
{
    while (!open_.empty()) {
        const HtmlNode &x = tree().node(current());
        const bool found = x.ns == HtmlNamespace::Html && isHeadingTag(x.tag);
        pop();
        if (found)
            return;
    }
}

// Pops elements whose end may be implied until it meets another one or the tag to spare. With ul,
// li and p open and li spared, the p goes and the li stays for its own end tag to close.
void HtmlTreeBuilder::generateImpliedEndTags(HtmlTag except)
{
    while (!open_.empty()) {
        const HtmlNode &x = tree().node(current());
        if (x.ns != HtmlNamespace::Html || x.tag == except)
            return;
        switch (x.tag) {
        case HtmlTag::Dd: case HtmlTag::Dt: case HtmlTag::Li: case HtmlTag::Optgroup: case HtmlTag::Option:
        case HtmlTag::P: case HtmlTag::Rb: case HtmlTag::Rp: case HtmlTag::Rt: case HtmlTag::Rtc:
            pop();
            break;
        default:
            return;
        }
    }
}

// Also pops caption, colgroup, rows, cells and row groups, which the plain version leaves open.
// Head, body and html stop it although their end tags are optional.
void HtmlTreeBuilder::generateImpliedEndTagsThoroughly()
{
    while (!open_.empty()) {
        const uint32_t n = current();
        const HtmlNode &x = tree().node(n);
        if (x.ns != HtmlNamespace::Html || !endTagOptional(n) || x.tag == HtmlTag::Body || x.tag == HtmlTag::Html ||
            x.tag == HtmlTag::Head)
            return;
        pop();
    }
}

// The caller must have made sure that a p is in scope, since popUntil() would otherwise empty the
// stack.
void HtmlTreeBuilder::closeParagraph()
{
    generateImpliedEndTags(HtmlTag::P);
    // Something that cannot be implied is still open inside the paragraph: with p and b open when
    // a div tag calls for this, the b is reported and then popped together with the p.
    if (!currentIs(HtmlTag::P)) {
        errorAt(HtmlError::StartTagClosesOpenElements, tokenBegin_, tokenEnd_, u"p", nameOf(current()));
        reportUnclosedAbove(lastOnStack({HtmlTag::P}));
    }
    popUntil(HtmlTag::P);
}

// Works out the mode from the open elements, innermost first, for use after the stack has changed
// in a way no single rule covers. The first element that stands for a mode decides, and the bottom
// entry ends the search with InBody.
void HtmlTreeBuilder::resetInsertionMode()
{
    for (size_t i = open_.size(); i-- > 0;) {
        const bool last = i == 0;
        // In a fragment the context replaces the root, so that content parsed for a tr starts in
        // InRow.
        const uint32_t n = last && fragment() ? context_ : open_[i];
        const HtmlNode &x = tree().node(n);
        if (x.ns == HtmlNamespace::Html) {
            switch (x.tag) {
            case HtmlTag::Td:
            case HtmlTag::Th:
                // At the bottom a cell can only be the context of a fragment; there is no open
                // cell to close then, so the content is read as body content. The head is treated
                // alike below.
                if (!last) {
                    mode_ = Mode::InCell;
                    return;
                }
                break;
            case HtmlTag::Tr: mode_ = Mode::InRow; return;
            case HtmlTag::Tbody:
            case HtmlTag::Thead:
            case HtmlTag::Tfoot: mode_ = Mode::InTableBody; return;
            case HtmlTag::Caption: mode_ = Mode::InCaption; return;
            case HtmlTag::Colgroup: mode_ = Mode::InColumnGroup; return;
            case HtmlTag::Table: mode_ = Mode::InTable; return;
            // A template goes on in the mode stored for it, so templateModes_ must have an entry
            // for each open template at this point.
            case HtmlTag::Template: mode_ = templateModes_.back(); return;
            case HtmlTag::Head:
                if (!last) {
                    mode_ = Mode::InHead;
                    return;
                }
                break;
            case HtmlTag::Body: mode_ = Mode::InBody; return;
            case HtmlTag::Frameset: mode_ = Mode::InFrameset; return;
            // Whether a head has been made tells on which side of it the document stands.
            case HtmlTag::Html: mode_ = head_ == kNone ? Mode::BeforeHead : Mode::AfterHead; return;
            default: break;
            }
        }
        if (last) {
            mode_ = Mode::InBody;
            return;
        }
    }
    mode_ = Mode::InBody;
}

void HtmlTreeBuilder::parseText(HtmlToken &t, HtmlTokenizer::State state)
{
    // Opens an element that holds only text and hands what follows to textMode().
    insertElement(t);
    tokenizer_.setState(state);
    // Saves the mode the parser is in, not the one whose rules are running: a style after the head
    // is handled by inHead() on behalf of afterHead(), and its end tag leads back to AfterHead.
    originalMode_ = mode_;
    mode_ = Mode::Text;
}

// The list of active formatting elements.

size_t HtmlTreeBuilder::formattingIndexOf(uint32_t n) const
{
    for (size_t i = formatting_.size(); i-- > 0;)
        if (formatting_[i] == n)
            return i;
    return SIZE_MAX;
}

void HtmlTreeBuilder::pushFormatting(uint32_t n)
{
    // Noah's Ark: at most three of the same element with the same attributes
    // after the last marker.
    const HtmlNode &x = tree().node(n);
    // Attributes are compared without regard to their order. The counts are known to match by
    // then, so finding each one of n among the others is enough.
    const auto attributes = tree().attributes(n);
    size_t same = 0, earliest = SIZE_MAX;
    for (size_t i = formatting_.size(); i-- > 0;) {
        const uint32_t e = formatting_[i];
        if (e == kMarker)
            break;
        const HtmlNode &y = tree().node(e);
        if (y.tag != x.tag || y.name != x.name || y.ns != x.ns || y.count != x.count)
            continue;
        const auto others = tree().attributes(e);
        const bool equal = std::all_of(attributes.begin(), attributes.end(), [&](const HtmlAttribute &a) {
            return std::any_of(others.begin(), others.end(), [&](const HtmlAttribute &b) {
                return a.name == b.name && a.ns == b.ns && a.value == b.value;
            });
        });
        if (equal) {
            ++same;
            // The scan runs backwards, so the last one written is the earliest entry.
            earliest = i;
        }
    }
    // When a fourth equal b arrives, the first of the three leaves the list, which again holds
    // three after the push. The element itself stays in the tree and on the stack.
    if (same >= 3)
        formatting_.erase(formatting_.begin() + std::ptrdiff_t(earliest));
    formatting_.push_back(n);
}

// Reopens formatting elements that were closed along with a block around them. In a paragraph with
// an open b that a second p tag ends, the text of the second paragraph gets a copy of that b.
void HtmlTreeBuilder::reconstructFormatting()
{
    // If the last entry is open or a marker, there is nothing to reopen, and this quick way out is
    // taken.
    if (formatting_.empty() || formatting_.back() == kMarker || onStack(formatting_.back()))
        return;
    size_t i = formatting_.size() - 1;
    // Goes back to the entry right after the nearest marker or open element, or to the first entry
    // when there is none.
    while (i > 0) {
        const uint32_t e = formatting_[i - 1];
        if (e == kMarker || onStack(e))
            break;
        --i;
    }
    // Going forward opens the copies in their old order, each inside the one before. A push may
    // reach the depth limit, hence the look at stopped_.
    for (; i < formatting_.size() && !stopped_; ++i) {
        const uint32_t n = copyElement(formatting_[i], tokenBegin_);
        insertCreated(n);
        // The copy takes over the entry, so that the list refers to the element now open and not
        // to the closed one.
        formatting_[i] = n;
    }
}

// The marker goes too. If there is none, the list ends up empty.
void HtmlTreeBuilder::clearFormattingToMarker()
{
    while (!formatting_.empty()) {
        const uint32_t e = formatting_.back();
        formatting_.pop_back();
        if (e == kMarker)
            return;
    }
}

// The insertion modes before the body.

bool HtmlTreeBuilder::commonRules(HtmlToken &t)
{
    // The rules that inHead() and afterHead() share. True means that the token is done with; false
    // leaves it to the caller, in the case of characters without their leading white space.
    switch (t.kind) {
    case HtmlTokenKind::Characters: {
        HtmlToken white = splitWhitespace(t);
        insertCharacters(white);
        return t.data.empty();
    }
    case HtmlTokenKind::Comment: insertComment(t); return true;
    case HtmlTokenKind::Doctype: error(HtmlError::UnexpectedDoctype, t); return true;
    case HtmlTokenKind::StartTag:
        if (t.tag != HtmlTag::Html)
            return false;
        inBody(t);
        return true;
    case HtmlTokenKind::EndTag:
    case HtmlTokenKind::EndOfFile: return false;
    }
    return false;
}

void HtmlTreeBuilder::initial(HtmlToken &t)
{
    if (t.kind == HtmlTokenKind::Characters) {
        // The returned white space is dropped, so what stands before the doctype leaves no text
        // node.
        splitWhitespace(t); // ignored
        if (t.data.empty())
            return;
    } else if (t.kind == HtmlTokenKind::Comment) {
        insertComment(t, HtmlTree::kDocument);
        return;
    } else if (t.kind == HtmlTokenKind::Doctype) {
        const HtmlDoctype &d = t.doctype;
        if (d.name != u"html" || d.hasPublicId || (d.hasSystemId && d.systemId != u"about:legacy-compat"))
            error(HtmlError::BadDoctype, t);
        HtmlNode x;
        x.kind = HtmlNodeKind::Doctype;
        x.begin = t.begin;
        x.end = t.end;
        // The doctype is copied, not moved out, because quirksDoctype() still reads it from the
        // token below.
        x.first = tree().addDoctype(d);
        tree().append(HtmlTree::kDocument, tree().addNode(x));
        out_.quirks = quirksDoctype(t);
        mode_ = Mode::BeforeHtml;
        return;
    }
    // Anything else, the end of the text included, means there is no doctype: the document is in
    // quirks mode and the same token goes on to the next mode. For the text "hello" alone one
    // token passes through initial, beforeHtml, beforeHead, inHead and afterHead to inBody, and
    // html, head and body are implied on the way.
    error(HtmlError::MissingDoctype, t);
    out_.quirks = true;
    mode_ = Mode::BeforeHtml;
    beforeHtml(t);
}

void HtmlTreeBuilder::beforeHtml(HtmlToken &t)
{
    switch (t.kind) {
    case HtmlTokenKind::Doctype: error(HtmlError::UnexpectedDoctype, t); return;
    case HtmlTokenKind::Comment: insertComment(t, HtmlTree::kDocument); return;
    case HtmlTokenKind::Characters:
        splitWhitespace(t);
        if (t.data.empty())
            return;
        break;
    case HtmlTokenKind::StartTag:
        if (t.tag == HtmlTag::Html) {
            // Linked by hand, as insertElement() would look for a current node and none is open
            // yet.
            const uint32_t n = createElement(t, HtmlNamespace::Html);
            tree().append(HtmlTree::kDocument, n);
            push(n);
            mode_ = Mode::BeforeHead;
            return;
        }
        break;
    case HtmlTokenKind::EndTag:
        // Only these four end tags bring the html element into being; others are reported and
        // dropped without changing the mode.
        if (t.tag != HtmlTag::Head && t.tag != HtmlTag::Body && t.tag != HtmlTag::Html && t.tag != HtmlTag::Br) {
            error(HtmlError::StrayEndTag, t);
            return;
        }
        break;
    case HtmlTokenKind::EndOfFile: break;
    }
    insertImplied(HtmlTag::Html);
    mode_ = Mode::BeforeHead;
    beforeHead(t);
}

void HtmlTreeBuilder::beforeHead(HtmlToken &t)
{
    switch (t.kind) {
    case HtmlTokenKind::Characters:
        splitWhitespace(t);
        if (t.data.empty())
            return;
        break;
    case HtmlTokenKind::Comment: insertComment(t); return;
    case HtmlTokenKind::Doctype: error(HtmlError::UnexpectedDoctype, t); return;
    case HtmlTokenKind::StartTag:
        if (t.tag == HtmlTag::Html) {
            inBody(t);
            return;
        }
        if (t.tag == HtmlTag::Head) {
            // Remembered beyond its closing: afterHead() pushes it again for late head content,
            // and resetInsertionMode() tells from it whether the head has been passed.
            head_ = insertElement(t);
            mode_ = Mode::InHead;
            return;
        }
        break;
    case HtmlTokenKind::EndTag:
        if (t.tag != HtmlTag::Head && t.tag != HtmlTag::Body && t.tag != HtmlTag::Html && t.tag != HtmlTag::Br) {
            error(HtmlError::StrayEndTag, t);
            return;
        }
        break;
    case HtmlTokenKind::EndOfFile: break;
    }
    // The token that implies the head is not used up; inHead() gets it next and may close the head
    // again at once.
    head_ = insertImplied(HtmlTag::Head);
    mode_ = Mode::InHead;
    inHead(t);
}

void HtmlTreeBuilder::inHead(HtmlToken &t)
{
    if (commonRules(t))
        return;
    switch (t.kind) {
    case HtmlTokenKind::Characters:
    case HtmlTokenKind::Comment:
    case HtmlTokenKind::Doctype: break;
    case HtmlTokenKind::StartTag:
        switch (t.tag) {
        case HtmlTag::Base:
        case HtmlTag::Basefont:
        case HtmlTag::Bgsound:
        case HtmlTag::Link:
        case HtmlTag::Meta:
            insertElement(t);
            // These elements have no content, so they are closed by the token that opened them and
            // closeBegin equals begin.
            pop();
            acknowledgeSelfClosing(t);
            return;
        case HtmlTag::Title: parseText(t, HtmlTokenizer::State::Rcdata); return;
        case HtmlTag::Noscript:
            // With scripting off the content of noscript is parsed as markup under its own mode;
            // with it on the content is plain text.
            if (!options_.scripting) {
                insertElement(t);
                mode_ = Mode::InHeadNoscript;
                return;
            }
            parseText(t, HtmlTokenizer::State::Rawtext);
            return;
        case HtmlTag::Noframes:
        case HtmlTag::Style: parseText(t, HtmlTokenizer::State::Rawtext); return;
        case HtmlTag::Script: parseText(t, HtmlTokenizer::State::ScriptData); return;
        case HtmlTag::Template:
            insertElement(t);
            // The marker keeps formatting elements opened outside from being reopened inside the
            // template. Its end tag removes the marker through clearFormattingToMarker().
            formatting_.push_back(kMarker);
            framesetOk_ = false;
            mode_ = Mode::InTemplate;
            templateModes_.push_back(Mode::InTemplate);
            return;
        case HtmlTag::Head: error(HtmlError::StrayStartTag, t); return;
        default: break;
        }
        break;
    case HtmlTokenKind::EndTag:
        switch (t.tag) {
        case HtmlTag::Head:
            pop();
            mode_ = Mode::AfterHead;
            return;
        case HtmlTag::Body:
        case HtmlTag::Html:
        case HtmlTag::Br: break;
        case HtmlTag::Template: {
            // The count finds an open template at whatever depth, without regard to scope. It also
            // guards the popUntil() below, which would empty the stack if there were none.
            if (openCount_[size_t(HtmlTag::Template)] == 0) {
                error(HtmlError::StrayEndTag, t);
                return;
            }
            generateImpliedEndTagsThoroughly();
            if (!currentIs(HtmlTag::Template)) {
                error(HtmlError::EndTagWithOpenElements, t, nameOf(current()));
                const size_t index = lastOnStack({HtmlTag::Template});
                reportUnclosedAbove(index);
            }
            popUntil(HtmlTag::Template);
            clearFormattingToMarker();
            // This template's mode has to go before the reset: if the template stood in another
            // one, the reset reads the mode of the outer one from the top.
            templateModes_.pop_back();
            resetInsertionMode();
            return;
        }
        default: error(HtmlError::StrayEndTag, t); return;
        }
        break;
    case HtmlTokenKind::EndOfFile: break;
    }
    // A token that does not belong in the head closes it and is then looked at again by the rules
    // after the head.
    pop(); // the head
    mode_ = Mode::AfterHead;
    afterHead(t);
}

void HtmlTreeBuilder::inHeadNoscript(HtmlToken &t)
{
    switch (t.kind) {
    case HtmlTokenKind::Doctype: error(HtmlError::UnexpectedDoctype, t); return;
    case HtmlTokenKind::Comment: inHead(t); return;
    case HtmlTokenKind::Characters: {
        // White space goes into the noscript by the head rules, and only the rest can end it.
        HtmlToken white = splitWhitespace(t);
        inHead(white);
        if (t.data.empty())
            return;
        break;
    }
    case HtmlTokenKind::StartTag:
        switch (t.tag) {
        case HtmlTag::Html: inBody(t); return;
        case HtmlTag::Basefont:
        case HtmlTag::Bgsound:
        case HtmlTag::Link:
        case HtmlTag::Meta:
        case HtmlTag::Noframes:
        case HtmlTag::Style: inHead(t); return;
        case HtmlTag::Head:
        case HtmlTag::Noscript: error(HtmlError::StrayStartTag, t); return;
        default: break;
        }
        break;
    case HtmlTokenKind::EndTag:
        if (t.tag == HtmlTag::Noscript) {
            pop();
            mode_ = Mode::InHead;
            return;
        }
        // An end tag br falls through and closes the noscript, as other content does; further end
        // tags are dropped.
        if (t.tag != HtmlTag::Br) {
            error(HtmlError::StrayEndTag, t);
            return;
        }
        break;
    case HtmlTokenKind::EndOfFile: break;
    }
    // For text only the first character is marked when its place is known, not the whole run.
    if (t.kind == HtmlTokenKind::Characters)
        errorAt(HtmlError::TextNotAllowed, t.begin, t.verbatim ? t.begin + 1 : t.end, u"noscript");
    else if (t.kind != HtmlTokenKind::EndOfFile)
        error(HtmlError::NotInHeadNoscript, t);
    pop(); // the noscript
    mode_ = Mode::InHead;
    inHead(t);
}

void HtmlTreeBuilder::afterHead(HtmlToken &t)
{
    if (commonRules(t))
        return;
    switch (t.kind) {
    case HtmlTokenKind::Characters:
    case HtmlTokenKind::Comment:
    case HtmlTokenKind::Doctype: break;
    case HtmlTokenKind::StartTag:
        switch (t.tag) {
        case HtmlTag::Body:
            insertElement(t);
            framesetOk_ = false;
            mode_ = Mode::InBody;
            return;
        case HtmlTag::Frameset:
            insertElement(t);
            mode_ = Mode::InFrameset;
            return;
        case HtmlTag::Base: case HtmlTag::Basefont: case HtmlTag::Bgsound: case HtmlTag::Link:
        case HtmlTag::Meta: case HtmlTag::Noframes: case HtmlTag::Script: case HtmlTag::Style:
        // Head content written after the head still goes into it: the head is put back on the
        // stack so that it is the current node while inHead() handles the token.
        case HtmlTag::Template: case HtmlTag::Title: {
            error(HtmlError::HeadAfterBody, t);
            const uint32_t head = head_;
            push(head);
            inHead(t);
            // The head may no longer be on top, since a script, style or template just opened
            // stays open above it. It is therefore taken out of the middle of the stack, not
            // popped.
            const size_t index = stackIndexOf(head);
            if (index != SIZE_MAX) {
                open_.erase(open_.begin() + std::ptrdiff_t(index));
                // Does by hand what pop() would, except for closeBegin and closeEnd, which keep
                // the place where the head was really closed.
                node(head).flags &= uint16_t(~kOnStack);
                --openCount_[size_t(HtmlTag::Head)];
            }
            return;
        }
        case HtmlTag::Head: error(HtmlError::StrayStartTag, t); return;
        default: break;
        }
        break;
    case HtmlTokenKind::EndTag:
        if (t.tag == HtmlTag::Template) {
            inHead(t);
            return;
        }
        if (t.tag != HtmlTag::Body && t.tag != HtmlTag::Html && t.tag != HtmlTag::Br) {
            error(HtmlError::StrayEndTag, t);
            return;
        }
        break;
    case HtmlTokenKind::EndOfFile: break;
    }
    // Any other token opens a body without a tag and is then handled as body content. Unlike a
    // written body tag, this leaves framesetOk_ as it is.
    insertImplied(HtmlTag::Body);
    mode_ = Mode::InBody;
    inBody(t);
}

void HtmlTreeBuilder::textMode(HtmlToken &t)
{
    switch (t.kind) {
    case HtmlTokenKind::Characters: insertCharacters(t); return;
    case HtmlTokenKind::EndOfFile:
        // An index two below the height leaves just the current element to report; those further
        // out are left to the mode that gets the token next.
        if (open_.size() >= 2)
            reportUnclosedAbove(open_.size() - 2);
        pop();
        // The mode is restored first, so that the end-of-file token is handled by the rules of the
        // place where the text element stood.
        mode_ = originalMode_;
        processIn(mode_, t);
        return;
    default:
        // The end tag that ends the text (the tokenizer gives no other token
        // here).
        if (t.kind == HtmlTokenKind::EndTag)
            node(current()).flags |= kHtmlEndTag;
        pop();
        mode_ = originalMode_;
        return;
    }
}

// The insertion modes after the body.

void HtmlTreeBuilder::afterBody(HtmlToken &t)
{
    switch (t.kind) {
    case HtmlTokenKind::Characters: {
        HtmlToken white = splitWhitespace(t);
        // White space is still treated as body content and does not change the mode.
        inBody(white);
        if (t.data.empty())
            return;
        break;
    }
    // The bottom of the stack is the html element, so the comment comes after the body and not
    // inside it.
    case HtmlTokenKind::Comment: insertComment(t, open_.front()); return;
    case HtmlTokenKind::Doctype: error(HtmlError::UnexpectedDoctype, t); return;
    case HtmlTokenKind::StartTag:
        if (t.tag == HtmlTag::Html) {
            inBody(t);
            return;
        }
        break;
    case HtmlTokenKind::EndTag:
        if (t.tag == HtmlTag::Html) {
            // A fragment has no html element written by its author to close, so the mode stays as
            // it is.
            if (fragment())
                error(HtmlError::StrayEndTag, t);
            else
                mode_ = Mode::AfterAfterBody;
            return;
        }
        break;
    case HtmlTokenKind::EndOfFile: stopped_ = true; return;
    }
    error(HtmlError::ContentAfterBody, t);
    // Content after the body reopens it: the mode goes back and the token is handled as if the end
    // tag had not come.
    mode_ = Mode::InBody;
    inBody(t);
}

void HtmlTreeBuilder::inFrameset(HtmlToken &t)
{
    switch (t.kind) {
    case HtmlTokenKind::Characters: {
        // White space is kept; anything else is dropped.
        std::u16string white;
        for (char16_t c : t.data)
            if (isWhite(c))
                white.push_back(c);
        if (white.size() != t.data.size())
            error(HtmlError::TextInFrameset, t);
        HtmlToken w = t;
        w.data = std::move(white);
        // With characters taken out, offsets into the source no longer fit, so the text is stored
        // as a copy and placed by the token's range. From "a b" the single space is kept and the
        // token is reported.
        w.verbatim = false;
        insertCharacters(w);
        return;
    }
    case HtmlTokenKind::Comment: insertComment(t); return;
    case HtmlTokenKind::Doctype: error(HtmlError::UnexpectedDoctype, t); return;
    case HtmlTokenKind::StartTag:
        switch (t.tag) {
        case HtmlTag::Html: inBody(t); return;
        case HtmlTag::Frameset: insertElement(t); return;
        case HtmlTag::Frame:
            insertElement(t);
            pop();
            acknowledgeSelfClosing(t);
            return;
        case HtmlTag::Noframes: inHead(t); return;
        default: break;
        }
        break;
    case HtmlTokenKind::EndTag:
        if (t.tag == HtmlTag::Frameset) {
            // Only the root is open, as when a fragment is parsed for a frameset: there is no
            // frameset to close.
            if (open_.size() == 1 && currentIs(HtmlTag::Html)) {
                error(HtmlError::StrayEndTag, t);
                return;
            }
            node(current()).flags |= kHtmlEndTag;
            pop();
            // After an inner frameset closes, the outer one is the current node and the mode
            // stays. The mode moves on only once the outermost is closed, and in a fragment not at
            // all.
            if (!fragment() && !currentIs(HtmlTag::Frameset))
                mode_ = Mode::AfterFrameset;
            return;
        }
        break;
    case HtmlTokenKind::EndOfFile:
        if (!(open_.size() == 1 && currentIs(HtmlTag::Html)))
            reportUnclosedAbove(0);
        stopped_ = true;
        return;
    }
    // Only start and end tags get this far; they are reported and dropped, with no change of mode.
    error(t.kind == HtmlTokenKind::EndTag ? HtmlError::StrayEndTag : HtmlError::StrayStartTag, t);
}

void HtmlTreeBuilder::afterFrameset(HtmlToken &t)
{
    switch (t.kind) {
    // The same treatment as inside a frameset: white space is kept, and the rest is reported and
    // dropped.
    case HtmlTokenKind::Characters: inFrameset(t); return;
    case HtmlTokenKind::Comment: insertComment(t); return;
    case HtmlTokenKind::Doctype: error(HtmlError::UnexpectedDoctype, t); return;
    case HtmlTokenKind::StartTag:
        if (t.tag == HtmlTag::Html) {
            inBody(t);
            return;
        }
        if (t.tag == HtmlTag::Noframes) {
            inHead(t);
            return;
        }
        break;
    case HtmlTokenKind::EndTag:
        if (t.tag == HtmlTag::Html) {
            mode_ = Mode::AfterAfterFrameset;
            return;
        }
        break;
    case HtmlTokenKind::EndOfFile: stopped_ = true; return;
    }
    error(t.kind == HtmlTokenKind::EndTag ? HtmlError::StrayEndTag : HtmlError::StrayStartTag, t);
}

void HtmlTreeBuilder::afterAfterBody(HtmlToken &t)
{
    switch (t.kind) {
    // After the html end tag a comment is a child of the document and follows the root element.
    case HtmlTokenKind::Comment: insertComment(t, HtmlTree::kDocument); return;
    case HtmlTokenKind::Doctype: inBody(t); return;
    case HtmlTokenKind::Characters: {
        HtmlToken white = splitWhitespace(t);
        inBody(white);
        if (t.data.empty())
            return;
        // What is left of the text is content, which leads back to the body rules below.
        break;
    }
    case HtmlTokenKind::StartTag:
        if (t.tag == HtmlTag::Html) {
            inBody(t);
            return;
        }
        break;
    case HtmlTokenKind::EndTag: break;
    case HtmlTokenKind::EndOfFile: stopped_ = true; return;
    }
    error(HtmlError::ContentAfterBody, t);
    mode_ = Mode::InBody;
    inBody(t);
}

void HtmlTreeBuilder::afterAfterFrameset(HtmlToken &t)
{
    switch (t.kind) {
    case HtmlTokenKind::Comment: insertComment(t, HtmlTree::kDocument); return;
    case HtmlTokenKind::Doctype: inBody(t); return;
    case HtmlTokenKind::Characters: {
        HtmlToken white = splitWhitespace(t);
        inBody(white);
        if (t.data.empty())
            return;
        // Unlike afterAfterBody(), this does not go back to an earlier mode: the remaining text is
        // dropped.
        error(HtmlError::TextInFrameset, t);
        return;
    }
    case HtmlTokenKind::StartTag:
        if (t.tag == HtmlTag::Html) {
            inBody(t);
            return;
        }
        if (t.tag == HtmlTag::Noframes) {
            inHead(t);
            return;
        }
        break;
    case HtmlTokenKind::EndTag: break;
    case HtmlTokenKind::EndOfFile: stopped_ = true; return;
    }
    error(t.kind == HtmlTokenKind::EndTag ? HtmlError::StrayEndTag : HtmlError::StrayStartTag, t);
}

HtmlParse parseHtml(std::u16string_view text, const HtmlParseOptions &options)
{
    HtmlParse out;
    // UINT32_MAX is used as the mark for no position and no node, so real offsets have to stay
    // below it. A longer text gives back the parse as it was made, with nothing read.
    if (text.size() >= UINT32_MAX - 1)
        return out; // offsets are 32-bit: no document comes near
    // Has to be in place before the builder runs. Text nodes may refer to ranges of the given text
    // instead of copying them, so the caller must keep that text as long as the result.
    out.tree = HtmlTree(text);
    // Only a first guess at the sizes, to spare reallocation: 64000 characters reserve room for
    // 4000 nodes and 1000 attributes, and both arrays still grow when that is too little.
    out.tree.reserve(text.size() / 16, text.size() / 64);
    HtmlTreeBuilder builder(text, options, out);
    builder.run();
    return out;
}

} // namespace zntengine
