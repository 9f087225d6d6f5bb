/*
 * Reads the inserter configuration, a file of nested tags, into a list of ticlass items.
 * loadInserterConfig parses the file and makes the list if there is none, readInserterTree empties
 * the list and walks the root's children, and readInserterItem turns one child into an item.
 * applyInserterItemDefaults then fills in what the attributes left out, before the item joins the
 * list. Results are 0 for success, -1 when the list cannot be allocated, -2 when the file cannot
 * be read and -3 when the root tag is absent.
 */
#include "editing/InserterConfig.h"

#include <QChar>

#include <climits>

namespace {

const char16_t *kRootName = u"znttaginserterconfiguration";

std::unique_ptr<StrStoreW> makeText(std::u16string_view text)
{
    auto s = std::make_unique<StrStoreW>();
    s->setStringAndStringLength(text.data(), int(text.size()));
    return s;
}

// A decimal read as the C library's wide string-to-long in base 10: leading
// blanks and a sign allowed, reading stops at the first non-digit, no digits
// give 0. Values beyond the int range are clamped.
long long readDecimal(std::u16string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && QChar(text[i]).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        // Holding the value at INT_MAX + 1 keeps a long run of digits from overflowing, and still
        // lets the negative limit through exactly: "-2147483648" is held at 2147483648 and negated
        // to INT_MIN, while "99999999999" ends as INT_MAX.
        if (value > INT_MAX)
            value = INT_MAX + 1LL;
    }
    value = negative ? -value : value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return value;
}

// Prefers the value already decoded. Otherwise it decodes a copy of the written one, so the
// attribute in the tree is not changed; with neither present the result is empty.
std::u16string decodedValue(const QVNodeAttributeStoreW &attribute)
{
    if (attribute.decodedValue)
        return std::u16string(attribute.decodedValue->view());
    if (!attribute.writtenValue)
        return {};
    StrStoreW copy(*attribute.writtenValue);
    if (copy.view().find(u'&') != std::u16string_view::npos)
        copy.decodeCharacterReferences(nullptr, nullptr, 1); // numeric and named references
    return std::u16string(copy.view());
}

// The comparison is exact, so case matters; an empty longName means there is no second spelling.
bool isName(const QVNodeAttributeStoreW &attribute, std::u16string_view name, std::u16string_view longName = {})
{
    return attribute.view() == name || (!longName.empty() && attribute.view() == longName);
}

// Created on first use, so extra stays null for items that set neither of the per-line texts.
ticlass::tiextraclass &extraOf(ticlass &item)
{
    if (!item.extra)
        item.extra = std::make_unique<ticlass::tiextraclass>();
    return *item.extra;
}

void removeControls(std::u16string &text)
{
    std::erase_if(text, [](char16_t c) { return c == u'\t' || c == u'\r' || c == u'\b'; });
}

} // namespace

// The order matters: the insert text is unescaped first because a missing caption is made from it,
// and the caption is settled before the hint because a missing hint is made from the caption. With
// only the insert text "a|b", the caption becomes "a|b" and the hint "ab".
void applyInserterItemDefaults(ticlass &item)
{
    if (!item.caption)
        item.caption = makeText(u"");
    if (item.insertText && item.insertText->view().find(u'\\') != std::u16string_view::npos)
        item.insertText = makeText(unescapeText(item.insertText->view()));
    if (item.extra) {
        for (StrStoreW *text : {&item.extra->prependEachLine, &item.extra->appendEachLine}) {
            if (text->view().find(u'\\') == std::u16string_view::npos)
                continue;
            std::u16string plain = unescapeText(text->view());
            text->setStringAndStringLength(plain.data(), int(plain.size()));
        }
    }
    // A separator's caption is replaced even when the file gave one, and a separator gets no
    // default hint.
    if (item.isSeparator()) {
        item.caption = makeText(u"-");
    } else if (item.caption->isEmpty()) {
        std::u16string text(item.insertTextView());
        removeControls(text);
        item.caption = makeText(text);
    }
    if (item.hintText().empty() && !item.isSeparator()) {
        std::u16string text(item.captionText());
        std::erase(text, u'|');
        item.hint = makeText(text);
    }
}

void readInserterItem(PointerArrayManagerT<ticlass> &items, const QVNodeClassW &tag)
{
    auto item = std::make_unique<ticlass>();
    const QVNodeStuff_Tag *payload = tag.tag();
    const QVNodeAttributeStoreW *image = nullptr;
    if (payload) {
        for (uint32_t i = 1; i < payload->attributes.extent(); ++i) {
            const QVNodeAttributeStoreW *attribute = payload->attributes.at(i);
            // An attribute written without a value leaves the item's default in place.
            if (!attribute || attribute->noValue)
                continue;
            const QVNodeAttributeStoreW &a = *attribute;
            if (isName(a, u"appendeachline")) {
                std::u16string v = decodedValue(a);
                extraOf(*item).appendEachLine.setStringAndStringLength(v.data(), int(v.size()));
            } else if (isName(a, u"prependeachline")) {
                std::u16string v = decodedValue(a);
                extraOf(*item).prependEachLine.setStringAndStringLength(v.data(), int(v.size()));
            } else if (isName(a, u"caption", u"ticlass::caption")) {
                item->caption = makeText(decodedValue(a));
            } else if (isName(a, u"hint", u"ticlass::hint")) {
                item->hint = makeText(decodedValue(a));
            } else if (isName(a, u"menu", u"ticlass::menu")) {
                item->menu = makeText(decodedValue(a));
            } else if (isName(a, u"submenu", u"ticlass::submenu")) {
                item->submenu = makeText(decodedValue(a));
            } else if (isName(a, u"inserttext")) {
                item->insertText = makeText(decodedValue(a));
            } else if (isName(a, u"shiftprependtext")) {
                std::u16string v = decodedValue(a);
                // An empty value resets the pointer to null instead of storing an empty text,
                // which also undoes an earlier attribute of the same name.
                if (v.empty())
                    item->shiftPrependText.reset();
                else
                    item->shiftPrependText = makeText(v);
            } else if (isName(a, u"command")) {
                item->command = int(readDecimal(decodedValue(a)));
            } else if (isName(a, u"flags")) {
                // The decimal is read as a signed int and then taken as bits, so "-1" sets all 32.
                // Bit 31 can be reached only through a negative number, since 2147483648 is
                // clamped to 2147483647.
                item->flags = uint32_t(int(readDecimal(decodedValue(a))));
                if (item->flags & ticlass::AlsoNeverUpperCase)
                    item->flags |= ticlass::NeverUpperCase;
            } else if (isName(a, u"image")) {
                image = &a;
            }
        }
    }
    // Decided after the loop, because command and image may come in either order. A written image
    // wins over the default for command 2 even when its number is not accepted: image 7 with
    // command 2 gives 0, while command 2 alone gives 3.
    if (image) {
        int number = int(readDecimal(decodedValue(*image)));
        item->image = (number == 1 || number == 2 || number == 3 || number == 21 || number == 41) ? number : 0;
    } else if (item->command == 2) {
        item->image = 3;
    }
    applyInserterItemDefaults(*item);
    // The unique_ptr lets go only after the list has taken the pointer, so an exception from
    // addPointer does not leak the item.
    items.addPointer(item.get());
    item.release();
}

// The list is emptied before the root is looked for, so a result of -3 leaves it empty. A root
// without children is a success with no items.
int readInserterTree(PointerArrayManagerT<ticlass> &items, const QVNodeClassW &tree, ErrorStoreW *errors)
{
    items.deleteAll();
    const QVNodeClassW *root = tree.findChildTag(kRootName, true);
    if (!root) {
        if (errors)
            errors->setError(kInserterRootMissing, u"can't find \"znttaginserterconfiguration\" tag");
        return -3;
    }
    if (!root->children)
        return 0;
    for (uint32_t i = 0; i < root->children->extent(); ++i) {
        const QVNodeClassW *child = root->children->at(i);
        // Only direct children that are tags named exactly "tag" become items; text between them
        // is passed over.
        if (!child || !child->isTag)
            continue;
        const StrStoreW *name = child->tagName();
        if (name && name->view() == u"tag")
            readInserterItem(items, *child);
    }
    return 0;
}

// On -2 the caller's list is left as it was, because nothing touches it until the file has been
// parsed. A list created here is stored in items at once, so the caller has it even when the
// result is -3.
int loadInserterConfig(PointerArrayManagerT<ticlass> *&items, const char16_t *path, ErrorStoreW *errors)
{
    if (errors)
        *errors = ErrorStoreW();
    QVNodeClassW tree;
    if (!path || tree.loadNodeTreeFromFile(path, 3) < 0) {
        if (errors && tree.errors && tree.errors->isSet)
            errors->addError(*tree.errors);
        return -2;
    }
    installInserterItemDeleter();
    if (!items) {
        items = new (std::nothrow) PointerArrayManagerT<ticlass>(true);
        if (!items)
            return -1;
    }
    return readInserterTree(*items, tree, errors);
}

void installInserterItemDeleter()
{
    // Once: inserter files are read on several threads at start.
    static const bool installed = [] {
        // C++ runs a local static's initializer once and makes other threads wait for it, so the
        // hook is in place for every caller on return.
        PointerArrayDeleter<ticlass>::hook = [](ticlass *item) { delete item; };
        return true;
    }();
    (void)installed;
}
