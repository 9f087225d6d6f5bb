// The file filters of the open and save dialogs: the interface's filter text
// ("Description|*.a;*.b|...") as the dialog's filters, the one chosen last
// selected, and the choice kept for the next dialog.
#pragma once

class QFileDialog;

namespace vandrel::mainwindow {

void useFileFilters(QFileDialog &dialog);
void keepChosenFilter(const QFileDialog &dialog);

} // namespace vandrel::mainwindow
