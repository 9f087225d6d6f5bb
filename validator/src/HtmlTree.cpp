/*
 * Keeps an HTML document as flat arrays: nodes link to one another by index, while names,
 * attributes, doctypes and copied text sit in side stores that a node reaches through name, first
 * and count. A builder adds a node and then places it with append or insertBefore; detach takes it
 * out from among its siblings but leaves it in the array. Since no array here shrinks, an index
 * stays good as the tree grows, but a reference or span may not survive the next addition. Text is
 * either a range of the source or a copy, as appendData decides and data reads back.
 */
#include "HtmlTree.h"

namespace zntengine {

HtmlTree::HtmlTree(std::u16string_view source) : source_(source)
{
    names_.reserve(size_t(HtmlTag::Count) + 16);
    // Known names go in first, in table order, so that a tag's numeric value is also the index of
    // its name; nameIndex counts on it.
    for (std::string_view name : kHtmlTagNames)
        names_.emplace_back(name.begin(), name.end());
    nodes_.push_back(HtmlNode{}); // the document
}

std::span<const HtmlAttribute> HtmlTree::attributes(uint32_t n) const
{
    const HtmlNode &x = nodes_[n];
    // In other kinds first and count mean something else: a text node with its own copy has count
    // 1 and a text index in first, which must not be read as an attribute range.
    if (x.kind != HtmlNodeKind::Element || x.count == 0)
        return {};
    return std::span<const HtmlAttribute>(attributes_.data() + x.first, x.count);
}

const HtmlAttribute *HtmlTree::attribute(uint32_t n, std::u16string_view name) const
{
    for (const HtmlAttribute &a : attributes(n))
        if (a.ns == HtmlAttributeNamespace::None && a.name == name)
            return &a;
    return nullptr;
}

std::u16string_view HtmlTree::data(uint32_t n) const
{
    const HtmlNode &x = nodes_[n];
    if (x.kind != HtmlNodeKind::Text && x.kind != HtmlNodeKind::Comment)
        return {};
    if (x.flags & kHtmlDataInSource)
        return source_.substr(x.first, x.count);
    return x.count == 0 ? std::u16string_view() : std::u16string_view(texts_[x.first]);
}

const HtmlDoctype *HtmlTree::doctype(uint32_t n) const
{
    const HtmlNode &x = nodes_[n];
    return x.kind == HtmlNodeKind::Doctype ? &doctypes_[x.first] : nullptr;
}

uint32_t HtmlTree::next(uint32_t n) const
{
    if (nodes_[n].firstChild != kNone)
        return nodes_[n].firstChild;
    return nextSkippingChildren(n);
}

uint32_t HtmlTree::nextSkippingChildren(uint32_t n) const
{
    while (n != kNone) {
        if (nodes_[n].next != kNone)
            return nodes_[n].next;
        n = nodes_[n].parent;
    }
    return kNone;
}

std::string HtmlTree::firstBrokenLink(size_t textSize) const
{
    std::vector<uint8_t> seen(nodes_.size());
    size_t visited = 0;
    for (uint32_t n = firstChild(kDocument); n != kNone; n = next(n)) {
        if (seen[n]++)
            return "node " + std::to_string(n) + " is met twice in document order";
        if (++visited > nodes_.size())
            return "the walk in document order does not end";
    }
    // Goes over the array, not the tree, so detached nodes and the children below them are checked
    // as well.
    for (uint32_t n = 0; n < nodes_.size(); ++n) {
        const HtmlNode &x = nodes_[n];
        uint32_t previous = kNone;
        size_t count = 0;
        for (uint32_t c = x.firstChild; c != kNone; c = nodes_[c].next) {
            if (nodes_[c].parent != n)
                return "child " + std::to_string(c) + " does not name its parent " + std::to_string(n);
            if (nodes_[c].previous != previous)
                return "the sibling links of " + std::to_string(c) + " disagree";
            previous = c;
            if (++count > nodes_.size())
                return "the children of " + std::to_string(n) + " form a ring";
        }
        if (x.lastChild != previous)
            return "the last child of " + std::to_string(n) + " is wrong";
        if (x.kind == HtmlNodeKind::Text && data(n).empty())
            return "text node " + std::to_string(n) + " is empty";
        if (x.kind == HtmlNodeKind::Element && (x.begin > x.end || x.end > textSize))
            return "element " + std::to_string(n) + " lies outside the text";
    }
    return "";
}

uint32_t HtmlTree::addNode(const HtmlNode &node)
{
    nodes_.push_back(node);
    return uint32_t(nodes_.size() - 1);
}

uint32_t HtmlTree::nameIndex(std::u16string_view name, HtmlTag known)
{
    const HtmlTag tag = known == HtmlTag::Count ? htmlTagOf(name) : known;
    if (tag != HtmlTag::Other)
        return uint32_t(tag);
    // The current size is the index a new name would get. For a name met before, try_emplace keeps
    // the old index, so two elements of the same unknown name share one entry.
    const auto [it, fresh] = otherNames_.try_emplace(std::u16string(name), uint32_t(names_.size()));
    if (fresh)
        names_.emplace_back(name);
    return it->second;
}

uint32_t HtmlTree::addAttributes(std::vector<HtmlAttribute> &&attributes)
{
    const uint32_t first = uint32_t(attributes_.size());
    for (HtmlAttribute &a : attributes)
        attributes_.push_back(std::move(a));
    return first;
}

uint32_t HtmlTree::addDoctype(HtmlDoctype doctype)
{
    doctypes_.push_back(std::move(doctype));
    return uint32_t(doctypes_.size() - 1);
}

void HtmlTree::appendData(uint32_t n, std::u16string_view text, uint32_t at)
{
    HtmlNode &x = nodes_[n];
    const bool inSource = at != UINT32_MAX && size_t(at) + text.size() <= source_.size();
    if (x.count == 0 && inSource) {
        // The source's own characters: kept as a range, not copied.
        x.flags |= kHtmlDataInSource;
        x.first = at;
        x.count = uint32_t(text.size());
        return;
    }
    // A piece joins the range only where it starts right at its end: data at [10, 15) takes a
    // piece at 15, but one at 18 means that something between was left out, so the node changes to
    // a copy.
    if ((x.flags & kHtmlDataInSource) && inSource && at == x.first + x.count) {
        x.count += uint32_t(text.size());
        return;
    }
    if (x.flags & kHtmlDataInSource) {
        // Data from elsewhere joins it: the node gets a copy of its own.
        const std::u16string_view had = source_.substr(x.first, x.count);
        // From here count is no longer a length but 1, for one entry in texts_; the old range has
        // to be read before this.
        x.flags &= uint16_t(~kHtmlDataInSource);
        x.first = uint32_t(texts_.size());
        x.count = 1;
        texts_.emplace_back(had);
        texts_.back().append(text);
        return;
    }
    if (x.count == 0) {
        x.first = uint32_t(texts_.size());
        x.count = 1;
        texts_.emplace_back(text);
    } else {
        texts_[x.first].append(text);
    }
}

void HtmlTree::reserve(size_t nodes, size_t attributes)
{
    nodes_.reserve(nodes);
    attributes_.reserve(attributes);
}

void HtmlTree::append(uint32_t parent, uint32_t child)
{
    HtmlNode &p = nodes_[parent];
    HtmlNode &c = nodes_[child];
    c.parent = parent;
    c.next = kNone;
    c.previous = p.lastChild;
    if (p.lastChild != kNone)
        nodes_[p.lastChild].next = child;
    else
        p.firstChild = child;
    p.lastChild = child;
}

void HtmlTree::insertBefore(uint32_t parent, uint32_t child, uint32_t before)
{
    if (before == kNone) {
        append(parent, child);
        return;
    }
    // The node before must already be a child of parent; that is not checked. Its previous link is
    // read for the new node before it is overwritten below.
    HtmlNode &c = nodes_[child];
    HtmlNode &b = nodes_[before];
    c.parent = parent;
    c.next = before;
    c.previous = b.previous;
    if (b.previous != kNone)
        nodes_[b.previous].next = child;
    else
        nodes_[parent].firstChild = child;
    b.previous = child;
}

void HtmlTree::detach(uint32_t child)
{
    // The children stay linked to the detached node, so a whole subtree moves with it.
    HtmlNode &c = nodes_[child];
    if (c.parent == kNone)
        return;
    HtmlNode &p = nodes_[c.parent];
    if (c.previous != kNone)
        nodes_[c.previous].next = c.next;
    else
        p.firstChild = c.next;
    if (c.next != kNone)
        nodes_[c.next].previous = c.previous;
    else
        p.lastChild = c.previous;
    c.parent = c.next = c.previous = kNone;
}

void HtmlTree::moveChildren(uint32_t from, uint32_t to)
{
    uint32_t child = nodes_[from].firstChild;
    while (child != kNone) {
        // Read first, because detach clears the child's next link.
        const uint32_t following = nodes_[child].next;
        detach(child);
        append(to, child);
        child = following;
    }
}

} // namespace zntengine
