// The word sets behind keyword rules and content codes: every word held is
// found with its own entry, anything else is not, with and without case.
#include "SchemeModel.h"

#include <QChar>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using vandrel::schemes::TKeywordMap;

namespace {

std::u16string word(int i)
{
    std::u16string w = u"_";
    for (int n = i; n > 0; n /= 26)
        w += static_cast<char16_t>(u'a' + n % 26);
    return w;
}

} // namespace

// Enough words that the table grows several times; the entries stay where
// they were added, and near misses (a unit more, less or different) are
// no word.
TEST(KeywordMap, EveryWordIsFoundThroughGrowthAndNearMissesAreNot)
{
    TKeywordMap map(false);
    EXPECT_EQ(map.Find(u"any", 3), -1);
    constexpr int kWords = 3000;
    for (int i = 0; i < kWords; ++i)
        ASSERT_EQ(map.AddWord(word(i), i * 7), i);
    EXPECT_EQ(map.Count(), kWords);
    for (int i = 0; i < kWords; ++i) {
        const std::u16string w = word(i);
        const int at = map.Find(w.data(), static_cast<int>(w.size()));
        ASSERT_EQ(at, i) << i;
        EXPECT_EQ(map.IdAt(at), i * 7);
        // adding it again answers the entry it has
        EXPECT_EQ(map.AddWord(w, -1), i);
        // words are "_" and small letters: these are none of them
        std::u16string longer = w + u"-", shorter = w.substr(1), other = w;
        other.back() = u'Z';
        for (const std::u16string &miss : {longer, shorter, other})
            EXPECT_EQ(map.Find(miss.data(), static_cast<int>(miss.size())), -1) << i;
    }
    EXPECT_EQ(map.Count(), kWords);
    // case counts
    EXPECT_EQ(map.Find(u"_B", 2), -1);
}

TEST(KeywordMap, IgnoringCaseMatchesAnyCaseAlsoWhenSetAfterTheWords)
{
    struct Case {
        const char16_t *added, *asked;
        bool ignoreCase, setLater, found;
    };
    const Case cases[] = {
        {u"Div", u"dIV", true, false, true},
        {u"Div", u"dIV", false, false, false},
        {u"Div", u"Div", false, false, true},
        {u"\u00C4rger", u"\u00E4RGER", true, false, true},
        {u"\u00C4rger", u"\u00E4RGER", false, false, false},
        {u"Div", u"dIV", true, true, true},
        {u"Div", u"dIV", false, true, false},
    };
    for (const Case &c : cases) {
        TKeywordMap map(c.setLater ? !c.ignoreCase : c.ignoreCase);
        // other words around it, so that the table has more than one
        for (int i = 0; i < 40; ++i)
            map.AddWord(word(i), i);
        const int at = map.AddWord(c.added, 99);
        if (c.setLater)
            map.setIgnoreCase(c.ignoreCase);
        const std::u16string asked = c.asked;
        const int found = map.Find(asked.data(), static_cast<int>(asked.size()));
        EXPECT_EQ(found >= 0, c.found) << static_cast<int>(&c - cases);
        if (c.found) {
            EXPECT_EQ(found, at);
        }
        // the other words are still found after the case setting changed
        EXPECT_EQ(map.Find(word(17).data(), static_cast<int>(word(17).size())), 17);
    }
}

// Texts of one unit (symbols, one-letter words) are answered apart from the
// hash table: the answer must be the entry a search of the words in the
// order they came finds, for every unit below 128, with and without case,
// before and after the table grows and the case setting changes. The words
// include units above 127 whose capital is a plain letter (dotless i, long
// s), which equal that letter when case is ignored.
TEST(KeywordMap, OneUnitTextsFindTheFirstEqualWord)
{
    const std::vector<std::u16string> words = {u"{",      u"a",      u"\u0131", u"I", u"B",  u"b",
                                               u"\u017F", u"s",      u"ab",     u";", u"\u00E4", u"}"};
    auto equal = [](const std::u16string &w, char16_t u, bool ignoreCase) {
        if (w.size() != 1)
            return false;
        return w[0] == u || (ignoreCase && QChar(w[0]).toUpper() == QChar(u).toUpper());
    };
    struct Case {
        bool ignoreCase, setLater;
        int padding; // words added first, so that the table has grown
    };
    for (const Case c : {Case{false, false, 0}, Case{true, false, 0}, Case{true, false, 40}, Case{false, true, 40},
                         Case{true, true, 40}, Case{false, false, 40}}) {
        SCOPED_TRACE(testing::Message() << "ignoreCase " << c.ignoreCase << " setLater " << c.setLater << " padding "
                                        << c.padding);
        TKeywordMap map(c.setLater ? !c.ignoreCase : c.ignoreCase);
        std::vector<std::u16string> held; // by entry
        for (int i = 0; i < c.padding; ++i)
            held.push_back(word(i)), map.AddWord(word(i), i);
        for (const std::u16string &w : words) {
            const int at = map.AddWord(w, 0);
            if (at == static_cast<int>(held.size()))
                held.push_back(w);
        }
        if (c.setLater)
            map.setIgnoreCase(c.ignoreCase);
        for (char16_t u = 0; u < 128; ++u) {
            int expected = -1;
            for (size_t i = 0; i < held.size() && expected < 0; ++i)
                if (equal(held[i], u, c.ignoreCase))
                    expected = static_cast<int>(i);
            EXPECT_EQ(map.Find(&u, 1), expected) << "unit " << static_cast<int>(u);
        }
    }
}

// Short words are compared whole in the table and longer ones through their
// hash: texts that differ from a word only in length, in a unit of zero, in
// case, past the fourth unit or in the middle are told apart at every length,
// and where a case setting made later makes two words equal, a search finds
// the first.
TEST(KeywordMap, WordsOfEveryLengthAreToldApartFromTheirNearestTexts)
{
    struct Case {
        std::u16string added;
        std::u16string asked;
        bool ignoreCase;
        bool found;
    };
    const std::u16string zero(1, u'\0');
    const Case cases[] = {
        {u"ab", u"ab" + zero, false, false},
        {u"ab" + zero, u"ab", false, false},
        {zero + u"ab", u"ab", false, false},
        {u"ab" + zero, u"ab" + zero, false, true},
        {u"abc", u"abcd", false, false},
        {u"abcd", u"abcd", false, true},
        {u"abcd", u"abcD", false, false},
        {u"abcd", u"abcD", true, true},
        {u"abcd", u"abcde", false, false},
        {u"abcde", u"abcdf", false, false},
        {u"abcde", u"ABCDE", true, true},
        {u"abcdefgh", u"abcdefgH", false, false},
        {u"abcdefgh", u"abcdefgH", true, true},
        {u"abcdefghij", u"abcdeXghij", false, false},
        {u"abcdefghij", u"ABCDEXGHIJ", true, false},
        {u"abcdefghij", u"ABCDEFGHIJ", true, true},
        {u"\u00E4bc", u"\u00C4BC", true, true},
        {u"\u00E4bcde", u"\u00C4BCDE", true, true},
        {u"\u00E4bcde", u"\u00C4BCDE", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        TKeywordMap map(c.ignoreCase);
        for (int i = 0; i < 20; ++i)
            map.AddWord(word(i), i);
        const int at = map.AddWord(c.added, 99);
        const int found = map.Find(c.asked.data(), static_cast<int>(c.asked.size()));
        EXPECT_EQ(found, c.found ? at : -1);
    }
    for (const std::u16string &w : {std::u16string(u"Ab"), std::u16string(u"AbcdeF")}) {
        TKeywordMap map(false);
        for (int i = 0; i < 20; ++i)
            map.AddWord(word(i), i);
        std::u16string lower = w;
        for (char16_t &u : lower)
            u = static_cast<char16_t>(QChar(u).toLower().unicode());
        const int first = map.AddWord(w, 1), second = map.AddWord(lower, 2);
        ASSERT_NE(first, second);
        map.setIgnoreCase(true);
        EXPECT_EQ(map.Find(lower.data(), static_cast<int>(lower.size())), first);
        EXPECT_EQ(map.Find(w.data(), static_cast<int>(w.size())), first);
    }
}
