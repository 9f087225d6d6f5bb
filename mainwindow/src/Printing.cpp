// The main window's print commands: Print, Print Preview, Page Setup,
// Printer Setup and the three print options, with the title and options each
// print takes from the view and the settings.
#include "mainwindow/TZNTQEForm.h"

#include "mainwindow/EditorPrinter.h"
#include "mainwindow/PrintRules.h"
#include "mainwindow/ResultsWindow.h"

#include "foundation/Exception.h"
#include "core/QVTDInfo.h"
#include "core/Settings.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/prgconfigclass.h"
#include "core/ui/FormPlacement.h"
#include "core/ui/TaskMessageBox.h"
#include "core/volatileclass.h"
#include "documents/fileinfoclass.h"
#include "foundation/QVRegistryExW.h"
#include "platform/EditView.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>

using namespace vandrel::mainwindow;

namespace {

constexpr char16_t kPrinterOptionsValue[] = u"PrinterOptionsV1101";

// Raises the window's busy depth for the length of a command.
class BusyScope {
public:
    explicit BusyScope(int &depth) : depth_(depth) { ++depth_; }
    ~BusyScope() { --depth_; }
    // A copy would lower the depth a second time.
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    int &depth_;
};

} // namespace

// Creates the printer on first use and reads its stored settings just that once. Later calls
// return the same object, so what a dialog changes in it carries over to the next print.
EditorPrinter *TZNTQEForm::GetPrinter()
{
    if (Printer)
        return Printer.get();
    Printer = std::make_shared<EditorPrinter>();
    QVRegistryExW *registry = prgptr->globalConfig.registry;
    // The registry object is shared through the global configuration, so each use resets it first
    // and closes it afterwards.
    registry->reset(false);
    StrStoreW text;
    if (registry->openKey(vandrel::settings::kOptionsKey, true))
        registry->readString(kPrinterOptionsValue, text, 0);
    registry->close();
    // Settings that cannot be read are forgotten: the defaults stand.
    if (text.length > 0 && !Printer->applySettingsText(text.toQString())) {
        Printer->applyDefaultSettings();
        // Works only because Printer is already set, as savePrinterOptions does nothing without
        // one. The empty text it stores fails the length test at the next start, so the bad
        // settings aren't tried again.
        savePrinterOptions(true);
    }
    return Printer.get();
}

// With clear set, an empty text replaces the stored settings, while the printer object keeps its
// own.
void TZNTQEForm::savePrinterOptions(bool clear)
{
    // Without a printer no settings were loaded or changed, so the stored ones stay as they are.
    if (!Printer)
        return;
    const QString text = clear ? QString() : Printer->settingsText();
    QVRegistryExW *registry = prgptr->globalConfig.registry;
    registry->reset(false);
    if (registry->openKey(vandrel::settings::kOptionsKey, true))
        registry->writeString(kPrinterOptionsValue, text);
    registry->close();
}

// Gives the focused widget only if it is one of the form's two editors or the results window's
// message text. Any other focus, or none, gives null, and the print commands then do nothing.
QWidget *TZNTQEForm::focusedPrintableView() const
{
    QWidget *focus = QApplication::focusWidget();
    // The cast gives null for a null focus as well, so no separate test is needed here.
    if (auto *view = qobject_cast<EditView *>(focus); view && (view == LMDEdit1 || view == LMDEdit2))
        return view;
    if (ResultsPageControl && focus && focus == ResultsPageControl->LMDResultsMessageEdit)
        return focus;
    return nullptr;
}

// Sets the title, document name and options on the shared printer. They stay there until the next
// call, so each print or preview has to call this for its own view before it starts.
void TZNTQEForm::PreparePrinterForView(QWidget *view)
{
    if (!view)
        return;
    EditorPrinter *printer = GetPrinter();
    // Stays empty when the editor's document isn't in the file array; the title is then the
    // program name alone.
    std::optional<std::u16string> documentName;
    bool messageViewer = false;
    if (auto *edit = qobject_cast<EditView *>(view)) {
        if (fileinfoclass *document = findFileInfoByDocument(prgptr->vol->filearray, edit->editDocument(), 0x1)) {
            StrStoreW name;
            document->getName(name, 0x10A);
            documentName = std::u16string(name.view());
        }
    } else if (ResultsPageControl && view == ResultsPageControl->LMDResultsMessageEdit) {
        messageViewer = true;
    }
    // Only a message print names the current document, so it is looked up just for that case.
    std::u16string currentName;
    if (messageViewer) {
        if (fileinfoclass *current = getCurrentFileInfo()) {
            StrStoreW name;
            current->getName(name, 0x10A);
            currentName = std::u16string(name.view());
        }
    }
    printer->setTitle(QString::fromStdU16String(
        printTitle(documentName ? &*documentName : nullptr, messageViewer, currentName)));
    printer->setDocName(printer->title());
    // The flags are read anew each time, so a toggled print option takes effect with the next
    // print or preview.
    printer->setOptions(printOptionsFromFlags(prgptr->config->PrintFlags));
}

namespace {

// A print step that failed: the box of the command, with the printer's
// message and, for a missing printer, the footer on setting one up.
void reportPrintFailure(QWidget *owner, const char16_t *text, const char16_t *caption, const char16_t *instruction,
                        const std::u16string &message)
{
    StrStoreW content(text);
    QVTDInfo info;
    // Extends both the content and the box details, so it has to run before the box is shown.
    AppendPrinterError(Exception(message.c_str()), content, &info);
    ShowMessageText(owner, content, caption, 0x10010, instruction, &info);
}

bool printerUsable(const QPrinter &printer)
{
    return printer.isValid();
}

} // namespace

// The sender isn't used: the view comes from the focus. A missing view or a form that isn't ready
// ends the command silently, while an unusable printer gets a box.
void TZNTQEForm::FilePrintClick(QObject *)
{
    // Taken before the dialog opens, since the dialog moves the focus away from the view.
    QWidget *view = focusedPrintableView();
    if (!view || !ready())
        return;
    // Lasts to the end of the function, dialog included, and is undone on every return.
    BusyScope busy(BusyDepth);
    PreparePrinterForView(view);
    EditorPrinter *printer = GetPrinter();
    if (!printerUsable(*printer)) {
        reportPrintFailure(this, u"An error occurred while trying to print the document.", u"Vandrel: Printing Error",
                           u"A printing error occurred.", u"Invalid (or not set) default system printer");
        return;
    }
    QPrintDialog dialog(printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A negative result means that printing could not start; cancelling the dialog has already
    // returned above.
    if (printer->printView(view) < 0)
        reportPrintFailure(this, u"An error occurred while trying to print the document.", u"Vandrel: Printing Error",
                           u"A printing error occurred.", u"The printer could not be opened.");
}

void TZNTQEForm::FilePrintPreviewClick(QObject *)
{
    if (!ready())
        return;
    // The preview window takes the focus too, so the view is fixed here and handed to the paint
    // handler.
    QWidget *view = focusedPrintableView();
    if (!view)
        return;
    BusyScope busy(BusyDepth);
    EditorPrinter *printer = GetPrinter();
    PreparePrinterForView(view);
    QPrintPreviewDialog preview(printer, this);
    preview.setObjectName(QStringLiteral("LMDPrintPreviewDialog1"));
    preview.setWindowTitle(QStringLiteral("Print Preview - ") + printer->title());
    // Qt emits this whenever the preview needs its pages, which can be several times while it is
    // open, and each time the whole view is printed again into the preview. The signal passes a
    // plain QPrinter, so the cast gets back the class that has printView.
    connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [view](QPrinter *target) {
        if (auto *editorPrinter = dynamic_cast<EditorPrinter *>(target))
            editorPrinter->printView(view);
    });
    // The placement is applied before the modal loop and stored after it, when the user's last
    // size and position are known.
    vandrel::restoreFormPlacement(prgptr->iface->PrintPreviewFormPosition, &preview);
    preview.exec();
    vandrel::saveFormPlacement(prgptr->iface->PrintPreviewFormPosition, &preview, 0);
}

// Needs no focused view, as it changes only the printer. The dialog works on the shared printer,
// so an accepted layout holds for later prints and is saved for later runs.
void TZNTQEForm::FilePageSetupClick(QObject *)
{
    if (!ready())
        return;
    EditorPrinter *printer = GetPrinter();
    if (!printerUsable(*printer)) {
        reportPrintFailure(this, u"An error occurred during page setup.", u"Vandrel: Page Setup Error",
                           u"A page setup error occurred.", u"Invalid (or not set) default system printer");
        return;
    }
    QPageSetupDialog dialog(printer, this);
    if (dialog.exec() == QDialog::Accepted)
        savePrinterOptions(false);
}

void TZNTQEForm::FilePrinterSetupClick(QObject *)
{
    if (!ready())
        return;
    EditorPrinter *printer = GetPrinter();
    if (!printerUsable(*printer)) {
        reportPrintFailure(this, u"An error occurred during printer setup.", u"Vandrel: Printer Setup Error",
                           u"A printer setup error occurred.", u"Invalid (or not set) default system printer");
        return;
    }
    // Here the print dialog only chooses a printer and its settings. Accepting it saves them and
    // prints nothing.
    QPrintDialog dialog(printer, this);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setWindowTitle(QStringLiteral("Printer Setup"));
    if (dialog.exec() == QDialog::Accepted)
        savePrinterOptions(false);
}

void TZNTQEForm::FilePrintLineNumbersClick(QObject *)
{
    // Flips this one bit and leaves the others alone. PreparePrinterForView reads the result at
    // the next print, and the submenu shows it when it next opens.
    prgptr->config->PrintFlags ^= PrintFlag::LineNumbers;
}

void TZNTQEForm::FilePrintHiddenTextClick(QObject *)
{
    prgptr->config->PrintFlags ^= PrintFlag::HiddenText;
}

void TZNTQEForm::FilePrintSpecialCharsClick(QObject *)
{
    prgptr->config->PrintFlags ^= PrintFlag::SpecialSymbols;
}

// Sets the ticks from the stored flags on each opening, so the flags decide what is shown,
// whatever state the actions were left in.
void TZNTQEForm::FilePrintOptionsSubmenuPopup()
{
    const uint32_t flags = prgptr->config->PrintFlags;
    const std::pair<const char *, uint32_t> items[] = {{"FilePrintHiddenText", PrintFlag::HiddenText},
                                                       {"FilePrintLineNumbers", PrintFlag::LineNumbers},
                                                       {"FilePrintSpecialChars", PrintFlag::SpecialSymbols}};
    for (const auto &[name, bit] : items)
        if (QAction *item = commands_->action(name)) {
            item->setCheckable(true);
            item->setChecked(flags & bit);
        }
}

// Hooks the two menus up so that their ticks are refreshed on opening. A menu or command that
// doesn't exist is passed over.
void TZNTQEForm::installPeripheralCommands()
{
    if (QMenu *menu = commands_->menu("FilePrintOptionsSubmenu"))
        connect(menu, &QMenu::aboutToShow, this, [this] { FilePrintOptionsSubmenuPopup(); });
    if (QMenu *menu = commands_->menu("DragAndDropMenu"))
        connect(menu, &QMenu::aboutToShow, this, [this] { DragAndDropMenuPopup(); });
    for (const char *name : {"FilePrintHiddenText", "FilePrintLineNumbers", "FilePrintSpecialChars", "DragDropUseTool",
                             "DragDropUseValidator", "DragDropViewDragDropWindow"})
        if (QAction *item = commands_->action(name))
            item->setCheckable(true);
    // Both run once now, so the items are up to date before their menus are first opened.
    FilePrintOptionsSubmenuPopup();
    DragAndDropMenuPopup();
}
