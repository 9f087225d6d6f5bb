/*
 * Implements a growable, NUL-terminated UTF-16 string that owns one block from qvAlloc. length
 * counts the units before the terminator and capacity those of the block, so length stays below
 * capacity while there is a buffer; a moved-from string has none. Constructors size the block for
 * their text, while the setters mostly go through assign or append, which grow the block and cope
 * with text that points into the string itself. 8-bit input is first decoded into a temporary
 * UTF-16 string and then takes the same path.
 */
#include "foundation/StrStoreW.h"

#include "foundation/CodePages.h"
#include "foundation/Memory.h"

#include <charconv>
#include <cstring>

namespace {

constexpr uint32_t kDefaultCapacity = 32;
constexpr uint32_t kReleasedCapacity = 1024;
// Sizes are stored as uint32_t. allocateUnits and reallocateUnits return null above this bound, so
// a capacity is not cut off when it is narrowed.
constexpr std::size_t kMaxUnits = 0xFFFFFFFEu;

[[noreturn]] void outOfMemory(const char16_t *operation)
{
    throw EOutOfMemoryError(operation);
}

char16_t *allocateUnits(std::size_t units)
{
    if (units > kMaxUnits)
        return nullptr;
    return static_cast<char16_t *>(qvAlloc(units * sizeof(char16_t)));
}

char16_t *reallocateUnits(char16_t *block, std::size_t units)
{
    if (units > kMaxUnits)
        return nullptr;
    return static_cast<char16_t *>(qvRealloc(block, units * sizeof(char16_t)));
}

// memmove permits overlapping ranges, and the test keeps a null pointer with n 0 away from it.
void copyUnits(char16_t *to, const char16_t *from, std::size_t n)
{
    if (n)
        std::memmove(to, from, n * sizeof(char16_t));
}

// Decodes 8-bit text of the system code page (UTF-8).
std::u16string fromSystemBytes(const char *text, int byteCount)
{
    std::u16string out;
    if (!text)
        return out;
    std::size_t n = byteCount < 0 ? textLength(text) : std::size_t(byteCount);
    decodeCodePage(0, text, n, out);
    return out;
}

// Decoded text may hold a NUL in the middle; callers cut there so that length agrees with a scan
// for the terminator.
std::size_t unitsUpToNul(const std::u16string &s)
{
    std::size_t nul = s.find(u'\0');
    return nul == std::u16string::npos ? s.size() : nul;
}

} // namespace

// The step rises with the text, so that appending to a long string reallocates less often: it is
// 64 units at length 100 and 200 at length 101.
uint32_t strStoreGrowthStep(uint32_t length)
{
    if (length <= 100)
        return 64;
    if (length <= 1000)
        return 200;
    if (length <= 10000)
        return 1000;
    if (length <= 100000)
        return 10000;
    return 100000;
}

// ---- construction ----

void StrStoreW::allocateExact(std::size_t units, const char16_t *operation)
{
    buffer = allocateUnits(units);
    if (!buffer) {
        length = 0;
        capacity = 0;
        outOfMemory(operation);
    }
    capacity = uint32_t(units);
    length = 0;
    buffer[0] = 0;
}

// units must be greater than n, as the terminator goes to index n.
void StrStoreW::copyFrom(const char16_t *text, std::size_t n, std::size_t units,
                         const char16_t *operation)
{
    allocateExact(units, operation);
    copyUnits(buffer, text, n);
    buffer[n] = 0;
    length = uint32_t(n);
}

StrStoreW::StrStoreW() : buffer(nullptr), length(0), capacity(0)
{
    allocateExact(kDefaultCapacity, u"StrStoreW::StrStoreW(void)");
}

// n is a capacity, not a length; 0 becomes 1 so that the terminator has room.
StrStoreW::StrStoreW(int, std::size_t n) : buffer(nullptr), length(0), capacity(0)
{
    allocateExact(n ? n : 1, u"StrStoreW::StrStoreW(int, size_t)");
}

StrStoreW::StrStoreW(const char16_t *text) : buffer(nullptr), length(0), capacity(0)
{
    std::size_t n = textLength(text);
    copyFrom(text, n, std::max<std::size_t>(n + 1, kDefaultCapacity),
             u"StrStoreW::StrStoreW(const wchar_t *)");
}

StrStoreW::StrStoreW(const char16_t *text, flags_t f) : buffer(nullptr), length(0), capacity(0)
{
    std::size_t n = textLength(text);
    copyFrom(text, n, (f & ExactCapacity) ? n + 1 : std::max<std::size_t>(n + 1, kDefaultCapacity),
             u"StrStoreW::StrStoreW(const wchar_t *, flags_t)");
}

StrStoreW::StrStoreW(const char16_t *start, const char16_t *end, flags_t f)
    : buffer(nullptr), length(0), capacity(0)
{
    // end is the last character itself, hence the added 1: end equal to start gives one character.
    // A null pointer or a reversed range gives an empty string.
    std::size_t count = (start && end && end >= start) ? std::size_t(end - start) + 1 : 0;
    copyFrom(start, count,
             (f & ExactCapacity) ? count + 1 : std::max<std::size_t>(count + 1, kDefaultCapacity),
             u"StrStoreW::StrStoreW(const wchar_t *, const wchar_t *, flags_t)");
    // The range may contain a NUL, so length is measured again and ends at the first one.
    length = uint32_t(textLength(buffer));
}

StrStoreW::StrStoreW(const char *text) : buffer(nullptr), length(0), capacity(0)
{
    allocateExact(kDefaultCapacity, u"StrStoreW::StrStoreW(const char *)");
    setStringAndStringLength(text, -1);
}

StrStoreW::StrStoreW(double value) : buffer(nullptr), length(0), capacity(0)
{
    // "%lf" of a large double runs to over 300 digits.
    char digits[400];
    // Fixed notation with six decimals: 1.5 becomes "1.500000". A failed conversion leaves the
    // string empty.
    auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 6);
    std::size_t n = result.ec == std::errc() ? std::size_t(result.ptr - digits) : 0;
    allocateExact(std::max<std::size_t>(n + 1, kDefaultCapacity), u"StrStoreW::StrStoreW(double)");
    for (std::size_t i = 0; i < n; ++i)
        buffer[i] = char16_t(static_cast<unsigned char>(digits[i]));
    buffer[n] = 0;
    length = uint32_t(n);
}

StrStoreW::StrStoreW(int32_t value) : buffer(nullptr), length(0), capacity(0)
{
    char digits[16];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    std::size_t n = std::size_t(result.ptr - digits);
    allocateExact(kDefaultCapacity, u"StrStoreW::StrStoreW(int)");
    for (std::size_t i = 0; i < n; ++i)
        buffer[i] = char16_t(digits[i]);
    buffer[n] = 0;
    length = uint32_t(n);
}

StrStoreW::StrStoreW(const StrStoreW *source, flags_t f) : buffer(nullptr), length(0), capacity(0)
{
    const char16_t *operation = u"StrStoreW::StrStoreW(const StrStoreW *, flags_t)";
    if (!source) {
        allocateExact(kDefaultCapacity, operation);
        return;
    }
    if (f & ExactCapacity) {
        copyFrom(source->text(), source->length, std::size_t(source->length) + 1, operation);
        return;
    }
    if (source->capacity == 0)
        return;
    copyFrom(source->text(), source->length, source->capacity, operation);
}

// Without ExactCapacity a source of length 10 and capacity 32 is copied into 11 units, as 20 is
// below 32; at length 20 the copy keeps all 32 units, with room for appends.
void StrStoreW::copyString(const StrStoreW &source, flags_t f, const char16_t *operation)
{
    if (f & ExactCapacity) {
        copyFrom(source.text(), source.length, std::size_t(source.length) + 1, operation);
        return;
    }
    if (source.capacity == 0)
        return; // a source without buffer gives a string without buffer
    // A short text in a large buffer gets an exact copy.
    std::size_t units = std::size_t(source.length) * 2 < source.capacity
                            ? std::size_t(source.length) + 1
                            : source.capacity;
    copyFrom(source.text(), source.length, units, operation);
}

StrStoreW::StrStoreW(const StrStoreW &source) : buffer(nullptr), length(0), capacity(0)
{
    copyString(source, NoFlags, u"StrStoreW::StrStoreW(const StrStoreW &)");
}

StrStoreW::StrStoreW(const StrStoreW &source, flags_t f) : buffer(nullptr), length(0), capacity(0)
{
    copyString(source, f, u"StrStoreW::StrStoreW(const StrStoreW &, flags_t)");
}

StrStoreW::StrStoreW(const QString &text) : buffer(nullptr), length(0), capacity(0)
{
    std::size_t n = std::size_t(text.size());
    copyFrom(reinterpret_cast<const char16_t *>(text.utf16()), n, n + 1,
             u"StrStoreW::StrStoreW(const UnicodeString &)");
}

// The source keeps no buffer and capacity 0. It can still be assigned to, because assign then
// finds no room and gets a new block.
StrStoreW::StrStoreW(StrStoreW &&source) noexcept
    : buffer(source.buffer), length(source.length), capacity(source.capacity)
{
    source.buffer = nullptr;
    source.length = 0;
    source.capacity = 0;
}

StrStoreW::~StrStoreW()
{
    qvFree(buffer);
}

StrStoreW &StrStoreW::operator=(const StrStoreW &other)
{
    if (&other == this)
        return *this;
    // The strict comparison leaves one unit for the terminator. This path reuses the block as it
    // is, without the shrinking that assign may do.
    if (buffer && other.length < capacity) {
        copyUnits(buffer, other.text(), other.length);
        buffer[other.length] = 0;
        length = other.length;
        return *this;
    }
    setStringAndStringLength(other.text(), int(other.length));
    return *this;
}

StrStoreW &StrStoreW::operator=(StrStoreW &&other) noexcept
{
    if (&other != this) {
        qvFree(buffer);
        buffer = other.buffer;
        length = other.length;
        capacity = other.capacity;
        other.buffer = nullptr;
        other.length = 0;
        other.capacity = 0;
    }
    return *this;
}

// ---- assignment ----

void StrStoreW::assign(const char16_t *text, int64_t n, const char16_t *operation)
{
    if (!text) {
        text = u"";
        n = 0;
    }
    // Text inside the own buffer needs care, since growing or shrinking the block could move or
    // wipe it before it is copied. The range includes the terminator, which counts as an empty
    // tail.
    bool inside = buffer && text >= buffer && text <= buffer + length;
    if (inside && text == buffer && (n < 0 || n == int64_t(length)))
        return;
    std::size_t count = n < 0 ? textLength(text) : std::size_t(n);
    if (inside) {
        // A tail of this string: build it in a new buffer, then take that over.
        std::size_t tail = std::size_t(buffer + length - text);
        // n may reach beyond the end of the string; the copy stops at the old terminator.
        if (count > tail)
            count = tail;
        char16_t *fresh = allocateUnits(std::max<std::size_t>(count + 1, kDefaultCapacity));
        if (!fresh)
            outOfMemory(operation);
        copyUnits(fresh, text, count);
        fresh[count] = 0;
        // The old block is freed after the copy, because text still points into it.
        qvFree(buffer);
        buffer = fresh;
        capacity = uint32_t(std::max<std::size_t>(count + 1, kDefaultCapacity));
        length = uint32_t(count);
        return;
    }
    if (count + 1 > capacity) {
        char16_t *grown = reallocateUnits(buffer, count + 1);
        if (!grown)
            outOfMemory(operation);
        buffer = grown;
        capacity = uint32_t(count + 1);
    } else if (capacity > kReleasedCapacity && count < 127) {
        // This discards the contents, which are replaced just below. A block of 5000 units goes
        // down to 1024.
        unAllocate(uint32_t(count + 1));
    }
    copyUnits(buffer, text, count);
    buffer[count] = 0;
    length = uint32_t(count);
}

void StrStoreW::setString(const char16_t *text)
{
    assign(text, -1, u"StrStoreW::setString()");
}

void StrStoreW::setStringAndStringLength(const char16_t *text, int n)
{
    assign(text, n < 0 ? -1 : n, u"StrStoreW::setStringAndStringLength()");
}

void StrStoreW::setStringAndStringLength(const char *text, int byteCount)
{
    std::u16string converted = fromSystemBytes(text, byteCount);
    assign(converted.c_str(), int64_t(unitsUpToNul(converted)),
           u"StrStoreW::setStringAndStringLength()");
}

// size includes the terminator: 10 gives a length of 9, and 0 leaves the string as it is. With
// fill the old text is overwritten from the start; without it the old text stays and the added
// units become 0.
void StrStoreW::setStringLength(unsigned size, const char16_t *fill)
{
    if (size == 0)
        return;
    if (capacity < size) {
        char16_t *grown = reallocateUnits(buffer, size);
        if (!grown)
            outOfMemory(u"StrStoreW::setStringLength()");
        buffer = grown;
        capacity = size;
    }
    if (fill) {
        for (unsigned i = 0; i + 1 < size; ++i)
            buffer[i] = *fill;
    } else {
        for (unsigned i = length; i + 1 < size; ++i)
            buffer[i] = 0;
    }
    length = size - 1;
    buffer[length] = 0;
}

void StrStoreW::setStringRange(const char16_t *first, const char16_t *last)
{
    // last is part of the range, not one past it, so first equal to last gives one character.
    std::size_t count = (first && last && *first && last >= first) ? std::size_t(last - first) + 1 : 0;
    bool inside = buffer && first && first >= buffer && first <= buffer + length;
    if (inside) {
        // unAllocate and clear below can wipe the block that first points into, so the range is
        // copied out before them.
        StrStoreW_NoPreAlloc work;
        work.append(first, int(count), true);
        unAllocate(unsigned(count + 1));
        clear();
        append(work.buffer, int(work.length), false);
        return;
    }
    // At 128 unAllocate does nothing, so longer ranges pass that limit instead of a size that
    // might not fit in unsigned.
    unAllocate(count + 1 < 128 ? unsigned(count + 1) : 128u);
    clear();
    if (count)
        append(first, int(count), true);
}

void StrStoreW::setStringRangeA(const char *first, const char *last)
{
    std::size_t count = 0;
    // Without last the text runs to its terminator; with it, the byte at last is included.
    if (first && !last)
        count = textLength(first);
    else if (first && last && *first && last >= first)
        count = std::size_t(last - first) + 1;
    std::u16string converted = fromSystemBytes(first, int(count));
    unAllocate(converted.size() + 1 < 128 ? unsigned(converted.size() + 1) : 128u);
    clear();
    std::size_t n = unitsUpToNul(converted);
    if (n)
        append(converted.data(), int(n), false);
}

// Takes ownership of newBuffer, which must have room for newLength + 1 units and be a block that
// qvFree can release. Returns 0 after taking it over, and 1 when null was given and the string was
// just cleared.
int StrStoreW::adoptBuffer(char16_t *newBuffer, int newLength)
{
    if (!newBuffer) {
        clear();
        return 1;
    }
    if (newBuffer != buffer)
        qvFree(buffer);
    buffer = newBuffer;
    length = uint32_t(newLength < 0 ? 0 : newLength);
    // The real size of the block is not known here, so capacity is set to the least it must have.
    capacity = length + 1;
    buffer[length] = 0;
    return 0;
}

void StrStoreW::append(const char16_t *text, int n, bool dropTrailingNuls)
{
    if (!text || n == 0 || *text == 0)
        return;
    if (buffer && text >= buffer && text <= buffer + length) {
        // Appending from inside the own buffer: the whole tail at that
        // address is appended, n is not used.
        std::size_t tail = textLength(text);
        std::size_t needed = std::size_t(length) + tail + 1;
        std::size_t units = needed <= capacity ? capacity : needed + strStoreGrowthStep(length);
        // Reallocating the own buffer could move the text that is being appended, so both pieces
        // go into a fresh block before the old one is freed.
        char16_t *fresh = allocateUnits(units);
        if (!fresh)
            outOfMemory(u"StrStoreW::append()");
        copyUnits(fresh, buffer, length);
        copyUnits(fresh + length, text, tail);
        fresh[length + tail] = 0;
        qvFree(buffer);
        buffer = fresh;
        capacity = uint32_t(units);
        length = uint32_t(length + tail);
        return;
    }
    std::size_t count = n < 0 ? textLength(text) : std::size_t(n);
    if (dropTrailingNuls && n >= 0)
        while (count > 0 && text[count - 1] == 0)
            --count;
    if (count == 0)
        return;
    std::size_t needed = std::size_t(length) + count + 1;
    if (needed > capacity) {
        // Length 30 plus 10 characters needs 41 units. If the block has 32, it grows to 41 + 64 =
        // 105, which leaves room for further appends.
        std::size_t units = needed + strStoreGrowthStep(length);
        char16_t *grown = reallocateUnits(buffer, units);
        if (!grown)
            outOfMemory(u"StrStoreW::append()");
        buffer = grown;
        capacity = uint32_t(units);
    }
    copyUnits(buffer + length, text, count);
    length = uint32_t(length + count);
    buffer[length] = 0;
}

void StrStoreW::appendA(const char *text, int byteCount)
{
    if (!text)
        return;
    std::u16string converted = fromSystemBytes(text, byteCount);
    std::size_t n = unitsUpToNul(converted);
    if (n)
        append(converted.data(), int(n), false);
}

void StrStoreW::dropLastChars(int n)
{
    if (n <= 0)
        return;
    truncate(uint32_t(n) >= length ? 0 : length - uint32_t(n));
}

// Acts just on a block above 1024 units when fewer than 128 are asked for, and then empties the
// string. Otherwise the text stays, so callers that need an empty string also call clear.
void StrStoreW::unAllocate(unsigned newSize)
{
    if (capacity <= kReleasedCapacity || newSize >= 128)
        return;
    char16_t *smaller = reallocateUnits(buffer, kReleasedCapacity);
    if (!smaller) {
        // A failed reallocation leaves the old block allocated. It is freed and the members are
        // reset before the throw, so the destructor does not free it again.
        qvFree(buffer);
        buffer = nullptr;
        length = 0;
        capacity = 0;
        outOfMemory(u"StrStoreW::unAllocate()");
    }
    buffer = smaller;
    capacity = kReleasedCapacity;
    buffer[0] = 0;
    length = 0;
}

// ---- conversions ----

int StrStoreW::setStringFromCodePage(const char *bytes, int64_t byteCount, unsigned codePage)
{
    // Returns the number of units decoded, 0 for empty input, or -1 when the code page failed or
    // the input was too large; in that last case the string holds the text as decoded by the
    // system code page.
    if (!bytes || byteCount <= 0) {
        setStringAndStringLength(u"", 0);
        return 0;
    }
    std::u16string decoded;
    if (std::size_t(byteCount) > maxAllocationBytes() ||
        !decodeCodePage(codePage, bytes, std::size_t(byteCount), decoded)) {
        std::u16string fallback;
        decodeCodePage(0, bytes, std::size_t(byteCount), fallback);
        assign(fallback.c_str(), int64_t(unitsUpToNul(fallback)),
               u"StrStoreW::setStringAndStringLength()");
        return -1;
    }
    char16_t *fresh = allocateUnits(decoded.size() + 1);
    if (!fresh)
        outOfMemory(u"StrStoreW::setStringFromCodePage()");
    copyUnits(fresh, decoded.data(), decoded.size());
    fresh[decoded.size()] = 0;
    // Unlike the fallback above, this path keeps NULs inside the text, and length counts them.
    adoptBuffer(fresh, int(decoded.size()));
    return int(decoded.size());
}

// Without a cache the caller owns the returned block and frees it with qvFree. With one, *cache
// owns it and must be null or a block from an earlier call. An empty string returns the shared
// static array, which must not be freed, and leaves *cache alone.
char *StrStoreW::getStringA(char **cache, unsigned codePage) const
{
    static char empty[1] = {0};
    if (length == 0 || !buffer)
        return empty;
    std::string encoded;
    if (!encodeCodePage(codePage, buffer, length, encoded))
        throw Exception(u"StrStoreW::getStringA(): WideCharToMultiByte() failed");
    char *fresh = static_cast<char *>(qvAlloc(encoded.size() + 1));
    if (!fresh)
        throw Exception(u"StrStoreW::getStringA(): can't allocate memory");
    std::memcpy(fresh, encoded.data(), encoded.size());
    fresh[encoded.size()] = 0;
    if (!cache)
        return fresh;
    // An unchanged result keeps the old block, so pointers handed out earlier stay valid.
    if (*cache && std::strcmp(*cache, fresh) == 0) {
        qvFree(fresh);
        return *cache;
    }
    qvFree(*cache);
    *cache = fresh;
    return fresh;
}

void StrStoreW::swapByteOrder(uint16_t *units, unsigned count)
{
    if (!units)
        return;
    // 0x1234 becomes 0x3412.
    for (unsigned i = 0; i < count; ++i)
        units[i] = uint16_t((units[i] >> 8) | (units[i] << 8));
}

// A null pointer sorts like an empty string.
bool StrStoreW::StrStoreW_Ptr_Less_Case::operator()(const StrStoreW *a, const StrStoreW *b) const
{
    return compareUnits(a ? a->text() : u"", b ? b->text() : u"") < 0;
}

bool StrStoreW::StrStoreW_Ptr_Less_NoCase::operator()(const StrStoreW *a,
                                                      const StrStoreW *b) const
{
    return compareNoCase(a ? a->text() : u"", b ? b->text() : u"") < 0;
}
