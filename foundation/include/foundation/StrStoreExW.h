// StrStoreExW: a StrStoreW with what a parser keeps beside the text.
//
// Optional lists of texts and child texts, integers, where the text came from
// (one location per unit when kept), three counters of the owner's and a read
// position that drives getLine and findCharOutsideQuotes. It can also hold a
// list of integers in the text form "1,<count>,v1,...,vn," (setIntList,
// getIntList), which window placements use.
//
// Never store a StrStoreExW in a list of StrStoreW: neither has a virtual
// destructor.
#pragma once

#include "foundation/IntStoreW.h"
#include "foundation/PointerArrayManagerT.h"
#include "foundation/SpecificLocationW.h"
#include "foundation/StrStoreW.h"

class StrStoreExW : public StrStoreW {
public:
    PointerArrayManagerT<StrStoreW> *strings = nullptr;
    PointerArrayManagerT<StrStoreExW> *children = nullptr;
    PointerArrayManagerT<SpecificLocationW> *locations = nullptr; // one per unit, when kept
    IntStoreW *ints = nullptr;
    SpecificLocationW *location = nullptr;         // where the text starts in its source
    SpecificLocationW *previousLocation = nullptr; // its location before the last reset
    int32_t counters[3] = {0, 0, 0};
    uint32_t readPosition = 0;

    StrStoreExW(); // empty text, capacity 32
    // The text as the StrStoreW copy with f; integers, counters, read position
    // and location copied; children and strings copied deeply (exact
    // capacity); at most length + 1 locations copied; previousLocation not.
    StrStoreExW(const StrStoreExW &source, flags_t f = NoFlags);
    ~StrStoreExW();

    StrStoreExW &operator=(const StrStoreExW &) = delete;
    using StrStoreW::operator=;

    // Clears the text; with clearLists also the integers, strings and
    // children. Counters and read position become 0; the location becomes the
    // previous location; the per-unit locations are dropped.
    void reset(bool clearLists);
    // The next line from the read position, without its break: lineBreak 1
    // CR, 2 LF, 3 CR LF (left alone for a last line without a break). False
    // at the end of the text.
    bool getLine(StrStoreW &out, int *lineBreak);
    // Index of the next ch outside single (state 1) or double (state 2)
    // quotes from the read position, or -1; the state carries across calls.
    int findCharOutsideQuotes(char16_t ch, int *quoteState);
    // Reads the integer-list text form into out: the number of integers, or
    // -1 when the text is not in that form.
    int getIntList(IntStoreW &out) const;
    // Resets the object (with its lists) and writes the integer-list form.
    bool setIntList(const IntStoreW &values);

private:
    void releaseParts();
};
