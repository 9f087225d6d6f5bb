// Finding and replacing: plain text, whole words, case, expressions with
// substitution, empty matches, limits and bad expressions.
#include "editing/TextSearch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>
#include <string>

using namespace vandrel::editing;

namespace {

// For messages only: each UTF-16 unit beyond ASCII becomes one "?", so a surrogate pair prints as
// two. Different texts can look the same here, so an exact check has to compare the UTF-16 strings
// themselves.
std::string utf8(const std::u16string &s)
{
    std::string out;
    for (char16_t c : s)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

struct ReplaceCase {
    const char *name;
    std::u16string text;
    SearchFlags flags;
    std::u16string pattern;
    std::u16string replacement;
    // Counts replacements, including those of empty matches. Zero also sets the expected status to
    // NotFound.
    int count;
    std::u16string result;
};

// The four values are set by position: match case, whole words, expression, substitution. A change
// in the order of the fields in SearchFlags would silently change what these helpers ask for.
SearchFlags plain() { return {}; }
SearchFlags cased() { return {true, false, false, false}; }
// Whole words are looked for without regard to case, while the two expression helpers below take
// case into account.
SearchFlags words() { return {false, true, false, false}; }
SearchFlags regex() { return {true, false, true, false}; }
// Differs from regex() only in the last value, which makes \1 or \t in the replacement mean
// something. Without it they are inserted as they stand.
SearchFlags substitute() { return {true, false, true, true}; }

} // namespace

TEST(TextSearch, ReplaceAllTable)
{
    // The rows with empty matches are the ones to trace by hand. For a* on "baaa" there is an
    // empty match before b, then "aaa", then an empty match at the end: three replacements,
    // "XbXX". For $ on CR LF only the places before CR and after LF count, which gives 2 and not
    // 3. For "-x" as a whole word, the sign may follow a letter or a space, so both places in "a-x
    // -x" are replaced.
    const ReplaceCase cases[] = {
        {"plain ignores case", u"Cat cat CAT", plain(), u"cat", u"dog", 3, u"dog dog dog"},
        {"plain takes case", u"Cat cat CAT", cased(), u"cat", u"dog", 1, u"Cat dog CAT"},
        {"plain text is not an expression", u"a.b axb a.b", plain(), u"a.b", u"X", 2, u"X axb X"},
        {"plain brackets and backslashes", u"f(x)\\n f(x)", plain(), u"f(x)\\n", u"g", 1, u"g f(x)"},
        {"whole words", u"cat catalog bobcat cat.", words(), u"cat", u"dog", 2, u"dog catalog bobcat dog."},
        {"whole words with a leading sign", u"a-x -x", words(), u"-x", u"Y", 2, u"aY Y"},
        {"whole words across letters beyond ASCII", u"\u00e9cat cat", words(), u"cat", u"X", 1, u"\u00e9cat X"},
        {"case-blind beyond ASCII", u"\u00c9t\u00e9 \u00e9t\u00e9", plain(), u"\u00e9t\u00e9", u"x", 2, u"x x"},
        {"expression", u"a1 b22 c333", regex(), u"[0-9]+", u"#", 3, u"a# b# c#"},
        {"expression without substitution is literal", u"ab", regex(), u"(a)(b)", u"\\2\\1", 1, u"\\2\\1"},
        {"substitution swaps groups", u"ab cd", substitute(), u"(\\w)(\\w)", u"\\2\\1", 2, u"ba dc"},
        {"substitution of the whole match and escapes", u"x", substitute(), u"x", u"[\\0]\\t\\\\", 1, u"[x]\t\\"},
        {"an unset group gives nothing", u"b", substitute(), u"(a)?b", u"<\\1>", 1, u"<>"},
        {"line anchors at LF and CR LF", u"a \nb  \r\nc", regex(), u" +$", u"", 2, u"a\nb\r\nc"},
        {"dot does not take a line break", u"a\r\nb", regex(), u"a.b", u"X", 0, u"a\r\nb"},
        {"zero-length matches at each position", u"abc", regex(), u"x*", u"-", 4, u"-a-b-c-"},
        {"zero-length and longer matches", u"baaa", regex(), u"a*", u"X", 3, u"XbXX"},
        {"zero-length start of every line", u"a\r\nb\nc", regex(), u"^", u"> ", 3, u"> a\r\n> b\n> c"},
        {"an empty match never splits CR LF", u"\r\n", regex(), u"$", u"|", 2, u"|\r\n|"},
        {"an empty match never splits a surrogate pair", u"\U0001F600", regex(), u"x*", u"-", 2, u"-\U0001F600-"},
        {"lone surrogates are searched, not refused", u"a\xD800" u"a", plain(), u"a", u"b", 2, u"b\xD800" u"b"},
        {"nothing found", u"abc", plain(), u"z", u"y", 0, u"abc"},
    };
    for (const ReplaceCase &c : cases) {
        SCOPED_TRACE(c.name);
        TextSearch search;
        // A pattern that doesn't compile ends the test here and prints the search's own error,
        // since the checks below would say nothing useful about it.
        ASSERT_TRUE(search.compile(c.pattern, c.flags)) << utf8(search.error());
        const auto r = search.replaceAll(c.text, c.replacement);
        EXPECT_EQ(r.count, c.count);
        EXPECT_EQ(r.status, c.count ? SearchStatus::Found : SearchStatus::NotFound);
        EXPECT_EQ(utf8(r.text), utf8(c.result));
        // Compares the real UTF-16 text, because the line above can't tell two characters beyond
        // ASCII apart.
        EXPECT_TRUE(r.text == c.result);
    }
}

TEST(TextSearch, FindForwardAndBackward)
{
    // The word starts at 0, 8 and 16, and the text is 19 long.
    const std::u16string text = u"one two one two one";
    TextSearch search;
    ASSERT_TRUE(search.compile(u"one", plain()));
    SearchMatch m;
    struct Step {
        bool forward;
        // Going forward, a match must start at or after this offset: from 9 the next is 16. Going
        // backward, it must end at or before it: 19 allows 16 to 19, but 18 falls back to the
        // match at 8.
        int from;
        int start; // -1 not found
    };
    const Step steps[] = {
        {true, 0, 0}, {true, 1, 8}, {true, 9, 16}, {true, 17, -1},
        {false, 19, 16}, {false, 18, 8}, {false, 16, 8}, {false, 3, 0}, {false, 2, -1},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(testing::Message() << (s.forward ? "forward from " : "backward before ") << s.from);
        const SearchStatus st = s.forward ? search.findForward(text, s.from, m) : search.findBackward(text, s.from, m);
        if (s.start < 0) {
            EXPECT_EQ(st, SearchStatus::NotFound);
        } else {
            // Stops the test if nothing was found, as m would then hold no match worth comparing.
            ASSERT_EQ(st, SearchStatus::Found);
            EXPECT_EQ(m.start, s.start);
            EXPECT_EQ(m.length, 3);
        }
    }
}

TEST(TextSearch, ReplaceOnlyInsideTheRange)
{
    TextSearch search;
    ASSERT_TRUE(search.compile(u"x", plain()));
    // The range runs from 2 up to but not including 5, so it takes in the x at 2 and the one at 4.
    // The result is still the whole text, with the parts outside the range copied unchanged.
    const auto r = search.replaceAll(u"x x x x", u"y", 2, 5);
    EXPECT_EQ(r.count, 2);
    EXPECT_TRUE(r.text == u"x y y x");
    // A match that runs past the range's end is left alone.
    ASSERT_TRUE(search.compile(u"x x", plain()));
    EXPECT_EQ(search.replaceAll(u"x x x", u"y", 0, 4).count, 1);
}

TEST(TextSearch, BadExpressionsGiveTheirErrorAndPosition)
{
    struct Case {
        std::u16string pattern;
        SearchFlags flags;
        // Counts from 0 and may equal the pattern's length: "ab(c" is found wanting at 4, where it
        // ends. In "x{2,1}" it is 5, just after the second number. A value of -1 means that the
        // error has no position.
        int offset;
        // Only a part of the message is given, and it is searched for. An empty value turns the
        // row round: the pattern must compile.
        std::u16string says;
    };
    const Case cases[] = {
        {u"ab(c", regex(), 4, u"Missing closing parenthesis"},
        {u"a[b", regex(), 3, u"Missing terminating ]"},
        {u"x{2,1}", regex(), 5, u"Numbers out of order"},
        {u"ab(c", words(), -1, u""}, // plain text: the bracket is a bracket
        {u"", plain(), -1, u"The search text is empty."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(utf8(c.pattern));
        TextSearch search;
        SearchFlags flags = c.flags;
        const bool ok = search.compile(c.pattern, flags);
        if (c.says.empty()) {
            EXPECT_TRUE(ok);
            continue;
        }
        ASSERT_FALSE(ok);
        EXPECT_NE(utf8(search.error()).find(utf8(c.says)), std::string::npos) << utf8(search.error());
        EXPECT_EQ(search.errorOffset(), c.offset);
        if (c.offset >= 0) {
            EXPECT_NE(search.error().find(u"(at position "), std::u16string::npos);
        }
        SearchMatch m;
        // After a failed compile the object remembers the failure, so a search reports
        // BadExpression and can't be mistaken for one that found nothing.
        EXPECT_EQ(search.findForward(u"abc", 0, m), SearchStatus::BadExpression);
    }
}

TEST(TextSearch, CatastrophicBacktrackingIsRefusedAndChangesNothing)
{
    // None of the patterns can match: the final b stands between the run of a and the end of the
    // text, and the last pattern wants the character just passed to be both b and c. The many ways
    // of dividing 5000 letters among nested repeats are what make the failure so costly.
    std::u16string text(5000, u'a');
    text += u"b";
    for (const std::u16string pattern : {u"(a+)+$", u"(a|aa)+$", u"(?:a*)*b(?<=c)"}) {
        SCOPED_TRACE(utf8(pattern));
        TextSearch search;
        // The patterns are valid, so compiling succeeds; the trouble only shows when they are
        // matched.
        ASSERT_TRUE(search.compile(pattern, regex()));
        const auto started = std::chrono::steady_clock::now();
        const auto r = search.replaceAll(text, u"X");
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_EQ(r.status, SearchStatus::TooComplex);
        EXPECT_EQ(r.count, 0);
        EXPECT_TRUE(r.text == text);
        EXPECT_NE(search.error().find(u"Nothing was changed."), std::u16string::npos);
        // Not a timing test: a run-away expression would take years.
        EXPECT_LT(std::chrono::duration_cast<std::chrono::seconds>(took).count(), 60);
        SearchMatch m;
        // A single search is refused in the same way as a replace, and doesn't answer NotFound.
        EXPECT_EQ(search.findForward(text, 0, m), SearchStatus::TooComplex);
    }
}

// A clock that moves on by a step each time it is read: the bound's
// time passes with the work, not with the machine.
struct SteppingClock {
    SearchBound::Clock::time_point at{};
    std::chrono::milliseconds step{1};
    std::function<SearchBound::Clock::time_point()> reader()
    {
        // Moves on before it returns, so the first reading is already one step along. The function
        // keeps a pointer to this clock, which must therefore outlive any bound that uses it.
        return [this] { return at += step; };
    }
};

// Each match of \w*x|a looks through the whole rest of a long word: the
// whole operation costs the square of the text, far beyond any single
// match's limit. The bound stops it, says so and where, and nothing is
// changed; a backward search is stopped the same way, never "not found".
TEST(TextSearch, TheWholeOperationIsBoundAndAStopChangesNothing)
{
    // At each a, \w*x runs to the end of the word, finds no x and gives way to the single a. That
    // is about 20000 + 19999 + ... steps, some 200 million, although each match by itself is
    // modest.
    const std::u16string text = std::u16string(20000, u'a') + u" ab";
    TextSearch search;
    ASSERT_TRUE(search.compile(u"\\w*x|a", regex()));
    SteppingClock clock;
    {
        // At 1 ms a reading the time is used up after about 1000 readings. The percentage in the
        // message follows from that, so reading the clock more or less often in the search would
        // change it.
        SearchBound bound(std::chrono::milliseconds(1000), clock.reader());
        const auto r = search.replaceAll(text, u"b", 0, -1, &bound);
        EXPECT_EQ(r.status, SearchStatus::Stopped);
        EXPECT_EQ(r.count, 0);
        // Count, edits and text must agree that nothing happened, even though matches had been
        // found before the stop.
        EXPECT_TRUE(r.edits.empty());
        EXPECT_TRUE(r.text == text);
        EXPECT_EQ(utf8(search.error()), "The replace was stopped after 1 second, 4% of the way through the text: "
                                        "the expression takes too long on this text. Nothing was changed.");
    }
    {
        SearchBound bound(std::chrono::milliseconds(2500), clock.reader());
        SearchMatch m;
        // There is a match near the end, the a at 20001, but the time runs out first. The answer
        // has to be Stopped, not an earlier match offered as the last one.
        EXPECT_EQ(search.findBackward(text, static_cast<int>(text.size()), m, &bound), SearchStatus::Stopped);
        EXPECT_EQ(utf8(search.error()), "The search was stopped after 2.5 seconds, 12% of the way through the text: "
                                        "the expression takes too long on this text.");
    }
    // Work within the bound is done whole.
    {
        SearchBound bound(std::chrono::milliseconds(1000), clock.reader());
        // The x goes by the first alternative and both a by the second, three replacements in all,
        // while y matches neither and stays.
        const auto r = search.replaceAll(u"xa ya", u"b", 0, -1, &bound);
        EXPECT_EQ(r.status, SearchStatus::Found);
        EXPECT_TRUE(r.text == u"bb yb");
        SearchMatch m;
        EXPECT_EQ(search.findBackward(u"xa ya", 5, m, &bound), SearchStatus::Found);
        EXPECT_EQ(m.start, 4);
    }
}

// The caller is told how far the work got and may stop it: a cancel part
// way leaves the text as it was.
TEST(TextSearch, ACancelPartWayLeavesTheTextAsItWas)
{
    TextSearch search;
    ASSERT_TRUE(search.compile(u"a", plain()));
    SteppingClock clock;
    clock.step = std::chrono::milliseconds(10);
    // A minute is 6000 readings at this step, far more than ten letters need, so only the poll can
    // end this replace.
    SearchBound bound(std::chrono::milliseconds(60000), clock.reader());
    // The interval equals the clock's step, so a poll is due again by the next reading.
    bound.pollInterval = std::chrono::milliseconds(10);
    std::vector<int> shares;
    // Receives the share done from 0 to 1, and returning true cancels. The third call does so:
    // with ten letters, each one adds 10%, hence 0, 10 and 20.
    bound.poll = [&](double done) {
        shares.push_back(static_cast<int>(done * 100));
        return shares.size() == 3;
    };
    const auto r = search.replaceAll(u"aaaaaaaaaa", u"b", 0, -1, &bound);
    EXPECT_EQ(r.status, SearchStatus::Cancelled);
    EXPECT_EQ(r.count, 0);
    EXPECT_TRUE(r.text == u"aaaaaaaaaa");
    EXPECT_EQ(shares, (std::vector<int>{0, 10, 20}));
    EXPECT_EQ(utf8(search.error()), "The replace was cancelled 20% of the way through the text. Nothing was changed.");
}
