/*
 * Runs one replace over all open documents, with the host doing everything that touches documents
 * or windows. The first document that can be selected goes through the replace dialog, and the
 * later ones through replaceAllInCurrent. After each, the count is added up and reported, and the
 * user may be asked whether to go on. Unless the dialog is cancelled, the run ends with a summary;
 * in both cases the start is reselected.
 */
#include "editing/ReplaceInAllRun.h"

#include "foundation/StrStoreW.h"
#include "foundation/TextOperations.h"

#include <charconv>

namespace vandrel::editing {

namespace {

// The noun brings its own leading space, as in " document", because nothing is put between it and
// the number.
std::u16string counted(int n, const char16_t *noun)
{
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    std::u16string out(buf, r.ptr);
    out += pluralize(noun, n).view();
    return out;
}

} // namespace

ReplaceInAllOutcome runReplaceInAll(ReplaceInAllHost &host, bool &showMessages)
{
    ReplaceInAllOutcome outcome;
    host.status(u"NOTE: Replacing in all open documents.");
    const int documents = host.documentCount();
    bool showAgain = true;
    bool dialogShown = false;
    for (int index = 0; index < documents; ++index) {
        // A strip with fewer tabs than documents would give its last tab
        // again for every index past its end.
        if (index >= host.tabCount())
            break;
        if (!host.selectDocument(index))
            continue;
        int count = 0;
        ReplaceInDocumentOutcome inDocument;
        if (!dialogShown) {
            dialogShown = true;
            const ReplaceDialogOutcome dialog = host.showReplaceDialog();
            // Nothing has been counted yet at this point, so the run ends without a summary.
            if (dialog.result == 2) {
                host.status(u"Replace in all open documents cancelled.");
                outcome.cancelled = true;
                host.reselectStart();
                return outcome;
            }
            count = dialog.count;
        } else {
            inDocument = host.replaceAllInCurrent();
            count = inDocument.count;
        }
        // A negative count is taken as no replacements, but the document still counts as visited.
        if (count < 0)
            count = 0;
        outcome.total += count;
        ++outcome.visited;
        if (count > 0)
            ++outcome.withReplacements;
        std::u16string text = counted(count, u" replacement") + u" made in \"" + host.currentName() + u"\".";
        if (host.currentReadOnly())
            text += u" The document is read only.";
        // Reported before the checks for failure and cancel, so replacements made before either
        // are still told and are in the total.
        host.status(text);
        // A failure or a cancel in this document ends the walk; what was
        // replaced before stays, and the summary tells it.
        if (inDocument.end == ReplaceInDocumentOutcome::End::Failed) {
            host.reportFailure(u"In \"" + host.currentName() + u"\": " + inDocument.error);
            break;
        }
        if (inDocument.end == ReplaceInDocumentOutcome::End::Cancelled) {
            host.status(u"Replace in all open documents cancelled.");
            break;
        }
        if (showMessages) {
            bool goOn = true;
            // The same two limits as the loop's, so the question is asked only when there is a
            // next index to go to; otherwise the results are shown without one.
            if (index + 1 < documents && index + 1 < host.tabCount())
                goOn = host.askContinue(text + u"\n\nContinue to next document?", showAgain);
            else
                host.showLastResults(text, showAgain);
            // showMessages belongs to the caller, so turning the messages off holds for the
            // remaining documents and after the run.
            if (!showAgain)
                showMessages = false;
            if (!goOn)
                break;
        }
    }
    // The documents with no replacements include those not visited: with 5 open, 3 visited and 2
    // changed, the summary says 3.
    outcome.summary = counted(documents, u" open document") + u"\n" + counted(outcome.visited, u" visited document") +
                      u"\n" + counted(outcome.withReplacements, u" document") + u" with replacements\n" +
                      counted(documents - outcome.withReplacements, u" document") + u" with no replacements\n" +
                      counted(outcome.total, u" total replacement");
    host.showSummary(outcome.summary);
    host.reselectStart();
    return outcome;
}

} // namespace vandrel::editing
