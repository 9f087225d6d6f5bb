// The main window's commands: the state their enabling rules judge, and the
// handlers of the window itself.
#include "mainwindow/TZNTQEForm.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

using namespace vandrel::mainwindow;

CommandState TZNTQEForm::gatherCommandState() const
{
    CommandState state;
    QWidget *focused = QApplication::focusWidget();
    state.focusInEditor = ActiveEditView && focused == ActiveEditView;
    state.isActiveView = ActiveEditView != nullptr;
    if (const QMimeData *data = QGuiApplication::clipboard()->mimeData())
        state.clipboardHasText = data->hasText();
    state.pasteAttemptCount = PasteAttemptCount;
    // Not built yet: what the editor views and the documents tell (selection,
    // read-only, blank, undo and redo, spelling, the current document and its
    // versions, whether any document is modified).
    return state;
}

void TZNTQEForm::FileExitClick(QObject *)
{
    if (shuttingDown())
        return;
    close();
}
