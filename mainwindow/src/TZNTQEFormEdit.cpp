// The Edit menu: undo and redo with the document's versions behind them,
// the clipboard, line and word commands, folding, bookmarks, block indent,
// case changes, the engine's tools and opening the file a selection names.
#include "mainwindow/EditingCommands.h"
#include "mainwindow/TZNTQEForm.h"

#include "InsertionCommands.h"

#include "core/MessageSink.h"
#include "core/QVTDInfo.h"
#include "core/TaskBoxModel.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/toolsclass.h"
#include "core/volatileclass.h"
#include "documents/FileInfoEngineDocument.h"
#include "documents/fileinfoclass.h"
#include "editing/BlockIndent.h"
#include "editing/SelectedTextTools.h"
#include "engine/EngineJobs.h"
#include "foundation/TextOperations.h"
#include "mainwindow/Caption.h"
#include "platform/EditDocument.h"
#include "platform/EditView.h"
#include "platform/EditViewEditing.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>

using namespace vandrel::mainwindow;

namespace {

// The guard the handlers here run first: false until FinishStartup sets vol->ready, again once
// ExitSequence sets exiting, and while Qt closes down. The tests go from left to right, so prgptr
// and vol are known to be non-null before they are read through.
bool ready()
{
    return prgptr && prgptr->vol && prgptr->vol->ready && !prgptr->vol->exiting && !QCoreApplication::closingDown();
}

// Reads through prgptr unchecked, so call it only after ready() has returned true, as the callers
// here do.
interfaceclass &iface() { return *prgptr->iface; }

// Returns a copy, so the caller's text does not hang on the version object; an unlabelled version
// gives an empty string.
std::u16string labelOf(const fileinfoclass *version) { return std::u16string(version->changeLabel.view()); }

} // namespace

// Must run before a command reads recordRepeat; changeSelectionCase also tests the hook, so
// without it only the recording is lost.
void TZNTQEForm::installEditingCommands()
{
    editing_ = new EditingCommands(*this);
    editing_->install();
    // Repeat Last (F4) runs the last selected-text tool or case change again.
    editing_->recordRepeat = [this](QObject *sender) {
        // insertion_ is looked at when a command runs, not when the hook is set, so it may come
        // into being later than this call.
        if (insertion_)
            insertion_->recordRepeat(sender, 1);
    };
}

// Choosing the item does nothing by itself; Edit1Popup enables it only while the view has a
// selection.
void TZNTQEForm::EditSelectionClick(QObject *) {}

// ---- Undo and redo ----

namespace {

// Undo (older) or Redo (newer) Last Major Change on the current document.
void switchVersion(TZNTQEForm &form, bool older)
{
    fileinfoclass *current = form.getCurrentFileInfo();
    // The direction picks the neighbour: previousVersion for undo, nextVersion for redo. At either
    // end of the chain the call does nothing and shows no message.
    if (!current || !(older ? current->previousVersion : current->nextVersion))
        return;
    // The question is asked only when there are edits to lose; an unmodified document switches at
    // once.
    if (current->document && current->document->isModified()) {
        QVTDInfo info(&form);
        info.setFooterWarning(older ? u"You will lose your changes if you undo." : u"You will lose your changes if you redo.",
                              0);
        const char16_t *text = older ? u"You will lose your changes if you undo. Do you still want to undo?"
                                     : u"You will lose your changes if you redo. Do you still want to redo?";
        // Any answer other than Yes returns before something has been changed.
        if (vandrel::showTaskMessage(&form, text, older ? u"Vandrel: Undo?" : u"Vandrel: Redo?", 0x10024,
                                     older ? u"Undo and lose changes?" : u"Redo and lose changes?",
                                     &info) != vandrel::taskbox::Yes)
            return;
    }
    const char16_t *function = older ? u"TZNTQEForm::EditUndoLastMajorChangeClick()"
                                     : u"TZNTQEForm::EditRedoLastMajorChangeClick()";
    if (!current->filearray) {
        ReportFunctionError(-1, function, u"could not get ficindex");
        return;
    }
    // Null means the switch failed. The views and tabs have not been touched yet, so they go on
    // showing the current version.
    fileinfoclass *now = older ? fileinfoclass::undoLastMajorChange(current)
                               : fileinfoclass::redoLastMajorChange(current);
    if (!now) {
        ReportFunctionError(-2, function, u"ficptr->filearray->setPointer() failed");
        return;
    }
    now->setSaved(false);
    // From here on the order counts: the views take the new version first, then its tab is
    // selected, and the results and the caption are refreshed last, when they can describe the
    // version now shown.
    form.replaceDocumentInViews(current, now);
    form.selectTab(form.getCurrentTabControl(), now, nullptr, 0);
    now->refreshResults(2);
    form.UpdateCaption(nullptr, nullptr);
}

} // namespace

namespace {

// Undo or Redo in the view; when the view has nothing left, the document's
// older (newer) version after a question.
void undoOrRedo(TZNTQEForm &form, bool undo)
{
    // The view with the focus comes first; the active editor view stands in when the focus is
    // elsewhere, for instance in a panel.
    EditView *view = form.editing().focusedView();
    if (!view)
        view = form.ActiveEditView;
    if (!view || !view->editDocument())
        return;
    // Tested ahead of both ways below, so a read-only document gets the message whether the step
    // would have come from the view or from a stored version.
    if (view->editDocument()->isReadOnly()) {
        form.SetStatusMessage(u"The document is read only.", StatusError | StatusBeep);
        return;
    }
    // The view's own steps are used up before a version is offered. With three undo steps left,
    // three calls take those back and the fourth reaches the question about the last major change.
    if (undo ? view->isUndoAvailable() : view->isRedoAvailable()) {
        editview::run(*view, undo ? editview::Command::Undo : editview::Command::Redo);
        return;
    }
    fileinfoclass *current = form.getCurrentFileInfo();
    const fileinfoclass *version = current ? (undo ? current->previousVersion : current->nextVersion) : nullptr;
    if (!version)
        return;
    // A labelled version is named in the question, as in: undo "label"?; one with an empty label
    // gets the general wording.
    const std::u16string label = labelOf(version);
    const std::u16string text =
        label.empty() ? std::u16string(undo ? u"Are you sure you want to undo the last major change or tool?"
                                            : u"Are you sure you want to redo the major change or tool?")
                      : (undo ? u"Are you sure you want to undo \"" : u"Are you sure you want to redo \"") + label +
                            u"\"?";
    // After Yes, switchVersion may ask a second question: this one is about the tool's step, that
    // one about edits that would be lost if the document is still modified.
    if (vandrel::showTaskMessage(&form, text.c_str(), undo ? u"Vandrel: Undo?" : u"Vandrel: Redo?", 0x10024,
                                 undo ? u"Undo the last major change or tool?" : u"Redo the major change or tool?",
                                 nullptr) == vandrel::taskbox::Yes)
        switchVersion(form, undo);
}

} // namespace

void TZNTQEForm::EditUndoClick(QObject *)
{
    if (!ready())
        return;
    // A focused combo box keeps the command for itself. It returns even when the box has no line
    // edit, so that undo there never reaches the document behind it.
    if (auto *combo = qobject_cast<QComboBox *>(focusWidget())) {
        if (combo->lineEdit())
            combo->lineEdit()->undo();
        return;
    }
    undoOrRedo(*this, true);
}

void TZNTQEForm::EditRedoClick(QObject *)
{
    if (ready())
        undoOrRedo(*this, false);
}

// Goes straight to the older version, passing over any undo steps the view still has; undoOrRedo
// gets there only when those are used up.
void TZNTQEForm::EditUndoLastMajorChangeClick(QObject *)
{
    if (ready())
        switchVersion(*this, true);
}

void TZNTQEForm::EditRedoLastMajorChangeClick(QObject *)
{
    if (ready())
        switchVersion(*this, false);
}

// Brings the items up to date with the current document. With no document both versions are null,
// so the two major-change items are disabled and carry their general captions.
void TZNTQEForm::Edit1Popup()
{
    fileinfoclass *current = getCurrentFileInfo();
    if (QAction *undo = commands().action("EditUndoLastMajorChange")) {
        const fileinfoclass *v = current ? current->previousVersion : nullptr;
        undo->setEnabled(v != nullptr);
        // A version labelled "X" gives "Undo X"; without a version or a label the fixed caption is
        // put back, so no label of another document stays behind.
        undo->setText(v && !v->changeLabel.isEmpty() ? QStringLiteral("Undo ") + v->changeLabel.toQString()
                                                     : QStringLiteral("Undo Major Change Or Tool"));
    }
    if (QAction *redo = commands().action("EditRedoLastMajorChange")) {
        const fileinfoclass *v = current ? current->nextVersion : nullptr;
        redo->setEnabled(v != nullptr);
        redo->setText(v && !v->changeLabel.isEmpty() ? QStringLiteral("Redo ") + v->changeLabel.toQString()
                                                     : QStringLiteral("Redo Major Change Or Tool"));
    }
    EditView *view = editing().focusedView();
    if (!view)
        view = ActiveEditView;
    // The fold commands work on ActiveEditView alone, so the submenu is disabled when another view
    // has the focus, and also for a blank document.
    if (QMenu *fold = commands().menu("FoldSubmenu"))
        fold->menuAction()->setEnabled(view && view == ActiveEditView && !isDocumentBlank(view->editDocument()));
    if (QAction *selection = commands().action("EditSelection"))
        selection->setEnabled(view && view->hasSelectedText());
}

// ---- Clipboard ----

namespace {

// Cut or Copy: the focused editor view's selection, or a combo box's text.
int cutOrCopy(TZNTQEForm &form, bool cut)
{
    // The focus is read once, outside the lambda, so that each retry works on the same widget.
    QWidget *focus = form.focusWidget();
    return form.editing().withClipboardRetries([focus, cut] {
        if (auto *view = qobject_cast<EditView *>(focus)) {
            editview::run(*view, cut ? editview::Command::Cut : editview::Command::Copy);
            // For an editor view, success is judged by the clipboard offering data afterwards;
            // false makes the attempt count as failed.
            return QGuiApplication::clipboard()->mimeData() != nullptr;
        }
        if (auto *combo = qobject_cast<QComboBox *>(focus); combo && combo->lineEdit())
            cut ? combo->lineEdit()->cut() : combo->lineEdit()->copy();
        // Reached for a combo box and for widgets that are neither: there is no check of the
        // clipboard here, so the first attempt counts as done.
        return true;
    }) ? 0 : -1;
}

} // namespace

// Both return 0 when an attempt succeeded and -1 when the retries ran out.
int TZNTQEForm::ClipboardCut() { return cutOrCopy(*this, true); }
int TZNTQEForm::ClipboardCopy() { return cutOrCopy(*this, false); }

int TZNTQEForm::ClipboardPaste()
{
    QWidget *focus = focusWidget();
    return editing().withClipboardRetries([focus] {
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        // No data object means the clipboard could not be read. False is returned only here,
        // before a widget has been touched, so a retry cannot paste a second time.
        if (!data)
            return false;
        if (auto *view = qobject_cast<EditView *>(focus))
            editview::run(*view, editview::Command::Paste);
        else if (auto *combo = qobject_cast<QComboBox *>(focus); combo && combo->lineEdit())
            combo->lineEdit()->paste();
        else if (auto *line = qobject_cast<QLineEdit *>(focus))
            line->paste();
        // Also true when the focused widget is none of the three kinds: trying again would not
        // help.
        return true;
    }) ? 0 : -1;
}

void TZNTQEForm::EditCutClick(QObject *)
{
    if (ready())
        ClipboardCut();
}

void TZNTQEForm::EditCopyClick(QObject *)
{
    if (ready())
        ClipboardCopy();
}

void TZNTQEForm::EditPasteClick(QObject *)
{
    // Pasting also needs this window to be the active one.
    if (!ready() || !isActiveWindow())
        return;
    // Only the first three pastes look for an empty clipboard. Each of them is counted, with text
    // or without, so from the fourth on the check and its message are skipped.
    if (PasteAttemptCount < 3) {
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        if (!data || !data->hasText() || data->text().isEmpty()) {
            // The bit stands for "still show this message"; ticking the box clears it below, and
            // later pastes then stay quiet.
            if (iface().TipFlags & 0x10000000) {
                QVTDInfo info(this);
                info.setVerifyText(u"&Do not show this again");
                vandrel::showTaskMessage(
                    this,
                    u"You've tried to paste from the clipboard but the clipboard contains no text.\n\nIf you're "
                    u"having clipboard problems then it may be due to the security software you are using: some "
                    u"programs that guard the clipboard break copy and paste between programs. See the help's "
                    u"\"Clipboard\" topic in the program's Documentation folder.",
                    u"Vandrel: Clipboard Empty", 0x10040, u"The clipboard contains no text.", &info);
                if (info.result & 1)
                    iface().TipFlags &= ~0x10000000u;
            }
        }
        ++PasteAttemptCount;
    }
    // The paste is tried even after the message: the test above looked for text only, and
    // ClipboardPaste decides by whether there is data at all.
    ClipboardPaste();
}

void TZNTQEForm::EditSelectAllClick(QObject *)
{
    if (!ready())
        return;
    if (auto *combo = qobject_cast<QComboBox *>(focusWidget())) {
        if (combo->lineEdit())
            combo->lineEdit()->selectAll();
        return;
    }
    // There is no fallback to ActiveEditView here: with the focus in some other widget nothing is
    // selected.
    if (EditView *view = editing().focusedView())
        editview::run(*view, editview::Command::SelectAll);
}

// ---- Line and word commands ----

namespace {

// The common path of the line and word commands. Only the focused view is used, so a key pressed
// in another widget cannot delete text in the document; a read-only document is left alone without
// a message.
void onFocusedView(TZNTQEForm &form, editview::Command command)
{
    if (!ready())
        return;
    EditView *view = form.editing().focusedView();
    if (!view || !view->editDocument() || view->editDocument()->isReadOnly())
        return;
    editview::run(*view, command);
}

} // namespace

void TZNTQEForm::EditDeleteLineClick(QObject *) { onFocusedView(*this, editview::Command::DeleteLine); }
void TZNTQEForm::EditDeleteToEndOfLineClick(QObject *) { onFocusedView(*this, editview::Command::DeleteToLineEnd); }
void TZNTQEForm::EditDeleteWordToLeftClick(QObject *) { onFocusedView(*this, editview::Command::DeletePreviousWord); }
void TZNTQEForm::EditDeleteWordToRightClick(QObject *) { onFocusedView(*this, editview::Command::DeleteNextWord); }
void TZNTQEForm::EditDuplicateLineClick(QObject *) { onFocusedView(*this, editview::Command::DuplicateLine); }
void TZNTQEForm::EditHiddenShiftPlusEnterClick(QObject *) { onFocusedView(*this, editview::Command::NewLine); }

// ---- Folding (always the active editor view) ----

namespace {

// Needs no focus in the editor: the active view is folded even when the command comes from
// elsewhere.
void foldAll(TZNTQEForm &form, editview::Fold how)
{
    if (ready() && form.ActiveEditView)
        editview::foldEverything(*form.ActiveEditView, how);
}

int caretLine(const EditView &view)
{
    return view.editDocument() ? view.editDocument()->lineFromPosition(view.caretPosition()) : 0;
}

} // namespace

void TZNTQEForm::EditFoldFoldAllTopFoldsClick(QObject *) { foldAll(*this, editview::Fold::FoldAllTop); }
void TZNTQEForm::EditFoldFoldAllClick(QObject *) { foldAll(*this, editview::Fold::FoldAll); }
void TZNTQEForm::EditFoldUnfoldAllTopFoldsClick(QObject *) { foldAll(*this, editview::Fold::UnfoldAllTop); }
void TZNTQEForm::EditFoldUnfoldAllClick(QObject *) { foldAll(*this, editview::Fold::UnfoldAll); }

void TZNTQEForm::EditFoldFoldCurrentTopClick(QObject *)
{
    if (!ready() || !ActiveEditView)
        return;
    const int top = editview::topFoldOf(*ActiveEditView, caretLine(*ActiveEditView));
    // A negative line means no fold was found for the caret; the beep is the only answer.
    if (top < 0) {
        QApplication::beep();
        return;
    }
    editview::foldLine(*ActiveEditView, top, true);
}

// One handler serves several menu items and tells them apart by the sender's object name, so
// renaming an item changes what it does.
void TZNTQEForm::EditFoldHereClick(QObject *sender)
{
    if (!ready() || !ActiveEditView || !sender)
        return;
    const QString item = sender->objectName();
    const int header = editview::foldOf(*ActiveEditView, caretLine(*ActiveEditView));
    if (header < 0) {
        QApplication::beep();
        return;
    }
    // A name that starts with EditFoldFold folds and any other unfolds; the ending TopsHere limits
    // the work to top folds. EditFoldUnfoldTopsHere, for example, would give fold false and
    // topsOnly true.
    const bool fold = item.startsWith(QStringLiteral("EditFoldFold"));
    const bool topsOnly = item.endsWith(QStringLiteral("TopsHere"));
    editview::foldWithin(*ActiveEditView, header, fold, topsOnly);
}

// ---- Bookmarks ----

void TZNTQEForm::GoToBookmark(QObject *sender)
{
    auto *item = qobject_cast<QAction *>(sender);
    // The bookmark's number travels in the action's data. An item without data must stop here,
    // since toInt() on an invalid variant gives 0 and would pass for bookmark 0.
    if (!ready() || !ActiveEditView || !item || !item->data().isValid())
        return;
    editview::goToBookmark(*ActiveEditView, item->data().toInt());
}

void TZNTQEForm::SetBookmark(QObject *sender)
{
    auto *item = qobject_cast<QAction *>(sender);
    if (!ready() || !ActiveEditView || !item || !item->data().isValid())
        return;
    // A true result means a bookmark was removed, which is what the message reports; otherwise the
    // status line is left as it was.
    if (editview::setBookmark(*ActiveEditView, item->data().toInt()))
        SetStatusMessage(u"Deleted old bookmark.", StatusSuccess);
}

// ---- Block indent ----

namespace {

void indentBlock(TZNTQEForm &form, bool unindent)
{
    if (!ready())
        return;
    EditView *view = form.editing().focusedView();
    if (!view)
        view = form.ActiveEditView;
    if (!view || !view->editDocument() || view->editDocument()->isReadOnly())
        return;
    int first = 0, last = 0;
    editview::selectedLines(*view, first, last);
    std::vector<int> block;
    // Blank lines get a marker instead of being left out, so that entry i of the block still
    // belongs to line first + i.
    for (int line = first; line <= last; ++line)
        block.push_back(editview::lineIsBlank(*view, line) ? vandrel::editing::kBlankLine
                                                            : editview::lineIndentation(*view, line));
    std::vector<int> above;
    for (int line = first - 1; line >= 0 && above.size() < 200; --line)
        if (!editview::lineIsBlank(*view, line))
            above.push_back(editview::lineIndentation(*view, line));
    const bool smart = iface().Flags4 & 0x4000000;
    const std::vector<int> result =
        vandrel::editing::indentBlock(block, above, editview::indentWidth(*view), smart, unindent);
    // The results are written back by position, starting at line first, so their order must match
    // the block's.
    editview::setIndentations(*view, first, result.data(), static_cast<int>(result.size()));
}

} // namespace

void TZNTQEForm::IndentBtnClick(QObject *) { indentBlock(*this, false); }
void TZNTQEForm::UnindentBtnClick(QObject *) { indentBlock(*this, true); }

// ---- The engine's tools ----

namespace {

void runTool(TZNTQEForm &form, int type)
{
    if (!ready())
        return;
    fileinfoclass *current = form.getCurrentFileInfo();
    if (!current)
        return;
    // The adapter lives on the stack, so it is valid only until this function returns.
    FileInfoEngineDocument job(current);
    RunToolOnDocument(&job, &form, type, ToolFlag::ApplyOutput);
    // Done last, so the caption reflects the document as the tool left it.
    form.UpdateCaption(nullptr, nullptr);
}

} // namespace

void TZNTQEForm::ToolsLowercaseClick(QObject *) { runTool(*this, 1); }
void TZNTQEForm::ToolsUppercaseClick(QObject *) { runTool(*this, 2); }
void TZNTQEForm::ToolsStripClick(QObject *) { runTool(*this, 3); }
void TZNTQEForm::ToolsTemplateClick(QObject *) { runTool(*this, 4); }

void TZNTQEForm::ToolsConvertClick(QObject *)
{
    if (!ready())
        return;
    const QString folder = prgptr->tools ? prgptr->tools->LastToolFile.toQString() : QString();
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Select File to Convert"),
                                                      QFileInfo(folder).path(), iface().fileFilter.toQString());
    // An empty path means the dialog was cancelled; the remembered file stays as it was.
    if (path.isEmpty())
        return;
    // The tool gets no document, only the file mode, so the chosen path has to be stored before
    // the call below.
    prgptr->vol->validateFilePath = StrStoreW(path);
    // Stored before the tool runs, so the folder is remembered whatever comes of the conversion.
    if (prgptr->tools)
        prgptr->tools->LastToolFile = StrStoreW(path);
    RunToolOnDocument(nullptr, this, 5, ToolFlag::FileMode);
}

// ---- The selection's case and the file it names ----

namespace {

void changeSelectionCase(TZNTQEForm &form, QObject *sender, bool upper)
{
    if (!ready())
        return;
    EditView *view = form.ActiveEditView;
    if (!view || !view->editDocument())
        return;
    const std::u16string selected = editview::selectedText(*view);
    // Leaves before the command is recorded, so a call without a selection does not replace what
    // Repeat Last would run.
    if (selected.empty())
        return;
    // The hook is a function object that may be unset, and calling an empty one would throw.
    if (form.editing().recordRepeat)
        form.editing().recordRepeat(sender);
    form.editing().putBack(*view, vandrel::editing::changeCase(selected, upper));
}

} // namespace

void TZNTQEForm::EditorPopupLowercaseClick(QObject *sender) { changeSelectionCase(*this, sender, false); }
void TZNTQEForm::EditorPopupUppercaseClick(QObject *sender) { changeSelectionCase(*this, sender, true); }

void TZNTQEForm::EditorPopupOpenFileClick(QObject *)
{
    if (!ready() || !ActiveEditView)
        return;
    std::u16string name = editview::selectedText(*ActiveEditView);
    // Only the first line of the selection counts: "a.css", a line break and "b.css" give "a.css".
    // Without a line break the whole text is kept, and a selection that begins with one leaves an
    // empty name.
    name = name.substr(0, name.find_first_of(u"\r\n"));
    if (name.empty())
        return;
    StrStoreW path(name.c_str());
    fileinfoclass *current = getCurrentFileInfo();
    // The name is joined to the document's path only when the document is itself a file with a
    // path; otherwise it is taken as it stands.
    if (current && current->isFile && !current->path.isEmpty())
        path.combinePath(current->path.text(), name.c_str(), 6); // beside the document, with "/"
    // A FIFO or a device would block the window or read without end.
    const QFileInfo info(path.toQString());
    // Also refuses folders and names that do not exist, so a mistyped name ends in this message
    // and opens no tab.
    if (!info.isFile()) {
        SetStatusMessage(u"\"" + std::u16string(path.view()) + u"\" is not a file that can be opened.",
                         StatusError | StatusBeep);
        return;
    }
    // Kept in a named string because parms is given a bare pointer to its text, which has to stay
    // valid through AddNewFileTab.
    const std::u16string full = info.absoluteFilePath().toStdU16String();
    AddNewFileTabParmClass parms(full.c_str(), -1, 0);
    AddNewFileTab(parms);
}
