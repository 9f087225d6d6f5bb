// The element tree as a browser builds it, roughly (end tags that may be left
// out are implied, an open <p> is closed by a block, cells and rows close each
// other), checked as it grows: where each element stands, text where none may
// stand, end tags that leave elements open, the doctype and the encoding.
#include "HtmlConformance.h"
#include "HtmlElementTable.h"
#include "HtmlTableModel.h"
#include "Text.h"

#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zntengine {

using namespace std::string_view_literals;

void ConformanceReport::add(int32_t type, size_t offset, size_t length, std::u16string text)
{
    const int32_t line = source_.lineOf(offset);
    result_.add(type, line, source_.characterOf(offset), int32_t(std::max<size_t>(1, length)), std::move(text));
}

std::string lowerAsciiName(std::u16string_view name)
{
    std::string out;
    out.reserve(name.size());
    for (char16_t c : name)
        out.push_back(c < 0x80 ? char(asciiLower(c)) : '?');
    return out;
}

namespace {

std::u16string tagName(std::string_view lowerName)
{
    return u"<" + u16(lowerName) + u">";
}

// An element's name in lower case. Each tag's name is compared with many of
// HTML's names: the length first, then the bytes, all inline.
struct TagNameText : std::string {
    TagNameText() = default;
    TagNameText(std::string text) : std::string(std::move(text)) {}
    using std::string::operator=;
    bool operator==(std::string_view other) const noexcept
    {
        return size() == other.size() && std::char_traits<char>::compare(data(), other.data(), other.size()) == 0;
    }
    bool operator==(const std::string &other) const noexcept { return *this == std::string_view(other); }
};

struct Open {
    TagNameText name;
    const HtmlElementInfo *info = nullptr; // null for an element HTML does not define
    size_t begin = 0, length = 0;          // of its start tag (length 0: implied)
    bool suppressed = false;               // its content is not checked (it stands where it may not)
    bool textReported = false;
    bool pendingDd = false;                // <dl>: a <dt> waits for its <dd>
    bool sawTitle = false;                 // <head>
    bool tablePart = false;                // takes part in the innermost table's model
    bool colgroupHasCol = false;           // <colgroup>
    size_t span = 1;                       // <colgroup>
    bool inHeading = false;                // a heading or inside one
    bool headingHasContent = false;        // a heading: text or an image with a text alternative
};

std::u16string obsoleteElementHint(std::string_view name)
{
    if (name == "acronym"sv)
        return u"use <abbr> instead";
    if (name == "strike"sv)
        return u"use <del> or <s> instead";
    if (name == "applet"sv)
        return u"use <object> or <embed> instead";
    if (name == "dir"sv)
        return u"use <ul> instead";
    if (name == "listing"sv || name == "xmp"sv || name == "plaintext"sv)
        return u"use <pre> and <code> instead";
    if (name == "frame"sv || name == "frameset"sv || name == "noframes"sv)
        return u"use <iframe> or CSS instead";
    if (name == "rb"sv || name == "rtc"sv)
        return u"use <ruby> with <rt> instead";
    if (name == "image"sv)
        return u"use <img> instead";
    if (name == "isindex"sv)
        return u"use a <form> with an <input> instead";
    if (name == "bgsound"sv)
        return u"use <audio> instead";
    if (name == "noembed"sv)
        return u"use <object> instead";
    if (name == "keygen"sv || name == "menuitem"sv || name == "nextid"sv)
        return u"leave it out";
    return u"use CSS instead";
}

bool isBoundary(std::string_view name)
{
    switch (name.size()) {
    case 2: return name == "td"sv || name == "th"sv;
    case 4: return name == "html"sv;
    case 5: return name == "table"sv;
    case 6: return name == "object"sv || name == "applet"sv;
    case 7: return name == "caption"sv || name == "marquee"sv;
    case 8: return name == "template"sv;
    default: return false;
    }
}

bool isHeading(std::string_view name)
{
    return name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6';
}

class TreeCheck {
public:
    TreeCheck(const Source &source, std::u16string_view text, const ConformanceOptions &options, Result &result)
        : source_(source), text_(text), options_(options), report_(source, result)
    {
    }

    void run()
    {
        TagScanner scanner(text_);
        MarkupToken t;
        while (scanner.next(t)) {
            if (t.kind == TokenKind::StartTag || t.kind == TokenKind::EndTag) {
                // A tag's name and element are found once, for the depth too.
                const TagNameText name = nameOf(t);
                const HtmlElementInfo *info = findHtmlElement(name);
                if (options_.depth && !options_.depth->add(t, info))
                    return; // nested too deep: the caller reports that alone
                if (t.kind == TokenKind::StartTag)
                    startTag(t, name, info);
                else
                    endTag(t, name, info);
                continue;
            }
            switch (t.kind) {
            case TokenKind::StartTag:
            case TokenKind::EndTag: break;
            case TokenKind::Text: textRun(t); break;
            case TokenKind::Declaration: declaration(t); break;
            case TokenKind::ProcessingInstruction: processingInstruction(t); break;
            case TokenKind::Comment:
            case TokenKind::CData: break;
            }
        }
        finish();
    }

private:
    // The name of a start or end tag in lower case.
    TagNameText nameOf(const MarkupToken &t) const
    {
        return lowerAsciiName(text_.substr(t.nameBegin, t.nameEnd - t.nameBegin));
    }

    bool needsEndTag(const Open &o) const
    {
        return o.length > 0 && !(o.info && (o.info->flags & (kElementOptionalEnd | kElementVoid)));
    }

    // Index of the innermost open element of that name, searching no further
    // than a scope boundary (or one of stops); -1 when there is none.
    int findOpen(std::string_view name, std::initializer_list<std::string_view> stops = {}) const
    {
        for (int i = int(stack_.size()) - 1; i >= 0; --i) {
            const TagNameText &n = stack_[size_t(i)].name;
            if (n == name)
                return i;
            if (isBoundary(n))
                return -1;
            for (std::string_view s : stops)
                if (n == s)
                    return -1;
        }
        return -1;
    }

    // The end tag of a table, row group or row closes an open cell first, as
    // a browser does: the search goes past cells, up to the innermost table.
    int findOpenInTable(std::string_view name) const
    {
        for (int i = int(stack_.size()) - 1; i >= 0; --i) {
            const TagNameText &n = stack_[size_t(i)].name;
            if (n == name)
                return i;
            if (n == "table"sv || n == "template"sv || n == "html"sv)
                return -1;
        }
        return -1;
    }

    void reportUnclosed(const Open &o)
    {
        report_.add(1, o.begin, o.length, u"Element " + tagName(o.name) + u" is never closed.");
    }

    // Closes the elements above index (and, with inclusive, the one at it).
    // Elements that needed an end tag are reported: once at the token that
    // closed them (with what describe() says closed them, if anything), and
    // each at its start tag.
    template <typename Describe>
    void popTo(int index, bool inclusive, size_t at, size_t length, const Describe &describe)
    {
        bool reported = false;
        while (int(stack_.size()) > index + (inclusive ? 0 : 1)) {
            Open o = std::move(stack_.back());
            stack_.pop_back();
            if (int(stack_.size()) == index && inclusive) {
                closed(o, at, length);
                break;
            }
            if (needsEndTag(o)) {
                if (!reported) {
                    const std::u16string what = describe();
                    if (!what.empty())
                        report_.add(1, at, length, what + u" while " + tagName(o.name) + u" was still open.");
                }
                reported = true;
                reportUnclosed(o);
            }
            closed(o, at, length);
        }
    }

    // An element leaves the tree, at the token of offset at: checks that
    // need all of its content.
    void closed(const Open &o, size_t at, size_t length)
    {
        if (o.name == "dl"sv && o.pendingDd && !o.suppressed)
            report_.add(1, at, length, u"<dl> ends with a <dt> that no <dd> follows.");
        if (o.name == "head"sv && !o.sawTitle && !options_.xmlSyntax)
            report_.add(1, at, length, u"<head> has no <title>: every document needs one.");
        if (isHeading(o.name) && o.length > 0 && !o.headingHasContent && !o.suppressed)
            report_.add(2, at, length, u"Empty heading " + tagName(o.name) + u": give it text.");
        if (o.tablePart) {
            if (o.name == "table"sv)
                tables_.endTable(at, length);
            else if (o.name == "tr"sv)
                tables_.endRow(at, length);
            else if (o.name == "colgroup"sv) {
                if (!o.colgroupHasCol)
                    tables_.addColumns(o.span, "colgroup");
            } else
                tables_.endRowGroup(at, length);
        }
    }
    void closed(const Open &o) { closed(o, lastOffset_, 1); }

    const Open *top() const { return stack_.empty() ? nullptr : &stack_.back(); }
    bool topIs(std::string_view name) const { return !stack_.empty() && stack_.back().name == name; }

    void pushImplied(std::string_view name)
    {
        Open o;
        o.name = std::string(name);
        o.info = findHtmlElement(name);
        o.begin = lastOffset_;
        stack_.push_back(std::move(o));
        if (name == "body"sv)
            bodySeen_ = true;
        if (name == "head"sv)
            headSeen_ = true;
    }

    // Opens <html>, <head> and <body> where a browser would imply them for
    // content of this kind (metadata goes into the head until the body).
    void implyStructure(bool metadata)
    {
        if (stack_.empty())
            pushImplied("html");
        if (stack_.size() == 1 && stack_[0].name == "html"sv) {
            if (metadata && !bodySeen_ && !headSeen_)
                pushImplied("head");
            else if (!metadata || bodySeen_) {
                if (!bodySeen_)
                    pushImplied("body");
            }
        }
        if (!metadata && topIs("head")) {
            const Open head = stack_.back();
            stack_.pop_back();
            closed(head);
            if (!bodySeen_)
                pushImplied("body");
        }
    }

    // The closest ancestor whose content model decides what it may hold.
    int decidingAncestor() const
    {
        for (int i = int(stack_.size()) - 1; i >= 0; --i) {
            const Open &o = stack_[size_t(i)];
            if (!o.info || o.suppressed)
                return -1;
            if (o.info->model != HtmlModel::Transparent)
                return i;
        }
        return -1;
    }

    bool insideAny(std::string_view name) const
    {
        for (const Open &o : stack_)
            if (o.name == name)
                return true;
        return false;
    }

    bool bodyOkLink(const MarkupToken &t) const
    {
        for (const MarkupAttribute &a : t.attributes) {
            const std::u16string_view n = text_.substr(a.nameBegin, a.nameEnd - a.nameBegin);
            if (equalsIgnoreCase(n, "itemprop"))
                return true;
            if (equalsIgnoreCase(n, "rel")) {
                const std::u16string rel = asciiLower(text_.substr(a.valueBegin, a.valueEnd - a.valueBegin));
                for (std::u16string_view ok : {u"stylesheet", u"preload", u"prefetch", u"preconnect",
                                               u"dns-prefetch", u"modulepreload", u"pingback"})
                    if (rel.find(ok) != std::u16string::npos)
                        return true;
            }
        }
        return false;
    }

    bool hasAttribute(const MarkupToken &t, std::string_view name) const
    {
        for (const MarkupAttribute &a : t.attributes)
            if (equalsIgnoreCase(text_.substr(a.nameBegin, a.nameEnd - a.nameBegin), name))
                return true;
        return false;
    }

    // Whether the parent may hold the child; false gives an error.
    bool mayHold(int parentIndex, const HtmlElementInfo &child, const TagNameText &name, const MarkupToken &t) const
    {
        const Open &parent = stack_[size_t(parentIndex)];
        const HtmlElementInfo &p = *parent.info;
        if (child.flags & kCategoryScriptSupporting)
            return true;
        if ((name == "dt"sv || name == "dd"sv) && parent.name == "div"sv && parentIndex > 0 &&
            stack_[size_t(parentIndex - 1)].name == "dl"sv)
            return true;
        if (name == "area"sv && insideAny("map"))
            return true;
        // Media sources and tracks sit straight in their <video> or <audio>,
        // parameters in their <object>: these are transparent otherwise.
        const TagNameText &direct = stack_.back().name;
        if (((name == "source"sv || name == "track"sv) && (direct == "video"sv || direct == "audio"sv)) ||
            (name == "param"sv && direct == "object"sv))
            return true;
        const bool inBody = (p.model == HtmlModel::Flow || p.model == HtmlModel::Phrasing ||
                             p.model == HtmlModel::FlowPlus || p.model == HtmlModel::PhrasingPlus);
        if (inBody && ((name == "link"sv && bodyOkLink(t)) || (name == "meta"sv && (hasAttribute(t, "itemprop") || hasAttribute(t, "property")))))
            return true;
        switch (p.model) {
        case HtmlModel::Any:
        case HtmlModel::Transparent: return true;
        case HtmlModel::Flow: return child.flags & kCategoryFlow;
        case HtmlModel::Phrasing: return child.flags & kCategoryPhrasing;
        case HtmlModel::FlowPlus: return (child.flags & kCategoryFlow) || listHolds(p.children, name);
        case HtmlModel::PhrasingPlus: return (child.flags & kCategoryPhrasing) || listHolds(p.children, name);
        case HtmlModel::List: return listHolds(p.children, name);
        case HtmlModel::Empty:
        case HtmlModel::Text: return false;
        }
        return true;
    }

    // End tags that a start tag implies, as a browser closes them.
    void implyEndTags(const TagNameText &name, const HtmlElementInfo *info, const MarkupToken &t)
    {
        const size_t at = t.begin, length = t.end - t.begin;
        auto closeTo = [&](int index, std::u16string_view closedName) {
            if (index >= 0)
                popTo(index, true, at, length, [&] {
                    return u"End tag </" + std::u16string(closedName) + u"> implied by " + tagName(name);
                });
        };
        if (info && (info->flags & kElementClosesP)) {
            const int p = findOpen("p", {"button"});
            closeTo(p, u"p");
        }
        if (name == "li"sv) {
            for (int i = int(stack_.size()) - 1; i >= 0; --i) {
                const TagNameText &n = stack_[size_t(i)].name;
                if (n == "li"sv) {
                    closeTo(i, u"li");
                    break;
                }
                if (n == "ul"sv || n == "ol"sv || n == "menu"sv || isBoundary(n))
                    break;
            }
        } else if (name == "dt"sv || name == "dd"sv) {
            for (int i = int(stack_.size()) - 1; i >= 0; --i) {
                const TagNameText &n = stack_[size_t(i)].name;
                if (n == "dt"sv || n == "dd"sv) {
                    closeTo(i, u16(n));
                    break;
                }
                if (n == "dl"sv || isBoundary(n))
                    break;
            }
        } else if (name == "option"sv) {
            if (topIs("option"))
                closeTo(int(stack_.size()) - 1, u"option");
        } else if (name == "optgroup"sv) {
            if (topIs("option"))
                closeTo(int(stack_.size()) - 1, u"option");
            if (topIs("optgroup"))
                closeTo(int(stack_.size()) - 1, u"optgroup");
        } else if (name == "tr"sv || name == "td"sv || name == "th"sv || name == "thead"sv || name == "tbody"sv ||
                   name == "tfoot"sv || name == "caption"sv || name == "colgroup"sv) {
            // Close what the table context closes, up to the table (or the
            // row, for a cell): a new row closes the open cell and row, a
            // new row group those and the open row group.
            const bool cell = name == "td"sv || name == "th"sv;
            int target = -1;
            for (int i = int(stack_.size()) - 1; i >= 0; --i) {
                const TagNameText &n = stack_[size_t(i)].name;
                if (n == "table"sv || (cell && n == "tr"sv) || n == "template"sv || n == "html"sv)
                    break;
                const bool closes = n == "td"sv || n == "th"sv || n == "caption"sv || n == "colgroup"sv ||
                                    (!cell && n == "tr"sv) ||
                                    (!cell && name != "tr"sv && (n == "thead"sv || n == "tbody"sv || n == "tfoot"sv));
                if (closes)
                    target = i;
            }
            if (target >= 0)
                closeTo(target, u16(stack_[size_t(target)].name));
        } else if (name == "rt"sv || name == "rp"sv) {
            if (topIs("rt") || topIs("rp") || topIs("rb"))
                closeTo(int(stack_.size()) - 1, u16(stack_.back().name));
        } else if (isHeading(name) && !stack_.empty() && isHeading(stack_.back().name)) {
            report_.add(1, at, length, u"Heading " + tagName(name) + u" inside heading " +
                                           tagName(stack_.back().name) + u": close the first heading first.");
            const Open h = stack_.back();
            stack_.pop_back();
            closed(h);
        } else if (name == "a"sv || name == "button"sv || name == "nobr"sv) {
            const int open = findOpen(name);
            if (open >= 0) {
                report_.add(1, at, length,
                            u"Start tag " + tagName(name) + u" while another " + tagName(name) +
                                u" is still open: close the first one before.");
                popTo(open, true, at, length, [] { return std::u16string(); });
            }
        }
    }

    void startTag(const MarkupToken &t, const TagNameText &name, const HtmlElementInfo *info)
    {
        lastOffset_ = t.begin;
        if (foreign_.second > 0) {
            if (name == foreign_.first && !t.selfClosing)
                ++foreign_.second;
            return;
        }
        if (!firstStartTag_)
            firstStartTag_ = t.begin + 1;
        if (name == "html"sv || name == "head"sv || name == "body"sv || name == "title"sv)
            fragment_ = false;
        const size_t length = t.end - t.begin;
        std::unordered_map<std::u16string, size_t> &ids = ids_;
        checkTagAttributes(text_, t, name, info, ids, source_, report_, options_.xmlSyntax);
        if (info && (info->flags & kElementObsolete))
            report_.add(1, t.begin, length,
                        u"The element " + tagName(name) + u" is obsolete: " + obsoleteElementHint(name) + u".");
        if (t.selfClosing && !options_.xmlSyntax && info && !(info->flags & (kElementVoid | kElementForeign)))
            report_.add(1, t.begin, length,
                        u"Self-closing syntax (\"/>\") on " + tagName(name) +
                            u", which is not a void element: the slash is ignored and the element stays open.");
        if (info && (info->flags & kElementForeign)) {
            if (!(t.selfClosing))
                foreign_ = {name, 1};
            implyStructure(false);
            return;
        }
        // The document's frame.
        if (name == "html"sv) {
            if (!stack_.empty())
                report_.add(1, t.begin, length, u"Stray start tag <html>: the document has one already.");
            else
                stack_.push_back(Open{name, info, t.begin, length});
            return;
        }
        if (name == "head"sv) {
            if (stack_.empty())
                pushImplied("html");
            if (headSeen_ || bodySeen_ || stack_.size() != 1)
                report_.add(1, t.begin, length, u"Stray start tag <head>: it belongs before the body, once.");
            else {
                stack_.push_back(Open{name, info, t.begin, length});
                headSeen_ = true;
            }
            return;
        }
        if (name == "body"sv) {
            if (stack_.empty())
                pushImplied("html");
            if (topIs("head")) {
                const Open head = stack_.back();
                stack_.pop_back();
                closed(head);
            }
            if (bodySeen_)
                report_.add(1, t.begin, length, u"Start tag <body> while the body is already open.");
            else {
                stack_.push_back(Open{name, info, t.begin, length});
                bodySeen_ = true;
            }
            return;
        }
        const bool metadata = info && (info->flags & kCategoryMetadata) && !(info->flags & kCategoryFlow);
        const bool headContent = metadata || name == "script"sv || name == "noscript"sv || name == "template"sv;
        implyStructure(headContent && !bodySeen_ ? true : false);
        if (name == "title"sv && topIs("head"))
            stack_.back().sawTitle = true;
        implyEndTags(name, info, t);
        if (name == "form"sv && findOpen("form") >= 0) {
            report_.add(1, t.begin, length, u"A <form> inside another <form>: forms cannot be nested.");
            return;
        }
        bool suppressed = false;
        if (info) {
            const int parent = decidingAncestor();
            if (parent >= 0 && !mayHold(parent, *info, name, t)) {
                report_.add(1, t.begin, length,
                            u"Element " + tagName(name) + u" is not allowed as a child of " +
                                tagName(stack_[size_t(parent)].name) + u" here.");
                suppressed = true;
            }
        } else {
            suppressed = true; // an element HTML does not define: its content is left alone
        }
        if (!stack_.empty()) {
            Open &parent = stack_.back();
            if (parent.name == "dl"sv && name == "dt"sv)
                parent.pendingDd = true;
            if (parent.name == "dl"sv && name == "dd"sv)
                parent.pendingDd = false;
            if ((name == "dt"sv || name == "dd"sv) && parent.name == "div"sv && stack_.size() >= 2 &&
                stack_[stack_.size() - 2].name == "dl"sv)
                stack_[stack_.size() - 2].pendingDd = name == "dt"sv;
        }
        const bool tablePart = enterTable(name, t, suppressed);
        if (isHeading(name)) {
            // Headings go down one level at a time: a skipped level leaves a
            // gap in the page's outline.
            const int level = name[1] - '0';
            if (lastHeadingLevel_ > 0 && level > lastHeadingLevel_ + 1) {
                const int skipped = level - lastHeadingLevel_ - 1;
                report_.add(1, t.begin, length,
                            u"The heading " + tagName(name) + u" follows <h" + number(int64_t(lastHeadingLevel_)) +
                                u"> and skips " + number(int64_t(skipped)) + (skipped == 1 ? u" level" : u" levels") +
                                u": use <h" + number(int64_t(lastHeadingLevel_ + 1)) + u"> here.");
            }
            lastHeadingLevel_ = level;
        }
        if (name == "h1"sv && insideSectioning())
            report_.add(2, t.begin, length,
                        u"<h1> inside <article>, <aside>, <nav> or <section>: many screen readers and other tools "
                        u"take every <h1> for a heading of the whole page; use <h2> to <h6> here.");
        if (info && (info->flags & kElementVoid)) {
            if (name == "img"sv && !stack_.empty() && stack_.back().inHeading && hasNonEmptyAttribute(t, "alt"))
                markHeadingContent();
            return;
        }
        if (t.selfClosing && options_.xmlSyntax)
            return;
        Open o{name, info, t.begin, length, suppressed};
        o.tablePart = tablePart;
        if (name == "colgroup"sv)
            o.span = numberAttribute(t, "span", 1);
        o.inHeading = isHeading(name) || (!stack_.empty() && stack_.back().inHeading);
        stack_.push_back(std::move(o));
    }

    // A non-negative integer attribute as HTML reads it (white space, then
    // digits; anything else after them is ignored); fallback when there is
    // none or no digits.
    size_t numberAttribute(const MarkupToken &t, std::string_view name, size_t fallback) const
    {
        for (const MarkupAttribute &a : t.attributes) {
            if (!a.hasValue || !equalsIgnoreCase(text_.substr(a.nameBegin, a.nameEnd - a.nameBegin), name))
                continue;
            size_t p = a.valueBegin;
            while (p < a.valueEnd && isSpace(text_[p]))
                ++p;
            if (p < a.valueEnd && text_[p] == u'+')
                ++p;
            if (p == a.valueEnd || !isAsciiDigit(text_[p]))
                return fallback;
            size_t value = 0;
            for (; p < a.valueEnd && isAsciiDigit(text_[p]); ++p)
                value = std::min<size_t>(value * 10 + size_t(text_[p] - u'0'), 1u << 30);
            return value;
        }
        return fallback;
    }

    bool hasNonEmptyAttribute(const MarkupToken &t, std::string_view name) const
    {
        for (const MarkupAttribute &a : t.attributes)
            if (a.hasValue && a.valueEnd > a.valueBegin &&
                equalsIgnoreCase(text_.substr(a.nameBegin, a.nameEnd - a.nameBegin), name))
                return true;
        return false;
    }

    bool insideSectioning() const
    {
        for (const Open &o : stack_)
            if (o.name == "article"sv || o.name == "aside"sv || o.name == "nav"sv || o.name == "section"sv)
                return true;
        return false;
    }

    // The innermost open heading has content.
    void markHeadingContent()
    {
        for (size_t i = stack_.size(); i-- > 0 && stack_[i].inHeading;)
            if (isHeading(stack_[i].name)) {
                stack_[i].headingHasContent = true;
                return;
            }
    }

    // Tells the table model about an element of a table; true when the
    // element itself takes part in it (its end matters too).
    bool enterTable(const TagNameText &name, const MarkupToken &t, bool suppressed)
    {
        if (suppressed)
            return false;
        if (name == "table"sv) {
            tables_.startTable();
            return true;
        }
        if (!tables_.inTable() || stack_.empty() || !stack_.back().tablePart)
            return false;
        Open &parent = stack_.back();
        const bool rowGroup = parent.name == "thead"sv || parent.name == "tbody"sv || parent.name == "tfoot"sv;
        if (name == "col"sv) {
            if (parent.name == "table"sv || parent.name == "colgroup"sv) {
                tables_.addColumns(numberAttribute(t, "span", 1), "col");
                parent.colgroupHasCol = true;
            }
            return false;
        }
        if (name == "colgroup"sv)
            return parent.name == "table"sv;
        if (name == "thead"sv || name == "tbody"sv || name == "tfoot"sv) {
            if (parent.name != "table"sv)
                return false;
            tables_.startRowGroup(name);
            return true;
        }
        if (name == "tr"sv) {
            if (parent.name != "table"sv && !rowGroup)
                return false;
            tables_.startRow();
            return true;
        }
        if ((name == "td"sv || name == "th"sv) && (parent.name == "tr"sv || parent.name == "table"sv || rowGroup))
            tables_.addCell(numberAttribute(t, "colspan", 1), numberAttribute(t, "rowspan", 1), name, t.begin,
                            t.end - t.begin);
        return false;
    }

    void endTag(const MarkupToken &t, const TagNameText &name, const HtmlElementInfo *info)
    {
        lastOffset_ = t.begin;
        const size_t length = t.end - t.begin;
        if (foreign_.second > 0) {
            if (name == foreign_.first)
                --foreign_.second;
            return;
        }
        if (name == "html"sv || name == "body"sv) {
            const int body = findOpen("body");
            if (body >= 0)
                popTo(body, false, t.begin, length, [&] { return u"End tag </" + u16(name) + u">"; });
            else if (name == "body"sv && !bodySeen_)
                report_.add(1, t.begin, length, u"Stray end tag </body>: no body is open.");
            return;
        }
        const bool tablePart = name == "table"sv || name == "tbody"sv || name == "thead"sv || name == "tfoot"sv ||
                               name == "tr"sv;
        const int open =
            tablePart ? findOpenInTable(name)
                      : findOpen(name, name == "li"sv                      ? std::initializer_list<std::string_view>{"ul", "ol", "menu"}
                                       : (name == "dd"sv || name == "dt"sv) ? std::initializer_list<std::string_view>{"dl"}
                                                                          : std::initializer_list<std::string_view>{});
        if (open < 0) {
            if (name == "p"sv)
                report_.add(1, t.begin, length, u"End tag </p> while no <p> is open (an empty paragraph is made).");
            else if (info && !(info->flags & kElementForeign))
                report_.add(1, t.begin, length, u"Stray end tag </" + u16(name) + u">: no such element is open.");
            return;
        }
        popTo(open, true, t.begin, length, [&] { return u"End tag </" + u16(name) + u">"; });
    }

    void textRun(const MarkupToken &t)
    {
        if (t.end > t.begin && text_.substr(t.begin, t.end - t.begin).find(u"&#") != std::u16string_view::npos)
            checkCharacterReferences(text_, t.begin, t.end, report_);
        if (foreign_.second > 0)
            return;
        size_t first = t.begin;
        while (first < t.end && isSpace(text_[first]))
            ++first;
        if (first == t.end)
            return;
        lastOffset_ = first;
        if (!stack_.empty() && stack_.back().inHeading)
            markHeadingContent();
        if (!stack_.empty() && stack_.back().info && (stack_.back().info->flags & kElementRawText)) {
            if (stack_.back().name == "style"sv && bodySeen_ && !insideAny("head") && !options_.xmlSyntax)
                checkStyleInBody(text_, t.begin, t.end, report_);
            return;
        }
        implyStructure(false);
        const int parent = decidingAncestor();
        if (parent < 0)
            return;
        Open &p = stack_[size_t(parent)];
        if ((p.info->model == HtmlModel::List || p.info->model == HtmlModel::Empty) && !p.textReported) {
            report_.add(1, first, 1, u"Text is not allowed in " + tagName(p.name) + u" here.");
            p.textReported = true;
        }
    }

    void declaration(const MarkupToken &t)
    {
        const std::u16string_view body = text_.substr(t.begin, t.end - t.begin);
        if (!startsWithIgnoreCase(body, "<!doctype"))
            return;
        sawDoctype_ = true;
        if (options_.xmlSyntax || firstStartTag_)
            return;
        const std::u16string lower = asciiLower(body);
        std::u16string flat;
        for (char16_t c : lower)
            if (!isSpace(c) || (!flat.empty() && flat.back() != u' '))
                flat.push_back(isSpace(c) ? u' ' : c);
        const size_t length = t.end - t.begin;
        if (flat == u"<!doctype html>" || flat == u"<!doctype html >" ||
            flat.find(u"about:legacy-compat") != std::u16string::npos)
            return;
        const bool hasSystem = flat.find(u"http://") != std::u16string::npos;
        const bool strict = flat.find(u"\"-//w3c//dtd html 4.01//en\"") != std::u16string::npos ||
                            flat.find(u"\"-//w3c//dtd html 4.0//en\"") != std::u16string::npos ||
                            flat.find(u"\"-//w3c//dtd xhtml 1.0 strict//en\"") != std::u16string::npos ||
                            flat.find(u"\"-//w3c//dtd xhtml 1.1//en\"") != std::u16string::npos;
        const bool limited = flat.find(u"-//w3c//dtd xhtml 1.0 transitional//en") != std::u16string::npos ||
                             flat.find(u"-//w3c//dtd xhtml 1.0 frameset//en") != std::u16string::npos ||
                             (hasSystem && (flat.find(u"-//w3c//dtd html 4.01 transitional//en") != std::u16string::npos ||
                                            flat.find(u"-//w3c//dtd html 4.01 frameset//en") != std::u16string::npos));
        if (strict)
            report_.add(2, t.begin, length, u"Obsolete doctype: <!DOCTYPE html> is the doctype of HTML today.");
        else if (limited)
            report_.add(1, t.begin, length,
                        u"This doctype makes browsers use almost-standards mode: write <!DOCTYPE html>.");
        else
            report_.add(1, t.begin, length, u"This doctype makes browsers use quirks mode: write <!DOCTYPE html>.");
    }

    void processingInstruction(const MarkupToken &t)
    {
        if (options_.xmlSyntax)
            return;
        report_.add(1, t.begin, std::min<size_t>(t.end - t.begin, 5),
                    u"\"<?\" starts a processing instruction, which HTML does not have (an XML declaration has no "
                    u"place in an HTML document).");
    }

    void finish()
    {
        lastOffset_ = text_.size();
        for (size_t i = stack_.size(); i-- > 0;) {
            if (needsEndTag(stack_[i]) && stack_[i].name != "html"sv && stack_[i].name != "body"sv)
                reportUnclosed(stack_[i]);
            closed(stack_[i]);
        }
        stack_.clear();
        if (!sawDoctype_ && !fragment_ && !options_.xmlSyntax && firstStartTag_)
            report_.add(1, firstStartTag_ - 1, 1,
                        u"No doctype before the first tag: start the document with <!DOCTYPE html>.");
    }

    const Source &source_;
    std::u16string_view text_;
    const ConformanceOptions &options_;
    ConformanceReport report_;
    std::vector<Open> stack_;
    HtmlTableModel tables_{report_};
    std::unordered_map<std::u16string, size_t> ids_; // each id seen, and the offset of its first one
    std::pair<std::string, int> foreign_{{}, 0}; // <svg> or <math> being skipped, and its depth
    size_t lastOffset_ = 0;
    size_t firstStartTag_ = 0; // offset + 1 of the first start tag
    bool sawDoctype_ = false;
    bool fragment_ = true; // no <html>, <head>, <body> or <title>: a piece of a page
    bool headSeen_ = false, bodySeen_ = false;
    int lastHeadingLevel_ = 0; // of the last heading, 1 to 6; 0 before the first
};

// The offset of the first character at or after i that is not printable
// ASCII (U+0020 to U+007E); text.size() when there is none. Eight at a time
// where the processor compares eight at once.
size_t skipPrintableAscii(std::u16string_view text, size_t i)
{
    const size_t n = text.size();
#if defined(__SSE2__)
    // c - 0x20 below 0x5F, as unsigned 16-bit numbers; SSE2 compares signed
    // ones, so both sides are moved by 0x8000.
    const __m128i shift = _mm_set1_epi16(short(0x8000 - 0x20));
    const __m128i limit = _mm_set1_epi16(short(0x8000 + 0x5E));
    for (; i + 8 <= n; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text.data() + i));
        const __m128i outside = _mm_cmpgt_epi16(_mm_add_epi16(units, shift), limit);
        if (_mm_movemask_epi8(outside) != 0)
            break;
    }
#endif
    while (i < n && text[i] >= 0x20 && text[i] < 0x7F)
        ++i;
    return i;
}

std::u16string hex4(char16_t c)
{
    const char16_t *digits = u"0123456789ABCDEF";
    std::u16string hex;
    for (int shift = 12; shift >= 0; shift -= 4)
        hex.push_back(digits[(c >> shift) & 0xF]);
    return hex;
}

// Characters no document may hold, and lines whose characters were read from
// bytes that are not UTF-8 although the document says (or HTML assumes) UTF-8.
void checkCharacters(const Source &source, std::u16string_view text, const ConformanceOptions &options,
                     ConformanceReport &report)
{
    // Code page 0 is the system's, UTF-8 here.
    const bool notUtf8 = options.codePage > 0 && options.codePage != 65001 && options.codePage != 1200 &&
                         options.codePage != 1201 && options.codePage != 12000 && options.codePage != 12001 &&
                         options.codePage != 65000;
    bool declaredOther = false;
    if (notUtf8) {
        const std::u16string head = asciiLower(text.substr(0, 4096));
        const size_t at = head.find(u"charset=");
        if (at != std::u16string::npos) {
            size_t p = at + 8;
            while (p < head.size() && (head[p] == u'"' || head[p] == u'\''))
                ++p;
            declaredOther = !std::u16string_view(head).substr(p).starts_with(u"utf-8");
        }
    }
    int32_t lastFlaggedLine = 0;
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        i = skipPrintableAscii(text, i);
        if (i >= n)
            break;
        const char16_t c = text[i];
        if (c < 0x20 ? (c != u'\t' && c != u'\n' && c != u'\f' && c != u'\r') : (c >= 0x7F && c <= 0x9F)) {
            report.add(1, i, 1, u"Forbidden control character U+" + hex4(c) + u" in the text.");
            continue;
        }
        if (notUtf8 && !declaredOther && c >= 0x80) {
            const int32_t line = source.lineOf(i);
            if (line != lastFlaggedLine) {
                lastFlaggedLine = line;
                report.add(1, i, 1,
                           u"This character was read from bytes that are not UTF-8, though the document is taken "
                           u"as UTF-8: save it as UTF-8.");
            }
        }
    }
}

} // namespace

void checkHtmlConformance(const Source &source, std::u16string_view text, const ConformanceOptions &options,
                          Result &result)
{
    TreeCheck(source, text, options, result).run();
    if (options.depth && options.depth->report().exceeded)
        return;
    ConformanceReport report(source, result);
    checkCharacters(source, text, options, report);
}

} // namespace zntengine
