// Content-model rules that look beyond an element's parent, over the tree
// the parsing algorithm builds: interactive content inside interactive
// content, a label and its control, an input's list, the order of a table's
// parts, an empty title, and more than one autofocus.
#include "HtmlConformance.h"
#include "HtmlTree.h"
#include "Text.h"

#include <unordered_map>
#include <vector>

namespace zntengine {
namespace {

// Puts the name in angle brackets for a message, so "input" becomes "<input>". The result owns its
// characters, so it can be joined into a longer message without keeping the tree's view.
std::u16string tagName(std::u16string_view name)
{
    return u"<" + std::u16string(name) + u">";
}

bool hasAttribute(const HtmlTree &tree, uint32_t n, std::u16string_view name)
{
    return tree.attribute(n, name) != nullptr;
}

// Needs an element with a type attribute whose value is "hidden" in upper or lower case. An input
// with no type attribute is not hidden, so it counts as interactive and labelable.
bool isHiddenInput(const HtmlTree &tree, uint32_t n)
{
    const HtmlAttribute *type = tree.attribute(n, u"type");
    return type && equalsIgnoreCase(type->value, "hidden");
}

// Interactive content (the HTML standard's category), for the elements that
// may not hold it.
bool isInteractive(const HtmlTree &tree, uint32_t n)
{
    // Some elements count only with an attribute: <a> needs href, <img> and <object> need usemap,
    // <audio> and <video> need controls. There is no namespace test here, because enter lets only
    // HTML elements through to checkInside.
    switch (tree.node(n).tag) {
    case HtmlTag::A: return hasAttribute(tree, n, u"href");
    case HtmlTag::Button:
    case HtmlTag::Details:
    case HtmlTag::Embed:
    case HtmlTag::Iframe:
    case HtmlTag::Select:
    case HtmlTag::Textarea: return true;
    case HtmlTag::Input: return !isHiddenInput(tree, n);
    case HtmlTag::Img:
    case HtmlTag::Object: return hasAttribute(tree, n, u"usemap");
    case HtmlTag::Other: {
        const std::u16string_view name = tree.name(n);
        if (name == u"label")
            return true;
        if (name == u"audio" || name == u"video")
            return hasAttribute(tree, n, u"controls");
        return false;
    }
    default: return false;
    }
}

// Elements a label may be for.
bool isLabelable(const HtmlTree &tree, uint32_t n)
{
    if (tree.node(n).ns != HtmlNamespace::Html)
        return false;
    switch (tree.node(n).tag) {
    case HtmlTag::Button:
    case HtmlTag::Select:
    case HtmlTag::Textarea: return true;
    case HtmlTag::Input: return !isHiddenInput(tree, n);
    case HtmlTag::Other: {
        const std::u16string_view name = tree.name(n);
        return name == u"meter" || name == u"output" || name == u"progress";
    }
    default: return false;
    }
}

// A label has no HtmlTag value of its own in these checks. It falls under Other and has to be told
// apart by its name.
bool isLabel(const HtmlTree &tree, uint32_t n)
{
    return tree.node(n).tag == HtmlTag::Other && tree.name(n) == u"label";
}

// Whether an element was written (it has a start tag of its own).
bool written(const HtmlTree &tree, uint32_t n)
{
    const HtmlNode &x = tree.node(n);
    // Nodes the parser implied or copied have no start tag of their own to point a message at.
    // They are still walked and can still be ancestors, but nothing is reported on them.
    return x.end > x.begin && !(x.flags & (kHtmlImplied | kHtmlCopy));
}

// Holds the state of one walk. The counters, the stack and the lists are not reset, so an object
// serves for a single run.
class ContentModelCheck {
public:
    ContentModelCheck(const HtmlTree &tree, bool generated, ConformanceReport &report)
        : tree_(tree), generated_(generated), report_(report)
    {
    }

    void run()
    {
        // A walk in document order without recursion: a node, then its
        // children, then the nodes it is left for.
        uint32_t n = tree_.firstChild(HtmlTree::kDocument);
        while (n != HtmlTree::kNone) {
            enter(n);
            if (tree_.firstChild(n) != HtmlTree::kNone) {
                n = tree_.firstChild(n);
                continue;
            }
            // Reached at a node without children. It climbs until a node has a next sibling,
            // leaving each node on the way, so every enter gets its leave after the node's
            // children are done. Reaching the document node sets n to kNone, which ends both
            // loops.
            while (n != HtmlTree::kNone) {
                leave(n);
                if (tree_.nextSibling(n) != HtmlTree::kNone) {
                    n = tree_.nextSibling(n);
                    break;
                }
                n = tree_.parent(n);
                if (n == HtmlTree::kDocument)
                    n = HtmlTree::kNone;
            }
        }
        // References are settled after the walk because a label or input may name an id that
        // stands later in the document.
        finish();
    }

private:
    struct Ancestor {
        uint32_t node;
        int controls = 0; // a label: the labelable elements inside it
    };

    // Callers pass only nodes for which written is true, so the range from begin to end is never
    // empty.
    void add(uint32_t n, std::u16string text)
    {
        const HtmlNode &x = tree_.node(n);
        report_.add(1, x.begin, x.end - x.begin, std::move(text));
    }

    // The order matters: checkInside runs before the element is put on the stack, so an element is
    // never taken for its own ancestor. The stack and the dialog count are kept for implied and
    // copied elements too, because content inside those is still nested.
    void enter(uint32_t n)
    {
        if (!tree_.isElement(n) || tree_.node(n).ns != HtmlNamespace::Html)
            return;
        const std::u16string_view name = tree_.name(n);
        if (written(tree_, n)) {
            // emplace keeps the entry already there, so with duplicate ids the first element in
            // document order is the one found. Empty ids are left out, so an empty reference
            // matches nothing.
            if (const HtmlAttribute *id = tree_.attribute(n, u"id"); id && !id->value.empty())
                ids_.emplace(id->value, n);
            // Elements inside a dialog are passed over. The count goes up only further down, so
            // autofocus on the <dialog> element itself is judged as part of what surrounds it.
            if (hasAttribute(tree_, n, u"autofocus") && dialogs_ == 0) {
                if (sawAutofocus_)
                    add(n, u"A second element with \"autofocus\": only one element of a page (or of a "
                           u"<dialog>) may have it.");
                sawAutofocus_ = true;
            }
            checkInside(n, name);
            if (isLabel(tree_, n))
                labels_.push_back(n);
            if (tree_.node(n).tag == HtmlTag::Input && hasAttribute(tree_, n, u"list"))
                lists_.push_back(n);
            if (tree_.node(n).tag == HtmlTag::Table)
                checkTableOrder(n);
            if (tree_.node(n).tag == HtmlTag::Title && !hasText(n) && !generated_)
                add(n, u"Element <title> may not be empty: give the page a title.");
        }
        if (tree_.node(n).tag == HtmlTag::A || tree_.node(n).tag == HtmlTag::Button || isLabel(tree_, n))
            ancestors_.push_back(Ancestor{n});
        if (tree_.node(n).tag == HtmlTag::Dialog)
            ++dialogs_;
    }

    void leave(uint32_t n)
    {
        // Most nodes were never pushed, so the top of the stack is compared first. Since children
        // are left before their parent, an element that was pushed is on top again when its turn
        // comes.
        if (!ancestors_.empty() && ancestors_.back().node == n)
            ancestors_.pop_back();
        // isHtml mirrors the namespace test in enter. A foreign element was not counted there, so
        // it must not lower the count here.
        if (tree_.isHtml(n, HtmlTag::Dialog))
            --dialogs_;
    }

    // Interactive content inside <a> or <button>; a label inside a label or
    // with more than one control.
    void checkInside(uint32_t n, std::u16string_view name)
    {
        const bool interactive = isInteractive(tree_, n);
        const bool focusable = hasAttribute(tree_, n, u"tabindex");
        const bool labelable = isLabelable(tree_, n);
        // Goes from the innermost ancestor outwards and stops at the first nesting error, so one
        // element gets one such message. With an <input> in a <button> in an <a href>, only the
        // <button> is named. Stopping also means that labels further out do not count this
        // element.
        for (size_t i = ancestors_.size(); i-- > 0;) {
            Ancestor &a = ancestors_[i];
            const HtmlTag tag = tree_.node(a.node).tag;
            if ((tag == HtmlTag::A || tag == HtmlTag::Button) && (interactive || focusable)) {
                add(n, u"The element " + tagName(name) +
                           (interactive ? std::u16string() : std::u16string(u" with \"tabindex\"")) +
                           u" may not stand inside " + tagName(tree_.name(a.node)) +
                           u": interactive content may not hold interactive content.");
                break;
            }
            // The stack holds only <a>, <button> and <label>, so the tag Other is enough to know
            // the ancestor is a label.
            if (tag == HtmlTag::Other && isLabel(tree_, n)) {
                add(n, u"A <label> may not stand inside another <label>.");
                break;
            }
            // Testing for exactly 2 reports a label once: the first control makes the count 1, the
            // second makes it 2 and is reported, a third makes it 3 and is silent. The loop goes
            // on afterwards, so labels further out count the control as well.
            if (tag == HtmlTag::Other && labelable && ++a.controls == 2)
                add(n, u"The element " + tagName(name) +
                           u" is the second form control inside one <label>: a label is for one control.");
        }
    }

    // Looks at direct text children only and returns false when they hold nothing but white space
    // or when there are none.
    bool hasText(uint32_t n) const
    {
        for (uint32_t c = tree_.firstChild(n); c != HtmlTree::kNone; c = tree_.nextSibling(c))
            if (tree_.kind(c) == HtmlNodeKind::Text)
                for (char16_t ch : tree_.data(c))
                    if (!isSpace(ch))
                        return true;
        return false;
    }

    // A table's parts in their order: a caption, column groups, a head, the
    // bodies or rows, a foot.
    void checkTableOrder(uint32_t table)
    {
        // The furthest part reached so far; it never goes down. For thead, tbody, caption it runs
        // 3, 4, and the caption at 1 is reported. After a tfoot it stays 5, so each later written
        // tbody is reported. Equal numbers pass, which allows several column groups and bodies.
        int stage = 0; // 1 caption, 2 colgroup, 3 thead, 4 tbody or tr, 5 tfoot
        bool caption = false, thead = false, tfoot = false;
        for (uint32_t c = tree_.firstChild(table); c != HtmlTree::kNone; c = tree_.nextSibling(c)) {
            if (!tree_.isElement(c) || tree_.node(c).ns != HtmlNamespace::Html)
                continue;
            const HtmlTag tag = tree_.node(c).tag;
            int at = 0;
            bool twice = false;
            switch (tag) {
            // twice has to read the flag before the flag is set, or the first caption would count
            // as a second one.
            case HtmlTag::Caption: at = 1, twice = caption, caption = true; break;
            case HtmlTag::Colgroup: at = 2; break;
            case HtmlTag::Thead: at = 3, twice = thead, thead = true; break;
            case HtmlTag::Tbody:
            case HtmlTag::Tr: at = 4; break;
            case HtmlTag::Tfoot: at = 5, twice = tfoot, tfoot = true; break;
            default: continue; // scripts and templates may stand anywhere
            }
            // An implied part, such as the tbody the parser makes for a bare row, moves the stage
            // on but gets no message.
            if (!written(tree_, c)) {
                stage = std::max(stage, at);
                continue;
            }
            const std::u16string part = tagName(tree_.name(c));
            // Repetition is tested first, so a second caption after a thead gets this message
            // alone and not the one about order as well.
            if (twice)
                add(c, u"A second " + part + u" in one <table>: a table has one at most.");
            else if (at < stage)
                add(c, u"Element " + part + u" is out of place in its <table>: " +
                           (tag == HtmlTag::Caption
                                ? std::u16string(u"the caption comes first.")
                                : u"a table holds a caption, column groups, a head, bodies or rows, and a foot, in "
                                  u"that order."));
            stage = std::max(stage, at);
        }
    }

    // Returns the id attribute of the element with this id and sets target to that element. When
    // the id is unknown it returns null and leaves target alone, so callers must test the result
    // before they use target.
    const HtmlAttribute *element(std::u16string_view id, uint32_t &target) const
    {
        const auto it = ids_.find(std::u16string(id));
        if (it == ids_.end())
            return nullptr;
        target = it->second;
        return tree_.attribute(target, u"id");
    }

    void finish()
    {
        if (generated_)
            return; // ids and references may be written by the page's code
        for (uint32_t label : labels_) {
            const HtmlAttribute *forAttribute = tree_.attribute(label, u"for");
            if (!forAttribute)
                continue;
            uint32_t target = HtmlTree::kNone;
            // The test for null comes first, so isLabelable never sees kNone. An empty value has
            // no length, and the maximum with 1 keeps the reported range visible.
            if (!element(forAttribute->value, target) || !isLabelable(tree_, target))
                report_.add(1, forAttribute->valueBegin, std::max<size_t>(1, forAttribute->valueEnd - forAttribute->valueBegin),
                            u"The \"for\" attribute of <label> names \"" + forAttribute->value +
                                u"\", which is not the id of a form control (one that is not hidden).");
        }
        for (uint32_t input : lists_) {
            const HtmlAttribute *list = tree_.attribute(input, u"list");
            uint32_t target = HtmlTree::kNone;
            // Only inputs with a list attribute were collected, so list is not null. The ids come
            // from HTML elements alone, so tag and name are enough to know a <datalist>.
            if (!element(list->value, target) || tree_.node(target).tag != HtmlTag::Other ||
                tree_.name(target) != u"datalist")
                report_.add(1, list->valueBegin, std::max<size_t>(1, list->valueEnd - list->valueBegin),
                            u"The \"list\" attribute of <input> names \"" + list->value +
                                u"\", which is not the id of a <datalist>.");
        }
    }

    const HtmlTree &tree_;
    const bool generated_; // PHP blocks were blanked: text and values may be made by them
    ConformanceReport &report_;
    // Innermost last. The references checkInside takes into it hold because nothing is pushed or
    // popped during its loop.
    std::vector<Ancestor> ancestors_; // the open <a>, <button> and <label> elements
    std::unordered_map<std::u16string, uint32_t> ids_;
    std::vector<uint32_t> labels_, lists_;
    int dialogs_ = 0;
    bool sawAutofocus_ = false;
};

} // namespace

void checkContentModels(const HtmlTree &tree, bool generated, ConformanceReport &report)
{
    ContentModelCheck(tree, generated, report).run();
}

} // namespace zntengine
