// StringArrayStoreW: a list of texts, each with optional integers, behind
// the recent lists, histories, file filters and the command queue.
//
// Adding applies insertion rules chosen per call (addStringEx2 flags):
//   0x001 no effect
//   0x002 after inserting, remove every other item equal to the new one
//   0x004 the comparisons of 0x080 and 0x002 include case
//   0x008 for 0x002, compare only the units before the first "(" of the new
//         text (when it is not the first unit)
//   0x010 for 0x002, the new item takes over the text of each equal item
//   0x020 append at the end (else insert at index 0)
//   0x040 do not cut the list to maxCount afterwards
//   0x080 when an equal item is present, add nothing and return 0
//   0x100 the result for an empty text that is not added is 1 (else 0)
//   0x200 empty texts are added (else they are not)
//   0x400 trim white space at both ends of the new text
//
// An item is written as one text: its text alone when it has no values (or
// only values of -1), else "::<n>,<v1>,...,<vn>::<text>". A text without
// values that itself begins with "::" is written "::1,-1::<text>", so that
// it reads back exactly (a value of -1 means "no value").
//
// Registry layout of a list, one key holding "NumberOfStrings" (count mode
// -2 only), "Version", "FormatVersion" (1) and "String0", "String1", ...
// Each item is read through a buffer of 1024 units, so at most 1023 units of
// an item survive a load.
#pragma once

#include "foundation/IntStoreW.h"
#include "foundation/PointerArrayManagerT.h"
#include "foundation/StrStoreW.h"
#include "platform/RegistryTypes.h"

#include <QStringList>

#include <cstdint>

class QVRegistryExW;

// One item: its text first, then its values (null when it has none).
struct StringArrayStoreObject {
    StrStoreW text;
    IntStoreW *values = nullptr;

    explicit StringArrayStoreObject(const StrStoreW &source);
    explicit StringArrayStoreObject(const char16_t *source);
    StringArrayStoreObject(const StringArrayStoreObject &) = delete;
    StringArrayStoreObject &operator=(const StringArrayStoreObject &) = delete;
    ~StringArrayStoreObject();

    // A copy: text with exact capacity, and the values.
    static StringArrayStoreObject *clone(const StringArrayStoreObject *item);
};

class StringArrayStoreW : public PointerArrayManagerT<StringArrayStoreObject> {
public:
    enum PtrType { WideText = 1, StrStore = 2 };

    int32_t version = 0;
    uint32_t formatVersion = 1;
    int32_t maxCount = -1;
    int32_t reserved = 0;

    StringArrayStoreW() = default;
    explicit StringArrayStoreW(int32_t maxItems) : maxCount(maxItems) {}

    // item is a NUL-terminated text (ptrType 1) or a StrStoreW* (ptrType 2).
    // Returns 1 when added, 0 when not (see 0x100); *outIndex gets the
    // insertion index or -1. Another ptrType raises Exception.
    int addStringEx2(const void *item, int ptrType, int *outIndex, int flags);

    // flag 1: with case (else without); flag 2: whether an item's text occurs
    // inside text, instead of equality; flag 4: the index of the first match
    // or -1, instead of 1 or 0.
    int findString(const char16_t *text, int flags) const;
    int findString(const StrStoreW &text, int flags) const;
    // The first item whose text equals text with case, or null.
    StringArrayStoreObject *findItem(const char16_t *text) const;

    // -1 when the item or the value does not exist.
    int getItemValue(unsigned index, unsigned valueIndex) const;
    // index must name an existing item; missing values become -1.
    void setItemValue(unsigned index, unsigned valueIndex, int value);

    // The texts of the items, separator (0: none) after all but the last.
    StrStoreW &join(StrStoreW &out, char16_t separator) const;
    // Appends the parts between separators (flags 0x260 each); flag 1 skips
    // empty parts, flag 2 takes a run of separators as one, flag 4 trims.
    void addSplit(const char16_t *text, char16_t separator, int flags);

    void setFromStringArray(const QStringList &texts);
    void toStringArray(QStringList &texts) const;
    // flag 1 clears the list first.
    void copyToStrings(QStringList *strings, int flags) const;
    bool isEqual(const StringArrayStoreW &other) const;

    // count: -1 maxCount, -2 from/to "NumberOfStrings", else that many slots.
    // saveToRegistry with flags value 2 leaves the key open for the caller.
    bool loadFromRegistry(QVRegistryExW *registry, HKEY root, const char16_t *keyPath, int count, int flags);
    bool saveToRegistry(QVRegistryExW *registry, HKEY root, const char16_t *keyPath, int count, int flags);

    // The one text of an item as written, and the item read back from it.
    static void storedText(StringArrayStoreObject &item, StrStoreW &out);
    static StringArrayStoreObject *fromStoredText(const char16_t *stored);

    // Orders two item slots by their texts ignoring case (for sort).
    static int compareItemsNoCase(const void *slotA, const void *slotB);
    // Stands in for an absent item where an item's text must be read.
    static const StrStoreW &emptyText();
};
