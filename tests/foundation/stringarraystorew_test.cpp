// String lists: insertion rules, the one-text form of an item and the
// registry layout of a list.
#include "foundation/StringArrayStoreW.h"
#include "foundation/QVRegistryExW.h"
#include "platform/RegistryStore.h"

#include "test_env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using vandrel::RegistryStore;
using vandrel::RegistryValue;
namespace fs = std::filesystem;

namespace vandrel {
// Stands in the namespace of RegistryValue so that GoogleTest finds it by argument-dependent
// lookup. Texts are shown readable here because most values compared in these tests are strings.
void PrintTo(const RegistryValue &value, std::ostream *out)
{
    *out << "type " << value.type << ", text \"" << value.toText().toStdString() << "\"";
}
} // namespace vandrel

namespace {

// Copies the item texts in list order, so that content and order can be compared in one step.
// Attached values are not included.
QStringList texts(const StringArrayStoreW &list)
{
    QStringList out;
    list.toStringArray(out);
    return out;
}

// Fixes the pointer type to plain UTF-16 text. The index may be left null when the position does
// not matter.
int add(StringArrayStoreW &list, const char16_t *text, int flags, int *index = nullptr)
{
    return list.addStringEx2(text, StringArrayStoreW::WideText, index, flags);
}

// Asks the store directly instead of the QVRegistryExW in use, and only for the current user.
// Anything but Ok becomes nullopt. The key comes before the name here.
std::optional<RegistryValue> stored(const char16_t *key, const char16_t *name)
{
    RegistryValue value;
    if (RegistryStore::forRoot(HKEY_CURRENT_USER)->readValue(key, name, value) != RegistryStore::Result::Ok)
        return std::nullopt;
    return value;
}

} // namespace

TEST(StringArrayStoreW, InsertionFlags)
{
    struct Step {
        const char16_t *text;
        int flags;
        int result;
        // Position at the moment of insertion, before duplicates are removed and the list is cut;
        // -1 if nothing was added. With start a, b, a and flags 0x26 the new "a" gets index 3,
        // though the list ends up with two items.
        int index;
    };
    struct Case {
        const char *what;
        // Below 0 the list has no limit.
        int maxCount;
        std::vector<const char16_t *> start; // appended as they stand
        std::vector<Step> steps;
        QStringList expected;
    };
    // Without 0x20 a text goes to the front, so cutting drops the oldest entry; with 0x20 it goes
    // to the end, where the cut can remove the new text itself. That step still reports 1 and
    // index 2. In the first row the list runs from a, to b, a, and then to A, b, because the new
    // "A" replaces the old "a". Adding 0x04 makes the comparison respect case, so the second row
    // keeps all three.
    const Case cases[] = {
        {"0x3: newest first, equal ignoring case removed", 15, {},
         {{u"a", 3, 1, 0}, {u"b", 3, 1, 0}, {u"A", 3, 1, 0}}, {u"A"_qs, u"b"_qs}},
        {"0x7: equal with case removed", 15, {},
         {{u"a", 7, 1, 0}, {u"b", 7, 1, 0}, {u"A", 7, 1, 0}}, {u"A"_qs, u"b"_qs, u"a"_qs}},
        {"0x80: present ignoring case", 15, {u"X"}, {{u"x", 0x80, 0, -1}}, {u"X"_qs}},
        {"0x84: present only with case", 15, {u"X"}, {{u"x", 0x84, 1, 0}}, {u"x"_qs, u"X"_qs}},
        {"0x100: empty not added, result 1", 15, {}, {{u"", 0x100, 1, -1}}, {}},
        {"empty not added, result 0", 15, {}, {{u"", 0, 0, -1}}, {}},
        {"0x200: empty added", 15, {}, {{u"", 0x200, 1, 0}}, {u""_qs}},
        {"0x20 cut to maxCount", 2, {u"one", u"two"}, {{u"three", 0x20, 1, 2}}, {u"one"_qs, u"two"_qs}},
        {"0x60 not cut", 2, {u"one", u"two"}, {{u"three", 0x60, 1, 2}}, {u"one"_qs, u"two"_qs, u"three"_qs}},
        {"front insert cuts the oldest", 2, {u"one", u"two"}, {{u"new", 0, 1, 0}}, {u"new"_qs, u"one"_qs}},
        {"no limit below 0", -1, {u"one", u"two"}, {{u"new", 0, 1, 0}}, {u"new"_qs, u"one"_qs, u"two"_qs}},
        {"0x1B: file filters keep the older text", 20, {},
         {{u"Web pages (*.htm)", 0x1B, 1, 0}, {u"Web pages (*.htm;*.html)", 0x1B, 1, 0}},
         {u"Web pages (*.htm)"_qs}},
        {"0x0B: equal up to \"(\" removed, new text kept", 20, {u"Web pages (*.htm)", u"Other"},
         {{u"web pages (*.html)", 0x0B, 1, 0}}, {u"web pages (*.html)"_qs, u"Other"_qs}},
        {"0x26: append, equal with case removed before it", 15, {u"a", u"b", u"a"},
         {{u"a", 0x26, 1, 3}}, {u"b"_qs, u"a"_qs}},
        {"0x22: append, equal ignoring case removed", 15, {u"CMD", u"x"}, {{u"cmd", 0x22, 1, 2}},
         {u"x"_qs, u"cmd"_qs}},
        {"0x400: trimmed, the presence test uses the untrimmed text", 15, {u"a"},
         {{u"  a ", 0x480, 1, 0}}, {u"a"_qs, u"a"_qs}},
        {"0x402: trimmed text then removes equals", 15, {u"a"}, {{u" a\t", 0x402, 1, 0}}, {u"a"_qs}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StringArrayStoreW list(c.maxCount);
        // Puts items in without the insertion rules, so a start list can hold what the flags would
        // prevent, such as "a" twice in the 0x26 row.
        for (const char16_t *text : c.start)
            list.addPointer(new StringArrayStoreObject(text));
        for (const Step &step : c.steps) {
            // No step expects 99. The rows expecting -1 thus prove that the index is also set when
            // nothing is added.
            int index = 99;
            EXPECT_EQ(add(list, step.text, step.flags, &index), step.result);
            EXPECT_EQ(index, step.index);
        }
        // Compared once after the last step, since the steps of a row build on one another.
        EXPECT_EQ(texts(list), c.expected);
    }
}

TEST(StringArrayStoreW, AddingAStrStoreAndBadPointerTypes)
{
    StringArrayStoreW list;
    StrStoreW text(u"store");
    EXPECT_EQ(list.addStringEx2(&text, StringArrayStoreW::StrStore, nullptr, 0x20), 1);
    // Five characters plus the terminator: the copy has no room to spare.
    EXPECT_EQ(list.at(0)->text.capacity, 6u);
    // A null pointer is reported by the result 0, whereas an unknown pointer type raises an
    // exception. Neither changes the list, as the final count shows.
    EXPECT_EQ(list.addStringEx2(nullptr, 1, nullptr, 0), 0);
    try {
        list.addStringEx2(u"x", 3, nullptr, 0);
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), u"StringArrayStoreW::addStringEx2(): bad ptrtype");
    }
    EXPECT_EQ(list.count, 1u);
}

TEST(StringArrayStoreW, FindValuesJoinSplitAndCompare)
{
    StringArrayStoreW list;
    for (const char16_t *text : {u"alpha", u"Beta", u"gamma"})
        add(list, text, 0x20);
    // Without flag 4 the result is only 1 or 0 for found or not; with it, the index or -1. Flag 1
    // respects case. The results for "BETA" look alike with 0 and 4, but the first 1 means "found"
    // and the other is the position of Beta.
    EXPECT_EQ(list.findString(u"BETA", 0), 1);
    EXPECT_EQ(list.findString(u"BETA", 1), 0);
    EXPECT_EQ(list.findString(u"BETA", 4), 1);
    EXPECT_EQ(list.findString(u"delta", 4), -1);
    // Flag 2 turns the search round: an item matches when its text occurs inside the given one.
    // Here that is "gamma" at index 2.
    EXPECT_EQ(list.findString(u"an omega-gamma ray", 2 | 4), 2);
    EXPECT_EQ(list.findString(u"ALPHABET", 2 | 1), 0);
    // alpha is item 0, so the 1 here can only mean "found".
    EXPECT_EQ(list.findString(u"ALPHABET", 2), 1);
    // Null matches nothing. The cast selects the overload for plain text; there is another for
    // StrStoreW.
    EXPECT_EQ(list.findString(static_cast<const char16_t *>(nullptr), 4), -1);
    EXPECT_EQ(list.findString(StrStoreW(u"Beta"), 1 | 4), 1);
    EXPECT_EQ(list.findString(StrStoreW(u"beta"), 4), 1);
    // Unlike findString with flags 0, this respects case, and it returns the item of the list
    // itself, not a copy.
    EXPECT_EQ(list.findItem(u"beta"), nullptr);
    EXPECT_EQ(list.findItem(u"Beta"), list.at(1));

    EXPECT_EQ(list.getItemValue(0, 0), -1);
    // Setting slot 2 of an item without values fills the slots before it with -1. The same -1 is
    // returned for an item without values and for an index outside the list, so callers cannot
    // tell these apart.
    list.setItemValue(0, 2, 65001);
    EXPECT_EQ(list.getItemValue(0, 0), -1);
    EXPECT_EQ(list.getItemValue(0, 2), 65001);
    EXPECT_EQ(list.getItemValue(9, 0), -1);

    StrStoreW joined(u"old");
    EXPECT_EQ(list.join(joined, u';').toQString(), u"alpha;Beta;gamma");
    // A separator of 0 means none at all, not a NUL between the items. The earlier content of the
    // target is replaced each time.
    EXPECT_EQ(list.join(joined, 0).toQString(), u"alphaBetagamma");

    StringArrayStoreW split;
    // Four commas give five pieces; the empty ones and the blanks around c are kept with flags 0.
    split.addSplit(u"a,,b, c ,", u',', 0);
    EXPECT_EQ(texts(split), (QStringList{u"a"_qs, u""_qs, u"b"_qs, u" c "_qs, u""_qs}));
    split.deleteAll();
    // The three flags together drop empty pieces and trim the rest. The list had to be emptied
    // first because addSplit appends.
    split.addSplit(u",,a,,b, c ,", u',', 1 | 2 | 4);
    EXPECT_EQ(texts(split), (QStringList{u"a"_qs, u"b"_qs, u"c"_qs}));
    split.addSplit(nullptr, u',', 0);
    EXPECT_EQ(split.count, 3u);

    StringArrayStoreW other;
    // Cloning gives the copy items of its own. If they were shared, the change to slot 2 below
    // would reach both lists and they would still be equal. It also shows that values count in the
    // comparison, not only texts.
    other.copyFrom(list, StringArrayStoreObject::clone);
    EXPECT_TRUE(list.isEqual(other));
    other.setItemValue(0, 2, 1252);
    EXPECT_FALSE(list.isEqual(other));

    StringArrayStoreW limited(2);
    // Only x arrives: the empty text is not kept, and y stays out although just one of the two
    // places is used.
    limited.setFromStringArray({u"x"_qs, u""_qs, u"y"_qs});
    EXPECT_EQ(texts(limited), (QStringList{u"x"_qs}));
    QStringList strings{u"kept"_qs};
    // Mode 0 appends to the strings already there, mode 1 empties them first.
    limited.copyToStrings(&strings, 0);
    EXPECT_EQ(strings, (QStringList{u"kept"_qs, u"x"_qs}));
    limited.copyToStrings(&strings, 1);
    EXPECT_EQ(strings, (QStringList{u"x"_qs}));

    // The order stays the same only because case is ignored; by character code, Beta would come
    // before alpha.
    list.sort(StringArrayStoreW::compareItemsNoCase);
    EXPECT_EQ(texts(list), (QStringList{u"alpha"_qs, u"Beta"_qs, u"gamma"_qs}));
    EXPECT_EQ(StringArrayStoreW::emptyText().length, 0u);
}

// An item is stored as "::", the number of values, the values after commas, "::" and the text. The
// reading half includes damaged headers, and the writing half checks that the text survives the
// round trip.
TEST(StringArrayStoreW, StoredTextReadsBackExactly)
{
    struct Case {
        const char16_t *stored;
        const char16_t *text;
        std::vector<int> values;
    };
    // A damaged header costs values, not the item. "::2,10::x" announces two values and keeps the
    // one it has, and a number too large for an int is dropped while y is still read. In
    // "::2,10,zz::a::b" the 10 is kept and only b becomes the text. With an intact header just one
    // "::" is consumed, so "::1,-1::::search" gives "::search".
    const Case reads[] = {
        {u"::1,1252::C:\\page.htm", u"C:\\page.htm", {1252}},
        {u"::2,10,20::x", u"x", {10, 20}},
        {u"::abc", u"abc", {}},
        {u"plain", u"plain", {}},
        {u"::1,-1::::search", u"::search", {-1}},
        {u":: 2, -3,+4::text", u"text", {-3, 4}},
        {u"::0,::x", u"x", {}},
        {u"::2,10::x", u"x", {10}},
        {u"::2,10,zz::a::b", u"b", {10}},
        {u"::1,99999999999::y", u"y", {}},
        {u"::", u"", {}},
    };
    for (const Case &c : reads) {
        SCOPED_TRACE(QString::fromUtf16(c.stored).toStdString());
        // The function hands out a new item that the caller must delete.
        std::unique_ptr<StringArrayStoreObject> item(StringArrayStoreW::fromStoredText(c.stored));
        EXPECT_EQ(item->text.toQString(), QString::fromUtf16(c.text));
        std::vector<int> values;
        // The values pointer is null for an item without values, so it is tested before the count;
        // "no values" then compares equal to an empty vector.
        for (uint32_t i = 0; item->values && i < item->values->count; ++i)
            values.push_back((*item->values)[i]);
        EXPECT_EQ(values, c.values);
    }

    struct Write {
        const char16_t *text;
        std::vector<int> values;
        const char16_t *stored;
    };
    // Values that are all -1 are left out, since a missing value reads as -1 anyway. One other
    // value is enough to store the whole row, as with -1 and 5. A text beginning with "::" gets a
    // header with a single -1, because its own start would otherwise be taken for a header.
    const Write writes[] = {
        {u"C:\\page.htm", {65001}, u"::1,65001::C:\\page.htm"},
        {u"x", {10, -20}, u"::2,10,-20::x"},
        {u"only -1", {-1}, u"only -1"},
        {u"all -1", {-1, -1}, u"all -1"},
        {u"-1 then", {-1, 5}, u"::2,-1,5::-1 then"},
        {u"plain", {}, u"plain"},
        // A bare text starting with "::" is written so that it reads back whole.
        {u"::search term", {}, u"::1,-1::::search term"},
        {u"::2,10,20::x", {}, u"::1,-1::::2,10,20::x"},
        {u"::x", {-1}, u"::1,-1::::x"},
    };
    for (const Write &w : writes) {
        SCOPED_TRACE(QString::fromUtf16(w.text).toStdString());
        StringArrayStoreObject item(w.text);
        for (size_t i = 0; i < w.values.size(); ++i) {
            // Created only when there is something to hold, so that rows without values test an
            // item whose pointer is null.
            if (!item.values)
                item.values = new IntStoreW();
            // The slot must exist before it is assigned; extending to i + 1 adds it, filled with
            // -1.
            item.values->extend(unsigned(i) + 1, -1);
            (*item.values)[unsigned(i)] = w.values[i];
        }
        StrStoreW out;
        StringArrayStoreW::storedText(item, out);
        EXPECT_EQ(out.toQString(), QString::fromUtf16(w.stored));
        std::unique_ptr<StringArrayStoreObject> back(StringArrayStoreW::fromStoredText(out.text()));
        // Only the text is compared. The values may differ: "all -1" is written without a header
        // and comes back with none.
        EXPECT_EQ(back->text.toQString(), QString::fromUtf16(w.text));
    }
}

// The fallback is on at the start of each test, which the loading tests need. Saving turns it off,
// so within one test the order of save and load matters.
class StringListRegistry : public testing::Test {
protected:
    const char16_t *key = u"Software\\Orvane\\Vandrel Lite v6\\Editor\\Reopen";
    QVRegistryExW registry{true};
};

TEST_F(StringListRegistry, SavedLayout)
{
    StringArrayStoreW list(15);
    list.version = 4;
    add(list, u"/home/a.html", 0x20);
    add(list, u"::not values", 0x20);
    add(list, u"/home/c.css", 0x20);
    list.setItemValue(0, 0, 65001);
    // Left-overs of a longer list, and an unrelated value.
    auto user = RegistryStore::forRoot(HKEY_CURRENT_USER);
    user->writeValue(key, u"String7", RegistryValue::fromText(u"stale"));
    user->writeValue(key, u"String20", RegistryValue::fromText(u"beyond"));
    user->writeValue(key, u"Other", RegistryValue::fromNumber32(1));

    // The count 15 covers slots 0 to 14. The three items fill the first slots, the stale String7
    // is deleted, and String20 lies outside the range and stays. Flags 0 close the key at the end.
    ASSERT_TRUE(list.saveToRegistry(&registry, HKEY_CURRENT_USER, key, 15, 0));
    EXPECT_EQ(stored(key, u"Version"), RegistryValue::fromNumber32(4));
    EXPECT_EQ(stored(key, u"FormatVersion"), RegistryValue::fromNumber32(1));
    // The number of strings is stored only in count mode -2.
    EXPECT_EQ(stored(key, u"NumberOfStrings"), std::nullopt);
    EXPECT_EQ(stored(key, u"String0"), RegistryValue::fromText(u"::1,65001::/home/a.html"));
    EXPECT_EQ(stored(key, u"String1"), RegistryValue::fromText(u"::1,-1::::not values"));
    EXPECT_EQ(stored(key, u"String2"), RegistryValue::fromText(u"/home/c.css"));
    EXPECT_EQ(stored(key, u"String7"), std::nullopt);
    EXPECT_EQ(stored(key, u"String20"), RegistryValue::fromText(u"beyond"));
    // Checks the whole set of names, so an additional value written by the save would also be
    // noticed.
    EXPECT_EQ(*user->valueNames(key),
              (QStringList{u"FormatVersion"_qs, u"Other"_qs, u"String0"_qs, u"String1"_qs, u"String2"_qs,
                           u"String20"_qs, u"Version"_qs}));
    EXPECT_FALSE(registry.registry->hasOpenKey());
    EXPECT_EQ(registry.twin, nullptr) << "saving turns the fallback off";

    // Count mode -2 writes the number and leaves later slots alone.
    user->writeValue(key, u"String3", RegistryValue::fromText(u"kept"));
    ASSERT_TRUE(list.saveToRegistry(&registry, HKEY_CURRENT_USER, key, -2, 2));
    EXPECT_EQ(stored(key, u"NumberOfStrings"), RegistryValue::fromNumber32(3));
    EXPECT_EQ(stored(key, u"String3"), RegistryValue::fromText(u"kept"));
    EXPECT_TRUE(registry.registry->hasOpenKey()) << "flags 2 keep the key open";
    registry.close();

    // And it loads back as it was.
    StringArrayStoreW loaded(15);
    // The count matches the three saved items. The save above removed the twin, so everything read
    // here comes from the user's own key.
    ASSERT_TRUE(loaded.loadFromRegistry(&registry, HKEY_CURRENT_USER, key, 3, 0));
    EXPECT_EQ(texts(loaded), texts(list));
    EXPECT_EQ(loaded.getItemValue(0, 0), 65001);
    // This item had no values; the stored header with -1 gives it one, but a query returns the
    // same as before.
    EXPECT_EQ(loaded.getItemValue(1, 0), -1);
    EXPECT_EQ(loaded.version, 4);
    EXPECT_EQ(loaded.formatVersion, 1u);
}

TEST_F(StringListRegistry, LoadingCountsSkipsAndCuts)
{
    auto user = RegistryStore::forRoot(HKEY_CURRENT_USER);
    for (int i = 0; i < 6; ++i)
        user->writeValue(key, u"String"_qs + QString::number(i), RegistryValue::fromText(u"item"_qs + QString::number(i)));
    // Three of the six slots become special: an empty string, a number and an overlong text. Slots
    // 0, 3, 4 and 5 can be loaded, which is one more than the list may hold.
    user->writeValue(key, u"String1", RegistryValue::fromText(u""));
    user->writeValue(key, u"String2", RegistryValue::fromNumber32(5));
    user->writeValue(key, u"String4", RegistryValue::fromText(QString(1500, u'z')));
    user->writeValue(key, u"FormatVersion", RegistryValue::fromNumber32(9));

    StringArrayStoreW list(3);
    add(list, u"dropped on load", 0);
    // Loading empties the list first, then skips slots 1 and 2 without leaving gaps. The remaining
    // four are cut to three, so item3 moves to index 1 and the text of 1500 characters, shortened
    // to 1023, to index 2.
    ASSERT_TRUE(list.loadFromRegistry(&registry, HKEY_CURRENT_USER, key, 6, 0));
    ASSERT_EQ(list.count, 3u) << "cut to maxCount";
    EXPECT_EQ(list.at(0)->text.toQString(), u"item0");
    EXPECT_EQ(list.at(1)->text.toQString(), u"item3");
    EXPECT_EQ(list.at(2)->text.length, 1023u);
    EXPECT_EQ(list.formatVersion, 9u);
    // Missing values are written back, missing strings are not.
    EXPECT_EQ(stored(key, u"Version"), RegistryValue::fromNumber32(0));
    EXPECT_EQ(stored(key, u"String6"), std::nullopt);

    // Count -1 takes maxCount; -2 reads "NumberOfStrings" and does not cut.
    ASSERT_TRUE(list.loadFromRegistry(&registry, HKEY_CURRENT_USER, key, -1, 0));
    // The three slots 0 to 2 are looked at, and only the first holds a usable text.
    EXPECT_EQ(texts(list), (QStringList{u"item0"_qs}));
    ASSERT_TRUE(list.loadFromRegistry(&registry, HKEY_CURRENT_USER, key, -2, 0));
    EXPECT_EQ(list.count, 0u) << "no NumberOfStrings anywhere: nothing read";
    EXPECT_EQ(stored(key, u"NumberOfStrings"), RegistryValue::fromNumber32(0));
    user->writeValue(key, u"NumberOfStrings", RegistryValue::fromNumber32(6));
    ASSERT_TRUE(list.loadFromRegistry(&registry, HKEY_CURRENT_USER, key, -2, 0));
    // The same four usable slots as before, this time all kept although maxCount is 3.
    EXPECT_EQ(list.count, 4u);
    EXPECT_FALSE(list.loadFromRegistry(nullptr, HKEY_CURRENT_USER, key, -2, 0));
}

TEST_F(StringListRegistry, LoadingFallsBackToTheDefaultUser)
{
    // Written as registry file text to the place where the store looks for the defaults. The
    // user's own key does not exist, so all that is loaded comes from here.
    vandrel::test::writeBytes(
        fs::path(RegistryStore::locations().defaultUserFile.toStdString()),
        "[HKEY_USERS\\.DEFAULT\\Software\\Orvane\\Vandrel Lite v6\\Editor\\Reopen]\n"
        "\"NumberOfStrings\"=dword:00000002\n"
        "\"Version\"=dword:00000003\n"
        "\"String0\"=\"::1,1252::/srv/page.htm\"\n"
        "\"String1\"=\"second\"\n");
    fs::permissions(RegistryStore::locations().defaultUserFile.toStdString(), static_cast<fs::perms>(0644));
    StringArrayStoreW list(15);
    ASSERT_TRUE(list.loadFromRegistry(&registry, HKEY_CURRENT_USER, key, -2, 0));
    EXPECT_EQ(texts(list), (QStringList{u"/srv/page.htm"_qs, u"second"_qs}));
    EXPECT_EQ(list.getItemValue(0, 0), 1252);
    EXPECT_EQ(list.version, 3);
    // Reading the count stores it in the user's own key. After this load the user has a
    // NumberOfStrings of 2 but no strings of their own.
    EXPECT_EQ(stored(key, u"NumberOfStrings"), RegistryValue::fromNumber32(2));
    EXPECT_EQ(stored(key, u"String0"), std::nullopt) << "items are not written back";

    // An unusable store: the load fails and keeps nothing.
    vandrel::test::FreshEnvironment env;
    vandrel::test::writeBytes(env.registryDir() / "registry.sqlite", std::string(2048, 'q'));
    EXPECT_FALSE(list.loadFromRegistry(&registry, HKEY_CURRENT_USER, key, 15, 0));
    // The two items loaded earlier are gone as well, so a failed load does not preserve the
    // previous content.
    EXPECT_EQ(list.count, 0u);
    EXPECT_FALSE(list.saveToRegistry(&registry, HKEY_CURRENT_USER, key, 15, 0));
}
