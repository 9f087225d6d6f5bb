// Tree construction of the HTML standard's parsing algorithm: the builder
// behind parseHtml (HtmlParser.h). Its rules are split over three files:
// HtmlTreeBuilder.cpp (the machinery: the stack of open elements, scopes,
// insertion, the list of active formatting elements, and the insertion modes
// around the body), HtmlTreeBuilderBody.cpp ("in body" and the adoption
// agency) and HtmlTreeBuilderTables.cpp (the table modes, templates and
// foreign content).
#pragma once

#include "HtmlParser.h"
#include "HtmlTokenizer.h"

#include <string>
#include <vector>

namespace zntengine {

class HtmlTreeBuilder {
public:
    HtmlTreeBuilder(std::u16string_view text, const HtmlParseOptions &options, HtmlParse &out);
    void run();

private:
    enum class Mode : uint8_t {
        Initial, BeforeHtml, BeforeHead, InHead, InHeadNoscript, AfterHead, InBody, Text, InTable, InTableText,
        InCaption, InColumnGroup, InTableBody, InRow, InCell, InTemplate, AfterBody, InFrameset, AfterFrameset,
        AfterAfterBody, AfterAfterFrameset
    };
    enum class Scope : uint8_t { Default, ListItem, Button, Table };
    static constexpr uint32_t kNone = HtmlTree::kNone;
    static constexpr uint32_t kMarker = HtmlTree::kNone - 1; // in the list of active formatting elements
    // Flags kept on nodes while parsing, above the public ones.
    static constexpr uint16_t kOnStack = 0x4000;
    static constexpr uint16_t kIntegrationPoint = 0x8000; // an annotation-xml that holds HTML

    // The dispatcher and the insertion modes. Each takes the token by
    // reference: a rule may cut white space off the front of a run of
    // characters and leave the rest to another mode.
    void process(HtmlToken &t);
    void processIn(Mode mode, HtmlToken &t);
    void initial(HtmlToken &t);
    void beforeHtml(HtmlToken &t);
    void beforeHead(HtmlToken &t);
    void inHead(HtmlToken &t);
    void inHeadNoscript(HtmlToken &t);
    void afterHead(HtmlToken &t);
    void inBody(HtmlToken &t);
    void inBodyStartTag(HtmlToken &t);
    void inBodyEndTag(HtmlToken &t);
    void textMode(HtmlToken &t);
    void inTable(HtmlToken &t);
    void inTableText(HtmlToken &t);
    void inCaption(HtmlToken &t);
    void inColumnGroup(HtmlToken &t);
    void inTableBody(HtmlToken &t);
    void inRow(HtmlToken &t);
    void inCell(HtmlToken &t);
    void inTemplate(HtmlToken &t);
    void afterBody(HtmlToken &t);
    void inFrameset(HtmlToken &t);
    void afterFrameset(HtmlToken &t);
    void afterAfterBody(HtmlToken &t);
    void afterAfterFrameset(HtmlToken &t);
    void inForeignContent(HtmlToken &t);
    // Attribute names of an SVG or MathML start tag as the DOM has them, and
    // those in the XLink, XML and XMLNS namespaces.
    static void adjustForeignAttributes(HtmlToken &t, HtmlNamespace ns);
    // An SVG element's name as the DOM has it ("foreignObject").
    static void adjustSvgName(HtmlToken &t);

    // Characters.
    static bool isWhite(char16_t c) { return c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r' || c == u' '; }
    // Takes the white space at the front of a run of characters into a
    // token of its own (empty data when there is none).
    static HtmlToken splitWhitespace(HtmlToken &t);
    static bool allWhite(const HtmlToken &t);
    void insertCharacters(const HtmlToken &t);
    void insertCharacters(std::u16string_view data, const HtmlToken &t, size_t from);

    // Nodes and the stack of open elements.
    uint32_t current() const { return open_.empty() ? kNone : open_.back(); }
    uint32_t adjustedCurrent() const;
    bool is(uint32_t n, HtmlTag tag) const { return n != kNone && tree().isHtml(n, tag); }
    bool currentIs(HtmlTag tag) const { return is(current(), tag); }
    bool isSpecial(uint32_t n) const;
    bool isMathMlTextIntegrationPoint(uint32_t n) const;
    bool isHtmlIntegrationPoint(uint32_t n) const;
    bool isBoundary(uint32_t n, Scope scope) const;
    bool inScope(HtmlTag tag, Scope scope = Scope::Default) const;
    bool nodeInScope(uint32_t node) const;
    bool headingInScope() const;
    bool onStack(uint32_t n) const { return tree().node(n).flags & kOnStack; }
    // The index of the innermost HTML element of one of the tags on the
    // stack, where the caller knows there is one.
    size_t lastOnStack(std::initializer_list<HtmlTag> tags) const;
    size_t stackIndexOf(uint32_t n) const; // SIZE_MAX when not there
    // Where a new node goes: the parent and the node it goes before (kNone
    // for the end).
    struct Place {
        uint32_t parent, before;
    };
    Place appropriatePlace(uint32_t target = kNone) const;
    uint32_t createElement(HtmlToken &t, HtmlNamespace ns);
    uint32_t insertElement(HtmlToken &t, HtmlNamespace ns = HtmlNamespace::Html);
    void insertCreated(uint32_t n); // where a new node goes, and onto the stack
    uint32_t insertImplied(HtmlTag tag); // an HTML element without a start tag of its own
    // A tag the parser makes itself (implied, or standing in for another),
    // at the source's [begin, end).
    static HtmlToken madeTag(HtmlTokenKind kind, HtmlTag tag, uint32_t begin, uint32_t end);
    // A copy of a formatting element, made at the offset at for the token the
    // original was made for; not yet in the tree.
    uint32_t copyElement(uint32_t original, uint32_t at);
    // An SVG or MathML start tag: its attributes as the DOM names them, the
    // element inserted, and popped at once when the tag ends in "/>".
    void insertForeign(HtmlToken &t, HtmlNamespace ns);
    // The rules several modes open with: white space inserted, a comment
    // inserted, a doctype ignored, <html> read as "in body" reads it. True
    // when that is all the token needs; a run of characters keeps what
    // follows its white space.
    bool commonRules(HtmlToken &t);
    void insertComment(const HtmlToken &t, uint32_t parent = kNone);
    void push(uint32_t n);
    void pop();
    // Pops up to and including the element at that index.
    void popTo(size_t index);
    void popUntil(HtmlTag tag);                // the HTML element of that tag
    void popUntilHeading();
    void generateImpliedEndTags(HtmlTag except = HtmlTag::Other);
    void generateImpliedEndTagsThoroughly();
    void closeParagraph();
    void closeCell();
    void resetInsertionMode();
    void clearStackBackTo(std::initializer_list<HtmlTag> tags); // to a table, tbody or row context
    void acknowledgeSelfClosing(HtmlToken &t) { t.selfClosing = false; }
    // Text in RCDATA or RAWTEXT (and script data), as the generic parsing
    // algorithms read it.
    void parseText(HtmlToken &t, HtmlTokenizer::State state);

    // The list of active formatting elements.
    void pushFormatting(uint32_t n);
    void reconstructFormatting();
    void clearFormattingToMarker();
    size_t formattingIndexOf(uint32_t n) const; // SIZE_MAX when not there
    void adoptionAgency(HtmlToken &t);
    void anyOtherEndTag(HtmlToken &t);

    // Parse errors.
    void error(HtmlError code, const HtmlToken &t, std::u16string other = {});
    void errorAt(HtmlError code, uint32_t begin, uint32_t end, std::u16string name = {}, std::u16string other = {});
    // The elements above index on the stack that need an end tag of their
    // own, each reported where it starts.
    void reportUnclosedAbove(size_t index);
    bool endTagOptional(uint32_t n) const;
    // Elements the body's end and the end of the text may leave open.
    bool mayStayOpen(uint32_t n) const;
    std::u16string nameOf(uint32_t n) const { return std::u16string(tree().name(n)); }
    // The name of the innermost open element the text wrote (not a <tbody>
    // the parser implied ...).
    std::u16string writtenCurrentName() const;

    const HtmlTree &tree() const { return out_.tree; }
    HtmlTree &tree() { return out_.tree; }
    HtmlNode &node(uint32_t n) { return out_.tree.mutableNode(n); }
    bool fragment() const { return context_ != kNone; }

    HtmlTokenizer tokenizer_;
    const HtmlParseOptions &options_;
    HtmlParse &out_;
    std::u16string_view text_;
    Mode mode_ = Mode::Initial, originalMode_ = Mode::Initial;
    std::vector<uint32_t> open_;
    std::vector<uint32_t> formatting_;
    std::vector<Mode> templateModes_;
    std::vector<uint32_t> openCount_; // HTML elements on the stack, by name
    uint32_t head_ = kNone, form_ = kNone, context_ = kNone;
    bool framesetOk_ = true, fosterParenting_ = false, stopped_ = false;
    bool ignoreNextLineFeed_ = false; // after <pre>, <listing> and <textarea>
    std::vector<HtmlToken> pendingTableText_;
    uint32_t tokenBegin_ = 0, tokenEnd_ = 0; // of the token being processed
};

} // namespace zntengine
