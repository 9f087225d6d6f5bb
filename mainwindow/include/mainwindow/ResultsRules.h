// What the results window decides without widgets: the message-count text of
// the status line, which row Next and Previous Message select, the summary of
// Validate All, the job flags of a validation started from the window, and
// the guard that ignores the same message clicked again at once.
#pragma once

#include "mainwindow/Clock.h"

#include <memory>
#include <string>
#include <vector>

namespace vandrel::mainwindow {

// "1 error, 0 warnings, 0 messages, 0 comments.": a word takes its plural
// unless its number is 1.
std::u16string messageCountText(int errors, int warnings, int messages, int comments);

// N + " document"/" documents" (singular only for 1) + what follows.
std::u16string documentCountLine(int count, std::u16string_view what);

// What Validate All counted.
struct ValidateAllTally {
    int validated = 0;
    int cannotValidate = 0;
    int withErrors = 0;
    int withWarnings = 0;
    int totalErrors = 0;
    int totalWarnings = 0;
    // One validated document with its error and warning counts.
    void addValidated(int errors, int warnings);
};
// The summary box's content, one item a line.
std::u16string validateAllSummaryText(const ValidateAllTally &tally);

// What a validation of a file, not of a document, found (a dropped file,
// Revalidate Last Document): no document keeps the result, so a box shows it.
struct FileValidation {
    std::u16string name;               // the file's name, without its folder
    std::u16string counts;             // messageCountText of its result
    std::vector<std::u16string> lines; // its first messages, one line each
    int more = 0;                      // how many messages come after those
};
// The messages a box lists of one file; the rest are counted.
inline constexpr int kFileValidationLines = 50;
// The box's text: one line a file, its name and its counts.
std::u16string fileValidationsText(const std::vector<FileValidation> &files);
// The box's details: each file's name and its messages, one a line, then how
// many more it has; files apart by an empty line.
std::u16string fileValidationsDetails(const std::vector<FileValidation> &files);

// The row Next Message selects among rows whose message types are given in
// list order; -1 selects nothing. The search starts after the selected row
// (-1 none) and wraps to the first row past the end; with onlyProblems it
// goes forward from there, without wrapping, to the first error or warning.
int nextMessageRow(const std::vector<int> &types, int selected, bool onlyProblems);
// Previous Message: none selected starts at the last row, before the first
// it wraps to the last; -1 when there are no rows.
int previousMessageRow(int count, int selected);

// Bits of ValidateIt.
namespace ValidateItFlag {
inline constexpr int Current = 0x1;
inline constexpr int Given = 0x2;
inline constexpr int PartOfValidateAll = 0x4;
inline constexpr int Direct = 0x8;
inline constexpr int KeepListFocus = 0x40;
} // namespace ValidateItFlag

// The flags the window passes to a validation job.
int validationJobFlags(int validateItFlags, bool reloadAllRunning, int openDocuments);

// What happens when the current document is blank: with exactly one document
// open the user may open another, with more the box only explains.
struct BlankDocumentBox {
    bool offerOpen;
    const char16_t *text;
    const char16_t *caption;
    const char16_t *instruction;
};
BlankDocumentBox blankDocumentBox(int openDocuments);

// Going to a message twice within 750 ms goes once: the guard remembers the
// last message gone to while its single timer runs.
class MessageJumpGuard {
public:
    static constexpr int kIntervalMs = 750;
    explicit MessageJumpGuard(TimerFactory &timers);
    // True when the caller may go to message; the guard then holds it for
    // the interval. The same message again while the timer runs is false.
    bool admit(const void *message);
    // Forgets a message that is being deleted.
    void forget(const void *message);
    bool running() const;

private:
    TimerFactory &timers_;
    std::unique_ptr<Timer> timer_; // made on first use
    const void *tag_ = nullptr;
};

} // namespace vandrel::mainwindow
