/*
 * Keeps an ordered list of texts, each with an optional list of integers, and moves it to and from
 * split text, Qt string lists and the registry. Splitting and Qt lists add through addStringEx2,
 * whose flag bits pick position, trimming, duplicate handling and the limit maxCount; loading from
 * the registry adds items directly. A slot may be null, so loops over the list test for that. For
 * the registry, storedText and fromStoredText turn an item into one string and back, with its
 * values in front between "::" marks.
 */
#include "foundation/StringArrayStoreW.h"

#include "foundation/QVRegistryExW.h"
#include "foundation/TextUnits.h"

#include <charconv>
#include <climits>
#include <string_view>

namespace {

constexpr int kLoadBufferUnits = 1024;

std::u16string_view viewOf(const StrStoreW &text)
{
    return {text.text(), text.length};
}

bool equalUnits(std::u16string_view a, std::u16string_view b, bool withCase)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (withCase ? a[i] != b[i] : toLowerUnit(a[i]) != toLowerUnit(b[i]))
            return false;
    }
    return true;
}

// Whether needle occurs inside haystack.
bool occursIn(std::u16string_view needle, std::u16string_view haystack, bool withCase)
{
    if (needle.size() > haystack.size())
        return false;
    // An empty needle matches at position 0, even in an empty haystack.
    for (size_t at = 0; at + needle.size() <= haystack.size(); ++at) {
        if (equalUnits(needle, haystack.substr(at, needle.size()), withCase))
            return true;
    }
    return false;
}

// The first limit units of both (stopping at a NUL), or the whole texts when
// limit is not positive.
bool sameForInsertion(const StrStoreW &a, const StrStoreW &b, int limit, bool withCase)
{
    if (limit > 0)
        return (withCase ? compareUnitsN(a.text(), b.text(), size_t(limit))
                         : compareNoCaseN(a.text(), b.text(), size_t(limit)))
               == 0;
    return (withCase ? compareUnits(a.text(), b.text()) : compareNoCase(a.text(), b.text())) == 0;
}

int firstParenthesis(const StrStoreW &text)
{
    const auto at = viewOf(text).find(u'(');
    return at == std::u16string_view::npos ? -1 : int(at);
}

void trimText(StrStoreW &text)
{
    const std::u16string_view all = viewOf(text);
    size_t first = 0;
    size_t last = all.size();
    while (first < last && isSpaceUnit(all[first]))
        ++first;
    while (last > first && isSpaceUnit(all[last - 1]))
        --last;
    if (first == 0 && last == all.size())
        return;
    const std::u16string kept(all.substr(first, last - first));
    text.setStringAndStringLength(kept.c_str(), int(kept.size()));
}

void appendNumber(StrStoreW &out, int value)
{
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    for (const char *p = digits; p != end; ++p)
        out.appendChar(char16_t(*p));
}

// Reads a decimal number (leading white space, optional sign, digits) at
// *p; false when there are no digits or it does not fit in 32 bits.
bool readNumber(const char16_t *&p, int &value)
{
    while (isSpaceUnit(*p))
        ++p;
    bool negative = false;
    if (*p == u'-' || *p == u'+')
        negative = *p++ == u'-';
    if (*p < u'0' || *p > u'9')
        return false;
    long long magnitude = 0;
    while (*p >= u'0' && *p <= u'9') {
        magnitude = magnitude * 10 + (*p++ - u'0');
        // 2147483648 may pass here because with a minus sign it is the lowest int; without the
        // sign the test after the loop refuses it. Testing at each digit also keeps magnitude from
        // overflowing.
        if (magnitude > 2147483648LL)
            return false;
    }
    magnitude = negative ? -magnitude : magnitude;
    if (magnitude > INT_MAX)
        return false;
    value = int(magnitude);
    return true;
}

bool startsWithMark(const char16_t *p)
{
    // The second unit is read after the first has proved to be a colon, so an empty text is not
    // read past its terminator.
    return p[0] == u':' && p[1] == u':';
}

std::u16string valueName(const char16_t *prefix, int index)
{
    std::u16string name(prefix);
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, index).ptr;
    name.append(digits, end);
    return name;
}

} // namespace

StringArrayStoreObject::StringArrayStoreObject(const StrStoreW &source)
    : text(source, StrStoreW::ExactCapacity)
{
}

StringArrayStoreObject::StringArrayStoreObject(const char16_t *source)
    : text(source, StrStoreW::ExactCapacity)
{
}

StringArrayStoreObject::~StringArrayStoreObject()
{
    delete values;
}

// The values are copied as well, since both destructors delete their own list.
StringArrayStoreObject *StringArrayStoreObject::clone(const StringArrayStoreObject *item)
{
    auto *copy = new StringArrayStoreObject(item->text);
    if (item->values)
        copy->values = new IntStoreW(*item->values);
    return copy;
}

// Flag bits: 0x200 admits an empty text, and 0x100 makes a skipped one count as success; 0x080
// refuses a text already present; 0x400 trims; 0x020 adds at the end instead of the front; 0x002
// removes older equal items; 0x004 compares with case; 0x040 ignores maxCount. Returns 1 on
// success, and 0 when nothing was added or the cut to maxCount failed.
int StringArrayStoreW::addStringEx2(const void *item, int ptrType, int *outIndex, int flags)
{
    if (outIndex)
        *outIndex = -1;
    if (!item)
        return 0;
    if (ptrType != WideText && ptrType != StrStore)
        throw Exception(u"StringArrayStoreW::addStringEx2(): bad ptrtype");
    const auto *wide = ptrType == WideText ? static_cast<const char16_t *>(item) : nullptr;
    const auto *store = ptrType == StrStore ? static_cast<const StrStoreW *>(item) : nullptr;

    const bool empty = wide ? wide[0] == 0 : store->length == 0;
    if (empty && !(flags & 0x200))
        return (flags & 0x100) ? 1 : 0;
    const int findFlags = (flags & 0x004) ? 1 : 0;
    if ((flags & 0x080) && (wide ? findString(wide, findFlags) : findString(*store, findFlags)))
        return 0;

    auto *added = wide ? new StringArrayStoreObject(wide) : new StringArrayStoreObject(*store);
    if (flags & 0x400)
        trimText(added->text);

    int position = (flags & 0x020) ? int(count) : 0;
    if (outIndex)
        *outIndex = position;
    // If insertAt throws, the list has not taken the item and it must be deleted here.
    try {
        insertAt(added, position);
    } catch (...) {
        delete added;
        throw;
    }

    if (flags & 0x002) {
        const bool withCase = flags & 0x004;
        // With 0x008 the comparison covers the part before "(": "Foo (2)" gives limit 4, so "Foo
        // (1)" counts as equal.
        int limit = (flags & 0x008) ? firstParenthesis(added->text) : -1;
        // After a removal i stays, because the next item moves into its place, and position drops
        // by one if the removed item stood before the new one. Adding "a" at the end of a, b, A
        // without case removes index 0 and then index 1; b and the new a remain, and position went
        // from 3 to 1.
        for (uint32_t i = 0; i < count;) {
            if (int(i) == position) {
                ++i;
                continue;
            }
            StringArrayStoreObject *other = at(i);
            if (!other || !sameForInsertion(other->text, added->text, limit, withCase)) {
                ++i;
                continue;
            }
            // The new item takes over the older spelling, so the limit is worked out again. This
            // must happen before removeAt takes the other item away.
            if (flags & 0x010) {
                added->text = other->text;
                if (flags & 0x008)
                    limit = firstParenthesis(added->text);
            }
            removeAt(i);
            if (int(i) < position)
                --position;
        }
    }
    // A negative maxCount means no limit. The cut starts at index maxCount, so adding at the front
    // of a full list pushes out the last item.
    if (!(flags & 0x040) && maxCount >= 0 && removeItemsFrom(unsigned(maxCount)) < 0)
        return 0;
    return 1;
}

// Returns the index or -1 with flag 4, otherwise 1 or 0. Flag 1 makes the comparison
// case-sensitive.
int StringArrayStoreW::findString(const char16_t *text, int flags) const
{
    const int notFound = (flags & 4) ? -1 : 0;
    if (!text)
        return notFound;
    const bool withCase = flags & 1;
    const std::u16string_view wanted(text);
    for (uint32_t i = 0; i < count; ++i) {
        const StringArrayStoreObject *item = at(i);
        if (!item)
            continue;
        bool match;
        // The item is looked for inside text, not the other way round: an item "ab" matches when
        // "xabx" is asked for, and an item with empty text matches whatever is asked.
        if (flags & 2)
            match = occursIn(std::u16string_view(item->text.text()), wanted, withCase);
        else
            match = (withCase ? compareUnits(item->text.text(), text) : compareNoCase(item->text.text(), text)) == 0;
        if (match)
            return (flags & 4) ? int(i) : 1;
    }
    return notFound;
}

int StringArrayStoreW::findString(const StrStoreW &text, int flags) const
{
    const int notFound = (flags & 4) ? -1 : 0;
    if (!text.buffer)
        return notFound;
    const bool withCase = flags & 1;
    for (uint32_t i = 0; i < count; ++i) {
        const StringArrayStoreObject *item = at(i);
        if (!item)
            continue;
        // Both sides are compared over their stored length, so a NUL inside a text counts here,
        // while the overload for plain pointers stops at it.
        const bool match = (flags & 2) ? occursIn(viewOf(item->text), viewOf(text), withCase)
                                       : equalUnits(viewOf(item->text), viewOf(text), withCase);
        if (match)
            return (flags & 4) ? int(i) : 1;
    }
    return notFound;
}

StringArrayStoreObject *StringArrayStoreW::findItem(const char16_t *text) const
{
    if (!text)
        return nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        if (at(i) && compareUnits(at(i)->text.text(), text) == 0)
            return at(i);
    }
    return nullptr;
}

// -1 stands for a missing item, missing values or an index past their end; a stored -1 looks the
// same to the caller.
int StringArrayStoreW::getItemValue(unsigned index, unsigned valueIndex) const
{
    const StringArrayStoreObject *item = at(index);
    if (!item || !item->values || valueIndex >= item->values->count)
        return -1;
    return (*item->values)[valueIndex];
}

void StringArrayStoreW::setItemValue(unsigned index, unsigned valueIndex, int value)
{
    StringArrayStoreObject *item = at(index);
    if (!item)
        return;
    if (!item->values)
        item->values = new IntStoreW();
    // The -1 passed for new entries is also what getItemValue returns for an absent value.
    item->values->extend(valueIndex + 1, -1);
    (*item->values)[valueIndex] = value;
}

StrStoreW &StringArrayStoreW::join(StrStoreW &out, char16_t separator) const
{
    out.clear();
    for (uint32_t i = 0; i < count; ++i) {
        if (at(i) && at(i)->text.length)
            out.append(at(i)->text.text(), int(at(i)->text.length));
        // The separator depends on the slot and not on its text, so a, null and b joined with ";"
        // give "a;;b".
        if (separator && i + 1 < count)
            out.appendChar(separator);
    }
    return out;
}

// Flag 1 leaves out empty parts, 2 skips separators in front of a part, and 4 trims a part before
// it is tested for being empty. "a;;b" gives a, an empty part and b without flags, but a and b
// with flag 2. A separator of 0 makes the whole text one part.
void StringArrayStoreW::addSplit(const char16_t *text, char16_t separator, int flags)
{
    if (!text)
        return;
    const char16_t *p = text;
    for (;;) {
        // The test for a nonzero separator keeps the loop from running over the terminator.
        if ((flags & 2) && separator)
            while (*p == separator)
                ++p;
        const char16_t *start = p;
        while (*p && *p != separator)
            ++p;
        StrStoreW part;
        part.setStringAndStringLength(start, int(p - start));
        if (flags & 4)
            trimText(part);
        // 0x260 adds at the end, admits empty texts and ignores maxCount, so a split can exceed
        // the limit.
        if (!((flags & 1) && part.length == 0))
            addStringEx2(&part, StrStore, nullptr, 0x260);
        // A separator at the end leads to one more round: "a;" gives a and, without flags, an
        // empty part.
        if (!*p)
            break;
        ++p;
    }
}

void StringArrayStoreW::setFromStringArray(const QStringList &texts)
{
    deleteAll();
    qsizetype n = texts.size();
    if (maxCount >= 0 && n > maxCount)
        n = maxCount;
    for (qsizetype i = 0; i < n; ++i) {
        const StrStoreW text(texts[i]);
        // 0x20 comes without 0x200, so empty texts are dropped and the list can end up shorter
        // than n.
        addStringEx2(&text, StrStore, nullptr, 0x20);
    }
}

void StringArrayStoreW::toStringArray(QStringList &texts) const
{
    // Null slots become null strings, so indexes in texts match those of the list.
    texts.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        texts[i] = at(i) ? at(i)->text.toQString() : QString();
}

void StringArrayStoreW::copyToStrings(QStringList *strings, int flags) const
{
    if (!strings)
        return;
    if (flags & 1)
        strings->clear();
    for (uint32_t i = 0; i < count; ++i)
        strings->append(at(i) ? at(i)->text.toQString() : QString());
}

bool StringArrayStoreW::isEqual(const StringArrayStoreW &other) const
{
    if (extent() != other.extent())
        return false;
    for (uint32_t i = 0; i < extent(); ++i) {
        const StringArrayStoreObject *a = at(i);
        const StringArrayStoreObject *b = other.at(i);
        if (!a || !b) {
            if (a != b)
                return false;
            continue;
        }
        if (a->text.length != b->text.length || viewOf(a->text) != viewOf(b->text))
            return false;
        // Without a list on one side, the items are equal just when the other has none either; an
        // empty list is not the same as no list.
        if (!a->values || !b->values) {
            if (a->values != b->values)
                return false;
        } else if (!a->values->isEqual(*b->values)) {
            return false;
        }
    }
    return true;
}

// Can change the item: a list of nothing but -1 is deleted first and not stored. Values 3 and -1
// with the text abc give "::2,3,-1::abc".
void StringArrayStoreW::storedText(StringArrayStoreObject &item, StrStoreW &out)
{
    if (item.values && item.values->count > 0 && (*item.values)[0] == -1 && item.values->allSame()) {
        delete item.values;
        item.values = nullptr;
    }
    out.clear();
    if (!item.values || item.values->count == 0) {
        // A bare text beginning with "::" would be read as values and text.
        if (startsWithMark(item.text.text()))
            out.append(u"::1,-1::");
        out.append(item.text.text(), int(item.text.length));
        return;
    }
    out.append(u"::");
    appendNumber(out, int(item.values->count));
    for (uint32_t i = 0; i < item.values->count; ++i) {
        out.appendChar(u',');
        appendNumber(out, (*item.values)[i]);
    }
    out.append(u"::");
    out.append(item.text.text(), int(item.text.length));
}

StringArrayStoreObject *StringArrayStoreW::fromStoredText(const char16_t *stored)
{
    if (!stored)
        stored = u"";
    if (!startsWithMark(stored))
        return new StringArrayStoreObject(stored);

    auto *item = new StringArrayStoreObject(u"");
    const char16_t *p = stored + 2;
    int n = 0;
    // The count must be at least 1 and have a comma after it, so "::0,::x" counts as malformed and
    // becomes the text x.
    bool ok = readNumber(p, n) && *p == u',' && n >= 1;
    if (ok) {
        ++p;
        for (int i = 0; i < n && ok; ++i) {
            int value = 0;
            ok = readNumber(p, value);
            if (!ok)
                break;
            if (!item->values)
                item->values = new IntStoreW();
            item->values->extend(unsigned(i) + 1, -1);
            (*item->values)[unsigned(i)] = value;
            if (i + 1 < n) {
                ok = *p == u',';
                // On a mismatch p may step past the terminator, but ok is then false and p is not
                // read again.
                ++p;
            } else {
                ok = startsWithMark(p);
                p += 2;
            }
        }
    }
    if (ok) {
        item->text.setString(p);
    } else {
        // What follows the last "::" becomes the text; values read stay.
        const std::u16string_view all(stored);
        // rfind finds a mark in any case, as stored begins with one: "::x::y" gives y and "::abc"
        // gives abc.
        item->text.setString(stored + all.rfind(u"::") + 2);
    }
    return item;
}

bool StringArrayStoreW::loadFromRegistry(QVRegistryExW *registry, HKEY root, const char16_t *keyPath, int count_,
                                         int flags)
{
    if (!registry)
        return false;
    registry->reset(true);
    registry->registry->setRootKey(root);
    bool result = registry->openKey(keyPath, true);
    // The list is emptied even when the key did not open, so old items do not outlast a failed
    // load.
    deleteAll();

    bool fromStoredCount = false;
    if (count_ == -1) {
        // -1 stands for maxCount slots. Without a limit it stays negative and the loop below reads
        // nothing.
        count_ = maxCount >= 0 ? maxCount : -1;
    } else if (count_ == -2) {
        // Missing everywhere: nothing is read, and 0 is written back.
        int stored = 0;
        registry->readInteger(u"NumberOfStrings", stored, 1);
        count_ = stored;
        fromStoredCount = true;
    }
    int storedVersion = version;
    registry->readInteger(u"Version", storedVersion, 1);
    version = storedVersion;
    int storedFormat = int(formatVersion);
    registry->readInteger(u"FormatVersion", storedFormat, 1);
    formatVersion = uint32_t(storedFormat);

    if (result) {
        char16_t buffer[kLoadBufferUnits];
        for (int i = 0; i < count_; ++i) {
            // Cleared for each slot, so that one without text cannot repeat the string read before
            // it.
            buffer[0] = 0;
            // No write-back: a missing slot is not created.
            result = registry->readStringBuffer(valueName(u"String", i).c_str(), buffer, kLoadBufferUnits, 0)
                     && result;
            // Empty slots are passed over and later strings move up, so an item's index can be
            // lower than the number in its value name.
            if (!buffer[0])
                continue;
            try {
                addPointer(fromStoredText(buffer));
            } catch (const EOutOfMemoryError &) {
                result = false;
                break;
            } catch (const std::bad_alloc &) {
                result = false;
                break;
            }
        }
    }
    registry->close();
    // maxCount is not applied when the number of slots came from the registry.
    if (maxCount >= 0 && !fromStoredCount && removeItemsFrom(unsigned(maxCount)) < 0)
        return false;
    return result;
}

// Flag 2 leaves the registry object open for the caller. Saving can also change items, because
// storedText drops lists made up of -1.
bool StringArrayStoreW::saveToRegistry(QVRegistryExW *registry, HKEY root, const char16_t *keyPath, int count_,
                                       int flags)
{
    if (!registry)
        return false;
    registry->reset(false);
    registry->registry->setRootKey(root);
    const bool opened = registry->openKey(keyPath, true);
    bool result = opened;

    if (count_ == -1) {
        count_ = maxCount >= 0 ? maxCount : -1;
    } else if (count_ == -2) {
        count_ = int(count);
        result = registry->writeInteger(u"NumberOfStrings", count_) && result;
    }
    result = registry->writeInteger(u"Version", version) && result;
    result = registry->writeInteger(u"FormatVersion", 1) && result;

    if (opened) {
        StrStoreW text;
        for (int i = 0; i < count_; ++i) {
            const std::u16string name = valueName(u"String", i);
            StringArrayStoreObject *item = uint32_t(i) < count ? at(i) : nullptr;
            if (item) {
                storedText(*item, text);
                // The write stands to the left of &&, so later slots are still written after a
                // failure while result stays false.
                result = registry->writeString(name.c_str(), text) && result;
            } else {
                // With -1 and a maxCount of 10, a list of 3 items deletes String3 to String9,
                // which an earlier, longer list may have left.
                result = registry->deleteValue(name.c_str()) && result;
            }
        }
    }
    if (!(flags & 2))
        result = registry->close() && result;
    return result;
}

// The arguments are addresses of slots and not the items themselves, hence the double pointers. A
// null slot sorts like an empty text.
int StringArrayStoreW::compareItemsNoCase(const void *slotA, const void *slotB)
{
    const auto *a = *static_cast<StringArrayStoreObject *const *>(slotA);
    const auto *b = *static_cast<StringArrayStoreObject *const *>(slotB);
    return ::compareNoCase(a ? a->text.text() : u"", b ? b->text.text() : u"");
}

const StrStoreW &StringArrayStoreW::emptyText()
{
    // Created at the first call and kept from then on, so the returned reference stays valid for
    // callers.
    static const StrStoreW empty;
    return empty;
}
