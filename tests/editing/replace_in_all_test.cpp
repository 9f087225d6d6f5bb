// Replace in All Open Documents over stand-in documents, and block indent.
#include "editing/BlockIndent.h"
#include "editing/ReplaceInAllRun.h"
#include "editing/TextSearch.h"

#include <gtest/gtest.h>

#include <QString>

#include <string>
#include <vector>

using namespace vandrel::editing;

namespace {

std::string narrow(const std::u16string &s) { return QString::fromUtf16(s.data(), s.size()).toStdString(); }

// One open document as the fake host sees it. The text is changed in place, so the tests read the
// outcome from here.
struct Doc {
    std::u16string name;
    std::u16string text;
    bool readOnly = false;
    // How the replace in it ends when it is not the first.
    ReplaceInDocumentOutcome::End end = ReplaceInDocumentOutcome::End::Done;
};

// Plays the window for runReplaceInAll(): it holds the documents, gives scripted answers and
// writes calls to a log. Because selections, boxes and status texts share that log, a test can
// check their order as well as their wording.
class FakeHost : public ReplaceInAllHost {
public:
    std::vector<Doc> docs;
    // Set apart from the document count to model a tab strip that shows fewer entries than there
    // are documents.
    int tabs = -1; // -1: one per document
    // No document is selected at first. The methods that work on the current one index with this
    // value unchecked, so selectDocument() has to come before them.
    int current = -1;
    ReplaceDialogOutcome dialog{0, 0};
    std::vector<bool> continueAnswers; // per question, Yes when missing
    bool uncheckOnFirstBox = false;
    std::vector<std::string> log;
    TextSearch search;

    FakeHost() { search.compile(u"cat", SearchFlags{}); }

    // A read-only document reports 0 and keeps its text, the same count as a document without a
    // match. The walk tells them apart through currentReadOnly().
    int replaceIn(Doc &d)
    {
        if (d.readOnly)
            return 0;
        auto r = search.replaceAll(d.text, u"dog");
        d.text = r.text;
        return r.count;
    }
    int documentCount() const override { return static_cast<int>(docs.size()); }
    int tabCount() const override { return tabs < 0 ? static_cast<int>(docs.size()) : tabs; }
    bool selectDocument(int index) override
    {
        // With two tabs, asking for index 2 leaves the second document current. The log still
        // records the index asked for, not the clamped one.
        current = std::min(index, tabCount() - 1); // a strip clamps past its end
        log.push_back("select " + std::to_string(index));
        return true;
    }
    std::u16string currentName() const override { return docs[static_cast<size_t>(current)].name; }
    bool currentReadOnly() const override { return docs[static_cast<size_t>(current)].readOnly; }
    // Stands for the dialog on the first document. Result 2 is a cancel and leaves the text alone;
    // otherwise the dialog does the replacing itself and returns the count. It does not look at
    // the document's scripted end, which therefore matters only for later documents.
    ReplaceDialogOutcome showReplaceDialog() override
    {
        log.push_back("dialog");
        if (dialog.result == 2)
            return dialog;
        return {0, replaceIn(docs[static_cast<size_t>(current)])};
    }
    ReplaceInDocumentOutcome replaceAllInCurrent() override
    {
        Doc &d = docs[static_cast<size_t>(current)];
        // A failure returns -1 as its count and a message, and the text is not touched.
        if (d.end == ReplaceInDocumentOutcome::End::Failed)
            return {-1, d.end, u"The replace was stopped. Nothing was changed."};
        // A cancel at the second prompt: the first replacement stays.
        if (d.end == ReplaceInDocumentOutcome::End::Cancelled) {
            // Needs a "cat" in the text: without one find() gives npos and replace() throws.
            d.text.replace(d.text.find(u"cat"), 3, u"dog");
            return {1, d.end, {}};
        }
        return {replaceIn(d), d.end, {}};
    }
    void status(const std::u16string &text) override { log.push_back("status " + narrow(text)); }
    void reportFailure(const std::u16string &text) override { log.push_back("failure " + narrow(text)); }
    // The question is logged before the questions are counted, so the count includes the current
    // one and is at least 1.
    bool askContinue(const std::u16string &text, bool &showAgain) override
    {
        log.push_back("ask " + narrow(text));
        if (uncheckOnFirstBox)
            showAgain = false;
        const size_t asked = static_cast<size_t>(std::count_if(log.begin(), log.end(), [](const std::string &l) {
            return l.rfind("ask ", 0) == 0;
        }));
        // With answers {false} the first question finds 1 > 1 untrue and returns the stored No.
        // With no answers 1 > 0 holds and the reply is Yes, so a test lists only the answers it
        // cares about.
        return asked > continueAnswers.size() || continueAnswers[asked - 1];
    }
    void showLastResults(const std::u16string &text, bool &) override { log.push_back("last " + narrow(text)); }
    void showSummary(const std::u16string &text) override { log.push_back("summary " + narrow(text)); }
    void reselectStart() override { log.push_back("reselect"); }
};

// "cat" occurs twice, once and three times. The second document is read only, so a full run makes
// 2 + 0 + 3 = 5 replacements. The "dog" already in the third is not counted.
std::vector<Doc> threeDocuments()
{
    return {{u"a.html", u"cat cat"}, {u"b.html", u"a cat", true}, {u"c.html", u"cat dog cat cat"}};
}

} // namespace

TEST(ReplaceInAll, EveryDocumentWithOneReadOnly)
{
    FakeHost host;
    host.docs = threeDocuments();
    // With the boxes switched off the run asks nothing between documents, so the expected log has
    // no "ask" line.
    bool show = false;
    const auto outcome = runReplaceInAll(host, show);
    EXPECT_FALSE(outcome.cancelled);
    EXPECT_TRUE(host.docs[0].text == u"dog dog");
    EXPECT_TRUE(host.docs[1].text == u"a cat");
    EXPECT_TRUE(host.docs[2].text == u"dog dog dog dog");
    const std::vector<std::string> expected = {
        "status NOTE: Replacing in all open documents.",
        "select 0",
        "dialog",
        "status 2 replacements made in \"a.html\".",
        "select 1",
        "status 0 replacements made in \"b.html\". The document is read only.",
        "select 2",
        "status 3 replacements made in \"c.html\".",
        "summary 3 open documents\n3 visited documents\n2 documents with replacements\n"
        "1 document with no replacements\n5 total replacements",
        "reselect",
    };
    // Compares the whole log, so an extra, missing or misplaced call fails too. The dialog appears
    // once, for the first document, and the start is selected again only after the summary.
    EXPECT_EQ(host.log, expected);
}

TEST(ReplaceInAll, QuestionsAnswersAndCancel)
{
    struct Case {
        const char *name;
        ReplaceDialogOutcome dialog;
        std::vector<bool> answers;
        bool uncheck;
        bool cancelled;
        std::string summary;     // "" none
        bool showAfter;
        std::vector<std::u16string> texts;
    };
    // A No after the first document leaves two unvisited, and the summary counts those as
    // documents with no replacements. A cancel in the first dialog gives no summary at all.
    // Clearing the box changes the caller's flag to false, yet the walk still goes through to the
    // end.
    const Case cases[] = {
        {"No after the first document", {0, 0}, {false}, false, false,
         "3 open documents\n1 visited document\n1 document with replacements\n"
         "2 documents with no replacements\n2 total replacements",
         true, {u"dog dog", u"a cat", u"cat dog cat cat"}},
        {"cancel in the first dialog", {2, 0}, {}, false, true, "", true,
         {u"cat cat", u"a cat", u"cat dog cat cat"}},
        {"clearing the box stops the questions", {0, 0}, {}, true, false,
         "3 open documents\n3 visited documents\n2 documents with replacements\n"
         "1 document with no replacements\n5 total replacements",
         false, {u"dog dog", u"a cat", u"dog dog dog dog"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        host.docs = threeDocuments();
        host.dialog = c.dialog;
        host.continueAnswers = c.answers;
        host.uncheckOnFirstBox = c.uncheck;
        // Must start as true, or no question would be asked and the answers would go unused.
        bool show = true;
        const auto outcome = runReplaceInAll(host, show);
        EXPECT_EQ(outcome.cancelled, c.cancelled);
        EXPECT_EQ(narrow(outcome.summary), c.summary);
        EXPECT_EQ(show, c.showAfter);
        for (size_t i = 0; i < c.texts.size(); ++i)
            EXPECT_EQ(narrow(host.docs[i].text), narrow(c.texts[i]));
        const int asks = static_cast<int>(std::count_if(host.log.begin(), host.log.end(),
                                                        [](const std::string &l) { return l.rfind("ask ", 0) == 0; }));
        // A cancelled run never gets as far as a question. A cleared box allows just the one in
        // which it was cleared. Otherwise each scripted answer belongs to one question.
        EXPECT_EQ(asks, c.cancelled ? 0 : c.uncheck ? 1 : static_cast<int>(c.answers.size()));
        if (c.cancelled) {
            EXPECT_NE(std::find(host.log.begin(), host.log.end(),
                                "status Replace in all open documents cancelled."),
                      host.log.end());
        }
    }
}

// A replace that fails or is cancelled in a following document ends the
// walk there: what was replaced stays and the summary counts it.
TEST(ReplaceInAll, AFailureOrACancelInALaterDocumentEndsTheWalk)
{
    using End = ReplaceInDocumentOutcome::End;
    struct Case {
        const char *name;
        End end;
        std::string line; // what the walk says about the second document
        std::string summary;
        std::u16string second;
    };
    // The first document gives 2 replacements in both cases. The failure adds nothing, so the
    // total stays 2; the cancel keeps the one already made, so it is 3 and the document counts as
    // replaced. The document where the walk stops counts as visited either way.
    const Case cases[] = {
        {"a failure", End::Failed, "failure In \"c.html\": The replace was stopped. Nothing was changed.",
         "3 open documents\n2 visited documents\n1 document with replacements\n"
         "2 documents with no replacements\n2 total replacements",
         u"cat dog cat cat"},
        {"a cancel at a prompt", End::Cancelled, "status Replace in all open documents cancelled.",
         "3 open documents\n2 visited documents\n2 documents with replacements\n"
         "1 document with no replacements\n3 total replacements",
         u"dog dog cat cat"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        host.docs = threeDocuments();
        // Puts the writable "c.html" second, where the failure or cancel strikes, and the
        // read-only document last, where the walk must not arrive.
        std::swap(host.docs[1], host.docs[2]);
        host.docs[1].end = c.end;
        bool show = true;
        const auto outcome = runReplaceInAll(host, show);
        // Still false after a cancel at a later prompt: work has been done by then and a summary
        // is due, unlike a cancel in the first dialog.
        EXPECT_FALSE(outcome.cancelled);
        EXPECT_EQ(narrow(outcome.summary), c.summary);
        EXPECT_EQ(narrow(host.docs[1].text), narrow(c.second));
        EXPECT_TRUE(host.docs[2].text == u"a cat");
        // No question about going on after it; the summary follows.
        const auto at = std::find(host.log.begin(), host.log.end(), c.line);
        ASSERT_NE(at, host.log.end());
        // The next entry is read below, so it has to exist.
        ASSERT_NE(at + 1, host.log.end());
        EXPECT_EQ((at + 1)->rfind("summary ", 0), 0u) << *(at + 1);
    }
}

// With nothing to go on to, no question is put; the result comes in its own box. The text also
// checks the singular "1 replacement".
TEST(ReplaceInAll, OneDocumentShowsOnlyTheLastResultsBox)
{
    FakeHost host;
    host.docs = {{u"only.html", u"cat"}};
    bool show = true;
    runReplaceInAll(host, show);
    EXPECT_NE(std::find(host.log.begin(), host.log.end(), "last 1 replacement made in \"only.html\"."), host.log.end());
    EXPECT_EQ(std::count_if(host.log.begin(), host.log.end(), [](const std::string &l) { return l.rfind("ask", 0) == 0; }), 0);
}

// Three documents but two tabs: a walk by document count would ask for index 2, be clamped to the
// second tab and visit it again. Two visits and an unchanged third document show that it stops at
// the tab count.
TEST(ReplaceInAll, AStripWithFewerTabsIsNotRunTwiceOnItsLastTab)
{
    FakeHost host;
    host.docs = threeDocuments();
    host.tabs = 2;
    bool show = false;
    const auto outcome = runReplaceInAll(host, show);
    EXPECT_EQ(outcome.visited, 2);
    EXPECT_TRUE(host.docs[1].text == u"a cat");
    EXPECT_TRUE(host.docs[2].text == u"cat dog cat cat");
}

// The numbers are indentation columns, with the lines above listed nearest first, and the width is
// 4. Smart mode moves the block as a whole: {8, 12} below {8, 6, 2} takes 6 as the nearest
// shallower column, shifts by -2 and gives {6, 10}. Plain unindent works line by line and stops at
// 0, so {2, 6} becomes {0, 2} and the lines draw closer together. Blank lines keep their marker in
// every mode.
TEST(BlockIndent, Table)
{
    constexpr int B = kBlankLine;
    struct Case {
        const char *name;
        std::vector<int> block, above;
        bool smart, unindent;
        std::vector<int> result;
    };
    const Case cases[] = {
        {"plain indent", {0, 2, B, 0}, {}, false, false, {4, 6, B, 4}},
        {"plain unindent stops at 0", {2, 6, B}, {}, false, true, {0, 2, B}},
        {"smart indent to the deeper line above", {0, 2}, {8, 0}, true, false, {8, 10}},
        {"smart indent one width when the line above is shallower", {4}, {2}, true, false, {8}},
        {"smart unindent to the nearest shallower line above", {8, 12}, {8, 6, 2}, true, true, {6, 10}},
        {"smart unindent one width with nothing shallower", {4}, {4}, true, true, {0}},
        {"a blank block stays", {B, B}, {4}, true, false, {B, B}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(indentBlock(c.block, c.above, 4, c.smart, c.unindent), c.result);
    }
}

// Shift picks the direction of a Tab and the smart option picks the variant. An explicit command
// keeps its direction but follows the option too: IndentToPrevious falls back to Indent when smart
// is off, and Unindent becomes UnindentToPrevious when it is on. Unrelated commands come back
// unchanged.
TEST(BlockIndent, TabAndShiftTabOnASelection)
{
    using C = EditCommand;
    struct Case {
        C command;
        bool smart, shift;
        C result;
    };
    const Case cases[] = {
        {C::Tab, true, false, C::IndentToPrevious},   {C::Tab, false, false, C::Indent},
        {C::Tab, true, true, C::UnindentToPrevious},  {C::Tab, false, true, C::Unindent},
        {C::TabOrIndent, false, false, C::Indent},    {C::IndentToPrevious, false, false, C::Indent},
        {C::Unindent, true, false, C::UnindentToPrevious}, {C::Other, true, true, C::Other},
    };
    for (const Case &c : cases)
        EXPECT_EQ(commandOnSelection(c.command, c.smart, c.shift), c.result);
}
