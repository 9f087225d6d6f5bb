// StrStoreW: capacities, growth, assignment, conversions and failures.
#include "foundation/CodePages.h"
#include "foundation/Memory.h"
#include "foundation/StrStoreW.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string repeat(char16_t c, std::size_t n)
{
    return std::u16string(n, c);
}

std::u16string str(const StrStoreW &s)
{
    return std::u16string(s.view());
}

// A string either has no buffer, with length and capacity 0, or has a buffer whose capacity counts
// the terminator: length stays below capacity and the unit at length is 0.
void expectInvariant(const StrStoreW &s)
{
    if (!s.buffer) {
        EXPECT_EQ(s.length, 0u);
        EXPECT_EQ(s.capacity, 0u);
        return;
    }
    EXPECT_LT(s.length, s.capacity);
    EXPECT_EQ(s.buffer[s.length], 0);
}

// A string of the given length and capacity, built by exact assignment.
StrStoreW withCapacity(std::size_t len, uint32_t cap)
{
    StrStoreW s(0, cap);
    std::u16string t = repeat(u'x', len);
    // The requested capacity survives only if the text fits and the assignment does not release
    // the buffer. Above 1024 units of capacity, len must therefore be at least 127; the check
    // below catches other arguments.
    s.setStringAndStringLength(t.c_str(), int(len));
    EXPECT_EQ(s.capacity, cap);
    return s;
}

} // namespace

// A string gets room for 32 units unless a size or ExactCapacity is given. A longer text gets its
// length plus the terminator: 40 units need 41.
TEST(StrStoreW, ConstructorCapacities)
{
    std::u16string long40 = repeat(u'a', 40);
    // The end of a range is inclusive, so range to range + 5 spans six units and reserves 7,
    // although the text stops at the NUL after "abc".
    const char16_t *range = u"abc\0ef";
    struct Case {
        const char *name;
        StrStoreW made;
        std::u16string text;
        uint32_t capacity;
    };
    // Two sources of equal capacity and different length: a plain copy keeps 105 for the 60 units
    // but takes only 11 for the 10 units, while the pointer form with NoFlags keeps 105 even for
    // the short one.
    StrStoreW src60 = withCapacity(60, 105);
    StrStoreW src10 = withCapacity(10, 105);
    // Both ends of a range must point into one array. Two equal string literals need not share
    // storage, so a named array is used. The range 1 to 3 is "bcd", which with its terminator
    // makes 4.
    static constexpr char16_t letters[] = u"abcdef";
    Case cases[] = {
        {"default", StrStoreW(), u"", 32},
        {"sized", StrStoreW(0, 7), u"", 7},
        {"sized zero", StrStoreW(0, 0), u"", 1},
        {"text", StrStoreW(u"hello"), u"hello", 32},
        {"null text", StrStoreW(static_cast<const char16_t *>(nullptr)), u"", 32},
        {"long text", StrStoreW(long40.c_str()), long40, 41},
        {"text exact", StrStoreW(u"hello", StrStoreW::ExactCapacity), u"hello", 6},
        {"text not exact", StrStoreW(u"hello", StrStoreW::NoFlags), u"hello", 32},
        {"range", StrStoreW(letters + 1, letters + 3, StrStoreW::ExactCapacity), u"bcd", 4},
        {"range reversed", StrStoreW(letters + 3, letters + 1, StrStoreW::NoFlags), u"", 32},
        {"range with NUL", StrStoreW(range, range + 5, StrStoreW::ExactCapacity), u"abc", 7},
        {"utf-8", StrStoreW("gr\xc3\xbc\xc3\x9f"), u"gr\u00fc\u00df", 32},
        {"int", StrStoreW(int32_t(-42)), u"-42", 32},
        {"double", StrStoreW(1.5), u"1.500000", 32},
        {"copy keeps capacity", StrStoreW(src60), repeat(u'x', 60), 105},
        {"copy of short text", StrStoreW(src10), repeat(u'x', 10), 11},
        {"copy exact", StrStoreW(src60, StrStoreW::ExactCapacity), repeat(u'x', 60), 61},
        {"copy by pointer", StrStoreW(&src10, StrStoreW::NoFlags), repeat(u'x', 10), 105},
        {"copy null pointer", StrStoreW(static_cast<const StrStoreW *>(nullptr), StrStoreW::NoFlags), u"", 32},
        {"from QString", StrStoreW(QString::fromUtf8("caf\xc3\xa9")), u"caf\u00e9", 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(str(c.made), c.text);
        EXPECT_EQ(c.made.capacity, c.capacity);
        expectInvariant(c.made);
    }
}

TEST(StrStoreW, LargeDoubleFitsItsBuffer)
{
    StrStoreW s(1e300);
    // 301 digits before the point, then the point and six decimals. The default 32 units are far
    // too few, so the buffer is sized from the text.
    EXPECT_EQ(s.length, 301u + 7u);
    EXPECT_EQ(s.capacity, s.length + 1);
    expectInvariant(s);
}

TEST(StrStoreW, CopyOfStringWithoutBufferHasNoBuffer)
{
    StrStoreW_NoPreAlloc empty;
    StrStoreW copy(empty);
    EXPECT_EQ(copy.buffer, nullptr);
    EXPECT_EQ(copy.capacity, 0u);
    StrStoreW exact(empty, StrStoreW::ExactCapacity);
    // ExactCapacity allocates even for an empty source without a buffer: one unit for the
    // terminator. The plain copy before it stays without a buffer.
    EXPECT_EQ(exact.capacity, 1u);
    EXPECT_EQ(str(exact), u"");
}

// When the text no longer fits, the new capacity is old length + appended + 1 + step. The step
// depends on the length before the append, not on the result: 150 + 10 + 1 + 200 = 361.
TEST(StrStoreW, AppendGrowthSteps)
{
    struct Case {
        std::size_t length;
        uint32_t capacity;
        std::size_t appended;
        uint32_t expected;
    };
    const Case cases[] = {
        {0, 32, 40, 105},            // 0 + 40 + 1 + 64
        {150, 155, 10, 361},         // step 200
        {100, 101, 1, 166},          // at 100 the step is 64
        {101, 102, 1, 303},          // at 101 it is 200
        {1000, 1001, 1, 1202},       // step 200
        {1001, 1002, 1, 2003},       // step 1000
        {10001, 10002, 1, 20003},    // step 10000
        {100001, 100002, 1, 200003}, // step 100000
        {10, 32, 21, 32},            // fits exactly: no growth
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "length " << c.length << " + " << c.appended);
        StrStoreW s = withCapacity(c.length, c.capacity);
        std::u16string more = repeat(u'y', c.appended);
        s.append(more.c_str(), int(c.appended));
        EXPECT_EQ(s.capacity, c.expected);
        EXPECT_EQ(s.length, c.length + c.appended);
        expectInvariant(s);
    }
}

// Assignment reserves no spare room, unlike append: 32 units need exactly 33. It also gives memory
// back, but only when the buffer is larger than 1024 and the new text is shorter than 127 units.
TEST(StrStoreW, AssignmentGrowthAndRelease)
{
    struct Case {
        uint32_t capacity;
        std::size_t assigned;
        uint32_t expected;
    };
    const Case cases[] = {
        {5000, 5, 1024},   // short text releases to 1024
        {5000, 126, 1024},
        {5000, 127, 5000}, // 127 units keep the buffer
        {40, 2000, 2001},  // grows to exactly length + 1
        {1024, 5, 1024},   // never shrinks below 1024
        {1025, 0, 1024},
        {32, 31, 32},
        {32, 32, 33},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.capacity << " <- " << c.assigned);
        StrStoreW s(0, c.capacity);
        std::u16string t = repeat(u'z', c.assigned);
        s.setString(t.c_str());
        EXPECT_EQ(s.capacity, c.expected);
        EXPECT_EQ(str(s), t);
        expectInvariant(s);

        // A second string is needed because the first one's capacity has already changed. Both
        // assignment forms must follow the same growth and release rules.
        StrStoreW s2(0, c.capacity);
        s2.setStringAndStringLength(t.c_str(), int(c.assigned));
        EXPECT_EQ(s2.capacity, c.expected);
        EXPECT_EQ(str(s2), t);
    }
}

TEST(StrStoreW, OperatorAssignCopiesInPlaceWhenItFits)
{
    StrStoreW big(0, 5000);
    StrStoreW small(u"abc");
    // The assignment operator differs from setString() here: setString() with three units would
    // cut a 5000 buffer to 1024, while the operator copies into what is there.
    big = small;
    EXPECT_EQ(big.capacity, 5000u); // fits: copied in place, no release
    EXPECT_EQ(str(big), u"abc");
    StrStoreW tiny(u"x", StrStoreW::ExactCapacity);
    tiny = small;
    EXPECT_EQ(tiny.capacity, 4u);
    EXPECT_EQ(str(tiny), u"abc");
    // Assigning through a reference to itself must neither free nor empty the buffer before it is
    // read.
    const StrStoreW &itself = tiny;
    tiny = itself;
    EXPECT_EQ(str(tiny), u"abc");
}

TEST(StrStoreW, SelfAppendTakesWholeTail)
{
    StrStoreW s(u"abcdef");
    // When the source lies in the string's own buffer, the given length is not used: the tail from
    // offset 2 is "cdef", four units, although 3 was passed.
    s.append(s.buffer + 2, 3);
    EXPECT_EQ(str(s), u"abcdefcdef");
    EXPECT_EQ(s.capacity, 32u);
    expectInvariant(s);

    StrStoreW exact(u"abcdef", StrStoreW::ExactCapacity);
    // Same rule when the buffer must grow: all six units are appended despite the length 1. Growth
    // moves the text to a larger buffer, so the source has to stay readable until it is copied.
    exact.append(exact.buffer, 1);
    EXPECT_EQ(str(exact), u"abcdefabcdef");
    EXPECT_EQ(exact.capacity, 6u + 6u + 1u + 64u);
}

TEST(StrStoreW, AppendEdgeCases)
{
    StrStoreW s(u"ab");
    const char16_t withNuls[] = {u'x', u'y', u'z', 0, 0, u'q'};
    // With true the append stops at the first NUL within the five units and adds "xyz". With false
    // it adds the five units as they are, NULs included, which takes the length from 5 to 10.
    s.append(withNuls, 5, true);
    EXPECT_EQ(str(s), u"abxyz");
    s.append(withNuls, 5, false);
    EXPECT_EQ(s.length, 10u);
    // A null source, an empty text with length -1 and a length of 0 leave the string unchanged.
    s.append(nullptr, 3);
    s.append(u"", -1);
    s.append(u"abc", 0);
    EXPECT_EQ(s.length, 10u);
    s.append(u"abcdef", 2);
    EXPECT_EQ(s.view().substr(10), u"ab");
    expectInvariant(s);
}

TEST(StrStoreW, DirectFormsAndTruncation)
{
    StrStoreW s(u"hello");
    s.appendChar(u'!');
    EXPECT_EQ(str(s), u"hello!");
    s.truncate(2);
    EXPECT_EQ(str(s), u"he");
    // Dropping more units than the text has empties it; the length must not wrap below zero. Zero
    // and negative counts, further down, do nothing.
    s.dropLastChars(5);
    EXPECT_EQ(str(s), u"");
    s.setString(u"abcdef");
    s.dropLastChars(2);
    EXPECT_EQ(str(s), u"abcd");
    s.dropLastChars(0);
    s.dropLastChars(-3);
    EXPECT_EQ(str(s), u"abcd");
    s.clear();
    EXPECT_EQ(s.length, 0u);
    EXPECT_EQ(s.capacity, 32u);

    StrStoreW_NoPreAlloc lazy;
    EXPECT_EQ(lazy.buffer, nullptr);
    lazy.clear();
    // The first append to a string without a buffer allocates by the usual growth rule from length
    // 0: 1 unit, the terminator and a step of 64.
    lazy.appendChar(u'q');
    EXPECT_EQ(str(lazy), u"q");
    EXPECT_EQ(lazy.capacity, 1u + 1u + 64u);

    StrStoreW_NoPreAlloc assigned;
    assigned.setString(u"abc");
    EXPECT_EQ(assigned.capacity, 4u);
}

TEST(StrStoreW, AssignFromOwnTail)
{
    StrStoreW s(u"hello world");
    // Source and destination overlap: "world" moves from offset 6 to the front of the same buffer.
    // Clearing or reallocating before the move would destroy the source.
    s.setString(s.buffer + 6);
    EXPECT_EQ(str(s), u"world");
    EXPECT_EQ(s.capacity, 32u);
    s.setString(s.buffer);
    EXPECT_EQ(str(s), u"world");
    s.setStringAndStringLength(s.buffer, 3);
    EXPECT_EQ(str(s), u"wor");
    s.setString(nullptr);
    EXPECT_EQ(str(s), u"");
}

TEST(StrStoreW, SetStringAndStringLengthWritesItsOwnNul)
{
    const char16_t text[] = {u'a', u'b', u'c', u'd'}; // no terminator at 3
    StrStoreW s;
    s.setStringAndStringLength(text, 3);
    EXPECT_EQ(str(s), u"abc");
    expectInvariant(s);
}

TEST(StrStoreW, EightBitAssignmentIsUtf8)
{
    StrStoreW s;
    // The literal is split because "b" is a hex digit and would otherwise become part of the \xa9
    // escape. The length -1 means up to the terminating NUL.
    s.setStringAndStringLength("a\xc3\xa9" "b", -1);
    EXPECT_EQ(str(s), u"a\u00e9b");
    s.setStringAndStringLength("xy\0z", 4);
    EXPECT_EQ(str(s), u"xy"); // cut at the first NUL
    // 0xFF cannot occur in UTF-8. It is turned into the replacement character and not refused.
    s.setStringAndStringLength("\xff", 1);
    EXPECT_EQ(str(s), u"\ufffd");
    s.setStringAndStringLength(static_cast<const char *>(nullptr), 3);
    EXPECT_EQ(str(s), u"");
    s.appendA("\xe2\x82\xac", -1);
    s.appendA("abc", 2);
    s.appendA(nullptr);
    EXPECT_EQ(str(s), u"\u20acab");
}

TEST(StrStoreW, SetStringLength)
{
    StrStoreW s(u"abc");
    // The argument counts the terminator, so 6 gives a length of 5. Without a fill character the
    // old text stays and the new units are NUL.
    s.setStringLength(6);
    EXPECT_EQ(s.length, 5u);
    EXPECT_EQ(s.view(), std::u16string_view(u"abc\0\0", 5));
    EXPECT_EQ(s.capacity, 32u);
    char16_t dash = u'-';
    // A fill character overwrites the whole text, the old "abc" too. Size 41 leaves 40 units, and
    // the buffer grows to exactly 41.
    s.setStringLength(41, &dash);
    EXPECT_EQ(str(s), repeat(u'-', 40));
    EXPECT_EQ(s.capacity, 41u);
    // Size 0 changes nothing: there would be no room left for the terminator.
    s.setStringLength(0, &dash);
    EXPECT_EQ(s.length, 40u);
    s.setStringLength(3);
    EXPECT_EQ(str(s), u"--");
    expectInvariant(s);
}

TEST(StrStoreW, SetStringRangeAssigns)
{
    // The range replaces the text even in a small buffer (it used to be
    // appended to what the string held).
    StrStoreW s(u"old text");
    const char16_t *src = u"0123456789";
    // Both ends are inclusive, so offsets 2 to 4 give "234". An end before the start gives an
    // empty string, not an error.
    s.setStringRange(src + 2, src + 4);
    EXPECT_EQ(str(s), u"234");
    s.setStringRange(src + 4, src + 2);
    EXPECT_EQ(str(s), u"");
    s.setString(u"keep");
    s.setStringRange(nullptr, src);
    EXPECT_EQ(str(s), u"");
    s.setString(u"keep");
    s.setStringRange(u"", src);
    EXPECT_EQ(str(s), u"");

    // A range inside the own buffer.
    s.setString(u"hello world");
    s.setStringRange(s.buffer + 6, s.buffer + 8);
    EXPECT_EQ(str(s), u"wor");

    // Large buffers are released for a short range.
    StrStoreW big(0, 4000);
    // 200 units are long enough to keep the 4000 buffer. The range of two units that follows is
    // short enough to release it to 1024.
    big.setString(repeat(u'q', 200).c_str());
    big.setStringRange(src, src + 1);
    EXPECT_EQ(big.capacity, 1024u);
    EXPECT_EQ(str(big), u"01");

    StrStoreW a(u"old");
    static constexpr char bytes[] = "abcdef";
    a.setStringRangeA(bytes + 1, bytes + 2);
    EXPECT_EQ(str(a), u"bc");
    // A null end takes the bytes up to the terminator.
    a.setStringRangeA("whole", nullptr);
    EXPECT_EQ(str(a), u"whole");
    expectInvariant(a);
}

TEST(StrStoreW, AdoptBuffer)
{
    StrStoreW s(u"old");
    // The string takes over this very block, as the pointer comparison below shows, so it comes
    // from qvAlloc() and is not freed by the test.
    auto *fresh = static_cast<char16_t *>(qvAlloc(4 * sizeof(char16_t)));
    fresh[0] = u'n';
    fresh[1] = u'e';
    fresh[2] = u'w';
    fresh[3] = 0;
    EXPECT_EQ(s.adoptBuffer(fresh, 3), 0);
    EXPECT_EQ(s.buffer, fresh);
    EXPECT_EQ(s.capacity, 4u);
    EXPECT_EQ(str(s), u"new");
    // A null buffer is refused with 1. The text is emptied, but the string keeps the buffer it
    // already has.
    EXPECT_EQ(s.adoptBuffer(nullptr, 0), 1);
    EXPECT_EQ(str(s), u"");
    EXPECT_EQ(s.buffer, fresh);
}

// unAllocate() does nothing for sizes of 128 and up. Below that it replaces a larger buffer with
// one of 1024 units, and the text is lost; a buffer already at 1024 is not reduced further.
TEST(StrStoreW, UnAllocate)
{
    StrStoreW s(0, 3000);
    s.setString(repeat(u'a', 500).c_str());
    s.unAllocate(128);
    EXPECT_EQ(s.capacity, 3000u);
    EXPECT_EQ(s.length, 500u);
    s.unAllocate(127);
    EXPECT_EQ(s.capacity, 1024u);
    EXPECT_EQ(s.length, 0u);
    s.unAllocate(0);
    EXPECT_EQ(s.capacity, 1024u);
    expectInvariant(s);
}

TEST(StrStoreW, MoveLeavesSourceWithoutBuffer)
{
    StrStoreW a(u"moved");
    StrStoreW b(std::move(a));
    EXPECT_EQ(str(b), u"moved");
    EXPECT_EQ(a.buffer, nullptr);
    // A moved-from string has no buffer but stays usable: the next append allocates a new one.
    a.append(u"again");
    EXPECT_EQ(str(a), u"again");
    b = std::move(a);
    EXPECT_EQ(str(b), u"again");
}

TEST(StrStoreW, SetStringFromCodePage)
{
    struct Case {
        const char *name;
        std::string bytes;
        unsigned codePage;
        int result;
        std::u16string text;
    };
    // The result is the number of units, or -1 for a code page that is refused; the text is then
    // still set from the bytes. The UTF-16 and UTF-32 rows pass a length because their bytes
    // contain NULs.
    const Case cases[] = {
        {"empty", "", 1252, 0, u""},
        {"windows-1252", "caf\xe9 \x80", 1252, 6, u"caf\u00e9 \u20ac"},
        {"utf-8", "\xe2\x82\xac", 65001, 1, u"\u20ac"},
        {"code page 0 is utf-8", "\xc3\xa9", 0, 1, u"\u00e9"},
        {"utf-16le", std::string("a\0\xac\x20", 4), 1200, 2, u"a\u20ac"},
        {"utf-16be", std::string("\0a\x20\xac", 4), 1201, 2, u"a\u20ac"},
        {"shift-jis", "\x82\xa0", 932, 1, u"\u3042"},
        {"koi8-r", "\xc1", 20866, 1, u"\u0430"},
        {"utf-32 refused", std::string("a\0\0\0", 4), 12000, -1, u"a"},
        {"utf-7 refused", "+AKM-", 65000, -1, u"+AKM-"},
        {"unknown refused", "abc", 4242, -1, u"abc"},
        {"gb18030 refused", "abc", 54936, -1, u"abc"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StrStoreW s(u"previous");
        EXPECT_EQ(s.setStringFromCodePage(c.bytes.data(), int64_t(c.bytes.size()), c.codePage),
                  c.result);
        EXPECT_EQ(str(s), c.text);
        expectInvariant(s);
    }
    StrStoreW s(u"x");
    EXPECT_EQ(s.setStringFromCodePage(nullptr, 5, 1252), 0);
    EXPECT_EQ(str(s), u"");
}

TEST(StrStoreW, GetStringAUsesTheCache)
{
    StrStoreW s(u"caf\u00e9 \u2192");
    char *cache = nullptr;
    char *first = s.getStringA(&cache, 1252);
    EXPECT_EQ(first, cache);
    EXPECT_STREQ(first, "caf\xe9 ?"); // no best fit, "?" for what 1252 lacks
    // A second call with the same code page returns the same pointer. Asking for another code page
    // puts a new conversion in the cache, so pointers from earlier calls should not be used
    // afterwards.
    char *second = s.getStringA(&cache, 1252);
    EXPECT_EQ(second, first);
    char *utf8 = s.getStringA(&cache, 0);
    EXPECT_STREQ(utf8, "caf\xc3\xa9 \xe2\x86\x92");
    EXPECT_EQ(cache, utf8);
    // The cache belongs to the caller, not to the string, and is released with qvFree().
    qvFree(cache);

    StrStoreW empty;
    char *untouched = nullptr;
    // An empty string gives an empty result without filling the cache, so there is nothing to free
    // here.
    EXPECT_STREQ(empty.getStringA(&untouched, 1252), "");
    EXPECT_EQ(untouched, nullptr);

    char *refusedCache = nullptr;
    try {
        s.getStringA(&refusedCache, 12000);
        FAIL() << "no exception";
    } catch (const EOutOfMemoryError &) {
        FAIL() << "wrong class";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), u"StrStoreW::getStringA(): WideCharToMultiByte() failed");
        EXPECT_EQ(std::u16string(e.className()), u"Exception");
    }
    EXPECT_EQ(refusedCache, nullptr);
}

// The fullwidth slash and backslash are missing from 1252 and must become "?", not "/" or "\",
// which would turn plain text into path separators. Code page 932 has both, as two bytes each;
// their second bytes print as "^" and "_".
TEST(StrStoreW, FullwidthSlashIsNotForged)
{
    StrStoreW s(u"a\uff0fb\uff3cc\u201d");
    char *cache = nullptr;
    EXPECT_STREQ(s.getStringA(&cache, 1252), "a?b?c\x94");
    EXPECT_STREQ(s.getStringA(&cache, 932), "a\x81^b\x81_c\x81h");
    qvFree(cache);
}

TEST(StrStoreW, SwapByteOrder)
{
    uint16_t units[] = {0x1234, 0xABCD, 0x00FF};
    // The count is in units, not bytes: 2 swaps the first two and leaves the third as it is.
    StrStoreW::swapByteOrder(units, 2);
    EXPECT_EQ(units[0], 0x3412);
    EXPECT_EQ(units[1], 0xCDAB);
    EXPECT_EQ(units[2], 0x00FF);
}

// ---- Allocation failures ----

namespace {

// Lets the given number of allocations succeed, fails the following ones and returns the message
// raised by the action. With 1, the default constructor uses up the permitted allocation and the
// call after it fails.
template <typename Action>
std::u16string outOfMemoryText(long successes, Action action)
{
    AllocationFailureScope failing(successes);
    try {
        action();
    } catch (const EOutOfMemoryError &e) {
        EXPECT_EQ(std::u16string(e.className()), u"EOutOfMemoryError");
        return e.message();
    }
    return u"(nothing raised)";
}

} // namespace

TEST(StrStoreW, OutOfMemoryNamesTheOperation)
{
    // Capacity 5000 with 300 units: large enough for unAllocate() to want a new 1024 buffer, and
    // long enough that setString() does not release it beforehand.
    StrStoreW big(0, 5000);
    big.setString(repeat(u'a', 300).c_str());
    std::u16string longText = repeat(u'b', 100);
    struct Case {
        const char *name;
        std::u16string text;
        std::u16string expected;
    };
    // The entries of a braced list are evaluated in order. The unAllocate row must stay last,
    // because it leaves big without a buffer and the copy rows need its text.
    const Case cases[] = {
        {"default", outOfMemoryText(0, [] { StrStoreW s; }), u"StrStoreW::StrStoreW(void)"},
        {"text", outOfMemoryText(0, [] { StrStoreW s(u"x"); }),
         u"StrStoreW::StrStoreW(const wchar_t *)"},
        {"copy flags", outOfMemoryText(0, [&] { StrStoreW s(big, StrStoreW::NoFlags); }),
         u"StrStoreW::StrStoreW(const StrStoreW &, flags_t)"},
        {"copy", outOfMemoryText(0, [&] { StrStoreW s(big); }),
         u"StrStoreW::StrStoreW(const StrStoreW &)"},
        {"append", outOfMemoryText(1, [&] { StrStoreW s; s.append(longText.c_str()); }),
         u"StrStoreW::append()"},
        {"setString", outOfMemoryText(1, [&] { StrStoreW s; s.setString(longText.c_str()); }),
         u"StrStoreW::setString()"},
        {"setStringAndStringLength",
         outOfMemoryText(1, [&] { StrStoreW s; s.setStringAndStringLength(longText.c_str(), 50); }),
         u"StrStoreW::setStringAndStringLength()"},
        {"setStringLength", outOfMemoryText(1, [] { StrStoreW s; s.setStringLength(100); }),
         u"StrStoreW::setStringLength()"},
        {"setStringFromCodePage",
         outOfMemoryText(1, [] { StrStoreW s; s.setStringFromCodePage("abc", 3, 1252); }),
         u"StrStoreW::setStringFromCodePage()"},
        {"unAllocate", outOfMemoryText(0, [&] { big.unAllocate(5); }), u"StrStoreW::unAllocate()"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text, c.expected);
    }
    // A failed release leaves the string empty without a buffer.
    EXPECT_EQ(big.length, 0u);
    EXPECT_EQ(big.capacity, 0u);
    big.setString(u"usable again");
    EXPECT_EQ(str(big), u"usable again");
}

TEST(StrStoreW, FailedGrowthKeepsTheText)
{
    StrStoreW s(u"kept");
    {
        // The inner block ends the failures before the checks. Growth must obtain the new buffer
        // before it gives up the old one; otherwise "kept" would be lost.
        AllocationFailureScope failing;
        EXPECT_THROW(s.append(repeat(u'x', 100).c_str()), EOutOfMemoryError);
        EXPECT_THROW(s.setString(repeat(u'x', 100).c_str()), EOutOfMemoryError);
    }
    EXPECT_EQ(str(s), u"kept");
    expectInvariant(s);
}

TEST(StrStoreW, GetStringAOutOfMemoryIsAnException)
{
    StrStoreW s(u"text");
    char *cache = nullptr;
    AllocationFailureScope failing;
    try {
        s.getStringA(&cache, 1252);
        FAIL() << "no exception";
    } catch (const Exception &e) {
        // Running out of memory in this conversion raises the plain Exception class, so handlers
        // for EOutOfMemoryError do not see it. The class name is compared because the handler
        // would accept derived classes too.
        EXPECT_EQ(std::u16string(e.className()), u"Exception");
        EXPECT_EQ(e.message(), u"StrStoreW::getStringA(): can't allocate memory");
    }
}
