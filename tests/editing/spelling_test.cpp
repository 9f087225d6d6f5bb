// Spelling: which words of a page are checked, the check with its answers,
// the personal dictionary across runs, and the engine's spelling callbacks
// answered by the same checker.
#include "editing/EngineSpellService.h"
#include "editing/SpellCheckSession.h"
#include "editing/SpellChecker.h"
#include "editing/SpellWordWalker.h"
#include "engine/SpellCallbacks.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>

#include <filesystem>
#include <string>
#include <vector>

using namespace vandrel::editing;

namespace {

// Reads the UTF-8 page and returns it as UTF-16, the form the walker and the session work on. The
// units are copied into the result because the QString that owns them ends with this function.
std::u16string fixturePage()
{
    const std::string bytes = vandrel::test::readBytes(vandrel::test::fixture("editing/fixtures/spelling_page.html"));
    const QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return std::u16string(reinterpret_cast<const char16_t *>(text.utf16()), static_cast<size_t>(text.size()));
}

// Turns UTF-16 into UTF-8, so that words can be compared with plain literals and read in failure
// messages.
std::string narrow(std::u16string_view s) { return QString::fromUtf16(s.data(), s.size()).toStdString(); }

// Cuts the words out of the text by the spans spellWords returns. Starts and lengths count UTF-16
// units, so a letter beyond the 16-bit range takes two.
std::vector<std::string> wordsOf(std::u16string_view text, WalkMode mode)
{
    std::vector<std::string> out;
    for (const WordSpan &w : spellWords(text, mode))
        out.push_back(narrow(text.substr(static_cast<size_t>(w.start), static_cast<size_t>(w.length))));
    return out;
}

// The path is built from HOME, which has to be set. Checkers made in the same test get the same
// file, which is how one test can play two runs.
std::string personalFile() { return (std::filesystem::path(std::getenv("HOME")) / "personal.dic").string(); }

// A checker on the system's English dictionary with a personal dictionary
// in the test's home.
std::unique_ptr<SpellChecker> englishChecker()
{
    // EXPECT is used here because the ASSERT macros return without a value and so do not compile
    // in a function that returns something. A failed load is therefore reported, and the test goes
    // on with the checker as it is.
    auto checker = std::make_unique<SpellChecker>();
    EXPECT_TRUE(checker->loadDictionaries()) << narrow(checker->error());
    EXPECT_TRUE(checker->openPersonalDictionary(personalFile()));
    // With this option on, a word like VAndrel is refused even when the personal dictionary holds
    // it. Turning it off leaves the verdict to the dictionaries.
    checker->options.dualCaps = false;
    return checker;
}

// The words a check offers, answering each with Ignore.
std::vector<std::string> offered(SpellChecker &checker, const std::u16string &text, int origin = 0)
{
    // The range 0 to -1 means the whole text. The origin is where the check begins before it wraps
    // round to the start.
    SpellCheckSession session(checker, text, WalkMode::Markup, 0, -1, origin);
    std::vector<std::string> words;
    while (session.nextError()) {
        words.push_back(narrow(session.currentWord()));
        // Ignore passes over this one occurrence, so the same misspelling further on is offered
        // again, and a later check with the same checker still finds it.
        session.ignore();
    }
    return words;
}

} // namespace

TEST(SpellWordWalker, WhichWordsAreText)
{
    struct Case {
        const char *name;
        std::u16string text;
        WalkMode mode;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"apostrophes inside words only", u"'don't' rock'n'roll", WalkMode::PlainText, {"don't", "rock'n'roll"}},
        {"hyphens and digits split or drop", u"e-mail h1 mp3 my_var ok", WalkMode::PlainText, {"e", "mail", "ok"}},
        {"addresses are no words", u"see http://exampel.com/pagge or me@exampel.org now", WalkMode::PlainText,
         {"see", "or", "now"}},
        {"tags and attribute values", u"<p class=\"x y\" title='a>b'>one</p>two", WalkMode::Markup, {"one", "two"}},
        {"comments, PHP and CDATA", u"a<!-- b --><?php c ?><![CDATA[ d ]]>e", WalkMode::Markup, {"a", "e"}},
        {"script and style contents", u"<SCRIPT type=x>if (a < b) c;</script>d<style>p{}</style>e",
         WalkMode::Markup, {"d", "e"}},
        {"a scripted element is not a script", u"<scripts>a</scripts>", WalkMode::Markup, {"a"}},
        {"references split words", u"caf&eacute; a&amp;b &x", WalkMode::Markup, {"caf", "a", "b", "x"}},
        {"a lone less-than sign is text", u"1 < two", WalkMode::Markup, {"two"}},
        {"markup is text in plain mode", u"<b>x</b>", WalkMode::PlainText, {"b", "x", "b"}},
        {"letters beyond ASCII", u"na\u00efve \u00c9t\u00e9", WalkMode::PlainText, {"na\u00efve", "\u00c9t\u00e9"}},
        // A letter beyond the 16-bit range belongs to its word; an emoji or
        // another symbol there is no word and parts the words beside it.
        {"characters beyond the 16-bit range", u"\U0001F600 smile\U0001F600face \U0001D400bc \U0001F44D",
         WalkMode::PlainText, {"smile", "face", "\U0001D400bc"}},
        {"an emoji in a paragraph", u"<p>\U0001F600 <img src=\"b.png\"></p>", WalkMode::Markup, {}},
        // A piece of text runs from white space, ">" or a quote before a word
        // to white space, "<" or a quote after it; each word of a long piece
        // sees the piece its own start gives.
        {"a mark after a less-than sign", u"a<b@x c", WalkMode::PlainText, {"a", "c"}},
        {"a piece starts after a greater-than sign", u"x>me@y.org z", WalkMode::PlainText, {"z"}},
        {"www after a greater-than sign", u"go>www.exampel.com now", WalkMode::PlainText, {"go", "now"}},
        {"one piece of many words", u"one.two.three:four,five http://a.b/c six.seven", WalkMode::PlainText,
         {"one", "two", "three", "four", "five", "six", "seven"}},
        {"a mark late in a long piece", u"one.two.three.four@five six", WalkMode::PlainText, {"six"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wordsOf(c.text, c.mode), c.words);
    }
}

// The words met by byte ranges of a UTF-8 text are those of a walk over the
// whole text that meet the ranges: cut words, addresses and markup around a
// range's ends come out the same.
TEST(SpellWordWalker, WordsInRangesAreThoseOfTheWholeWalk)
{
    std::string row = "<p class=\"row\">Caf\xc3\xa9 <b>bold</b> &amp; <a href=\"x.html\">link</a> text</p>";
    // Forty rows of 73 bytes after the body tag make 2926 bytes without a line break, so a range
    // walk cannot rely on a nearby line start to find out whether it is inside a tag.
    std::string longLine = "<body>";
    for (int i = 0; i < 40; ++i)
        longLine += row;
    // The texts are UTF-8 because forEachWordInRanges takes bytes. Some literals are split after a
    // hex escape, as before bc: b, c, d and e are hex digits and would otherwise be read as part
    // of the escape.
    const struct {
        const char *name;
        std::string text;
        WalkMode mode;
    } cases[] = {
        {"the fixture page", narrow(fixturePage()), WalkMode::Markup},
        {"one long line", longLine, WalkMode::Markup},
        {"an address with a reference", "go http://exampel.com/&amp;pagge now or me&amp;x@exampel.org", WalkMode::Markup},
        {"comments, scripts and CDATA across lines",
         "a <!-- b\r\nc --> d\r\n<script>\r\nvar e;\r\n</script> f <![CDATA[ g ]]> h <?php i ?> j", WalkMode::Markup},
        {"an unclosed comment", "one two <!-- three four", WalkMode::Markup},
        {"quoted greater-than signs", "<a title='x>y z'>word</a> <b title=\"p>q\">more</b>", WalkMode::Markup},
        {"letters beyond ASCII", "na\xc3\xafve \xc3\x89t\xc3\xa9 \xf0\x9d\x90\x80" "bc d\xe2\x80\x99" "e don't", WalkMode::PlainText},
        {"emoji between words", "a\xf0\x9f\x98\x80" "b \xf0\x9f\x98\x80 c\xf0\x9d\x90\x80\xf0\x9f\x91\x8d" "d", WalkMode::PlainText},
        {"markup is text in plain mode", "<b>x</b> y&amp;z", WalkMode::PlainText},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString q = QString::fromUtf8(c.text.data(), static_cast<qsizetype>(c.text.size()));
        const std::u16string units(reinterpret_cast<const char16_t *>(q.utf16()), static_cast<size_t>(q.size()));
        // Translates the unit offsets of spellWords into the byte offsets of the range walk. There
        // is one entry more than there are units, so the end of a word at the end of the text has
        // an entry too.
        std::vector<long> byteAt(units.size() + 1, 0); // the byte offset of each unit
        for (size_t i = 0; i < units.size(); ++i) {
            const char16_t u = units[i];
            // Gives the UTF-8 length of each unit: 1 below 0x80, 2 below 0x800, otherwise 3. A
            // surrogate pair takes 4 bytes together, booked in full on its first half with 0 on
            // the second. For an e with acute accent followed by an emoji the offsets run 0, 2, 6,
            // 6.
            byteAt[i + 1] = byteAt[i] + (u < 0x80 ? 1 : u < 0x800 ? 2 : (u >= 0xD800 && u <= 0xDBFF) ? 4
                                         : (u >= 0xDC00 && u <= 0xDFFF) ? 0 : 3);
        }
        // Proves the map before it is used. A text that is not valid UTF-8 would get replacement
        // characters in the conversion, and the lengths would as a rule no longer agree.
        ASSERT_EQ(byteAt.back(), static_cast<long>(c.text.size()));
        // The reference answer: the words of one full walk with their byte spans, in text order.
        // The range walks below are measured against it.
        std::vector<std::pair<ByteSpan, std::string>> whole;
        for (const WordSpan &w : spellWords(units, c.mode))
            whole.push_back({{byteAt[static_cast<size_t>(w.start)], byteAt[static_cast<size_t>(w.end())]},
                             narrow(std::u16string_view(units).substr(static_cast<size_t>(w.start),
                                                                      static_cast<size_t>(w.length)))});
        // Compares one set of ranges with the reference. The ASSERT inside leaves just this
        // lambda, so the loops around it go on with the next ranges after a mismatch.
        auto check = [&](const std::vector<ByteSpan> &ranges) {
            // A word meets a range even if they merely touch, since both comparisons include
            // equality: a word at bytes 3 to 7 is met by the empty range at 3, the one at 7 and
            // the range 7 to 9. Because the loop runs over words and not over ranges, a word met
            // by two ranges is expected once.
            std::vector<std::pair<ByteSpan, std::string>> expected, got;
            for (const auto &w : whole)
                if (std::any_of(ranges.begin(), ranges.end(),
                                [&](const ByteSpan &r) { return w.first.to >= r.from && w.first.from <= r.to; }))
                    expected.push_back(w);
            // The walk must report the words in text order and without repeats, whatever the order
            // of the ranges, because the two lists are compared element by element.
            forEachWordInRanges(c.text, ranges, c.mode,
                                [&](std::u16string_view word, ByteSpan bytes) { got.push_back({bytes, narrow(word)}); });
            ASSERT_EQ(got, expected) << "ranges from " << ranges[0].from << " to " << ranges[0].to;
        };
        // Every start on a character, with several widths, alone and beside
        // a second range further on.
        const long size = static_cast<long>(c.text.size());
        // Short texts are tried from each byte that starts a character. The long ones go in steps
        // of 7 to limit the work; as 7 does not divide the row length of 73, the starts still
        // drift through all parts of the repeated row.
        const long step = size > 2000 ? 7 : 1;
        for (long from = 0; from <= size; from += step) {
            // UTF-8 continuation bytes have 10 as their top two bits. A start on such a byte would
            // cut a character in half, which the comparison does not cover. The size itself is
            // allowed and has no byte to look at.
            if (from < size && (static_cast<unsigned char>(c.text[static_cast<size_t>(from)]) & 0xC0) == 0x80)
                continue;
            // Width 0 is a bare caret position. 37 bytes is about half a row of the long line,
            // enough to take in several words and tags at once.
            for (long width : {0L, 1L, 5L, 37L}) {
                const long to = std::min(size, from + width);
                if (to < size && (static_cast<unsigned char>(c.text[static_cast<size_t>(to)]) & 0xC0) == 0x80)
                    continue;
                check({{from, to}});
                // The second range starts a little beyond the first, for example at 18 when the
                // first ends at 10 with width 5. Near the end of the text it shrinks to an empty
                // range at the size.
                const long later = std::min(size, to + 3 + width);
                // The later range is passed first on purpose: the expected list is in text order,
                // so the walk has to cope with unsorted ranges.
                if ((later == size || (static_cast<unsigned char>(c.text[static_cast<size_t>(later)]) & 0xC0) != 0x80))
                    check({{later, size}, {from, to}});
            }
        }
    }
}

TEST(Spelling, OnlyTheTextWordsOfThePageAreOffered)
{
    auto checker = englishChecker();
    const std::u16string page = fixturePage();
    // The word paragraf is listed twice because the helper answers with Ignore, which settles a
    // single occurrence.
    EXPECT_EQ(offered(*checker, page), (std::vector<std::string>{"tesst", "paragraf", "paragraf", "Vandrelish"}));
    // From the caret in the second "paragraf", round to the start.
    const int caret = static_cast<int>(page.rfind(u"paragraf")) + 3;
    EXPECT_EQ(offered(*checker, page, caret),
              (std::vector<std::string>{"paragraf", "Vandrelish", "tesst", "paragraf"}));
}

// A check offers the words a walk over the whole text finds that the
// checker does not take, from the caret (or the start of the word it is in
// or just after) to the end and round from the start, or those inside a
// selection: the caret inside a tag, a word, or markup still sees the page
// as a whole walk does.
TEST(Spelling, ACheckOffersTheWordsOfTheWholeWalkInTurn)
{
    auto checker = englishChecker();
    const std::u16string page = fixturePage();
    // Each line mixes misspelled words with two kinds of address and a dotted chain. A line is 73
    // units long, so the caret at 500 falls inside the www address of the seventh line, and both
    // ends of the selection 100 to 900 fall inside an e-mail address. A session that looked at its
    // part alone could take the cut address for words.
    std::u16string plain;
    for (int i = 0; i < 30; ++i)
        plain += u"A worde here, me@exampel.org there.and.evrywhere x>www.exampel.com agian\n";
    // start and end bound the check, with -1 as the end of the text, and origin is the caret. They
    // are handed to the session unchanged.
    struct Case {
        const char *name;
        const std::u16string *text;
        WalkMode mode;
        int start, end, origin;
    };
    // Positions are searched for in the page, so the fixture can be edited without recounting, as
    // long as these words stay in it. paragraf has 8 letters: 4 more is inside the word, 8 more is
    // just past its last letter.
    const int inTag = static_cast<int>(page.find(u"attribvalu"));
    const int inWord = static_cast<int>(page.find(u"paragraf")) + 4;
    const int afterWord = static_cast<int>(page.find(u"paragraf")) + 8;
    const int inScript = static_cast<int>(page.find(u"wrongg"));
    const int size = static_cast<int>(page.size());
    const Case cases[] = {
        {"from the start", &page, WalkMode::Markup, 0, -1, 0},
        {"the caret in a tag", &page, WalkMode::Markup, 0, -1, inTag},
        {"the caret in a word", &page, WalkMode::Markup, 0, -1, inWord},
        {"the caret just after a word", &page, WalkMode::Markup, 0, -1, afterWord},
        {"the caret in a script", &page, WalkMode::Markup, 0, -1, inScript},
        {"the caret at the end", &page, WalkMode::Markup, 0, -1, size},
        {"a selection starting in a tag", &page, WalkMode::Markup, inTag, afterWord + 40, inTag},
        {"plain text with addresses", &plain, WalkMode::PlainText, 0, -1, 500},
        {"a selection of plain text", &plain, WalkMode::PlainText, 100, 900, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string &text = *c.text;
        const int end = c.end < 0 ? static_cast<int>(text.size()) : c.end;
        std::vector<WordSpan> words = spellWords(text, c.mode);
        // A plain model of the caret rule. For a word at 10 to 18, a caret at 14 or 18 moves back
        // to 10 and a caret at 10 stays. The last condition keeps the origin from moving to a word
        // that begins before the selection.
        int origin = c.origin;
        for (const WordSpan &w : words)
            if (w.start < origin && w.end() >= origin && w.start >= c.start)
                origin = w.start;
        std::vector<std::string> expected;
        // Collects the rejected words that lie completely between the two offsets. A word cut by
        // the edge of a selection is not expected.
        auto take = [&](int from, int to) {
            for (const WordSpan &w : words) {
                const std::u16string word = text.substr(static_cast<size_t>(w.start), static_cast<size_t>(w.length));
                if (w.start >= from && w.end() <= to && !checker->isAcceptable(word))
                    expected.push_back(narrow(word));
            }
        };
        // First from the origin to the end, then from the start round to the origin. As the origin
        // was moved to the start of its word, no word lies across the seam and gets lost between
        // the two calls.
        take(origin, end);
        take(c.start, origin);
        SpellCheckSession session(*checker, text, c.mode, c.start, c.end, c.origin);
        std::vector<std::string> got;
        while (session.nextError()) {
            got.push_back(narrow(session.currentWord()));
            session.ignore();
        }
        // Two empty lists would compare equal, so a case that no longer meets a misspelling fails
        // here instead of passing unnoticed.
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(got, expected);
    }
}

// A change goes on after the new text: a longer or shorter word, and a
// replacement that looks like markup, are not checked again.
TEST(Spelling, AChangeGoesOnAfterTheNewText)
{
    auto checker = englishChecker();
    std::u16string document = u"<p>One wrongg, two tesst, and mor wrongg wordz.</p>";
    SpellCheckSession session(*checker, document, WalkMode::Markup, 0, -1, 0);
    // Plays the editor: each change the session makes is repeated on a separate copy. The offsets
    // have to count from the text as it stands after the earlier changes, or the copy would drift
    // away from the session's text once a replacement has another length.
    session.onEdit = [&](int start, int length, const std::u16string &replacement) {
        document.replace(static_cast<size_t>(start), static_cast<size_t>(length), replacement);
    };
    std::vector<std::string> words;
    while (session.nextError()) {
        words.push_back(narrow(session.currentWord()));
        // The replacement contains the misspelling itself and a tag. If the check went on inside
        // the new text, wrongg would be offered again and replaced again without end.
        if (session.currentWord() == u"wrongg")
            session.changeAll(u"wrong <b>bold</b> wrongg");
        else if (session.currentWord() == u"tesst")
            session.change(u"a");
        else
            session.ignore();
    }
    // The second wrongg is missing because Change All settled it without a question. mor and wordz
    // show that the position stays right after a longer and a shorter replacement.
    EXPECT_EQ(words, (std::vector<std::string>{"wrongg", "tesst", "mor", "wordz"}));
    EXPECT_EQ(narrow(document), "<p>One wrong <b>bold</b> wrongg, two a, and mor wrong <b>bold</b> wrongg wordz.</p>");
    EXPECT_TRUE(document == session.text());
}

TEST(Spelling, ChangeAllChangesEveryOneAndTheDocumentFollows)
{
    auto checker = englishChecker();
    std::u16string document = fixturePage();
    SpellCheckSession session(*checker, document, WalkMode::Markup, 0, -1, 0);
    // Keeps a copy of the page in step with the session, as an editor's document would be.
    session.onEdit = [&](int start, int length, const std::u16string &replacement) {
        document.replace(static_cast<size_t>(start), static_cast<size_t>(length), replacement);
    };
    std::vector<std::string> words;
    while (session.nextError()) {
        const std::string word = narrow(session.currentWord());
        words.push_back(word);
        if (word == "paragraf") {
            const auto suggestions = checker->suggest(session.currentWord());
            // This one is an ASSERT because front() on an empty list is undefined, so the test
            // must stop here when there are no suggestions.
            ASSERT_FALSE(suggestions.empty());
            EXPECT_EQ(narrow(suggestions.front()), "paragraph");
            session.changeAll(u"paragraph");
        } else if (word == "tesst") {
            session.change(u"test");
        } else {
            session.ignore();
        }
    }
    // paragraf occurs twice in the page but is offered once, since Change All also takes care of
    // the second.
    EXPECT_EQ(words, (std::vector<std::string>{"tesst", "paragraf", "Vandrelish"}));
    EXPECT_TRUE(document == session.text());
    // The search shows that no text occurrence followed by a space is left; the next two lines
    // find both corrected places by their neighbouring words.
    EXPECT_EQ(document.find(u"paragraf "), std::u16string::npos);
    EXPECT_NE(document.find(u"This paragraph has"), std::u16string::npos);
    EXPECT_NE(document.find(u"word paragraph is"), std::u16string::npos);
    EXPECT_NE(document.find(u"A test page"), std::u16string::npos);
    // Markup was never touched.
    EXPECT_NE(document.find(u"class=\"attribvalu\""), std::u16string::npos);
    EXPECT_NE(narrow(session.endMessage()).find("The spell check is complete."), std::string::npos);
}

TEST(Spelling, AddKeepsTheWordInThePersonalDictionaryForTheNextRun)
{
    {
        // This checker lives in its own block, so it is gone before the file is read. What the
        // next checker knows can then come from the disk alone.
        auto checker = englishChecker();
        SpellCheckSession session(*checker, fixturePage(), WalkMode::Markup, 0, -1, 0);
        while (session.nextError()) {
            if (session.currentWord() == u"Vandrelish")
                EXPECT_TRUE(session.add());
            else
                session.ignoreAll();
        }
        // Ignore All lasts for this checker only.
        EXPECT_TRUE(offered(*checker, fixturePage()).empty());
    }
    // The whole content is compared: one word followed by LF, and none of the words passed with
    // Ignore All. The test therefore needs a home where this file has no words yet.
    const std::string saved = vandrel::test::readBytes(personalFile());
    EXPECT_EQ(saved, "Vandrelish\n");
    // The directory holds no temporary file left behind.
    int files = 0;
    for (const auto &entry : std::filesystem::directory_iterator(std::filesystem::path(personalFile()).parent_path()))
        files += entry.path().filename().string().rfind("personal.dic", 0) == 0;
    EXPECT_EQ(files, 1);

    auto next = englishChecker();
    EXPECT_TRUE(next->isAcceptable(u"Vandrelish"));
    // Vandrelish is gone from the list, while tesst and paragraf are back because the new checker
    // knows nothing of the earlier Ignore All.
    EXPECT_EQ(offered(*next, fixturePage()), (std::vector<std::string>{"tesst", "paragraf", "paragraf"}));
}

TEST(Spelling, AFailedPersonalWriteIsReportedAndTheWordNotTaken)
{
    const std::filesystem::path home = std::getenv("HOME");
    SpellChecker checker;
    ASSERT_TRUE(checker.loadDictionaries());
    // Nothing here creates the folder dicts beforehand. Opening must accept a missing file, and
    // the first word added must create the folder, since the rename below needs it to exist.
    ASSERT_TRUE(checker.openPersonalDictionary((home / "dicts" / "personal.dic").string()));
    ASSERT_TRUE(checker.addToPersonal(u"Vandrelish"));
    // The folder goes away and a file takes its name: no write can succeed.
    std::filesystem::rename(home / "dicts", home / "dicts-moved");
    vandrel::test::writeBytes(home / "dicts", "not a folder");
    EXPECT_FALSE(checker.addToPersonal(u"Orvanish"));
    EXPECT_NE(narrow(checker.error()).find("The file on disk was not changed."), std::string::npos);
    // A word that could not be saved must not stay accepted in memory, or it would seem learned
    // until the next run. The word saved earlier stays accepted, and its file, now in the moved
    // folder, keeps its content.
    EXPECT_FALSE(checker.isAcceptable(u"Orvanish"));
    EXPECT_TRUE(checker.isAcceptable(u"Vandrelish"));
    EXPECT_EQ(vandrel::test::readBytes(home / "dicts-moved" / "personal.dic"), "Vandrelish\n");
}

TEST(Spelling, AMissingDictionaryGivesAClearMessage)
{
    const std::filesystem::path empty = std::filesystem::path(std::getenv("HOME")) / "no-dictionaries";
    std::filesystem::create_directories(empty);
    SpellChecker checker;
    // A well-formed name with no dictionary behind it, as opposed to the path tried at the end of
    // the test, which is refused as a name and gives another message.
    checker.mainDictionaries = {u"xx_XX"};
    EXPECT_FALSE(checker.loadDictionaries());
    EXPECT_FALSE(checker.hasDictionary());
    EXPECT_NE(narrow(checker.error()).find("The spelling dictionary \"xx_XX\" was not found"), std::string::npos);
    // Nothing to check against: no word is flagged, nothing breaks.
    EXPECT_TRUE(checker.isAcceptable(u"tesst"));
    EXPECT_TRUE(checker.suggest(u"tesst").empty());
    checker.mainDictionaries = {u"../../etc/passwd"};
    EXPECT_FALSE(checker.loadDictionaries());
    EXPECT_NE(narrow(checker.error()).find("is not a dictionary name"), std::string::npos);
}

// Hunspell is opened with the first dictionary: a library that cannot be
// opened, or that lacks a call, leaves the checker without dictionaries and
// says why; the right one then opens as usual.
TEST(Spelling, ASpellingLibraryThatCannotBeUsedGivesAClearMessage)
{
    struct Case {
        const char *file;
        const char *message;
    };
    // Two ways to fail: the first file does not exist, so opening it fails; the second is a real
    // library, which opens but lacks the function looked up in it. The second row needs zlib to be
    // installed, or it would give the first message.
    const Case cases[] = {
        {"/nonexistent/libhunspell-1.7.so.0", "The spelling library could not be loaded ("},
        {"libz.so.1", "The spelling library libz.so.1 has no Hunspell_create."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        // The library file is set on the class and not on one checker, so it has to be set before
        // loading and put back after the loop, or later checkers in this process would fail as
        // well.
        SpellChecker::setLibraryFile(c.file);
        SpellChecker checker;
        EXPECT_FALSE(checker.loadDictionaries());
        EXPECT_FALSE(checker.hasDictionary());
        EXPECT_NE(narrow(checker.error()).find(c.message), std::string::npos) << narrow(checker.error());
        EXPECT_TRUE(checker.isAcceptable(u"tesst"));
    }
    SpellChecker::setLibraryFile("libhunspell-1.7.so.0");
    const auto checker = englishChecker();
    EXPECT_FALSE(checker->isAcceptable(u"tesst"));
    EXPECT_TRUE(checker->isAcceptable(u"test"));
    // The list is searched for the right word instead of comparing its first entry, so the order
    // of the suggestions does not matter here.
    const std::vector<std::u16string> suggestions = checker->suggest(u"tesst");
    EXPECT_NE(std::find(suggestions.begin(), suggestions.end(), u"test"), suggestions.end());
}

// Dictionaries opened in the background answer as those opened at once,
// with the personal words known before the opening and the ones added
// while it runs, and a missing dictionary gives the same message.
TEST(Spelling, DictionariesOpenedInTheBackgroundAnswerAsThoseOpenedAtOnce)
{
    // Written before either checker opens the file, so both start out knowing Vandrelish before
    // any dictionary is loaded.
    vandrel::test::writeBytes(personalFile(), "Vandrelish\n");
    SpellChecker atOnce, background;
    for (SpellChecker *checker : {&atOnce, &background}) {
        ASSERT_TRUE(checker->openPersonalDictionary(personalFile()));
        checker->options.dualCaps = false;
    }
    ASSERT_TRUE(atOnce.loadDictionaries());
    background.loadDictionariesInBackground();
    // The opening may still be running or may already be over at this point. The word must be
    // known afterwards in both cases.
    EXPECT_TRUE(background.addToPersonal(u"Orvanish"));
    ASSERT_TRUE(atOnce.addToPersonal(u"Orvanish"));
    // The test has no wait of its own, so hasDictionary() has to wait for the opening to end;
    // answering early would make this line fail now and then.
    EXPECT_TRUE(background.hasDictionary());
    EXPECT_TRUE(background.error().empty()) << narrow(background.error());
    for (const char16_t *word : {u"paragraph", u"paragraf", u"Vandrelish", u"Orvanish", u"tesst"})
        EXPECT_EQ(background.isAcceptable(word), atOnce.isAcceptable(word)) << narrow(word);
    // Equal answers alone prove little, since two checkers without dictionaries would agree by
    // accepting everything. A rejected word and a list of suggestions show that real dictionaries
    // were in use.
    EXPECT_FALSE(background.isAcceptable(u"paragraf"));
    EXPECT_EQ(background.suggest(u"paragraf"), atOnce.suggest(u"paragraf"));
    EXPECT_FALSE(background.suggest(u"paragraf").empty());

    // A background opening has no return value to report failure, so the error is read from
    // hasDictionary() and error() afterwards.
    SpellChecker missing;
    missing.mainDictionaries = {u"xx_XX"};
    missing.loadDictionariesInBackground();
    EXPECT_FALSE(missing.hasDictionary());
    EXPECT_NE(narrow(missing.error()).find("The spelling dictionary \"xx_XX\" was not found"), std::string::npos);
    EXPECT_TRUE(missing.isAcceptable(u"tesst"));
    // a checker that goes before its opening ends waits for it
    SpellChecker leaving;
    leaving.loadDictionariesInBackground();
}

TEST(Spelling, DualCapitals)
{
    auto checker = englishChecker();
    // The word is put into the personal dictionary first, so that the refusal below can come just
    // from the option and not from an unknown word.
    ASSERT_TRUE(checker->addToPersonal(u"VAndrel"));
    checker->options.dualCaps = true;
    EXPECT_FALSE(checker->isAcceptable(u"VAndrel"));
    // Words wholly in capitals or with one leading capital are not affected by the option.
    EXPECT_TRUE(checker->isAcceptable(u"THE"));
    EXPECT_TRUE(checker->isAcceptable(u"The"));
    // The option is read at each check, so switching it takes effect without loading the
    // dictionaries again.
    checker->options.dualCaps = false;
    EXPECT_TRUE(checker->isAcceptable(u"VAndrel"));
}

// Connects the engine's callbacks to one English checker for the length of a test. The handlers
// and the service are shared by the whole process, so what SetUp installs, TearDown has to take
// out again.
class EngineSpelling : public testing::Test {
protected:
    void SetUp() override
    {
        checker_ = englishChecker();
        SpellService::checkHandler = &EngineSpellService::callback;
        SpellService::dictionaryNameHandler = &EngineSpellService::nameCallback;
        // The service gets a plain pointer; the fixture keeps ownership through checker_.
        EngineSpellService::instance().setChecker(checker_.get());
    }
    void TearDown() override
    {
        // The pointer is cleared while the checker still exists, since members are destroyed after
        // TearDown. The two hooks are cleared as well because a test may have set lambdas that
        // refer to its local variables.
        EngineSpellService::instance().setChecker(nullptr);
        EngineSpellService::instance().showOptions = nullptr;
        EngineSpellService::instance().configurationChanged = nullptr;
        SpellService::checkHandler = nullptr;
        SpellService::dictionaryNameHandler = nullptr;
    }
    // Asks the engine callback for the next word. The answer is an integer that holds a pointer to
    // a zero-terminated string, empty when no word is left. It is copied at once, so the result
    // does not depend on what later calls do to that buffer.
    static std::u16string nextWord()
    {
        return reinterpret_cast<const char16_t *>(SpellCheckCallback(nullptr, 32));
    }
    std::unique_ptr<SpellChecker> checker_;
};

TEST_F(EngineSpelling, TheEngineWalksAndChecksThePageWithTheSameChecker)
{
    // Frees a walker that an earlier test may have left, so that the next line really sees the
    // state before a start.
    SpellCheckCallback(nullptr, 16);
    EXPECT_TRUE(nextWord().empty()); // no word before a start
    const std::u16string page = fixturePage();
    ASSERT_EQ(SpellCheckCallback(page.c_str(), 8), 1);
    std::vector<std::string> rejected;
    // Walks and checks as the engine would: fetch a word, ask about it with operation 1, where 0
    // means rejected, and stop at the empty word.
    for (std::u16string word = nextWord(); !word.empty(); word = nextWord())
        if (SpellCheckCallback(word.c_str(), 1) == 0)
            rejected.push_back(narrow(word));
    // The engine gets the words of the text it hands over, markup included.
    for (const char *word : {"tesst", "paragraf", "Vandrelish", "mispeled", "attribvalu"})
        EXPECT_NE(std::find(rejected.begin(), rejected.end(), word), rejected.end()) << word;
    for (const char *word : {"This", "paragraph", "don't", "dandy"})
        EXPECT_EQ(std::find(rejected.begin(), rejected.end(), word), rejected.end()) << word;

    // Added through the editor's check, passed to the engine at once.
    ASSERT_TRUE(checker_->addToPersonal(u"Vandrelish"));
    EXPECT_EQ(SpellCheckCallback(u"Vandrelish", 1), 1);
    // Personal words and ignored words take effect in the callbacks without a new start or a
    // second setChecker, because the service asks the same checker object. Operation 4 answers 1
    // or 0 like operation 1.
    checker_->ignoreAll(u"tesst");
    EXPECT_EQ(SpellCheckCallback(u"tesst", 4), 1);
    EXPECT_EQ(SpellCheckCallback(u"paragraf", 4), 0);
}

TEST_F(EngineSpelling, CountsOfTheInlineHandler)
{
    const std::u16string text = u"pre-set ab, ok";
    // Starts a walk with counting. A start with 8 alone, as further down, walks the same way but
    // leaves both counts at 0.
    ASSERT_EQ(SpellCheckCallback(text.c_str(), 72), 1);
    struct Step {
        const char *word;
        intptr_t nonLetters;
        intptr_t previousHyphens;
    };
    // The hyphen before set counts as one non-letter, and operation 256 reports it one word later,
    // at ab. The space before ab does not count. Before ok the comma counts and the space does
    // not, so the number is 1 and not 2. At the end of the text both counts are 0.
    const Step steps[] = {{"pre", 0, 0}, {"set", 1, 0}, {"ab", 0, 1}, {"ok", 1, 0}, {"", 0, 0}};
    for (const Step &s : steps) {
        SCOPED_TRACE(s.word);
        EXPECT_EQ(narrow(nextWord()), s.word);
        // Both counts belong to the word just fetched, so they are read before the next call to
        // nextWord moves on.
        EXPECT_EQ(SpellCheckCallback(nullptr, 128), s.nonLetters);
        EXPECT_EQ(SpellCheckCallback(nullptr, 256), s.previousHyphens);
    }
    // Without the inline handler nothing is counted.
    ASSERT_EQ(SpellCheckCallback(text.c_str(), 8), 1);
    // Two steps lead to set, where the counting walk above gave 1; that makes the 0 below
    // meaningful.
    nextWord();
    nextWord();
    EXPECT_EQ(SpellCheckCallback(nullptr, 128), 0);
    // After freeing, the next start makes a new walker.
    EXPECT_EQ(SpellCheckCallback(nullptr, 16), 0);
    EXPECT_TRUE(nextWord().empty());
    ASSERT_EQ(SpellCheckCallback(u"again", 8), 1);
    EXPECT_EQ(narrow(nextWord()), "again");
}

TEST_F(EngineSpelling, TheMainDictionaryList)
{
    struct Step {
        const char16_t *text;
        int32_t op;
        intptr_t result;
    };
    // The rows share one list, so their order matters. It starts with en_US, count 1. Adding de_DE
    // twice answers 1 both times but leaves the count at 2, so a name is not stored twice. 8192
    // tells whether a name is in the list, and 4096 gives -1 for an absent one. After 512 the
    // count is 0. An unknown operation answers 0.
    const Step steps[] = {
        {u"", 1024, 1},      {u"en_US", 8192, 1}, {u"de_DE", 8192, 0}, {u"de_DE", 4096, -1},
        {u"de_DE", 2048, 1}, {u"de_DE", 2048, 1}, {u"", 1024, 2},      {u"en_US", 4096, 0},
        {u"de_DE", 8192, 1}, {u"", 512, 0},       {u"", 1024, 0},      {u"", 999, 0},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(testing::Message() << s.op << " " << narrow(s.text));
        EXPECT_EQ(SpellCheckCallback(s.text, s.op), s.result);
    }
    // The list was emptied above, so en_US is now its single entry. Positions start at 0: position
    // 1 is past the end and gives null, and so does the first argument 2.
    SpellCheckCallback(u"en_US", 2048);
    EXPECT_EQ(narrow(SpellDictionaryNameCallback(1, 0)), "en_US");
    EXPECT_EQ(SpellDictionaryNameCallback(1, 1), nullptr);
    EXPECT_EQ(SpellDictionaryNameCallback(2, 0), nullptr);
}

TEST_F(EngineSpelling, OptionsAndNoChecker)
{
    std::vector<std::string> calls;
    // The two hooks write into one list, which lets the test check their order: first the options
    // are shown, then the change is announced.
    EngineSpellService::instance().showOptions = [&] { calls.push_back("options"); };
    EngineSpellService::instance().configurationChanged = [&] { calls.push_back("saved"); };
    EXPECT_EQ(SpellCheckCallback(nullptr, 2), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"options", "saved"}));

    // Without a checker the callbacks must still answer. A word counts as rejected, unlike with a
    // checker that has no dictionary, which accepts it; a walk does not start, and the list has no
    // names.
    EngineSpellService::instance().setChecker(nullptr);
    EXPECT_EQ(SpellCheckCallback(u"tesst", 1), 0);
    EXPECT_EQ(SpellCheckCallback(u"x", 8), 0);
    EXPECT_EQ(SpellCheckCallback(u"en_US", 4096), -1);
    EXPECT_EQ(SpellDictionaryNameCallback(1, 0), nullptr);
}
