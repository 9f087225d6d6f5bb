// The Search menu: Find, Find/Replace Next, Replace and Replace in All Open
// Documents.
#include "mainwindow/EditingCommands.h"
#include "mainwindow/FindReplaceDialog.h"
#include "mainwindow/TZNTQEForm.h"

#include "core/MessageSink.h"
#include "core/QVTDInfo.h"
#include "core/TaskBoxModel.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "documents/fileinfoclass.h"
#include "editing/ReplaceInAllRun.h"
#include "foundation/TextOperations.h"
#include "mainwindow/Caption.h"
#include "platform/EditDocument.h"
#include "platform/EditView.h"

#include "mainwindow/DocumentTabStrip.h"

#include <charconv>

using namespace vandrel::mainwindow;

namespace {

// Runs the find and replace commands on an editor view and remembers, per view, what was searched
// for. The dialog commands store the dialog's arguments in the view's search state with a 1 for a
// find or a 2 for a replace, and Find Next reads that number to choose what to repeat.
// syncSearchArgs carries the arguments, but not the number, to the other editor. Replace in All
// hands a WindowReplaceHost to runReplaceInAll; the host selects tabs in the form, and its other
// calls work on whichever view is active then.
bool mayRun()
{
    return prgptr && prgptr->vol && prgptr->vol->ready && !prgptr->vol->exiting;
}

std::u16string decimal(int n)
{
    // Sixteen characters are enough for a 32-bit int: the longest, -2147483648, takes 11. to_chars
    // writes no terminating null, so the string is built from the range that ends at r.ptr.
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    return std::u16string(buf, r.ptr);
}

// The Replace in All walk over the window's documents.
class WindowReplaceHost final : public vandrel::editing::ReplaceInAllHost {
public:
    // The document that is current at construction is remembered, so that reselectStart can return
    // to it after the walk has moved through the tabs.
    explicit WindowReplaceHost(TZNTQEForm &form) : form_(form), start_(form.getCurrentFileInfo()) {}

    int documentCount() const override
    {
        return prgptr->vol->filearray ? static_cast<int>(prgptr->vol->filearray->count) : 0;
    }
    int tabCount() const override
    {
        DocumentTabStrip *strip = form_.getCurrentTabControl();
        return strip ? strip->count() : 0;
    }
    bool selectDocument(int index) override
    {
        DocumentTabStrip *strip = form_.getCurrentTabControl();
        if (!strip)
            return false;
        form_.selectTabWithIndex(strip, index, nullptr, 0x40006);
        // The replace methods below dereference view() without a test, so success is reported only
        // when the selected tab has both a document and an active view.
        return form_.getCurrentFileInfo() != nullptr && view() != nullptr;
    }
    std::u16string currentName() const override
    {
        fileinfoclass *document = form_.getCurrentFileInfo();
        if (!document)
            return {};
        StrStoreW name;
        document->getName(name, 16);
        // "page.htm**" becomes "page.htm". The size test comes first because size() - 2 would wrap
        // around on a shorter name.
        std::u16string text(name.view());
        // The tab caption without its modified mark.
        if (text.size() >= 2 && text.compare(text.size() - 2, 2, u"**") == 0)
            text.resize(text.size() - 2);
        return text;
    }
    bool currentReadOnly() const override
    {
        EditView *v = view();
        return v && v->editDocument() && v->editDocument()->isReadOnly();
    }
    vandrel::editing::ReplaceDialogOutcome showReplaceDialog() override
    {
        // The scope is set before the dialog is built, because the dialog is handed these same
        // options.
        form_.SearchDialogOptions.wholeTextScope();
        FindReplaceDialog dialog(&form_, QStringLiteral("Replace Text"), true, form_.SearchDialogOptions, *view());
        const int result = dialog.run();
        // 2 is a cancelled dialog and leaves the view's last search as it was. Other results are
        // remembered as a replace, so that Find Next goes on replacing.
        if (result != 2)
            form_.editing().searchState(view()) = {dialog.arguments(), 2};
        return {result, std::max(0, dialog.replaceCount())};
    }
    vandrel::editing::ReplaceInDocumentOutcome replaceAllInCurrent() override
    {
        using End = vandrel::editing::ReplaceInDocumentOutcome::End;
        const auto &options = form_.SearchDialogOptions;
        // No dialog is shown here: the arguments are put together from the front entries of the
        // histories and the stored options. Without a search text the default outcome goes back
        // and the document is not touched.
        if (options.searchHistory.empty())
            return {};
        SearchArguments args;
        args.text = options.searchHistory.front();
        // An empty replace history gives an empty replacement, which removes the matches.
        args.replacement = options.replaceHistory.empty() ? std::u16string() : options.replaceHistory.front();
        args.flags = options.flags;
        args.fromCaret = false;
        // Each document is asked about as the first was.
        args.confirm = options.confirmReplace;
        vandrel::editing::ReplaceInDocumentOutcome outcome;
        bool cancelled = false;
        outcome.count = std::max(0, ViewSearch::replaceAll(*view(), args, outcome.error, cancelled));
        // Cancelling is tested before failing, so a run that was stopped counts as Cancelled even
        // if an error text is set. The count goes back with each of the three ends.
        outcome.end = cancelled ? End::Cancelled : outcome.error.empty() ? End::Done : End::Failed;
        return outcome;
    }
    void status(const std::u16string &text) override { form_.SetStatusMessage(text, StatusSuccess); }
    void reportFailure(const std::u16string &text) override
    {
        form_.ShowMessageBox(text, u"Vandrel: Replace Stopped", nullptr, u"The replace was stopped.", MessageBoxError);
    }
    bool askContinue(const std::u16string &text, bool &showAgain) override
    {
        return withShowAgainBox(text, u"Vandrel: Continue to Next Document?", 0x10024, u"Continue to next document?",
                                showAgain) == vandrel::taskbox::Yes;
    }
    void showLastResults(const std::u16string &text, bool &showAgain) override
    {
        withShowAgainBox(text, u"Vandrel: Last Document Replace Results", 0x10040, u"Last document replace results...",
                         showAgain);
    }
    void showSummary(const std::u16string &text) override
    {
        form_.ShowMessageBox(text, u"Vandrel: Replace Results", nullptr, u"The replace results are...",
                             MessageBoxInformation | MessageBoxNoEcho);
    }
    void reselectStart() override
    {
        if (start_)
            form_.selectTab(form_.getCurrentTabControl(), start_, nullptr, 0);
    }

private:
    EditView *view() const { return form_.ActiveEditView; }
    // A box with "Show these continue/result messages", ticked to begin
    // with; showAgain is whether the user left it ticked.
    int withShowAgainBox(const std::u16string &text, const char16_t *caption, unsigned style,
                         const char16_t *instruction, bool &showAgain)
    {
        QVTDInfo info(&form_);
        info.setVerifyText(u"Show these continue/result messages");
        info.displayFlags |= vandrel::taskbox::VerifyChecked;
        const int answer = vandrel::showTaskMessage(&form_, text.c_str(), caption, style, instruction, &info);
        // Bit 0 is the state of the tick when the box closed. It is read whatever the answer was,
        // so a No can switch the messages off as well.
        showAgain = info.result & 1;
        return answer;
    }
    TZNTQEForm &form_;
    fileinfoclass *start_;
};

} // namespace

void TZNTQEForm::SearchFindClick(QObject *)
{
    if (!mayRun())
        return;
    EditView *view = editing().focusedView();
    if (!view)
        return;
    FindReplaceDialog dialog(this, QStringLiteral("Find Text"), false, SearchDialogOptions, *view);
    const int result = dialog.run();
    // Stored before the not-found box, because showSearchNotFound takes its text from this state.
    // A search without a match (1) is kept too, so Find Next can repeat it; a cancel (2) keeps the
    // older search.
    if (result != 2)
        editing().searchState(view) = {dialog.arguments(), 1};
    if (result == 1)
        showSearchNotFound(view, 1);
    if (result != 2)
        syncSearchArgs(view);
}

void TZNTQEForm::SearchReplaceClick(QObject *)
{
    if (!mayRun())
        return;
    EditView *view = editing().focusedView();
    if (!view)
        return;
    // A read-only view is exchanged for the active one; a read-only document stops here.
    if (view->editDocument() && view->editDocument()->isReadOnly()) {
        // With the focus in a read-only editor and a writable document in the active one, the
        // replace goes to the active one. If the focused view is itself the active one, or both
        // are read only, the command ends with a beep.
        if (ActiveEditView && ActiveEditView != view && ActiveEditView->editDocument() &&
            !ActiveEditView->editDocument()->isReadOnly()) {
            view = ActiveEditView;
        } else {
            SetStatusMessage(u"The document is read only.", StatusError | StatusBeep);
            return;
        }
    }
    FindReplaceDialog dialog(this, QStringLiteral("Replace Text"), true, SearchDialogOptions, *view);
    const int result = dialog.run();
    if (result == 1) {
        editing().searchState(view) = {dialog.arguments(), 2};
        showSearchNotFound(view, 1);
        return;
    }
    if (result == 2) {
        SetStatusMessage(u"Replace cancelled.", StatusSuccess);
        return;
    }
    editing().searchState(view) = {dialog.arguments(), 2};
    syncSearchArgs(view);
    const int count = dialog.replaceCount();
    // A negative count reports nothing. 0 goes to the status line and needs no click; 1 or more
    // opens a box.
    if (count >= 0) {
        const std::u16string text = decimal(count) + std::u16string(pluralize(u" replacement", count).view()) +
                                    u" made.";
        if (count > 0)
            ShowMessageBox(text, u"Vandrel: Replace Results", nullptr, u"Replace results.", MessageBoxInformation);
        else
            SetStatusMessage(text, StatusSuccess);
    }
}

void TZNTQEForm::SearchFindAgainClick(QObject *)
{
    if (!mayRun())
        return;
    EditView *view = editing().focusedView();
    if (!view)
        return;
    // A reference, so the change of state.state below lasts until the next call.
    EditingCommands::ViewSearchState &state = editing().searchState(view);
    if (state.args.text.empty())
        return;
    std::u16string error;
    ViewSearchResult found;
    if (state.state == 2)
        found = ViewSearch::replaceNext(*view, state.args, error);
    else if (state.state == 1)
        found = ViewSearch::findNext(*view, state.args, error);
    else {
        // Neither 1 nor 2: the view may have its arguments from syncSearchArgs without a search of
        // its own. The search starts with findFirst, and the 1 makes the next call go on with
        // findNext.
        found = ViewSearch::findFirst(*view, state.args, error);
        state.state = 1;
    }
    if (found == ViewSearchResult::Failed)
        SetStatusMessage(error, StatusError | StatusBeep);
    else if (found == ViewSearchResult::NotFound)
        showSearchNotFound(view, 1);
}

int TZNTQEForm::showSearchNotFound(EditView *view, int kind)
{
    if (kind != 1 || !view)
        return 0;
    const std::u16string text = u"Search string '" + editing().searchState(view).args.text + u"' not found";
    ShowMessageBox(text, u"Vandrel: Not Found", nullptr, u"Search string not found.", MessageBoxInformation);
    return 0;
}

void TZNTQEForm::syncSearchArgs(EditView *view)
{
    if (!view)
        return;
    // LMDEdit1 is paired with LMDEdit2; a view that is not LMDEdit1 is paired with LMDEdit1.
    EditView *other = view == LMDEdit1 ? LMDEdit2 : LMDEdit1;
    if (!other)
        return;
    const EditingCommands::ViewSearchState mine = editing().searchState(view);
    EditingCommands::ViewSearchState &theirs = editing().searchState(other);
    // The state number is left alone, so Find Next in the other view still finds or replaces as
    // that view last did, now with the new text.
    if (!(theirs.args == mine.args))
        theirs.args = mine.args;
}

void TZNTQEForm::SearchReplaceAllOpenClick(QObject *)
{
    if (!mayRun() || !ActiveEditView)
        return;
    WindowReplaceHost host(*this);
    // show starts from bit 0x8000 and is written back after the run, also after a cancelled one,
    // so the choice made in the boxes holds for the next Replace in All.
    bool show = prgptr->iface->Flags3 & 0x8000;
    const vandrel::editing::ReplaceInAllOutcome outcome = vandrel::editing::runReplaceInAll(host, show);
    if (show)
        prgptr->iface->Flags3 |= 0x8000;
    else
        prgptr->iface->Flags3 &= ~0x8000u;
    // A cancelled run leaves the results of the previous run in place.
    if (!outcome.cancelled)
        LastReplaceAllResults.setStringAndStringLength(outcome.summary.data(), static_cast<int>(outcome.summary.size()));
}
