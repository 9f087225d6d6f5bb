// The main window's commands: the state their enabling rules judge, and the
// handlers of the window itself.
#include "mainwindow/TZNTQEForm.h"

#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "documents/fileinfoclass.h"
#include "platform/EditDocument.h"
#include "platform/EditView.h"
#include "mainwindow/DocumentTabStrip.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

using namespace vandrel::mainwindow;

CommandState TZNTQEForm::gatherCommandState() const
{
    CommandState state;
    // The view judged: the focused editor view of this window, else the one
    // that last had the focus.
    auto *active = qobject_cast<EditView *>(static_cast<QWidget *>(ActiveEditView));
    auto *view = qobject_cast<EditView *>(QApplication::focusWidget());
    state.focusInEditor = view && isAncestorOf(view);
    if (!state.focusInEditor)
        view = active;
    state.isActiveView = view && view == active;
    if (view) {
        const EditDocument *document = view->editDocument();
        state.selection = view->hasSelectedText();
        state.writable = document && !document->isReadOnly();
        state.notBlank = !isDocumentBlank(document);
        state.viewCanUndo = view->isUndoAvailable();
        state.viewCanRedo = view->isRedoAvailable();
    }
    // Asking the clipboard costs round trips to the display server: it is
    // asked once after each change of the clipboard, not on every pass.
    if (!clipboardHasText_) {
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        clipboardHasText_ = data && data->hasText();
    }
    state.clipboardHasText = *clipboardHasText_;
    state.pasteAttemptCount = PasteAttemptCount;
    if (prgptr && prgptr->vol)
        state.allDocumentsUnmodified = areAllDocumentsUnmodified(prgptr->vol->filearray);
    if (view) {
        if (fileinfoclass *document = getCurrentFileInfo()) {
            state.hasDocument = true;
            state.documentNotBlank = !isDocumentBlank(document->document);
            state.documentCanReload = document->canReload();
            state.documentWritable = document->isWritable();
            state.documentHasPreviousVersion = document->previousVersion != nullptr;
            state.documentHasNextVersion = document->nextVersion != nullptr;
        }
    }
    DocumentTabStrip *strip = getCurrentTabControl();
    if (!strip)
        strip = LMDTabControl1;
    if (strip) {
        state.tabCount = strip->count();
        state.tabIndex = strip->currentIndex();
    }
    // Not built yet: the writable view that stands in for a view without the
    // focus, and spelling.
    return state;
}

void TZNTQEForm::FileExitClick(QObject *)
{
    if (shuttingDown())
        return;
    close();
}
