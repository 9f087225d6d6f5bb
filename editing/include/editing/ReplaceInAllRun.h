// Replace in All Open Documents: the walk over the documents with the
// replace dialog on the first, the same replacement in each of the others,
// the report per document, the optional continue question and the summary.
// The window supplies the documents, the dialog and the boxes through
// ReplaceInAllHost, so the walk runs without a display in tests.
#pragma once

#include <string>

namespace vandrel::editing {

struct ReplaceDialogOutcome {
    int result = 2; // 0 the replace ran, 1 the text was not found, 2 cancelled
    int count = 0;  // replacements made
};

// How the replace in one of the following documents went.
struct ReplaceInDocumentOutcome {
    enum class End { Done, Cancelled, Failed };
    int count = 0; // replacements made (those the user agreed to, with a prompt)
    End end = End::Done;
    // Why it failed (a limit that stopped it, a bad expression), or what
    // the user cancelled; nothing was changed then unless counted.
    std::u16string error;
};

class ReplaceInAllHost {
public:
    virtual ~ReplaceInAllHost() = default;
    virtual int documentCount() const = 0;   // open documents
    virtual int tabCount() const = 0;        // tabs of the current strip
    virtual bool selectDocument(int index) = 0; // true when a current document results
    virtual std::u16string currentName() const = 0;
    virtual bool currentReadOnly() const = 0;
    virtual ReplaceDialogOutcome showReplaceDialog() = 0;
    // The last dialog's search in the whole current document, with its
    // prompt on each replacement when the dialog asked for one.
    virtual ReplaceInDocumentOutcome replaceAllInCurrent() = 0;
    virtual void status(const std::u16string &text) = 0;
    // A replace that failed in a document: the walk ends there.
    virtual void reportFailure(const std::u16string &text) = 0;
    // The continue question: true for Yes. showAgain is the box's check.
    virtual bool askContinue(const std::u16string &text, bool &showAgain) = 0;
    virtual void showLastResults(const std::u16string &text, bool &showAgain) = 0;
    virtual void showSummary(const std::u16string &text) = 0;
    virtual void reselectStart() = 0;
};

struct ReplaceInAllOutcome {
    bool cancelled = false;
    int visited = 0;
    int withReplacements = 0;
    int total = 0;
    std::u16string summary; // empty when cancelled
};

// showMessages is the "show the continue and result messages" setting; the
// user may turn it off on the way.
ReplaceInAllOutcome runReplaceInAll(ReplaceInAllHost &host, bool &showMessages);

} // namespace vandrel::editing
