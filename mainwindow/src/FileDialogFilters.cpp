/*
 * Turns the interface's filter text into name filters for Qt's file dialogs and keeps the user's
 * choice as a 1-based index.
 */
#include "FileDialogFilters.h"

#include "core/interfaceclass.h"
#include "core/prgclass.h"

#include <QFileDialog>
#include <QStringList>

namespace vandrel::mainwindow {

namespace {

QStringList filtersOf(const StrStoreW &fileFilter)
{
    QStringList filters;
    const QStringList parts = fileFilter.toQString().split(QLatin1Char('|'));
    // Parts are taken in pairs: "Text|*.txt;*.log" becomes "Text (*.txt *.log)". A last part
    // without a partner is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + QStringLiteral(" (") + parts[i + 1].split(QLatin1Char(';')).join(QLatin1Char(' ')) +
                       QStringLiteral(")");
    return filters;
}

} // namespace

void useFileFilters(QFileDialog &dialog)
{
    const interfaceclass &ui = *prgptr->iface;
    const QStringList filters = filtersOf(ui.fileFilter);
    if (filters.isEmpty())
        return;
    dialog.setNameFilters(filters);
    if (ui.defaultFilterIndex >= 1 && ui.defaultFilterIndex <= filters.size())
        dialog.selectNameFilter(filters[ui.defaultFilterIndex - 1]);
}

void keepChosenFilter(const QFileDialog &dialog)
{
    interfaceclass &ui = *prgptr->iface;
    // An unknown filter gives -1 and is stored as 0, which useFileFilters takes as no
    // preselection.
    ui.defaultFilterIndex = static_cast<int>(filtersOf(ui.fileFilter).indexOf(dialog.selectedNameFilter())) + 1;
}

} // namespace vandrel::mainwindow
