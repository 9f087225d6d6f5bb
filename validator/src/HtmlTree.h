// The element tree of an HTML document as the HTML standard's parsing
// algorithm builds it (HtmlParser.h builds it): the nodes a browser's DOM
// would hold, each with where it came from in the source text.
//
// Nodes live in one array and refer to each other by index; HtmlTree::kNone
// stands for "no node". Node 0 is the document. Children are in document
// order: firstChild, then each next. A <template> element has one child, its
// TemplateContent node, which holds what was written inside it.
//
// Walking the tree needs no recursion: next() gives the nodes in document
// order (a node before its children), and leaving() tells where a walk leaves
// a node after its last descendant:
//
//     for (uint32_t n = tree.firstChild(HtmlTree::kDocument); n != HtmlTree::kNone; n = tree.next(n)) ...
//
// Positions are UTF-16 offsets into the text the tree was parsed from.
#pragma once

#include "HtmlTags.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zntengine {

enum class HtmlNodeKind : uint8_t { Document, Doctype, Element, Text, Comment, TemplateContent };
enum class HtmlNamespace : uint8_t { Html, Svg, MathMl };
enum class HtmlAttributeNamespace : uint8_t { None, XLink, Xml, Xmlns };

struct HtmlAttribute {
    std::u16string name;  // in lower case (an SVG or MathML name adjusted as the standard says); the
                          // local name for a namespaced one ("href" of "xlink:href")
    std::u16string value; // character references decoded
    uint32_t nameBegin = 0, nameEnd = 0;   // in the source
    uint32_t valueBegin = 0, valueEnd = 0; // without the quotes; both nameEnd when there is no value
    char16_t quote = 0;                    // '"', '\'' or 0 when unquoted or without value
    bool hasValue = false;
    HtmlAttributeNamespace ns = HtmlAttributeNamespace::None;
};

// Element flags.
enum HtmlNodeFlag : uint16_t {
    kHtmlImplied = 0x1,       // made by the parser without a start tag of its own (<html>, <tbody> ...)
    kHtmlCopy = 0x2,          // a copy of a formatting element the parser made (misnested <b>, <a> ...)
    kHtmlEndTag = 0x4,        // closed by its own end tag
    kHtmlSelfClosing = 0x8,   // its start tag ended in "/>"
    kHtmlFosterParented = 0x10, // put before a table it was written in
    kHtmlClosedAtEnd = 0x20,  // still open at the end of the text
    kHtmlDataInSource = 0x40, // text: its data is the source text [first, first + count)
};

struct HtmlNode {
    HtmlNodeKind kind = HtmlNodeKind::Document;
    HtmlNamespace ns = HtmlNamespace::Html;
    HtmlTag tag = HtmlTag::Other; // elements: the tag of the lower-case name (HTML, SVG or MathML)
    uint16_t flags = 0;
    uint32_t name = 0;            // elements: the local name, see HtmlTree::name()
    uint32_t parent = UINT32_MAX, firstChild = UINT32_MAX, lastChild = UINT32_MAX;
    uint32_t next = UINT32_MAX, previous = UINT32_MAX;
    // Elements: the start tag (begin == end when there is none; for an
    // implied element or a copy, both are the offset of the token that made
    // it). Text and comments: the text they were written as.
    uint32_t begin = 0, end = 0;
    // Elements: the token that closed it, its own end tag or another one
    // (both the text's length when the text ended first). Text: the first
    // character that is not white space (UINT32_MAX when there is none).
    uint32_t closeBegin = 0, closeEnd = 0;
    // Elements: the first attribute and how many. Text: its data in the
    // source (kHtmlDataInSource), else as comments, the entry of the data in
    // the tree's text store (count 1), if any. Doctype: its entry.
    uint32_t first = 0, count = 0;
};

struct HtmlDoctype {
    std::u16string name, publicId, systemId;
    bool hasPublicId = false, hasSystemId = false;
};

class HtmlTree {
public:
    static constexpr uint32_t kNone = UINT32_MAX;
    static constexpr uint32_t kDocument = 0;

    // A tree of the text (which the tree refers to: it must outlive it).
    explicit HtmlTree(std::u16string_view source = {});

    size_t size() const { return nodes_.size(); }
    const HtmlNode &node(uint32_t n) const { return nodes_[n]; }
    HtmlNodeKind kind(uint32_t n) const { return nodes_[n].kind; }
    uint32_t parent(uint32_t n) const { return nodes_[n].parent; }
    uint32_t firstChild(uint32_t n) const { return nodes_[n].firstChild; }
    uint32_t lastChild(uint32_t n) const { return nodes_[n].lastChild; }
    uint32_t nextSibling(uint32_t n) const { return nodes_[n].next; }
    uint32_t previousSibling(uint32_t n) const { return nodes_[n].previous; }

    bool isElement(uint32_t n) const { return nodes_[n].kind == HtmlNodeKind::Element; }
    // An HTML element of that tag.
    bool isHtml(uint32_t n, HtmlTag tag) const
    {
        const HtmlNode &x = nodes_[n];
        return x.kind == HtmlNodeKind::Element && x.tag == tag && x.ns == HtmlNamespace::Html;
    }
    // An element's local name as the DOM has it ("foreignObject" in SVG).
    std::u16string_view name(uint32_t n) const { return names_[nodes_[n].name]; }
    std::span<const HtmlAttribute> attributes(uint32_t n) const;
    // The attribute of that (lower-case, no namespace) name, or null.
    const HtmlAttribute *attribute(uint32_t n, std::u16string_view name) const;
    // Text and comment data.
    std::u16string_view data(uint32_t n) const;
    const HtmlDoctype *doctype(uint32_t n) const;

    // The next node in document order after n (its first child, else its
    // next sibling, else the next sibling of the nearest ancestor that has
    // one), or kNone.
    uint32_t next(uint32_t n) const;
    // The same without going into n's children.
    uint32_t nextSkippingChildren(uint32_t n) const;

    // The first way in which the nodes do not hold together (a child that
    // does not name its parent, sibling links that disagree, a ring, a node
    // outside [0, textSize) of the text), or "" when they do. For tests and
    // fuzzing.
    std::string firstBrokenLink(size_t textSize) const;

    // Building (the parser's side).
    uint32_t addNode(const HtmlNode &node);
    HtmlNode &mutableNode(uint32_t n) { return nodes_[n]; }
    // The index of a local name; tag is its tag when the caller knows it.
    uint32_t nameIndex(std::u16string_view name, HtmlTag tag = HtmlTag::Count);
    uint32_t addAttributes(std::vector<HtmlAttribute> &&attributes); // returns the first index
    uint32_t addDoctype(HtmlDoctype doctype);
    // Appends data to a text node (or sets a comment's); at is where the
    // data stands in the source when it is the source's own characters,
    // UINT32_MAX when not (a character reference decoded ...).
    void appendData(uint32_t n, std::u16string_view text, uint32_t at = UINT32_MAX);
    void reserve(size_t nodes, size_t attributes);
    void append(uint32_t parent, uint32_t child);
    void insertBefore(uint32_t parent, uint32_t child, uint32_t before);
    void detach(uint32_t child);
    // Moves every child of from to the end of to's.
    void moveChildren(uint32_t from, uint32_t to);

private:
    std::u16string_view source_;
    std::vector<HtmlNode> nodes_;
    std::vector<std::u16string> names_;
    std::vector<HtmlAttribute> attributes_;
    std::vector<std::u16string> texts_; // text and comment data, each node's own (text grows in pieces)
    std::vector<HtmlDoctype> doctypes_;
    std::unordered_map<std::u16string, uint32_t> otherNames_; // names not in kHtmlTagNames
};

} // namespace zntengine
