// The engine's own checks of an HTML document against the rules of the HTML
// standard: the parse errors of its parsing algorithm (HtmlParser.h), content
// models (which element may hold which) over the tree it builds, obsolete
// elements and attributes, attributes and their values, the doctype, and the
// character encoding against the document's bytes.
#pragma once

#include "Engine.h"
#include "HtmlParseErrors.h"
#include "Source.h"
#include "TagScanner.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace zntengine {

struct HtmlElementInfo;

struct ConformanceOptions {
    bool xmlSyntax = false; // read as XML: "/>" closes any element, no doctype needed
    int32_t codePage = -1;  // how the document's bytes were read (65001 UTF-8); -1 unknown
    std::u16string httpCharset; // the charset the HTTP header gave the page; empty: none
    // Open elements past which the document is not checked (0: no limit).
    size_t maxDepth = 0;
};

// text is the source's text, or a copy of it of the same length with PHP
// blanked out. Returns how deep the elements were nested; when that went
// past options.maxDepth, nothing was checked (the caller says so).
DepthReport checkHtmlConformance(const Source &source, std::u16string_view text, const ConformanceOptions &options,
                                 Result &result);

// Where a check reports: messages at offsets of the text.
class ConformanceReport {
public:
    ConformanceReport(const Source &source, Result &result) : source_(source), result_(result) {}
    void add(int32_t type, size_t offset, size_t length, std::u16string text);

private:
    const Source &source_;
    Result &result_;
};

// An element's name as ASCII lower case ("?" for other characters, so it
// matches nothing).
std::string lowerAsciiName(std::u16string_view name);

// The attribute checks of one start tag: duplicates, attributes the element
// does not take, obsolete ones, values, required ones and duplicate ids.
// ids maps each id seen so far to the offset of its first one.
// info is the element's entry in the element table (null for a name HTML
// does not define). xmlSyntax: the document is read as XML.
void checkTagAttributes(std::u16string_view text, const MarkupToken &tag, std::string_view lowerName,
                        const HtmlElementInfo *info, std::unordered_map<std::u16string, size_t> &ids,
                        const Source &source, ConformanceReport &report, bool xmlSyntax);

// An attribute's value as a browser reads it: character references decoded.
std::u16string decodedValue(std::u16string_view value);

// The ARIA checks of one start tag: the role and the states and properties
// it carries. htmlElement is false for a name HTML does not define (its role
// and values are checked, not what the element itself allows).
void checkAriaAttributes(std::u16string_view text, const MarkupToken &tag, std::string_view lowerName,
                         bool htmlElement, ConformanceReport &report);

// The text of a <style> in the body: each of its rules not inside an @scope
// rule.
void checkStyleInBody(std::u16string_view text, size_t begin, size_t end, ConformanceReport &report);

// The content models that look past an element's parent: interactive content
// inside <a> and <button>, labels and their controls, an input's list, the
// order of a table's parts, an empty title, a second autofocus. generated:
// the tree was parsed from a copy with PHP blocks blanked, so text and
// attribute values may be the code's.
class HtmlTree;
void checkContentModels(const HtmlTree &tree, bool generated, ConformanceReport &report);

// The parser's errors as messages. Errors that the engine reports in other
// words elsewhere are left out; a missing doctype is reported only where
// needsDoctype says a doctype is needed (a page, not a fragment of one).
void reportHtmlParseErrors(const std::vector<HtmlParseError> &errors, std::u16string_view text, bool xmlSyntax,
                           bool needsDoctype, ConformanceReport &report);

} // namespace zntengine
