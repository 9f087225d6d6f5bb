/*
 * Extends StrStoreW with a read position and optional owned parts, and adds line reading,
 * quote-aware searching and a text form for integer lists. getLine and findCharOutsideQuotes share
 * readPosition, so a call of one continues where the other stopped, and reset puts it back to 0.
 * The parts are pointers that may be null; copying builds new ones and releaseParts frees them.
 * setIntList writes a form number, a count and the values, each followed by a comma, and
 * getIntList checks all of these.
 */
#include "foundation/StrStoreExW.h"

#include "foundation/ErrorIdentifiers.h"

#include <charconv>
#include <memory>

namespace {

StrStoreW *cloneExact(const StrStoreW *s)
{
    return new StrStoreW(*s, StrStoreW::ExactCapacity);
}

StrStoreExW *cloneChildExact(const StrStoreExW *s)
{
    return new StrStoreExW(*s, StrStoreW::ExactCapacity);
}

SpecificLocationW *cloneLocation(const SpecificLocationW *l)
{
    return new SpecificLocationW(*l);
}

void appendDecimal(StrStoreW &out, int64_t value)
{
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    for (const char *p = digits; p != end; ++p)
        out.appendChar(char16_t(*p));
}

// Reads a decimal number (a "-" first when allowed) up to the next ",".
bool readNumber(const char16_t *&p, const char16_t *end, bool allowSign, int64_t &value)
{
    bool negative = false;
    if (allowSign && p < end && *p == u'-') {
        negative = true;
        ++p;
    }
    if (p >= end || *p < u'0' || *p > u'9')
        return false;
    int64_t v = 0;
    while (p < end && *p >= u'0' && *p <= u'9') {
        v = v * 10 + (*p - u'0');
        // Tested after each digit, so v stays far below the int64_t limit however long the run of
        // digits is. 4294967296 still passes; getIntList applies the narrower signed 32-bit range
        // itself.
        if (v > int64_t(UINT32_MAX) + 1)
            return false;
        ++p;
    }
    value = negative ? -v : v;
    // A number without a comma after it is refused, so "1,1,5" fails where "1,1,5," is read.
    if (p >= end || *p != u',')
        return false;
    ++p;
    return true;
}

} // namespace

StrStoreExW::StrStoreExW() = default;

StrStoreExW::StrStoreExW(const StrStoreExW &source, flags_t f) : StrStoreW(source, f)
{
    // The parts are raw pointers, so a throw halfway would lose those already made. The handler
    // relies on the ones not yet set being null.
    try {
        if (source.ints)
            ints = new IntStoreW(*source.ints);
        for (int i = 0; i < 3; ++i)
            counters[i] = source.counters[i];
        readPosition = source.readPosition;
        if (source.location)
            location = new SpecificLocationW(*source.location);
        if (source.children) {
            children = new PointerArrayManagerT<StrStoreExW>();
            children->copyFrom(*source.children, cloneChildExact);
        }
        if (source.strings) {
            strings = new PointerArrayManagerT<StrStoreW>();
            strings->copyFrom(*source.strings, cloneExact);
        }
        if (source.locations) {
            locations = new PointerArrayManagerT<SpecificLocationW>();
            locations->copyFrom(*source.locations, cloneLocation, length + 1);
        }
    } catch (...) {
        // Only the base part is destroyed by the unwinding.
        releaseParts();
        throw;
    }
}

StrStoreExW::~StrStoreExW()
{
    releaseParts();
}

void StrStoreExW::releaseParts()
{
    delete location;
    location = nullptr;
    delete previousLocation;
    previousLocation = nullptr;
    delete locations;
    locations = nullptr;
    delete strings;
    strings = nullptr;
    delete children;
    children = nullptr;
    delete ints;
    ints = nullptr;
}

void StrStoreExW::reset(bool clearLists)
{
    clear();
    if (clearLists) {
        if (ints)
            ints->count = 0;
        if (strings)
            strings->deleteAll();
        if (children)
            children->deleteAll();
    }
    counters[0] = counters[1] = counters[2] = 0;
    readPosition = 0;
    // The current location moves down to previousLocation. When there is none, the older
    // previousLocation is kept.
    if (location) {
        delete previousLocation;
        previousLocation = location;
        location = nullptr;
    }
    delete locations;
    locations = nullptr;
}

// Cuts out the text from readPosition up to a CR or LF and steps over the break. "a\r\nb" gives
// "a" with kind 3, then "b", and the third call returns false. A break at the very end adds no
// empty last line.
bool StrStoreExW::getLine(StrStoreW &out, int *lineBreak)
{
    return withErrorIdentifier(ErrorId::StrStoreExGetLine, [&] {
        out.clear();
        if (length == 0 || readPosition >= length)
            return false;
        uint32_t start = readPosition, i = start;
        while (i < length && buffer[i] != u'\r' && buffer[i] != u'\n')
            ++i;
        out.setStringAndStringLength(buffer + start, int(i - start));
        int kind = 0;
        if (i < length) {
            if (buffer[i] == u'\r' && i + 1 < length && buffer[i + 1] == u'\n') {
                kind = 3;
                readPosition = i + 2;
            } else {
                kind = buffer[i] == u'\r' ? 1 : 2;
                readPosition = i + 1;
            }
            // Written just for a line that ends in a break; for a last line without one the
            // caller's value stays.
            if (lineBreak)
                *lineBreak = kind;
        } else {
            readPosition = length;
        }
        return true;
    });
}

// The state is 0 outside quotes, 1 inside single and 2 inside double quotes; quoteState carries an
// open quote over to the next call. Searching x,"a,b",y for a comma gives index 1 and then index
// 7.
int StrStoreExW::findCharOutsideQuotes(char16_t ch, int *quoteState)
{
    int localState = 0;
    int &state = quoteState ? *quoteState : localState;
    uint32_t i = readPosition;
    for (;;) {
        if (state == 1 || state == 2) {
            char16_t quote = state == 1 ? u'\'' : u'"';
            while (i < length && buffer[i] != quote)
                ++i;
            if (i >= length) {
                readPosition = length;
                return -1;
            }
            ++i;
            state = 0;
        }
        while (i < length && buffer[i] != ch && buffer[i] != u'\'' && buffer[i] != u'"')
            ++i;
        if (i >= length) {
            readPosition = length;
            return -1;
        }
        // ch is tested before the quotes, so a quote character can itself be searched for.
        if (buffer[i] == ch) {
            readPosition = i + 1;
            return int(i);
        }
        state = buffer[i] == u'\'' ? 1 : 2;
        ++i;
    }
}

int StrStoreExW::getIntList(IntStoreW &out) const
{
    out.count = 0;
    const char16_t *p = text();
    const char16_t *end = p + length;
    int64_t form = 0, count = 0;
    if (!readNumber(p, end, false, form) || form != 1 || !readNumber(p, end, false, count))
        return -1;
    int64_t read = 0;
    while (p < end) {
        int64_t v = 0;
        if (!readNumber(p, end, true, v) || v < INT32_MIN || v > INT32_MAX) {
            out.count = 0;
            return -1;
        }
        if (out.count == out.capacity)
            out.qvrealloc_exact_aux(out.capacity + IntStoreW::kExtraEntries);
        out.items[out.count++] = int32_t(v);
        ++read;
    }
    // The count at the front must match the values that followed: "1,3,5,6," is refused and leaves
    // out empty.
    if (read != count) {
        out.count = 0;
        return -1;
    }
    return int(read);
}

bool StrStoreExW::setIntList(const IntStoreW &values)
{
    // This empties the object's own ints too, so values must be another list. Entries 5 and -3
    // then give "1,2,5,-3,".
    reset(true);
    append(u"1,");
    appendDecimal(*this, values.count);
    appendChar(u',');
    for (uint32_t i = 0; i < values.count; ++i) {
        appendDecimal(*this, values.items[i]);
        appendChar(u',');
    }
    return true;
}
