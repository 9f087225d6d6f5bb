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

class ReplaceInAllHost {
public:
    virtual ~ReplaceInAllHost() = default;
    virtual int documentCount() const = 0;   // open documents
    virtual int tabCount() const = 0;        // tabs of the current strip
    virtual bool selectDocument(int index) = 0; // true when a current document results
    virtual std::u16string currentName() const = 0;
    virtual bool currentReadOnly() const = 0;
    virtual ReplaceDialogOutcome showReplaceDialog() = 0;
    // The last dialog's search in the whole current document; its count.
    virtual int replaceAllInCurrent() = 0;
    virtual void status(const std::u16string &text) = 0;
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
