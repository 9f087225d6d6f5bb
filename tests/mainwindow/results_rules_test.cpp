// The results window's rules without widgets: the count text, the rows that
// Next and Previous Message select, the Validate All summary, the job flags,
// the blank-document boxes, the box of files validated without a document
// and the 750 ms guard on a manual clock.
#include "mainwindow/ResultsRules.h"

#include "manual_time.h"

#include <gtest/gtest.h>

using namespace vandrel::mainwindow;

// Each of the four numbers chooses its own word form, and 0 takes the plural like 2 or 100. The
// first two cases together put a 1 in every position.
TEST(ResultsRules, CountTextTakesThePluralUnlessTheNumberIsOne)
{
    struct Case {
        int errors, warnings, messages, comments;
        std::u16string text;
    };
    const Case cases[] = {
        {1, 0, 0, 0, u"1 error, 0 warnings, 0 messages, 0 comments."},
        {0, 1, 1, 1, u"0 errors, 1 warning, 1 message, 1 comment."},
        {2, 12, 3, 100, u"2 errors, 12 warnings, 3 messages, 100 comments."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(messageCountText(c.errors, c.warnings, c.messages, c.comments), c.text);
}

TEST(ResultsRules, NextAndPreviousMessageRows)
{
    // 1 error, 2 warning, 3 and 4 the two other kinds.
    const std::vector<int> types = {4, 1, 3, 2, 4};
    // Rows count from 0; -1 stands for no selection on the way in and for no row on the way out.
    // In the list above rows 1 and 3 are the problems, so going on from row 1 with onlyProblems
    // passes over row 2 and gives 3.
    struct Case {
        int selected;
        bool onlyProblems;
        int next;
    };
    // Only the starting row wraps, not the search. From row 3 the search looks at row 4, finds no
    // problem and gives up with -1; from row 4 the start would be row 5, becomes 0, and the search
    // reaches row 1.
    const Case cases[] = {
        {-1, false, 0}, {0, false, 1}, {3, false, 4},
        {4, false, 0},  // past the end wraps to the first
        {-1, true, 1},  {1, true, 3},
        {3, true, -1},  // after the last error or warning: nothing
        {4, true, 1},   // from the last row the start wraps, then goes forward
    };
    for (const Case &c : cases)
        EXPECT_EQ(nextMessageRow(types, c.selected, c.onlyProblems), c.next)
            << c.selected << " " << c.onlyProblems;
    EXPECT_EQ(nextMessageRow({}, -1, false), -1);
    // Rows exist here, but none is an error or a warning, so the result is the same as for an
    // empty list.
    EXPECT_EQ(nextMessageRow({3, 4}, -1, true), -1);

    struct Back {
        int count, selected, previous;
    };
    // No selection and row 0 both lead to the last row, and a single row leads to itself. An empty
    // list gives -1. A selection beyond the end, 7 among 3 rows, also lands on the last row, 2.
    const Back back[] = {{5, -1, 4}, {5, 0, 4}, {5, 3, 2}, {1, 0, 0}, {0, -1, -1}, {3, 7, 2}};
    for (const Back &b : back)
        EXPECT_EQ(previousMessageRow(b.count, b.selected), b.previous) << b.count << " " << b.selected;
}

TEST(ResultsRules, ValidateAllSummaryCountsDocumentsAndTotals)
{
    // addValidated takes the errors and then the warnings of one document and raises both the
    // document counts and the totals. Documents that cannot be validated are counted in a separate
    // field and are not part of the "validated" number, hence 2 and 1 below.
    ValidateAllTally tally;
    tally.addValidated(3, 0);
    tally.addValidated(0, 2);
    ++tally.cannotValidate;
    EXPECT_EQ(validateAllSummaryText(tally), u"2 documents validated\n"
                                             u"1 document can't be validated\n"
                                             u"1 document with errors\n"
                                             u"1 document with warnings\n"
                                             u"3 total errors\n"
                                             u"2 total warnings");
    // All six lines are written even when every number is 0, in the plural form.
    EXPECT_EQ(validateAllSummaryText(ValidateAllTally{}), u"0 documents validated\n"
                                                         u"0 documents can't be validated\n"
                                                         u"0 documents with errors\n"
                                                         u"0 documents with warnings\n"
                                                         u"0 total errors\n"
                                                         u"0 total warnings");
}

TEST(ResultsRules, FilesValidatedWithoutADocumentGetALineEachAndTheirMessagesAsDetails)
{
    // The last number says how many messages were left out of the list. It is used as given and
    // not worked out from the count text: c.html speaks of 51 errors, lists one, and still gets "1
    // more message."
    const std::vector<FileValidation> files = {
        {u"a.html", u"2 errors, 0 warnings, 0 messages, 0 comments.",
         {u"Error in line 3: one", u"Error in line 9 at character 2: two"}, 0},
        {u"b.css", u"0 errors, 0 warnings, 0 messages, 0 comments.", {}, 0},
        {u"big.html", u"60 errors, 0 warnings, 0 messages, 0 comments.", {u"Error in line 1: first"}, 59},
        {u"c.html", u"51 errors, 0 warnings, 0 messages, 0 comments.", {u"Error in line 1: first"}, 1},
    };
    EXPECT_EQ(fileValidationsText(files), u"a.html: 2 errors, 0 warnings, 0 messages, 0 comments.\n"
                                          u"b.css: 0 errors, 0 warnings, 0 messages, 0 comments.\n"
                                          u"big.html: 60 errors, 0 warnings, 0 messages, 0 comments.\n"
                                          u"c.html: 51 errors, 0 warnings, 0 messages, 0 comments.");
    // A blank line separates the files, with none after the last. A file without messages is just
    // its name, and the closing "more" line appears when the number left out is not 0.
    EXPECT_EQ(fileValidationsDetails(files), u"a.html\nError in line 3: one\nError in line 9 at character 2: two\n\n"
                                             u"b.css\n\n"
                                             u"big.html\nError in line 1: first\n59 more messages.\n\n"
                                             u"c.html\nError in line 1: first\n1 more message.");
    EXPECT_EQ(fileValidationsText({}), u"");
}

TEST(ResultsRules, JobFlagsAndBlankDocumentBoxes)
{
    struct Case {
        int flags;
        bool reloadAll;
        int open;
        int job;
    };
    // Flags 1 give 0x40, and the extra 0x4 in 5 adds 0x20. Reloading all adds 0x80 when 21 are
    // open but not when 20 are, so the limit lies between these two; 5 with 30 open has all three
    // parts, 0xE0.
    const Case cases[] = {{1, false, 1, 0x40}, {5, false, 3, 0x60}, {1, true, 20, 0x40}, {1, true, 21, 0xC0},
                          {5, true, 30, 0xE0}};
    for (const Case &c : cases)
        EXPECT_EQ(validationJobFlags(c.flags, c.reloadAll, c.open), c.job);

    // With 1 the box offers to open a document; with 2 it just states that the current one is
    // empty.
    const BlankDocumentBox one = blankDocumentBox(1);
    EXPECT_TRUE(one.offerOpen);
    EXPECT_EQ(std::u16string(one.caption), u"Vandrel: Open Document Now?");
    const BlankDocumentBox two = blankDocumentBox(2);
    EXPECT_FALSE(two.offerOpen);
    EXPECT_EQ(std::u16string(two.caption), u"Vandrel: Empty Document");
    EXPECT_EQ(std::u16string(two.instruction), u"The current document is empty and cannot be validated.");
}

TEST(ResultsRules, TheSameMessageWithin750MillisecondsIsIgnored)
{
    // Time moves only through advance, so the limits can be tested to the millisecond without
    // waiting. The guard takes the timers when it is built and therefore has to be declared after
    // them.
    vandrel::test::ManualTimers timers;
    MessageJumpGuard guard(timers);
    // Only the addresses matter: the guard tells messages apart by pointer.
    int a = 0, b = 0;
    struct Step {
        qint64 advanceMs;
        const void *message;
        bool admitted;
    };
    // The refused calls at 100 and 749 ms do not restart the 750 ms, or the one at 750 would be
    // refused too. At 760 ms b takes the place of the remembered message, so a is admitted at 770
    // and refused again at 780.
    const Step steps[] = {
        {0, &a, true},    // first time
        {100, &a, false}, // same message at 100 ms
        {649, &a, false}, // at 749 ms
        {1, &a, true},    // the timer ran out at 750 ms
        {10, &b, true},   // another message goes at once
        {10, &a, true},   // and the first one again too
        {10, &a, false},
    };
    for (const Step &step : steps) {
        timers.advance(step.advanceMs);
        EXPECT_EQ(guard.admit(step.message), step.admitted) << timers.clock.now;
    }
    // The clock still stands at 780 ms, so it is forget, not time, that lets the message through
    // again.
    guard.forget(&a);
    EXPECT_TRUE(guard.admit(&a));
}
