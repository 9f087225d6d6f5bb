// The element tree as the HTML standard's parsing algorithm builds it, checked
// node by node: where each element stands, text where none may stand, the
// doctype and the encoding, with the parser's own errors.
#include "HtmlConformance.h"
#include "HtmlElementTable.h"
#include "HtmlParser.h"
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
    bool foreign = false;                  // an SVG or MathML element
    bool copy = false;                     // a formatting element the parser opened again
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

bool isHeading(std::string_view name)
{
    return name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6';
}

// Walks the tree the parser built, in document order, and checks each
// element where it stands: its attributes, whether its parent may hold it,
// tables, headings, lists; then what needs all of an element's content when
// the walk leaves it. The parser's own errors are reported first.
class TreeCheck {
public:
    TreeCheck(const Source &source, std::u16string_view text, const ConformanceOptions &options, Result &result,
              const HtmlParse &parse)
        : source_(source), text_(text), options_(options), report_(source, result), parse_(parse),
          tree_(parse.tree)
    {
    }

    void run()
    {
        findFragment();
        reportHtmlParseErrors(parse_.errors, text_, options_.xmlSyntax, !fragment_, report_);
        const uint32_t root = HtmlTree::kDocument;
        uint32_t n = tree_.firstChild(root);
        while (n != HtmlTree::kNone) {
            enter(n);
            const uint32_t child = tree_.firstChild(n);
            if (child != HtmlTree::kNone) {
                n = child;
                continue;
            }
            // Leaves n, and each ancestor whose last child it was.
            while (true) {
                leave(n);
                if (tree_.nextSibling(n) != HtmlTree::kNone) {
                    n = tree_.nextSibling(n);
                    break;
                }
                n = tree_.parent(n);
                if (n == root || n == HtmlTree::kNone) {
                    n = HtmlTree::kNone;
                    break;
                }
            }
        }
    }

private:
    // A page fragment (no doctype, and no <html>, <head>, <body> or <title>
    // written) needs no doctype and no title.
    void findFragment()
    {
        for (uint32_t n = 0; n < tree_.size(); ++n) {
            const HtmlNode &x = tree_.node(n);
            if (x.kind == HtmlNodeKind::Doctype) {
                fragment_ = false; // a doctype starts a whole page
                return;
            }
            if (x.kind != HtmlNodeKind::Element || x.ns != HtmlNamespace::Html)
                continue;
            if (x.tag == HtmlTag::Title ||
                ((x.tag == HtmlTag::Html || x.tag == HtmlTag::Head || x.tag == HtmlTag::Body) &&
                 !(x.flags & kHtmlImplied))) {
                fragment_ = false;
                return;
            }
        }
    }

    // The start tag an element was written with, as the attribute checks
    // read one (offsets into the text); the same token is filled each time.
    const MarkupToken &tokenOf(uint32_t n)
    {
        const HtmlNode &x = tree_.node(n);
        MarkupToken &t = token_;
        t.attributes.clear();
        t.kind = TokenKind::StartTag;
        t.begin = x.begin;
        t.end = x.end;
        t.nameBegin = t.nameEnd = x.begin + 1;
        while (t.nameEnd < x.end && !isSpace(text_[t.nameEnd]) && text_[t.nameEnd] != u'/' && text_[t.nameEnd] != u'>')
            ++t.nameEnd;
        t.selfClosing = x.flags & kHtmlSelfClosing;
        for (const HtmlAttribute &a : tree_.attributes(n)) {
            MarkupAttribute m;
            m.nameBegin = a.nameBegin;
            m.nameEnd = a.nameEnd;
            m.valueBegin = a.valueBegin;
            m.valueEnd = a.valueEnd;
            m.quote = a.quote;
            m.hasValue = a.hasValue;
            t.attributes.push_back(m);
        }
        return t;
    }

    void enter(uint32_t n)
    {
        switch (tree_.kind(n)) {
        case HtmlNodeKind::Element: enterElement(n); break;
        case HtmlNodeKind::Text: text(n); break;
        case HtmlNodeKind::Doctype: doctype(n); break;
        case HtmlNodeKind::Document:
        case HtmlNodeKind::Comment:
        case HtmlNodeKind::TemplateContent: break;
        }
    }

    void leave(uint32_t n)
    {
        if (tree_.kind(n) != HtmlNodeKind::Element)
            return;
        Open o = std::move(stack_.back());
        stack_.pop_back();
        const HtmlNode &x = tree_.node(n);
        closed(o, x.closeBegin, x.closeEnd - x.closeBegin);
    }

    // An element leaves the tree, at the token of offset at: checks that
    // need all of its content.
    void closed(const Open &o, size_t at, size_t length)
    {
        if (o.foreign)
            return;
        if (o.name == "dl"sv && o.pendingDd && !o.suppressed)
            report_.add(1, at, length, u"<dl> ends with a <dt> that no <dd> follows.");
        if (o.name == "head"sv && !o.sawTitle && !options_.xmlSyntax && !fragment_)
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

    void enterElement(uint32_t n)
    {
        const HtmlNode &x = tree_.node(n);
        const TagNameText name = lowerAsciiName(tree_.name(n));
        if (x.ns != HtmlNamespace::Html) {
            // SVG and MathML are not checked; HTML inside them is.
            Open o;
            o.name = name;
            o.foreign = true;
            o.suppressed = true;
            stack_.push_back(std::move(o));
            return;
        }
        const HtmlElementInfo *info = findHtmlElement(name);
        const bool written = !(x.flags & (kHtmlImplied | kHtmlCopy));
        const size_t length = x.end - x.begin;
        if (!written)
            token_ = MarkupToken{};
        const MarkupToken &t = written ? tokenOf(n) : token_;
        if (written) {
            checkTagAttributes(text_, t, name, info, ids_, source_, report_, options_.xmlSyntax);
            if (info && (info->flags & kElementObsolete))
                report_.add(1, x.begin, length,
                            u"The element " + tagName(name) + u" is obsolete: " + obsoleteElementHint(name) + u".");
        }
        if (name == "title"sv && !stack_.empty() && stack_.back().name == "head"sv)
            stack_.back().sawTitle = true;
        bool suppressed = false;
        if (!info) {
            suppressed = true; // an element HTML does not define: its content is left alone
        } else if (!(x.flags & kHtmlImplied)) {
            const int parent = decidingAncestor();
            if (parent >= 0 && !mayHold(parent, *info, name, t)) {
                const Open &p = stack_[size_t(parent)];
                report_.add(1, x.begin, length,
                            u"Element " + tagName(name) + u" is not allowed as a child of " + tagName(p.name) +
                                (p.copy ? u" here (a " + tagName(p.name) +
                                              u" left open earlier goes on here, as browsers read it)."
                                        : std::u16string(u" here.")));
                suppressed = true;
            }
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
        const bool tablePart = enterTable(name, n, suppressed);
        if (isHeading(name) && written) {
            // Headings go down one level at a time: a skipped level leaves a
            // gap in the page's outline.
            const int level = name[1] - '0';
            if (lastHeadingLevel_ > 0 && level > lastHeadingLevel_ + 1) {
                const int skipped = level - lastHeadingLevel_ - 1;
                report_.add(1, x.begin, length,
                            u"The heading " + tagName(name) + u" follows <h" + number(int64_t(lastHeadingLevel_)) +
                                u"> and skips " + number(int64_t(skipped)) + (skipped == 1 ? u" level" : u" levels") +
                                u": use <h" + number(int64_t(lastHeadingLevel_ + 1)) + u"> here.");
            }
            lastHeadingLevel_ = level;
        }
        if (name == "h1"sv && written && insideSectioning())
            report_.add(2, x.begin, length,
                        u"<h1> inside <article>, <aside>, <nav> or <section>: many screen readers and other tools "
                        u"take every <h1> for a heading of the whole page; use <h2> to <h6> here.");
        if (name == "img"sv && !stack_.empty() && stack_.back().inHeading && tree_.attribute(n, u"alt") &&
            !tree_.attribute(n, u"alt")->value.empty())
            markHeadingContent();
        Open o{name, info, x.begin, written ? length : 0, suppressed};
        o.copy = x.flags & kHtmlCopy;
        o.tablePart = tablePart;
        if (name == "colgroup"sv)
            o.span = numberAttribute(n, u"span", 1);
        o.inHeading = isHeading(name) || (!stack_.empty() && stack_.back().inHeading);
        stack_.push_back(std::move(o));
    }

    // A non-negative integer attribute as HTML reads it (white space, then
    // digits; anything else after them is ignored); fallback when there is
    // none or no digits.
    size_t numberAttribute(uint32_t n, std::u16string_view name, size_t fallback) const
    {
        const HtmlAttribute *a = tree_.attribute(n, name);
        if (!a || !a->hasValue)
            return fallback;
        const std::u16string_view v = a->value;
        size_t p = 0;
        while (p < v.size() && isSpace(v[p]))
            ++p;
        if (p < v.size() && v[p] == u'+')
            ++p;
        if (p == v.size() || !isAsciiDigit(v[p]))
            return fallback;
        size_t value = 0;
        for (; p < v.size() && isAsciiDigit(v[p]); ++p)
            value = std::min<size_t>(value * 10 + size_t(v[p] - u'0'), 1u << 30);
        return value;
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
    bool enterTable(const TagNameText &name, uint32_t n, bool suppressed)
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
                tables_.addColumns(numberAttribute(n, u"span", 1), "col");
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
        if ((name == "td"sv || name == "th"sv) && (parent.name == "tr"sv || parent.name == "table"sv || rowGroup)) {
            const HtmlNode &x = tree_.node(n);
            tables_.addCell(numberAttribute(n, u"colspan", 1), numberAttribute(n, u"rowspan", 1), name, x.begin,
                            x.end - x.begin);
        }
        return false;
    }

    void text(uint32_t n)
    {
        const HtmlNode &x = tree_.node(n);
        const uint32_t first = x.closeBegin; // the first character that is not white space
        if (first == UINT32_MAX)
            return;
        if (!stack_.empty() && stack_.back().inHeading)
            markHeadingContent();
        if (stack_.empty())
            return;
        if (stack_.back().info && (stack_.back().info->flags & kElementRawText)) {
            if (stack_.back().name == "style"sv && insideAny("body") && !insideAny("head") && !options_.xmlSyntax)
                checkStyleInBody(text_, x.begin, x.end, report_);
            return;
        }
        const int parent = decidingAncestor();
        if (parent < 0)
            return;
        Open &p = stack_[size_t(parent)];
        if ((p.info->model == HtmlModel::List || p.info->model == HtmlModel::Empty) && !p.textReported) {
            report_.add(1, first, 1, u"Text is not allowed in " + tagName(p.name) + u" here.");
            p.textReported = true;
        }
    }

    void doctype(uint32_t n)
    {
        if (options_.xmlSyntax)
            return;
        const HtmlNode &x = tree_.node(n);
        const std::u16string_view body = text_.substr(x.begin, x.end - x.begin);
        const std::u16string lower = asciiLower(body);
        std::u16string flat;
        for (char16_t c : lower)
            if (!isSpace(c) || (!flat.empty() && flat.back() != u' '))
                flat.push_back(isSpace(c) ? u' ' : c);
        const size_t length = x.end - x.begin;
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
            report_.add(2, x.begin, length, u"Obsolete doctype: <!DOCTYPE html> is the doctype of HTML today.");
        else if (limited)
            report_.add(1, x.begin, length,
                        u"This doctype makes browsers use almost-standards mode: write <!DOCTYPE html>.");
        else
            report_.add(1, x.begin, length, u"This doctype makes browsers use quirks mode: write <!DOCTYPE html>.");
    }

    const Source &source_;
    std::u16string_view text_;
    const ConformanceOptions &options_;
    ConformanceReport report_;
    const HtmlParse &parse_;
    const HtmlTree &tree_;
    std::vector<Open> stack_; // the element being checked and its ancestors
    MarkupToken token_;
    HtmlTableModel tables_{report_};
    std::unordered_map<std::u16string, size_t> ids_; // each id seen, and the offset of its first one
    bool fragment_ = true; // no <html>, <head>, <body> or <title>: a piece of a page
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
// bytes that are not UTF-8 although the HTTP header or the document says (or
// HTML assumes) UTF-8.
void checkCharacters(const Source &source, std::u16string_view text, const ConformanceOptions &options,
                     ConformanceReport &report)
{
    // Code page 0 is the system's, UTF-8 here.
    const bool notUtf8 = options.codePage > 0 && options.codePage != 65001 && options.codePage != 1200 &&
                         options.codePage != 1201 && options.codePage != 12000 && options.codePage != 12001 &&
                         options.codePage != 65000;
    bool declaredOther = false;
    if (notUtf8 && !options.httpCharset.empty()) {
        // The HTTP header's charset is the page's, whatever the page says.
        declaredOther = !asciiLower(options.httpCharset).starts_with(u"utf-8");
    } else if (notUtf8) {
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

DepthReport checkHtmlConformance(const Source &source, std::u16string_view text, const ConformanceOptions &options,
                                 Result &result)
{
    HtmlParseOptions parsing;
    parsing.xmlSyntax = options.xmlSyntax;
    parsing.maxDepth = options.maxDepth;
    const HtmlParse parse = parseHtml(text, parsing);
    DepthReport depth;
    depth.maxDepth = parse.maxDepth;
    depth.exceeded = parse.depthExceeded;
    depth.offset = parse.depthExceededAt;
    for (uint32_t n = 0; n < parse.tree.size(); ++n) {
        const HtmlNode &x = parse.tree.node(n);
        if (x.kind == HtmlNodeKind::Element && x.count > depth.mostAttributes) {
            depth.mostAttributes = x.count;
            depth.mostAttributesAt = x.begin;
        }
        if (x.kind == HtmlNodeKind::Element && !(x.flags & (kHtmlCopy | kHtmlImplied))) { // tags of the text only
            depth.noteStartTag(x.count);
            for (const HtmlAttribute &a : parse.tree.attributes(n))
                depth.noteAttributeName(a.nameEnd - a.nameBegin, x.begin);
        }
    }
    for (const HtmlParseError &e : parse.errors)
        depth.droppedAttributes += e.code == HtmlError::DuplicateAttribute ? 1 : 0;
    if (depth.exceeded)
        return depth; // the caller reports that alone
    TreeCheck(source, text, options, result, parse).run();
    ConformanceReport report(source, result);
    checkContentModels(parse.tree, text != std::u16string_view(source.text()), report);
    checkCharacters(source, text, options, report);
    return depth;
}

} // namespace zntengine
