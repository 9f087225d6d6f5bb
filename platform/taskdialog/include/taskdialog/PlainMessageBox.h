// The plain message box behind the task dialog, shown through QMessageBox.
// The text is plain text.
#pragma once

#include "taskdialog/TaskDialog.h"

#include <QString>

#include <vector>

class QWidget;

namespace vandrel {

// Shows the box modally with the standard buttons given (TaskResult
// identifiers; OK alone when none) and returns the identifier of the button
// chosen. Escape gives Cancel where the box has one, else the identifier of a
// lone button. With foreground the box raises and activates itself.
int showPlainMessageBox(QWidget *owner, const QString &text, const QString &title,
                        const std::vector<int> &buttons, TaskDialogIcon icon, bool foreground);

} // namespace vandrel
