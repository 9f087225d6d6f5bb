/*
 * Holds the results list's texts and decisions apart from any widget, so they work on plain
 * numbers, strings and row indexes. The text builders share one counting helper that takes care of
 * the plural. The row functions turn a selection into the next or previous row, with -1 for none.
 * MessageJumpGuard is the one part that keeps state between calls: the last admitted message and a
 * timer.
 */
#include "mainwindow/ResultsRules.h"

#include <charconv>

namespace vandrel::mainwindow {
namespace {

std::u16string decimal(int value)
{
    // The longest 32-bit value, -2147483648, has 11 characters. to_chars writes no terminating
    // zero, so the string is built from the returned end.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return std::u16string(digits, end);
}

std::u16string counted(int count, std::u16string_view word)
{
    std::u16string out = decimal(count);
    out += u' ';
    out += word;
    // Only a count of 1 stays singular: 1 gives "1 error", 0 gives "0 errors".
    if (count != 1)
        out += u's';
    return out;
}

} // namespace

std::u16string messageCountText(int errors, int warnings, int messages, int comments)
{
    return counted(errors, u"error") + u", " + counted(warnings, u"warning") + u", " +
           counted(messages, u"message") + u", " + counted(comments, u"comment") + u".";
}

// The second part must bring its own leading blank: 1 and " validated" give "1 document
// validated".
std::u16string documentCountLine(int count, std::u16string_view what)
{
    std::u16string out = counted(count, u"document");
    out += what;
    return out;
}

// A document with 2 errors and 1 warning raises both withErrors and withWarnings, so those two
// together can exceed validated.
void ValidateAllTally::addValidated(int errors, int warnings)
{
    ++validated;
    if (errors > 0) {
        ++withErrors;
        totalErrors += errors;
    }
    if (warnings > 0) {
        ++withWarnings;
        totalWarnings += warnings;
    }
}

std::u16string validateAllSummaryText(const ValidateAllTally &tally)
{
    std::u16string out = documentCountLine(tally.validated, u" validated") + u"\n";
    out += documentCountLine(tally.cannotValidate, u" can't be validated") + u"\n";
    out += documentCountLine(tally.withErrors, u" with errors") + u"\n";
    out += documentCountLine(tally.withWarnings, u" with warnings") + u"\n";
    out += decimal(tally.totalErrors) + u" total errors\n";
    out += decimal(tally.totalWarnings) + u" total warnings";
    return out;
}

std::u16string fileValidationsText(const std::vector<FileValidation> &files)
{
    std::u16string out;
    for (const FileValidation &file : files) {
        if (!out.empty())
            out += u'\n';
        out += file.name + u": " + file.counts;
    }
    return out;
}

std::u16string fileValidationsDetails(const std::vector<FileValidation> &files)
{
    std::u16string out;
    for (const FileValidation &file : files) {
        if (!out.empty())
            out += u"\n\n";
        out += file.name;
        for (const std::u16string &line : file.lines)
            out += u'\n' + line;
        // The plural s lands on the last word: 3 gives "3 more messages."
        if (file.more > 0)
            out += u"\n" + counted(file.more, u"more message") + u".";
    }
    return out;
}

// With types {1, 3, 2} and onlyProblems, row 0 selected starts at 1, skips the 3 and returns 2.
// With row 2 selected the start would be 3, so it goes back to 0 and row 0 is returned.
int nextMessageRow(const std::vector<int> &types, int selected, bool onlyProblems)
{
    const int count = static_cast<int>(types.size());
    if (count == 0)
        return -1;
    int start = selected < 0 ? 0 : selected + 1;
    if (start >= count)
        start = 0;
    if (!onlyProblems)
        return start;
    for (int row = start; row < count; ++row)
        if (types[static_cast<size_t>(row)] == 1 || types[static_cast<size_t>(row)] == 2)
            return row;
    return -1;
}

// With 5 rows, 3 gives 2, while 0 and a missing or outdated selection both give the last row, 4.
int previousMessageRow(int count, int selected)
{
    if (count <= 0)
        return -1;
    if (selected < 0 || selected >= count)
        return count - 1;
    return selected == 0 ? count - 1 : selected - 1;
}

int validationJobFlags(int validateItFlags, bool reloadAllRunning, int openDocuments)
{
    int flags = 0x40;
    if (validateItFlags & ValidateItFlag::PartOfValidateAll)
        flags |= 0x20;
    // The limit itself does not count: a reload of 20 documents gives 0x40, one of 21 gives 0xC0.
    if (reloadAllRunning && openDocuments > 20)
        flags |= 0x80;
    return flags;
}

BlankDocumentBox blankDocumentBox(int openDocuments)
{
    if (openDocuments == 1)
        return {true,
                u"The current document is empty and cannot be validated. Would you like to open a document to "
                u"validate now?",
                u"Vandrel: Open Document Now?", u"Open a document now?"};
    return {false,
            u"Please select a different document, open a document, or create a new document and try again.",
            u"Vandrel: Empty Document", u"The current document is empty and cannot be validated."};
}

MessageJumpGuard::MessageJumpGuard(TimerFactory &timers) : timers_(timers) {}

// Refuses a message only while the timer runs and the same message was admitted last. A different
// message gets through at once and restarts the interval.
bool MessageJumpGuard::admit(const void *message)
{
    // The timer is made on first use, and its callback stops it, so isActive turns false after one
    // interval.
    if (!timer_)
        timer_ = timers_.makeTimer([this] { timer_->stop(); });
    if (timer_->isActive() && tag_ == message)
        return false;
    tag_ = message;
    timer_->stop();
    timer_->start(kIntervalMs);
    return true;
}

// Compares addresses only. Once a tag is cleared, another message that happens to get the same
// address is not taken for the old one.
void MessageJumpGuard::forget(const void *message)
{
    if (tag_ == message)
        tag_ = nullptr;
}

bool MessageJumpGuard::running() const
{
    return timer_ && timer_->isActive();
}

} // namespace vandrel::mainwindow
