/*
 * Builds the message view's pop-up from one table that gives each item its name, caption, enabling
 * rule and action. Opening the menu takes a fresh state from the view and the clipboard and runs
 * the rules on it. Choosing an item calls the text widget's own slot, or the form's print command
 * where the row has no slot.
 */
#include "MessageViewPopup.h"

#include "mainwindow/CommandRules.h"
#include "mainwindow/TZNTQEForm.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>

#include <functional>

namespace vandrel::mainwindow {

namespace {

std::optional<bool> pasteIntoView(const CommandState &s)
{
    return s.clipboardHasText && s.writable;
}

struct PopupRow {
    const char *name;
    const char *caption; // text after a tab shows as the item's key
    EnableRule enabled;
    void (QPlainTextEdit::*run)();
};

// Row order is the menu's order, and the rules are later matched to the actions by index.
const PopupRow kRows[] = {
    {"GenericMemoPopupCut", "Cut\tCtrl+X", rules::selectionWritable, &QPlainTextEdit::cut},
    {"GenericMemoPopupCopy", "Copy\tCtrl+C", rules::selection, &QPlainTextEdit::copy},
    {"GenericMemoPopupPaste", "Paste\tCtrl+V", pasteIntoView, &QPlainTextEdit::paste},
    {"GenericMemoPopupPrint", "Print", rules::notBlank, nullptr},
    {"GenericMemoPopupSelectAll", "Select All\tCtrl+A", rules::notBlank, &QPlainTextEdit::selectAll},
};

CommandState stateOf(const QPlainTextEdit &view)
{
    CommandState state;
    state.writable = !view.isReadOnly();
    state.selection = view.textCursor().hasSelection();
    // Text of nothing but spaces and line breaks counts as blank.
    state.notBlank = !view.toPlainText().trimmed().isEmpty();
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    state.clipboardHasText = data && data->hasText();
    return state;
}

} // namespace

void installMessageViewPopup(TZNTQEForm &form, QPlainTextEdit *view)
{
    auto *popup = new QMenu(view);
    popup->setObjectName(QStringLiteral("GenericEditViewPopup"));
    for (const PopupRow &row : kRows) {
        QAction *item = popup->addAction(QString::fromLatin1(row.caption));
        item->setObjectName(QString::fromLatin1(row.name));
        // The form is held by reference and must outlive the view. The view is the connection's
        // context, so the handler ends with it.
        QObject::connect(item, &QAction::triggered, view, [&form, view, run = row.run] {
            if (run) {
                (view->*run)();
                return;
            }
            // Print works on the view that has the focus.
            view->setFocus();
            // FilePrintClick ignores its argument and looks up the focused widget, so the focus
            // has to be set first.
            form.FilePrintClick(view);
        });
    }
    QObject::connect(popup, &QMenu::aboutToShow, view, [popup, view] {
        const CommandState state = stateOf(*view);
        const QList<QAction *> items = popup->actions();
        // Holds only while the menu has exactly the table's actions; a separator added to it would
        // shift the pairs. A rule that returns no value leaves its item enabled.
        for (std::size_t i = 0; i < std::size(kRows); ++i)
            items[int(i)]->setEnabled(kRows[i].enabled(state).value_or(true));
    });
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area Qt gives this position in viewport coordinates, hence the mapping through
    // the viewport.
    QObject::connect(view, &QWidget::customContextMenuRequested, popup,
                     [popup, view](const QPoint &at) { popup->popup(view->viewport()->mapToGlobal(at)); });
}

} // namespace vandrel::mainwindow
