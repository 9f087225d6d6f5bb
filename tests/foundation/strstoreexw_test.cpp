// StrStoreExW (lines, quotes, integer lists, copies) and VariableStore.
#include "foundation/StrStoreExW.h"
#include "foundation/VariableStore.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Copies the units seen through view() into an owning string, so comparisons cover the length and
// embedded NULs, not just the text up to the first NUL.
std::u16string str(const StrStoreW &s)
{
    return std::u16string(s.view());
}

} // namespace

// The break number is 1 for a lone CR, 2 for LF and 3 for CR LF. A last line without a break
// reports the number of the line before it: in "a\rb" both lines give 1.
TEST(StrStoreExW, GetLine)
{
    struct Line {
        std::u16string text;
        int lineBreak;
    };
    struct Row {
        const char *name;
        const char16_t *text;
        std::vector<Line> lines;
    };
    const Row rows[] = {
        {"CR LF then a last line", u"one\r\ntwo\r\nthree", {{u"one", 3}, {u"two", 3}, {u"three", 3}}},
        {"lone CR", u"a\rb", {{u"a", 1}, {u"b", 1}}},
        {"LF", u"a\n\nb\n", {{u"a", 2}, {u"", 2}, {u"b", 2}}},
        {"LF CR gives an empty line", u"a\n\rb", {{u"a", 2}, {u"", 1}, {u"b", 1}}},
        {"empty", u"", {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        StrStoreExW text;
        text.setString(row.text);
        // Starts with text in it, so that the row without lines also shows getLine() emptying its
        // output when it returns false.
        StrStoreW out(u"stale");
        // Declared outside the loop on purpose: the same variable goes into successive calls, as
        // the number expected for an unterminated last line is that of the previous line.
        int lineBreak = -7;
        for (const Line &line : row.lines) {
            ASSERT_TRUE(text.getLine(out, &lineBreak));
            EXPECT_EQ(str(out), line.text);
            EXPECT_EQ(lineBreak, line.lineBreak);
        }
        EXPECT_FALSE(text.getLine(out, &lineBreak));
        EXPECT_EQ(str(out), u"");
        EXPECT_EQ(text.readPosition, text.length);
    }
}

TEST(StrStoreExW, FindCharOutsideQuotes)
{
    StrStoreExW text;
    text.setString(u"a \"x=y\" b='=' = c");
    int state = 0;
    // The searches share the object and continue behind the previous hit. The "=" at 4 is in
    // double quotes and the one at 11 in single quotes, so the hits are 9 and 14, then -1.
    EXPECT_EQ(text.findCharOutsideQuotes(u'=', &state), 9);
    EXPECT_EQ(text.findCharOutsideQuotes(u'=', &state), 14);
    EXPECT_EQ(text.findCharOutsideQuotes(u'=', &state), -1);
    EXPECT_EQ(state, 0);

    // A quote left open carries over to the next text.
    StrStoreExW first;
    first.setString(u"<a title=\"x > y");
    state = 0;
    EXPECT_EQ(first.findCharOutsideQuotes(u'>', &state), -1);
    // State 0 means outside quotes and 2 inside double quotes. The ">" at 11 was skipped because
    // the quote before it is still open at the end of the text.
    EXPECT_EQ(state, 2);
    StrStoreExW next;
    next.setString(u"z > w\" >");
    // With state 2 passed in, the ">" at 2 still counts as quoted. The quote at 5 closes it, which
    // leaves the ">" at 7 as the first hit.
    EXPECT_EQ(next.findCharOutsideQuotes(u'>', &state), 7);
    EXPECT_EQ(state, 0);

    StrStoreExW single;
    single.setString(u"'it''s' >");
    state = 0;
    // A doubled quote closes and reopens the quoted part, so after "'it''s'" the search is outside
    // again and finds the ">" at 8.
    EXPECT_EQ(single.findCharOutsideQuotes(u'>', &state), 8);
}

// A list is the number 1, the count of values, then the values, with a comma after every number. A
// different first number, a count that does not match, a missing last comma, extra text or a value
// too large for int gives -1.
TEST(StrStoreExW, IntegerLists)
{
    struct Row {
        const char16_t *text;
        int result;
        std::vector<int> values;
    };
    const Row rows[] = {
        {u"1,2,5,6,", 2, {5, 6}},
        {u"1,3,10,-2,7,", 3, {10, -2, 7}},
        {u"1,0,", 0, {}},
        {u"1,3,5,6,", -1, {}},
        {u"2,1,5,", -1, {}},
        {u"1,1,5", -1, {}},
        {u"1,1,5,x", -1, {}},
        {u"1,1,5,,", -1, {}},
        {u"1,-1,", -1, {}},
        {u"1,1,99999999999,", -1, {}},
        {u"", -1, {}},
    };
    for (const Row &row : rows) {
        StrStoreExW text;
        text.setString(row.text);
        // The output starts with four entries. The count check below therefore also shows that a
        // refused list leaves it empty, not with old or half-read values.
        IntStoreW out(4, 9);
        EXPECT_EQ(text.getIntList(out), row.result) << str(text).size();
        ASSERT_EQ(out.count, row.values.size());
        for (unsigned i = 0; i < out.count; ++i)
            EXPECT_EQ(out[i], row.values[i]);
    }

    IntStoreW many;
    // Each call grows the store by one entry. The values run from -50 to 83, so the round trip
    // covers both signs.
    for (int i = 0; i < 20; ++i)
        many.extend(many.count + 1, i * 7 - 50);
    StrStoreExW text;
    // Gives the object a location and a string, to show that writing a list drops earlier
    // contents: the strings array stays allocated but is emptied, and location becomes null.
    text.location = new SpecificLocationW{1, 2, 3};
    text.strings = new PointerArrayManagerT<StrStoreW>();
    text.strings->addPointer(new StrStoreW(u"gone"));
    EXPECT_TRUE(text.setIntList(many));
    EXPECT_EQ(text.strings->count, 0u);
    EXPECT_EQ(text.location, nullptr);
    IntStoreW back;
    EXPECT_EQ(text.getIntList(back), 20);
    EXPECT_TRUE(back.isEqual(many));

    IntStoreW three;
    three.extend(3, 0);
    three[0] = 10;
    three[1] = -2;
    three[2] = 7;
    text.setIntList(three);
    // Three values are written as 1, then the count 3, then 10, -2 and 7, with the comma after the
    // last one that getIntList() insists on.
    EXPECT_EQ(str(text), u"1,3,10,-2,7,");
}

TEST(StrStoreExW, ResetAndCopy)
{
    StrStoreExW text;
    text.setString(u"abc");
    text.ints = new IntStoreW(2, 4);
    text.strings = new PointerArrayManagerT<StrStoreW>();
    text.strings->addPointer(new StrStoreW(u"s1"));
    text.children = new PointerArrayManagerT<StrStoreExW>();
    auto *child = new StrStoreExW();
    child->setString(u"child");
    text.children->addPointer(child);
    text.locations = new PointerArrayManagerT<SpecificLocationW>();
    // Six locations for a text of three units: a copy takes at most 3 + 1 = 4 of them, so index 3,
    // with column 3, is the last one kept.
    for (int i = 0; i < 6; ++i)
        text.locations->addPointer(new SpecificLocationW{-1, 1, i});
    text.location = new SpecificLocationW{0, 5, 6};
    text.previousLocation = new SpecificLocationW{0, 1, 1};
    text.counters[1] = 8;
    text.readPosition = 2;

    // The copy is deep: location and children are new objects with equal contents, so either side
    // can be reset or destroyed on its own. previousLocation is the exception and stays null in
    // the copy.
    StrStoreExW copy(text);
    EXPECT_EQ(str(copy), u"abc");
    EXPECT_EQ(copy.capacity, 4u); // a short text in a 32-unit buffer: length + 1
    EXPECT_EQ(copy.ints->count, 2u);
    EXPECT_EQ(copy.counters[1], 8);
    EXPECT_EQ(copy.readPosition, 2u);
    ASSERT_NE(copy.location, nullptr);
    EXPECT_NE(copy.location, text.location);
    EXPECT_EQ(copy.location->line, 5);
    EXPECT_EQ(copy.previousLocation, nullptr);
    EXPECT_EQ(str(*copy.strings->at(0)), u"s1");
    EXPECT_EQ(copy.strings->at(0)->capacity, 3u);
    EXPECT_NE(copy.children->at(0), child);
    EXPECT_EQ(str(*copy.children->at(0)), u"child");
    EXPECT_EQ(copy.locations->count, 4u); // at most length + 1
    EXPECT_EQ(copy.locations->at(3)->column, 3);

    StrStoreExW exact(text, StrStoreW::ExactCapacity);
    EXPECT_EQ(exact.capacity, 4u);

    text.reset(false);
    EXPECT_EQ(str(text), u"");
    EXPECT_EQ(text.strings->count, 1u);
    EXPECT_EQ(text.ints->count, 2u);
    EXPECT_EQ(text.counters[1], 0);
    EXPECT_EQ(text.readPosition, 0u);
    EXPECT_EQ(text.location, nullptr);
    ASSERT_NE(text.previousLocation, nullptr);
    EXPECT_EQ(text.previousLocation->line, 5);
    EXPECT_EQ(text.locations, nullptr);
    text.reset(true);
    EXPECT_EQ(text.strings->count, 0u);
    EXPECT_EQ(text.children->count, 0u);
    EXPECT_EQ(text.ints->count, 0u);
    EXPECT_EQ(text.previousLocation->line, 5); // no location to move over
}

TEST(SpecificLocationW, StartsUnset)
{
    SpecificLocationW l;
    EXPECT_EQ(l.third, -1);
    EXPECT_EQ(l.line, -1);
    EXPECT_EQ(l.column, -1);
}

TEST(VariableStore, GetString)
{
    struct Row {
        VariableStore::DATATYPE type;
        int32_t i;
        double d;
        std::u16string text;
    };
    // The smallest int32_t is written as a subtraction because 2147483648 does not fit an int.
    // Doubles get six decimals, so -0.0000004 rounds to zero but keeps its sign.
    const Row rows[] = {
        {VariableStore::Int32, 42, 0, u"42"},
        {VariableStore::Int32, -2147483647 - 1, 0, u"-2147483648"},
        {VariableStore::Double, 0, 1.5, u"1.500000"},
        {VariableStore::Double, 0, -0.0000004, u"-0.000000"},
        {VariableStore::None, 0, 0, u""},
        {VariableStore::Text, 0, 0, u""},
        {VariableStore::Location, 0, 0, u""},
    };
    for (const Row &row : rows) {
        VariableStore v;
        v.setType(row.type);
        if (row.type == VariableStore::Int32)
            v.value.int32 = row.i;
        if (row.type == VariableStore::Double)
            v.value.dbl = row.d;
        EXPECT_EQ(str(*v.getString()), row.text);
    }
    VariableStore big;
    big.setType(VariableStore::Double);
    big.value.dbl = 1e300;
    // 1e300 has 301 digits before the point; with the point and six decimals that makes 308 units.
    EXPECT_EQ(big.getString()->length, 308u);
    // Rewritten on every call.
    big.value.dbl = 2;
    EXPECT_EQ(str(*big.getString()), u"2.000000");
}

TEST(VariableStore, PayloadsAndTypeChanges)
{
    VariableStore v;
    v.setType(VariableStore::StringSetCase);
    ASSERT_NE(v.caseSet(), nullptr);
    v.caseSet()->insert(new StrStoreW(u"b"));
    v.caseSet()->insert(new StrStoreW(u"B"));
    v.caseSet()->insert(new StrStoreW(u"a"));
    EXPECT_EQ(v.caseSet()->size(), 3u);
    // The case-sensitive set keeps "b" and "B" apart and orders by unit value, so "B" (0x42) comes
    // before "a" (0x61).
    EXPECT_EQ(str(**v.caseSet()->begin()), u"B");

    v.setType(VariableStore::StringSetNoCase); // frees the set and its strings
    EXPECT_EQ(v.caseSet(), nullptr);
    auto *first = new StrStoreW(u"b");
    v.noCaseSet()->insert(first);
    auto *duplicate = new StrStoreW(u"B");
    // The refused duplicate was not taken over by the set, so the test still owns it and has to
    // delete it.
    EXPECT_FALSE(v.noCaseSet()->insert(duplicate).second);
    delete duplicate;

    v.setType(VariableStore::Array);
    ASSERT_NE(v.arrayData(), nullptr);
    EXPECT_TRUE(v.arrayData()->values->owns);
    EXPECT_EQ(v.arrayData()->names, nullptr);
    auto *inner = new VariableStore();
    inner->setType(VariableStore::Location);
    // The values array has owns set, so inner belongs to it from here on and must not be deleted
    // by the test.
    v.arrayData()->values->addPointer(inner);

    v.setType(VariableStore::Location);
    EXPECT_EQ(v.location()->line, -1);
    v.setType(VariableStore::ProgramStore);
    ASSERT_NE(v.programStore(), nullptr);
    // programStore() gives the address of a pointer slot; the slot exists after setType() but
    // starts out null.
    EXPECT_EQ(*v.programStore(), nullptr);

    v.setType(VariableStore::Int32);
    v.value.int32 = 5;
    EXPECT_EQ(v.type, VariableStore::Int32);
}

TEST(VariableStore, UnknownPayloadTypeRaises)
{
    VariableStore v;
    // Writes the type directly, past setType(), because the branch for a number without a known
    // payload is what is tested.
    v.type = static_cast<VariableStore::DATATYPE>(106);
    try {
        v.destruct_DATATYPE_100();
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), u"VariableStore::destruct_DATATYPE_100(): not updated for new type?");
    }
    // Back to None before v goes out of scope, so that its destructor does not meet the number
    // 106.
    v.type = VariableStore::None;
}
