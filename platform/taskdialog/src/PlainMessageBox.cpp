/*
 * Shows a modal QMessageBox whose buttons come from a list of result ids, and returns the id of
 * the one clicked. Each id gets its caption from standardButtonCaption and its role from roleFor;
 * the pairs kept in added then lead from the clicked button back to its id.
 */
#include "taskdialog/PlainMessageBox.h"

#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace vandrel {

namespace {

QMessageBox::Icon boxIcon(TaskDialogIcon icon)
{
    switch (icon) {
    case TaskDialogIcon::Error: return QMessageBox::Critical;
    case TaskDialogIcon::Question: return QMessageBox::Question;
    case TaskDialogIcon::Warning: return QMessageBox::Warning;
    case TaskDialogIcon::Information: return QMessageBox::Information;
    case TaskDialogIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::ButtonRole roleFor(int id)
{
    switch (id) {
    case TaskResult::Ok: return QMessageBox::AcceptRole;
    case TaskResult::Cancel: return QMessageBox::RejectRole;
    case TaskResult::Yes: return QMessageBox::YesRole;
    case TaskResult::No: return QMessageBox::NoRole;
    default: return QMessageBox::ActionRole;
    }
}

} // namespace

int showPlainMessageBox(QWidget *owner, const QString &text, const QString &title,
                        const std::vector<int> &buttons, TaskDialogIcon icon, bool foreground)
{
    std::vector<int> ids = buttons;
    if (ids.empty())
        ids.push_back(TaskResult::Ok);
    QMessageBox box(boxIcon(icon), title, QString(), QMessageBox::NoButton, owner);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    std::vector<std::pair<QAbstractButton *, int>> added;
    for (int id : ids) {
        QString caption = standardButtonCaption(id);
        // An id without a standard caption gets no button and so can't be returned.
        if (caption.isEmpty())
            continue;
        QPushButton *button = box.addButton(caption, roleFor(id));
        added.emplace_back(button, id);
        // Counts buttons made, not ids read: for an uncaptioned id followed by Yes and No, Yes
        // becomes the default.
        if (added.size() == 1)
            box.setDefaultButton(button);
    }
    // Escape: Cancel where the box has one; a box with one button closes with it.
    const auto cancel = std::find_if(added.begin(), added.end(), [](const auto &entry) {
        return entry.second == TaskResult::Cancel;
    });
    // With several buttons and no Cancel, neither branch runs and QMessageBox picks the escape
    // button by its own rules.
    if (cancel != added.end())
        box.setEscapeButton(cancel->first);
    else if (added.size() == 1)
        box.setEscapeButton(added.front().first);
    if (foreground) {
        // raise and activateWindow need a visible window, so the box is shown before exec starts
        // its loop.
        box.show();
        box.raise();
        box.activateWindow();
    }
    box.exec();
    for (const auto &[button, id] : added)
        if (box.clickedButton() == button)
            return id;
    // Reached when the clicked button is none of the added ones; 0 means that no id had a caption.
    return cancel != added.end() ? TaskResult::Cancel : added.empty() ? 0 : added.front().second;
}

} // namespace vandrel
