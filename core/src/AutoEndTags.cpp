/*
 * Fills a caller's list with 111 HTML element names and looks names up in it without regard to
 * case. FillAutoEndTagList empties the list and passes each name in the table to addAutoEndTag,
 * which allocates an entry and hands it to the list. FindAutoEndTag scans the list from the front
 * and returns a pointer to the list's own entry, not a copy.
 */
#include "core/AutoEndTags.h"

#include "foundation/Exception.h"

#include <QChar>

#include <new>

namespace {

constexpr const char16_t *kAutoEndTags[] = {
    u"a", u"abbr", u"acronym", u"address", u"applet", u"article", u"aside", u"audio", u"b", u"bdo", u"big",
    u"blink", u"blockquote", u"body", u"button", u"canvas", u"caption", u"center", u"cite", u"code", u"colgroup",
    u"datalist", u"dd", u"del", u"details", u"dfn", u"dir", u"div", u"dl", u"dt", u"em", u"embed", u"fieldset",
    u"figure", u"font", u"footer", u"form", u"frameset", u"h1", u"h2", u"h3", u"h4", u"h5", u"h6", u"head",
    u"header", u"hgroup", u"html", u"i", u"iframe", u"ilayer", u"ins", u"kbd", u"label", u"layer", u"legend",
    u"li", u"map", u"mark", u"marquee", u"menu", u"meter", u"nav", u"nobr", u"noembed", u"noframes", u"nolayer",
    u"noscript", u"object", u"ol", u"optgroup", u"option", u"output", u"p", u"pre", u"progress", u"q", u"rb",
    u"rbc", u"rp", u"rt", u"rtc", u"ruby", u"s", u"samp", u"script", u"section", u"select", u"small", u"span",
    u"strike", u"strong", u"style", u"sub", u"sup", u"table", u"tbody", u"td", u"textarea", u"tfoot", u"th",
    u"thead", u"time", u"title", u"tr", u"tt", u"u", u"ul", u"var", u"video", u"xmp",
};
// Adding or dropping a name means changing this count too; a mismatch stops the build.
static_assert(std::size(kAutoEndTags) == 111);

bool equalNoCase(std::u16string_view a, std::u16string_view b)
{
    // Folding works on one UTF-16 unit at a time, so "DIV" equals "div", while "h1" and "h10"
    // already differ by length.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (QChar::toCaseFolded(a[i]) != QChar::toCaseFolded(b[i]))
            return false;
    return true;
}

} // namespace

void FillAutoEndTagList(PointerArrayManagerT<etcclass> &list)
{
    list.deleteAll();
    for (const char16_t *name : kAutoEndTags)
        addAutoEndTag(list, name);
}

void addAutoEndTag(PointerArrayManagerT<etcclass> &list, const char16_t *name)
{
    etcclass *entry = new (std::nothrow) etcclass(name);
    if (!entry)
        throw EOutOfMemoryError(u"2012062500");
    // If addPointer throws, the entry has no owner yet, so it is freed here before the exception
    // goes on to the caller.
    try {
        list.addPointer(entry);
    } catch (...) {
        delete entry;
        throw;
    }
}

etcclass *FindAutoEndTag(const PointerArrayManagerT<etcclass> *list, const char16_t *name)
{
    // A string_view must not be built from a null pointer, so a null name has to return before the
    // next line.
    if (!list || !name)
        return nullptr;
    const std::u16string_view wanted(name);
    for (uint32_t i = 0; i < list->extent(); ++i) {
        etcclass *entry = list->at(i);
        if (entry && equalNoCase(entry->name.view(), wanted))
            return entry;
    }
    return nullptr;
}
