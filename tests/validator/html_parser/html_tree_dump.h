// The tree of a parse written out as html5lib's tree-construction tests
// write a document: one node a line, "| " and two blanks per level.
#pragma once

#include "HtmlParser.h"

#include <string>

namespace vandrel::test {

// The document's nodes, or for a fragment the children of its root. Lines
// end in "\n".
std::string dumpHtmlTree(const zntengine::HtmlParse &parse);

} // namespace vandrel::test
