// The HTML standard's parsing algorithm over a UTF-16 text: the tokenizer
// (HtmlTokenizer), tree construction with its insertion modes, implied end
// tags, the adoption agency for misnested formatting elements, foster
// parenting in tables, foreign content (SVG, MathML) and templates. Gives the
// tree a browser builds (HtmlTree.h) and every parse error on the way, each
// at its place in the text.
//
// Nothing in it recurses per level of nesting. Past maxDepth open elements it
// stops: the tree holds what came before, and depthExceededAt says where.
// The tree refers to the text for text nodes' data: the text must outlive it.
#pragma once

#include "HtmlParseErrors.h"
#include "HtmlTree.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zntengine {

struct HtmlParseOptions {
    bool scripting = false; // the scripting flag: <noscript> holds text when set
    bool xmlSyntax = false; // "/>" ends any element, as in an XHTML document read as XML
    size_t maxDepth = 0;    // open elements past which parsing stops; 0 for no limit
    // Fragment parsing (the standard's "HTML fragment parsing algorithm"):
    // the context element's local name, empty for a whole document.
    std::u16string fragmentContext;
    HtmlNamespace fragmentNamespace = HtmlNamespace::Html;
};

struct HtmlParse {
    HtmlTree tree;
    std::vector<HtmlParseError> errors; // in the order they were found
    size_t maxDepth = 0;                // the most elements that were open at once
    bool depthExceeded = false;
    uint32_t depthExceededAt = 0;       // the start tag that went past options.maxDepth
    bool quirks = false;                // the document is in quirks mode
    // A fragment: the node whose children are the fragment's nodes (the
    // document's <html> element, as the standard has it).
    uint32_t fragmentRoot = HtmlTree::kNone;
};

HtmlParse parseHtml(std::u16string_view text, const HtmlParseOptions &options = {});

} // namespace zntengine
