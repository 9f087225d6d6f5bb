// The main window's view commands: Go to Line/Char and the status-bar
// shortcuts, the view toggles of the View and Options menus with the check
// state of their items and buttons, the editor views' settings re-applied
// after an option change, message-line highlighting, and the guard that
// makes a command work on a writable view.
#include "mainwindow/TZNTQEForm.h"

#include "GoToLineDialog.h"
#include "StoreSetting.h"
#include "mainwindow/Caption.h"
#include "mainwindow/EditorViewSettings.h"
#include "mainwindow/GoToLine.h"
#include "mainwindow/ViewHelpers.h"

#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/prgconfigclass.h"
#include "core/ui/FormPlacement.h"
#include "core/volatileclass.h"
#include "documents/fileinfoclass.h"
#include "platform/EditDocument.h"
#include "platform/EditView.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

using namespace vandrel::mainwindow;

namespace {

// Dereferences prgptr unchecked, so code that could run before the program object exists has to
// test startedUp() first.
interfaceclass &iface()
{
    return *prgptr->iface;
}

prgconfigclass &options()
{
    return *prgptr->config;
}

// The order of the tests matters: each pointer is tested before the next is reached through it.
// The answer is true only between the end of startup and the beginning of exit.
bool startedUp()
{
    return prgptr && prgptr->vol && prgptr->vol->ready && !prgptr->vol->exiting;
}

// This bit belongs to options().Flags40. The word of the same name in iface() holds separate bits,
// so the two must not be mixed up.
constexpr uint32_t kLineHighlighting = 0x20000000; // options Flags40

// A click on the caret position or on INS/OVR in the status bar.
class StatusBarClicks : public QObject {
public:
    // Passing the form as QObject parent makes Qt delete the filter along with the form, so form_
    // needs no ownership of its own.
    StatusBarClicks(TZNTQEForm *form) : QObject(form), form_(form) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The type is tested before the cast, because only then is the event known to be a
        // QMouseEvent. A left release is consumed by returning true; everything else goes on to
        // the label.
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            form_->EditorStatusBarLabelClick(watched);
            return true;
        }
        return false;
    }

private:
    TZNTQEForm *form_;
};

} // namespace

// Needs commands_ and both status bar labels to exist already. One filter object serves both
// labels, since the watched object tells the form which was clicked.
void TZNTQEForm::installViewCommands()
{
    auto *clicks = new StatusBarClicks(this);
    DocLocationStatusBarLabel->installEventFilter(clicks);
    EditorStatusBarInsOvrLabel->installEventFilter(clicks);
    for (const char *name : {"ViewBookmarkGutter", "ViewFoldBar", "ViewLineNumbers", "ViewRightMargin",
                             "ViewWordWrap", "OptionsWordWrap", "ViewWordWrapAtMargin", "OptionsWrapAtMargin",
                             "ViewSpecialSymbols", "ViewLineHighlighting"})
        if (QAction *action = commands_->action(name))
            action->setCheckable(true);
    UpdateViewButtons();
}

// ---- the editor views' settings ----

void TZNTQEForm::applyEditorViewSettings()
{
    for (EditView *view : {LMDEdit1, LMDEdit2})
        applyViewOptions(view);
}

void TZNTQEForm::setUpEditorViews()
{
    ApplyEditViewSettings(LMDEdit1, kEditorView);
    ApplyEditViewSettings(LMDEdit2, kEditorView, LMDEdit1);
    // Their options, then their fonts and colours, once all settings are
    // applied at the end of the constructor (setUpEditorViewsLook).
}

// A result of 1 is the case where the interface update did not run, so the colours are applied
// here directly.
void TZNTQEForm::setUpEditorViewsLook()
{
    // Applying the view settings gives the views their options and then,
    // through the interface update, their fonts and colours; a minimized
    // window skips that update.
    if (ApplyViewSettings(0x0A) == 1)
        for (EditView *view : {LMDEdit1, LMDEdit2})
            ApplyEditorColors(view, 0x1);
}

void TZNTQEForm::UpdateMessageLineHighlighting()
{
    // The second condition turns highlighting off only when both parts hold. With Flags5 bit
    // 0x10000 set and Flags40 bit 0x400 clear it is off even if the option is on; setting 0x400
    // brings it back.
    const bool resultsHidden = !(iface().Flags40 & 0x400);
    const bool highlight = (options().Flags40 & kLineHighlighting) && !shuttingDown() &&
                           !((prgptr->iface->Flags5 & 0x10000) && resultsHidden);
    const bool changed = highlight != HighlightMessageLines;
    // Stored before the documents are updated, so code reading the member during that update sees
    // the new value. The documents are updated only on a change, while the views are told on each
    // call.
    HighlightMessageLines = highlight;
    if (changed)
        fileinfoclass::updateAllDocuments(prgptr->vol->filearray, 2);
    for (EditView *view : {LMDEdit1, LMDEdit2})
        if (view)
            view->setMessageLinesShown(highlight);
}

// A null document means both views. With the option off, the call does nothing.
void TZNTQEForm::InvalidateViewsOfDocument(EditDocument *document)
{
    if (!(options().Flags40 & kLineHighlighting))
        return;
    for (EditView *view : {LMDEdit1, LMDEdit2})
        if (view && (!document || view->editDocument() == document))
            view->viewport()->update();
}

// The view is passed by reference because it may be replaced with ActiveEditView; callers must go
// on with the updated pointer. A null view fails without a message, a read-only one with a message
// and a beep.
bool TZNTQEForm::EnsureWritableView(EditView *&view, int flags)
{
    for (;;) {
        if (!view)
            return false;
        // Only a view that is itself read-only is swapped, not one whose document is. After the
        // swap view equals ActiveEditView, which is what keeps the loop from swapping again. Flag
        // 0x1 leaves the focus where it was.
        if (view->isReadOnly() && view != ActiveEditView && ActiveEditView) {
            view = ActiveEditView;
            if (!(flags & 0x1))
                view->setFocus();
            continue;
        }
        const EditDocument *document = view->editDocument();
        // View and document must both be writable; a writable view without a document passes.
        if (!view->isReadOnly() && (!document || !document->isReadOnly()))
            return true;
        SetStatusMessage(u"Cannot do this with a read-only document or view.", StatusError | StatusBeep);
        return false;
    }
}

void TZNTQEForm::UpdateViewButtons()
{
    if (!commands_)
        return;
    const uint32_t flags40 = iface().Flags40;
    auto check = [this](const char *name, bool checked) {
        if (QAction *action = commands_->action(name)) {
            // Qt ignores setChecked on an action that is not checkable, so this has to come first.
            action->setCheckable(true);
            action->setChecked(checked);
        }
    };
    check("ViewSplitView", flags40 & 0x8000);
    // The split direction can be chosen only while the view is split, but its check state is kept
    // up to date either way.
    if (QAction *action = commands_->action("ViewHorzSplit"))
        action->setEnabled(flags40 & 0x8000);
    check("ViewHorzSplit", flags40 & 0x400000);
    check("ViewLineNumbers", flags40 & 0x80);
    check("ViewFullScreen", flags40 & 0x800);
    check("ViewWordWrap", flags40 & 0x2);
    check("OptionsWordWrap", flags40 & 0x2);
    check("ViewWordWrapAtMargin", flags40 & 0x200000);
    check("OptionsWrapAtMargin", flags40 & 0x200000);
    check("ViewRightMargin", flags40 & 0x200);
    check("ViewFoldBar", iface().Flags4 & 0x400);
    check("ViewBookmarkGutter", iface().Flags4 & 0x800);
    check("ViewSpecialSymbols", iface().Flags2V45 & 0x8);
    check("ViewLineHighlighting", options().Flags40 & kLineHighlighting);
}

// ---- Go to Line/Char ----

void TZNTQEForm::EditGoToLineClick(QObject *)
{
    if (!startedUp() || !ActiveEditView || !ActiveEditView->editDocument())
        return;
    EditView *view = ActiveEditView;
    const EditDocument *document = view->editDocument();
    if (document->length() == 0) {
        ShowMessageBox(u"This document is empty. Can't go to a line.", u"Vandrel: Document Empty", nullptr,
                       u"This document is empty.", MessageBoxInformation);
        return;
    }
    // The dialog, the evaluation and the error text share this count, so they agree on the valid
    // range.
    const int lines = document->lineCount();
    TGoToLineForm form(this, lines);
    vandrel::keepFormOnDesktop(&form);
    // When runGoToLineForm is set it replaces the modal dialog, and its result counts as
    // acceptance.
    const bool accepted = runGoToLineForm ? runGoToLineForm(form) : form.exec() == QDialog::Accepted;
    if (!accepted)
        return;
    int column = 0, caretLine = 0;
    GetCaretColumnLine(column, caretLine, view);
    GoToLineDocument shape{lines, caretLine, [document](int line) { return document->lineStart(line); },
                           [document](int line) { return document->lineLength(line); }};
    const GoToLineAnswer answer =
        evaluateGoToLine(form.GoToLineEdit->text().toStdU16String(), form.GoToCharEdit->text().toStdU16String(), shape);
    // A negative target means the caret stays put. The error checks below are independent of this
    // one, so a move and a message can both happen; an invalid line takes precedence over an
    // invalid character.
    if (answer.target >= 0) {
        MoveCaretToOffset(view, answer.target, kMoveFlash | kMoveCancelSelection);
        view->ensureCursorVisible();
        view->setFocus();
    }
    if (answer.invalidLine) {
        const std::u16string text = u"Valid line numbers are 1 to " + QString::number(lines).toStdU16String() + u".";
        ShowMessageBox(text, u"Vandrel: Invalid Line Number", nullptr, u"The line number entered is invalid.",
                       MessageBoxError);
    } else if (answer.invalidCharacter) {
        ShowMessageBox(u"You've entered an invalid character position.", u"Vandrel: Invalid Character Position",
                       nullptr, u"The character position is invalid.", MessageBoxError);
    }
}

void TZNTQEForm::EditorStatusBarLabelClick(QObject *sender)
{
    if (sender == DocLocationStatusBarLabel) {
        EditGoToLineClick(sender);
    } else if (sender == EditorStatusBarInsOvrLabel && ActiveEditView) {
        // Toggled before the status bar update, so that the update finds the new mode.
        ActiveEditView->setOverwriteMode(!ActiveEditView->overwriteMode());
        UpdateStatusBar(0x8, false, false);
    }
}

// ---- view toggles ----

void TZNTQEForm::ViewGutterClick(QObject *)
{
    iface().Flags40 ^= 0x100;
    ApplyViewSettings(4);
}

void TZNTQEForm::ViewLineNumbersClick(QObject *)
{
    iface().Flags40 ^= 0x80;
    ApplyViewSettings(4);
}

void TZNTQEForm::ViewRightMarginClick(QObject *)
{
    iface().Flags40 ^= 0x200;
    ApplyViewSettings(4);
}

void TZNTQEForm::ViewFoldBarClick(QObject *)
{
    iface().Flags4 ^= 0x400;
    ApplyViewSettings(4);
}

void TZNTQEForm::ViewBookmarkGutterClick(QObject *)
{
    iface().Flags4 ^= 0x800;
    ApplyViewSettings(4);
}

void TZNTQEForm::ViewAllGutterBarsClick(QObject *)
{
    // Sets bits instead of flipping them, so repeating the command changes nothing. 0xc00 combines
    // the fold bar's 0x400 and the bookmark gutter's 0x800; 0x80 is line numbers.
    iface().Flags4 |= 0xc00;
    iface().Flags40 |= 0x80;
    ApplyViewSettings(4);
}

void TZNTQEForm::OptionsWordWrapClick(QObject *)
{
    if (!startedUp())
        return;
    iface().Flags40 ^= 0x2;
    UpdateViewButtons();
    ApplyViewSettings(0);
}

void TZNTQEForm::OptionsWrapAtMarginClick(QObject *)
{
    if (!startedUp())
        return;
    iface().Flags40 ^= 0x200000;
    // Wrapping at the margin requires word wrap. With both bits clear, the flip gives 0x200000 and
    // this step 0x200002. Turning margin wrap off leaves word wrap as it is.
    if ((iface().Flags40 & 0x200000) && !(iface().Flags40 & 0x2)) {
        iface().Flags40 |= 0x2;
        SetStatusMessage(u"Turning on word wrap too.", 0);
    }
    // Comes after the dependent bit is settled, so the items for both settings show the final
    // state.
    UpdateViewButtons();
    ApplyViewSettings(0);
}

void TZNTQEForm::ViewSymbolsButtonClick(QObject *)
{
    iface().Flags2V45 ^= 0x8;
    // Takes the address of the whole flags word, so the bit is flipped first.
    storeSetting(&iface().Flags2V45);
    ApplyViewSettings(4);
}

void TZNTQEForm::LineHighlightButtonClick(QObject *)
{
    // Unlike the toggles above, this one lives in options() and is put into effect through
    // UpdateInterface.
    options().Flags40 ^= kLineHighlighting;
    storeSetting(&options().Flags40);
    UpdateInterface(0x80);
}
