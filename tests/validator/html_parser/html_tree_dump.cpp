/*
 * Writes a parse as indented text that tests can compare line by line. dumpHtmlTree picks the
 * root, walks the nodes below it in document order and keeps track of the depth; dumpNode appends
 * the lines for one node and never visits its children. All output gathers in a single string
 * passed by reference, so the order of the walk is the order of the lines.
 */
#include "html_tree_dump.h"

#include "Text.h"

#include <algorithm>
#include <vector>

namespace vandrel::test {

using namespace zntengine;

namespace {

// The namespace is set off by a blank, not a colon: href in the XLink namespace gives "xlink
// href".
std::string attributeName(const HtmlAttribute &a)
{
    const char *prefix = "";
    switch (a.ns) {
    case HtmlAttributeNamespace::None: break;
    case HtmlAttributeNamespace::XLink: prefix = "xlink "; break;
    case HtmlAttributeNamespace::Xml: prefix = "xml "; break;
    case HtmlAttributeNamespace::Xmlns: prefix = "xmlns "; break;
    }
    return prefix + toUtf8(a.name);
}

void dumpNode(const HtmlTree &tree, uint32_t n, int depth, std::string &out)
{
    const std::string indent = "| " + std::string(size_t(depth) * 2, ' ');
    switch (tree.kind(n)) {
    case HtmlNodeKind::Document: break;
    case HtmlNodeKind::Doctype: {
        const HtmlDoctype &d = *tree.doctype(n);
        out += indent + "<!DOCTYPE " + toUtf8(d.name);
        // If either identifier is present both are written, so a doctype with only a system
        // identifier "x" ends in "" "x".
        if (!d.publicId.empty() || !d.systemId.empty())
            out += " \"" + toUtf8(d.publicId) + "\" \"" + toUtf8(d.systemId) + "\"";
        out += ">\n";
        break;
    }
    case HtmlNodeKind::Element: {
        const HtmlNode &x = tree.node(n);
        const char *prefix = x.ns == HtmlNamespace::Svg ? "svg " : x.ns == HtmlNamespace::MathMl ? "math " : "";
        out += indent + "<" + prefix + toUtf8(tree.name(n)) + ">\n";
        std::vector<std::pair<std::string, std::string>> attributes;
        for (const HtmlAttribute &a : tree.attributes(n))
            attributes.emplace_back(attributeName(a), toUtf8(a.value));
        // Sorted by the printed name, prefix included, so the order in the source does not affect
        // the dump.
        std::sort(attributes.begin(), attributes.end());
        // Attributes are indented one level deeper than their element, level with its children and
        // ahead of them.
        for (const auto &[name, value] : attributes)
            out += indent + "  " + name + "=\"" + value + "\"\n";
        break;
    }
    case HtmlNodeKind::Text: out += indent + "\"" + toUtf8(tree.data(n)) + "\"\n"; break;
    case HtmlNodeKind::Comment: out += indent + "<!-- " + toUtf8(tree.data(n)) + " -->\n"; break;
    case HtmlNodeKind::TemplateContent: out += indent + "content\n"; break;
    }
}

} // namespace

std::string dumpHtmlTree(const HtmlParse &parse)
{
    const HtmlTree &tree = parse.tree;
    // The root itself is never written, so its children are at depth 0.
    const uint32_t root = parse.fragmentRoot != HtmlTree::kNone ? parse.fragmentRoot : HtmlTree::kDocument;
    std::string out;
    // Document order without recursion: the depth goes up by one on the way
    // into a node's children and down again on the way out.
    uint32_t n = tree.firstChild(root);
    int depth = 0;
    while (n != HtmlTree::kNone) {
        dumpNode(tree, n, depth, out);
        if (tree.firstChild(n) != HtmlTree::kNone) {
            n = tree.firstChild(n);
            ++depth;
            continue;
        }
        // Climbs until a node has a next sibling. Testing for the root first keeps the walk from
        // leaving a fragment through its root's siblings. Reaching the root leaves depth at -1,
        // which is harmless as the walk then ends.
        while (n != root && tree.nextSibling(n) == HtmlTree::kNone) {
            n = tree.parent(n);
            --depth;
        }
        n = n == root ? HtmlTree::kNone : tree.nextSibling(n);
    }
    return out;
}

} // namespace vandrel::test
