/*
 * Turns the classic message-box arguments into a task dialog, runs it and writes the outcome back
 * into the caller's info record. Both entry points gather the arguments into one input, let the
 * taskbox functions turn that into a plan, and build the dialog page from the plan. The record is
 * changed only once a dialog exists; if none can be made, an error box is shown and the same
 * arguments go to the plain box. The record is shared with the dialog while it runs, so it must
 * stay alive until the call returns.
 */
#include "core/ui/TaskMessageBox.h"

#include "core/MessageSink.h"
#include "core/QVTDInfo.h"
#include "core/TaskBoxModel.h"
#include "secrets/SecretStore.h"
#include "taskdialog/PlainMessageBox.h"
#include "taskdialog/TaskDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>
#include <new>

using namespace vandrel;

namespace {

// Read by makeDialog for both kinds of dialog; it stays set until it is switched off again.
bool g_creationFails = false;

QString fromText(const char16_t *text)
{
    return text ? QString::fromUtf16(text) : QString();
}

TaskDialogIcon dialogIcon(taskbox::Icon icon)
{
    switch (icon) {
    case taskbox::Icon::Error: return TaskDialogIcon::Error;
    case taskbox::Icon::Question: return TaskDialogIcon::Question;
    case taskbox::Icon::Warning: return TaskDialogIcon::Warning;
    case taskbox::Icon::Information: return TaskDialogIcon::Information;
    case taskbox::Icon::None: break;
    }
    return TaskDialogIcon::None;
}

// The two captions are copied only when the plan has them, so that the page otherwise keeps its
// own defaults. Escape reports Cancel, whichever buttons are shown.
TaskDialogPage pageOf(const taskbox::Plan &plan)
{
    TaskDialogPage page;
    page.title = plan.title;
    page.icon = dialogIcon(plan.icon);
    page.instruction = plan.instruction;
    page.content = plan.content;
    page.expandedText = plan.expandedText;
    if (!plan.collapseCaption.isEmpty())
        page.collapseCaption = plan.collapseCaption;
    if (!plan.expandCaption.isEmpty())
        page.expandCaption = plan.expandCaption;
    page.verifyText = plan.verifyText;
    page.verifyChecked = plan.verifyChecked;
    page.footer = plan.footer;
    page.footerIcon = plan.footerIcon;
    for (const taskbox::Button &button : plan.customButtons)
        page.customButtons.push_back({button.id, button.caption});
    page.commandLinks = plan.commandLinks;
    page.standardButtons = plan.standardButtons;
    page.defaultId = plan.defaultId;
    page.escapeAllowed = plan.escapeAllowed;
    page.escapeResult = taskbox::Cancel;
    page.allowLinks = plan.allowLinks;
    return page;
}

taskbox::Input inputOf(const char16_t *content, const char16_t *title, unsigned style, const char16_t *instruction,
                       const QVTDInfo *info)
{
    taskbox::Input input;
    input.content = fromText(content);
    input.title = fromText(title);
    input.style = style;
    // A null instruction or info leaves its member unset, so the planner can tell "not given" from
    // "given but empty". Content and title make no such difference: null becomes an empty string.
    if (instruction)
        input.instruction = QString::fromUtf16(instruction);
    if (info)
        input.info = info->snapshot();
    return input;
}

// An override in info wins even when its window is null, which is how a caller asks for no owner
// window at all.
QWidget *ownerWindowOf(QWidget *owner, const QVTDInfo *info)
{
    QWidget *window = owner ? owner->window() : nullptr;
    if (info && info->ownerOverride)
        window = info->ownerWindow;
    return window;
}

// Makes the dialog; null when it cannot be made.
template <typename Dialog, typename... Args>
std::unique_ptr<Dialog> makeDialog(Args &&...args)
{
    if (g_creationFails)
        return nullptr;
    // Only running out of memory counts as a failed creation; any other exception passes through
    // to the caller.
    try {
        return std::make_unique<Dialog>(std::forward<Args>(args)...);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

// The user sees two boxes in turn: the notice about the dialog, whose answer is dropped, and then
// the real message, whose answer is returned.
int creationFailed(QWidget *ownerWindow, const char16_t *content, const char16_t *title, unsigned style,
                   const char16_t *instruction, QVTDInfo *info)
{
    showPlainMessageBox(ownerWindow, QStringLiteral("Failed to create TAdvTaskDialog object."),
                        QStringLiteral("Vandrel: Error"), {TaskResult::Ok}, TaskDialogIcon::Error, true);
    return FallbackMessageBox(ownerWindow, content, title, style, instruction, info);
}

// A task dialog with a line edit under the content.
class InputTaskDialog : public TaskDialog {
public:
    InputTaskDialog(const TaskDialogPage &page, const QString &text, QWidget *parent) : TaskDialog(page, parent)
    {
        // The edit is a child of the dialog, which deletes it. Index 1 puts it directly after the
        // first item of the dialog's own layout, so a change to the order of that layout moves the
        // edit too.
        edit_ = new QLineEdit(text, this);
        if (auto *box = qobject_cast<QVBoxLayout *>(layout()))
            box->insertWidget(1, edit_);
        edit_->setFocus();
    }
    QString text() const { return edit_->text(); }

private:
    QLineEdit *edit_;
};

// The owner must have been a QWidget pointer when it was turned into void*. QWidget has more than
// one base class, so a pointer to another of its bases would give a wrong address here.
int boxHandler(void *owner, const char16_t *content, const char16_t *title, unsigned style,
               const char16_t *instruction, QVTDInfo *info)
{
    return TaskMessageBox(static_cast<QWidget *>(owner), content, title, style, instruction, info);
}

} // namespace

namespace vandrel {

void reportSecretNotStored(QWidget *owner, const QString &detail)
{
    QVTDInfo info;
    // With no words from the service the expanded part is left out rather than shown empty.
    if (!detail.isEmpty()) {
        const StrStoreW text(detail);
        info.setExpandedText(text.text(), 0);
    }
    const StrStoreW content(SecretStore::noServiceMessage());
    TaskMessageBox(owner, content.text(), u"Vandrel: Password Not Stored", 0x10030, u"The password was not stored.",
                   &info);
}

void installTaskMessageBox()
{
    setMessageBoxHandler(&boxHandler);
}

void setTaskDialogCreationFailsForTesting(bool fails)
{
    g_creationFails = fails;
}

} // namespace vandrel

int TaskMessageBox(QWidget *owner, const char16_t *content, const char16_t *title, unsigned style,
                   const char16_t *instruction, QVTDInfo *info)
{
    // Without an info record there is no input type, so the call is always a message box.
    if (info && info->inputType != 6)
        return TaskInputBox(owner, content, title, style, instruction, info);
    // The pointer becomes null if the window is destroyed, which is tested before the focus goes
    // back to it. It can differ from the dialog's parent: the parent is the owner's window when
    // there is an owner, even if info overrides it.
    QPointer<QWidget> ownerWindow = ownerWindowOf(owner, info);
    const taskbox::Plan plan = taskbox::planMessageBox(inputOf(content, title, style, instruction, info));
    auto dialog = makeDialog<TaskDialog>(pageOf(plan), owner ? owner->window() : ownerWindow.data());
    if (!dialog)
        return creationFailed(ownerWindow, content, title, style, instruction, info);
    // Done only after the dialog was made: the fallback box takes its own snapshot of info and
    // must find it as the caller filled it.
    if (info) {
        info->applyPlan(plan);
        // Bit 0 of the result follows the check box while the dialog is open and the other bits
        // are kept: 4 becomes 5 when checked and 4 again when cleared. The callback holds the bare
        // info pointer.
        dialog->setVerifyCallback([info](bool checked) { info->result = checked ? (info->result | 1u) : (info->result & ~1u); });
    }
    const int result = dialog->exec();
    // A dialog without a check box leaves the display flags as the plan set them.
    if (info && dialog->verifyBox())
        info->displayFlags = taskbox::flagsAfterVerify(info->displayFlags, dialog->isVerifyChecked());
    // The dialog is destroyed before the focus is handed back, so its closing cannot take the
    // focus away again.
    dialog.reset();
    if (ownerWindow)
        ownerWindow->setFocus();
    return result;
}

// Follows the same path as TaskMessageBox, with the record's input text as the initial text of the
// edit. Without info the box still works, but the entered text is lost and only the button is
// returned.
int TaskInputBox(QWidget *owner, const char16_t *content, const char16_t *title, unsigned style,
                 const char16_t *instruction, QVTDInfo *info)
{
    QPointer<QWidget> ownerWindow = ownerWindowOf(owner, info);
    const taskbox::Plan plan = taskbox::planInputBox(inputOf(content, title, style, instruction, info));
    const QString initial = info && info->inputText ? info->inputText->toQString() : QString();
    auto dialog = makeDialog<InputTaskDialog>(pageOf(plan), initial, owner ? owner->window() : ownerWindow.data());
    if (!dialog)
        return creationFailed(ownerWindow, content, title, style, instruction, info);
    if (info) {
        // Only the footer and expanded-text rules apply to an input box.
        if (plan.clearFooter && info->footer)
            info->footer->clear();
        if (plan.clearExpandedText && info->expandedText)
            info->expandedText->clear();
        if (plan.clearInstruction)
            info->instruction.clear();
        info->displayFlags = plan.displayFlags;
    }
    const int result = dialog->exec();
    // The text is stored whichever button closed the dialog, Cancel included, so callers must look
    // at the result before they use it. The store is created here when the record has none, and
    // belongs to the record afterwards.
    if (info) {
        if (!info->inputText)
            info->inputText = new StrStoreW();
        *info->inputText = StrStoreW(dialog->text());
    }
    return result;
}

int ShowMessageText(QWidget *owner, StrStoreW content, const char16_t *title, unsigned style,
                    const char16_t *instruction, QVTDInfo *info)
{
    return TaskMessageBox(owner, content.text(), title, style, instruction, info);
}

// Buttons and icon come from the style word alone, so custom buttons in info are not offered and
// their results from 100 up cannot come back. Callers that rely on them must also handle the
// standard answers.
int FallbackMessageBox(QWidget *ownerWindow, const char16_t *content, const char16_t *title, unsigned style,
                       const char16_t *instruction, QVTDInfo *info)
{
    std::optional<taskbox::InfoSnapshot> snapshot;
    if (info)
        snapshot = info->snapshot();
    // With no info the snapshot stays empty, and the text is built from the content alone.
    const QString text = taskbox::fallbackText(fromText(content), snapshot);
    return showPlainMessageBox(ownerWindow, text, fromText(title), taskbox::standardButtonsForStyle(style),
                               dialogIcon(taskbox::iconForStyle(style)), style & taskbox::StyleForeground);
}
