// StrStoreW: the program's one text type.
//
// A growable, NUL-terminated UTF-16 string that owns its buffer. The three
// fields are public and many callers use them directly; these direct forms
// behave exactly like the named operations:
//   clear:           buffer[0] = 0; length = 0;             (see clear())
//   append a unit:   when length + 1 < capacity store it and the NUL behind,
//                    else append(&c, 1)                      (appendChar())
//   truncate to n:   buffer[n] = 0; length = n;             (truncate())
// Invariants while a buffer exists: buffer[length] == 0, length < capacity.
// A string made as StrStoreW_NoPreAlloc (or moved from) has no buffer:
// (null, 0, 0). Capacities count UTF-16 units, NUL included.
//
// Growth: an append that does not fit grows the capacity to the needed size
// plus 64, 200, 1000, 10000 or 100000 units as the current length is at most
// 100, 1000, 10000, 100000 or more. An assignment grows to exactly length + 1,
// and assigning fewer than 127 units to a buffer above 1024 units first
// releases it to 1024 units.
//
// Buffers come from qvAlloc/qvRealloc (foundation/Memory.h); every failed
// allocation raises EOutOfMemoryError naming the operation.
//
// 8-bit text without a code page (const char* constructor, the 8-bit
// setStringAndStringLength, appendA, setStringRangeA) is UTF-8, the system
// code page 0; bytes that are not UTF-8 become U+FFFD.
#pragma once

#include "foundation/Exception.h"
#include "foundation/TextUnits.h"

#include <QString>

#include <cstdint>
#include <string_view>

class StrStoreW {
public:
    // Flags of the copying constructors: ExactCapacity gives capacity
    // length + 1, without the 32-unit minimum or the source's capacity.
    enum flags_t : unsigned { NoFlags = 0, ExactCapacity = 1 };

    char16_t *buffer;
    uint32_t length;
    uint32_t capacity;

    StrStoreW();                                   // empty, capacity 32
    StrStoreW(int unused, std::size_t n);          // empty, capacity max(n, 1)
    StrStoreW(const char16_t *text);               // capacity max(length + 1, 32)
    StrStoreW(const char16_t *text, flags_t f);
    // Units start..end inclusive (none when end < start), then cut at the
    // first NUL among them; capacity from the range's count.
    StrStoreW(const char16_t *start, const char16_t *end, flags_t f);
    StrStoreW(const char *text);                   // UTF-8
    explicit StrStoreW(double value);              // "%lf": fixed, 6 decimals
    explicit StrStoreW(int32_t value);             // "%d"
    StrStoreW(const StrStoreW *source, flags_t f); // null source: empty, 32
    StrStoreW(const StrStoreW &source);            // source capacity, or length + 1
                                                   // when length * 2 < capacity
    StrStoreW(const StrStoreW &source, flags_t f);
    explicit StrStoreW(const QString &text);       // capacity length + 1
    StrStoreW(StrStoreW &&source) noexcept;        // source left without buffer
    ~StrStoreW();

    // Assigning another string: copies in place when it fits, else as
    // setStringAndStringLength.
    StrStoreW &operator=(const StrStoreW &other);
    StrStoreW &operator=(StrStoreW &&other) noexcept;

    // ---- Assignment and appending ----
    void setString(const char16_t *text);
    // length -1: up to the NUL. Copies length units and writes the NUL itself.
    void setStringAndStringLength(const char16_t *text, int length);
    // byteCount bytes of UTF-8 (-1: up to the NUL), cut at the first NUL of
    // the result; null or empty gives the empty string.
    void setStringAndStringLength(const char *text, int byteCount);
    // Length becomes size - 1 (buffer grown to exactly size when smaller);
    // every unit becomes *fill when fill is given, new units are 0 otherwise.
    // size 0 does nothing.
    void setStringLength(unsigned size, const char16_t *fill = nullptr);
    // Assigns units first..last inclusive; empty when last < first, first is
    // null or *first is 0. Trailing NULs of the range are dropped.
    void setStringRange(const char16_t *first, const char16_t *last);
    // The same for UTF-8 bytes; a null last takes the whole NUL-terminated text.
    void setStringRangeA(const char *first, const char *last);
    // Takes a qvAlloc'd buffer of length units and a NUL (capacity
    // length + 1); returns 0. A null buffer clears the string and returns 1.
    int adoptBuffer(char16_t *newBuffer, int newLength);
    // Appends n units (n < 0: up to the NUL); with dropTrailingNuls and
    // n >= 0, NULs at the end of those n are left out. A text inside this
    // string's own buffer appends the whole NUL-terminated tail at that
    // address (n is not used).
    void append(const char16_t *text, int n = -1, bool dropTrailingNuls = false);
    void appendA(const char *text, int byteCount = -1);
    void dropLastChars(int n);
    // When capacity > 1024 and newSize < 128: buffer released to 1024 units
    // and the string emptied; otherwise nothing.
    void unAllocate(unsigned newSize);

    // ---- Direct forms, named ----
    void clear()
    {
        if (buffer)
            buffer[0] = 0;
        length = 0;
    }
    void appendChar(char16_t c)
    {
        if (length + 1 < capacity) {
            buffer[length++] = c;
            buffer[length] = 0;
        } else {
            append(&c, 1, false);
        }
    }
    void truncate(uint32_t n)
    {
        if (buffer && n <= length) {
            buffer[n] = 0;
            length = n;
        }
    }
    bool isEmpty() const { return length == 0; }
    // Never null: the empty text for a string without buffer.
    const char16_t *text() const { return buffer ? buffer : u""; }
    std::u16string_view view() const { return {text(), length}; }
    QString toQString() const { return QString::fromUtf16(text(), qsizetype(length)); }

    // ---- Conversions ----
    // Decodes byteCount bytes in the code page (see foundation/CodePages.h).
    // Returns the new length, 0 for empty input, or -1 when the code page
    // refuses the bytes; the string then holds their UTF-8 reading.
    int setStringFromCodePage(const char *bytes, int64_t byteCount, unsigned codePage);
    // The text in the code page as a NUL-terminated 8-bit text kept in the
    // caller's cache slot: when *cache already holds the same text it is
    // returned, else *cache is freed and replaced. The caller frees *cache
    // with qvFree when done (a null cache: the caller frees the result). An
    // empty string returns a static "" and leaves the cache alone. A refused
    // code page raises Exception.
    char *getStringA(char **cache, unsigned codePage) const;
    // Exchanges the two bytes of each of count units in place.
    static void swapByteOrder(uint16_t *units, unsigned count);

    // ---- Searching ----
    // flag 4 ignores case; flag 2 only tests whether the string ends with sub.
    int find(const char16_t *sub, int flags = 0) const;
    int findLastChar(char16_t ch) const;
    char16_t lastNonSpaceChar() const;
    bool containsChar(char16_t ch) const;
    bool endsWith(const char16_t *suffix, bool ignoreCase = false) const;
    bool endsWithNoCase(const char16_t *suffix) const;
    int findInCommaList(const StrStoreW &list, int flags) const;
    bool isInListNoCase(const char16_t *const *list) const;
    bool isEqualNoCase(const StrStoreW &other) const;

    // ---- Changing the text ----
    int replace(const char16_t *find, const char16_t *with, bool caseSensitive = true,
                bool firstOnly = false);
    int replaceFrom(const StrStoreW &find, const StrStoreW &with, bool caseSensitive,
                    unsigned start, bool firstOnly = false);
    int replaceLast(const char16_t *find, const char16_t *with);
    int replaceChar(char16_t from, char16_t to);
    int toUpper();
    int toLower();
    int swapCase();
    void capitalizeWords();
    void trim();
    void trimRight();
    void collapseWhiteSpace(int flags = 0);
    int removeTags();
    bool removeNonAlpha();
    bool unquote();
    // source units start..end inclusive (end -1: to the end); source may be *this.
    void setSubstring(const StrStoreW &source, int start, int end);
    void getFirstToken(StrStoreW &source, int flags);
    int truncateAtChar(char16_t ch);
    int removeTrailingChar(char16_t ch);
    int removeSuffixNoCase(const char16_t *suffix);
    int removeSuffixNoCase(const StrStoreW &suffix);
    int cutChars(unsigned n, int flags);
    int cutFragment(StrStoreW *out = nullptr);
    bool truncateAtLastBackslash(int flags = 0);
    int removeLastPathPart(int flags);
    void extractExtension(const StrStoreW &path, int flags);
    const char16_t *extractCharset(const char16_t *contentType);
    int takeSwitch(StrStoreW &name, StrStoreW &value, const char16_t *const *names, int flags);
    int removeSwitch(const char16_t *option, int flags);

    // ---- Codecs (defined with the character-reference and URL codecs) ----
    using ReferenceCallback = bool (*)(void *userData, const char16_t *name);
    int decodeCharacterReferences(ReferenceCallback callback, void *userData, int flags);
    StrStoreW &escapeHtmlSpecials(const StrStoreW &source, int *count, int flags);
    StrStoreW &toNumericReferences(const StrStoreW &source, int *count, int flags);
    StrStoreW &urlEncode(const char16_t *source, int flags);
    int urlDecode(int flags);
    int escapeControlChars(int flags);
    int unescapeBackslashes(bool quoteAndBackslashOnly);

    // ---- Paths and URLs (defined with the path operations) ----
    void makeFullPath();
    int extractFileName(const char16_t *path, bool url);
    void extractUrlFileName(const char16_t *url, int flags);
    void setWithoutFragment(const char16_t *url);
    void setWithoutQuery(const char16_t *url);
    int fileUrlToPath();
    void normalizeDots(const char16_t *text, int mode, int *outcome);
    int combinePath(const char16_t *base, const char16_t *relative, int flags);
    void linkifyUrls(bool escapeHref);

    // Orderings of sets of string pointers.
    struct StrStoreW_Ptr_Less_Case {
        bool operator()(const StrStoreW *a, const StrStoreW *b) const;
    };
    struct StrStoreW_Ptr_Less_NoCase {
        bool operator()(const StrStoreW *a, const StrStoreW *b) const;
    };

protected:
    struct NoBuffer {};
    explicit StrStoreW(NoBuffer) noexcept : buffer(nullptr), length(0), capacity(0) {}

private:
    void assign(const char16_t *text, int64_t n, const char16_t *operation);
    void allocateExact(std::size_t units, const char16_t *operation);
    void copyFrom(const char16_t *text, std::size_t n, std::size_t units,
                  const char16_t *operation);
    void copyString(const StrStoreW &source, flags_t f, const char16_t *operation);
};

// A work string that starts without a buffer; the first assignment or append
// allocates.
class StrStoreW_NoPreAlloc : public StrStoreW {
public:
    StrStoreW_NoPreAlloc() noexcept : StrStoreW(NoBuffer{}) {}
    using StrStoreW::operator=;
};

// The next capacity step of an append at the given length (64 ... 100000).
uint32_t strStoreGrowthStep(uint32_t length);
