// The Options menu's engine switches and logging commands, the commands that
// open the engine's option pages, and the small commands beside them: the
// last replace results, refreshing the window, the quote tool, the notice for
// the pretty-print tool and the About box.
#include "mainwindow/TZNTQEForm.h"

#include "TipsWindow.h"
#include "mainwindow/Caption.h"

#include "core/MessageSink.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "documents/FileInfoEngineDocument.h"
#include "documents/fileinfoclass.h"
#include "engine/EngineBinding.h"
#include "engine/EngineCalls.h"
#include "engine/EngineJobs.h"
#include "platform/EditView.h"
#include "validator/ZntValidatorApi.h"
#include "web/UpdateCheck.h"

#include <QAction>
#include <QActionGroup>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

using namespace vandrel::mainwindow;

namespace {

std::u16string logFilePath()
{
    const int config = engineConfigHandle();
    if (config < 0 || !pfnZNTGetStringW)
        return {};
    const char16_t *path = pfnZNTGetStringW(config, ENGINE_CFG_STR_LOG_FILE);
    return path ? std::u16string(path) : std::u16string();
}

// The engine switches of Options > Validator Engine Options. Only the CSS
// switch shows the engine's state when the submenu opens; the others show
// unchecked, so a click always turns their check on.
struct EngineOptionRow {
    const char *item;
    ZNTFlagId flag;
    bool checkedFromEngine;
};

constexpr EngineOptionRow kEngineOptions[] = {
    {"OptionsEnableAccessibilityChecking", ENGINE_OPT_ACCESSIBILITY_CHECKING, false},
    {"OptionsEnableCSSChecking", ENGINE_OPT_CSS_CHECKING, true},
    {"OptionsEnableHTMLTidy", ENGINE_OPT_HTML_TIDY, false},
    {"OptionsEnableJavaScript", ENGINE_OPT_JAVASCRIPT_CHECKING, false},
    {"OptionsEnableJSLint", ENGINE_OPT_JSLINT, false},
    {"OptionsEnableNsgmls", ENGINE_OPT_NSGMLS, false},
    {"OptionsEnablePHP", ENGINE_OPT_PHP_CHECKING, false},
};

const EngineOptionRow *engineOptionFor(std::string_view item)
{
    for (const EngineOptionRow &row : kEngineOptions)
        if (item == row.item)
            return &row;
    return nullptr;
}

constexpr unsigned kYesNoQuestion = 0x10024;
constexpr unsigned kOkCancel = 0x10021;
constexpr int kYes = 6;
constexpr int kCancel = 2;

} // namespace

void TZNTQEForm::EngineOptionClick(QObject *sender)
{
    auto *item = qobject_cast<QAction *>(sender);
    const EngineOptionRow *row = item ? engineOptionFor(item->objectName().toStdString()) : nullptr;
    if (!row)
        return;
    const int config = engineConfigHandle();
    if (config >= 0)
        EngineSetFlag(config, row->flag.id, row->flag.mask, item->isChecked() ? 1 : 0);
}

void TZNTQEForm::OptionsValidatorEngineOptionsPopup()
{
    const int config = engineConfigHandle();
    for (const EngineOptionRow &row : kEngineOptions) {
        QAction *item = commands_->action(row.item);
        if (!item)
            continue;
        item->setCheckable(true);
        item->setChecked(row.checkedFromEngine && config >= 0 &&
                         EngineGetFlag(config, row.flag.id, row.flag.mask) > 0);
    }
}

void TZNTQEForm::OptionsLoggingPopup()
{
    if (QAction *item = commands_->action("OptionsLoggingEnable")) {
        const int config = engineConfigHandle();
        item->setCheckable(true);
        item->setChecked(config >= 0 &&
                         EngineGetFlag(config, ENGINE_OPT_LOGGING.id, ENGINE_OPT_LOGGING.mask) > 0);
    }
}

void TZNTQEForm::OptionsLoggingEnableClick(QObject *)
{
    const int config = engineConfigHandle();
    if (config >= 0) {
        const bool on = EngineGetFlag(config, ENGINE_OPT_LOGGING.id, ENGINE_OPT_LOGGING.mask) > 0;
        EngineSetFlag(config, ENGINE_OPT_LOGGING.id, ENGINE_OPT_LOGGING.mask, on ? 0 : 1);
    }
    OptionsLoggingPopup();
}

void TZNTQEForm::OptionsLoggingViewClick(QObject *)
{
    if (!ready())
        return;
    showHint(nullptr,
             u"To enable or disable logging, go to the 'Logging' page in the Validator Engine Options. If logging "
             u"has never been enabled, then the log file will not contain any logging information.\n\nLogging can "
             u"be used to keep a record of validation activity in a text-based log file. The log file can include "
             u"the number of errors and warnings generated for each document validated as well as the time and "
             u"date of each validation (and more).",
             &prgptr->iface->TipFlags, 0x80, 0, true);
    const std::u16string path = logFilePath();
    if (!CheckLogFileExists(path.c_str()))
        return;
    AddNewFileTabParmClass parms(path.c_str(), -1, 0);
    AddNewFileTab(parms);
}

void TZNTQEForm::OptionsLoggingDeleteClick(QObject *)
{
    const std::u16string path = logFilePath();
    if (!CheckLogFileExists(path.c_str()))
        return;
    // The engine's setting may come from an imported options file: only a
    // regular file, never what a link points to, and the user sees which.
    const QFileInfo file(QString::fromStdU16String(path));
    if (file.isSymLink() || !file.isFile()) {
        ShowMessageBox(u"The log file setting does not name a regular file, so nothing was deleted.",
                       u"Vandrel: Error Deleting Log File", nullptr, u"Can't delete log file.", MessageBoxError);
        return;
    }
    const std::u16string question =
        u"Are you sure you want to delete the log file?\n\n" + file.absoluteFilePath().toStdU16String();
    if (vandrel::showTaskMessage(this, question.c_str(), u"Vandrel: Delete Log File?", kYesNoQuestion,
                                 u"Delete log file?", nullptr) != kYes)
        return;
    DocumentTabStrip *strip = nullptr;
    if (fileinfoclass *open = FindOpenDocument(path.c_str(), &strip)) {
        if (vandrel::showTaskMessage(this,
                                     u"The log file is currently open in the editor. Deleting the log file will "
                                     u"close it.",
                                     u"Vandrel: Log File Will Close", kOkCancel,
                                     u"The log file will close when deleted.", nullptr) == kCancel)
            return;
        // The tab must really have closed: a document kept open (its save
        // question was cancelled) keeps its file too.
        if (CloseFileTab(strip, open, 0x3) != 0)
            return;
    }
    if (!QFile::remove(file.absoluteFilePath()))
        ShowMessageBox(u"An error occurred while attempting to delete the log file. The log file could not be "
                       u"deleted.",
                       u"Vandrel: Error Deleting Log File", nullptr, u"Can't delete log file.", MessageBoxError);
}

void TZNTQEForm::OptionsValidatorEngineOptionsClick(QObject *)
{
    if (ready())
        OpenValidatorOptions(this, 0);
}

void TZNTQEForm::ToolsToolsOptionsClick(QObject *)
{
    if (ready())
        OpenValidatorOptions(this, 8);
}

void TZNTQEForm::ToolsTidyClick(QObject *)
{
    ShowStandardNotice(8);
}

void TZNTQEForm::ToolsQuoteClick(QObject *)
{
    if (!ready())
        return;
    fileinfoclass *current = getCurrentFileInfo();
    if (!current)
        return;
    FileInfoEngineDocument job(current);
    RunToolOnDocument(&job, this, 11, ToolFlag::ApplyOutput);
    UpdateCaption(nullptr, current);
}

void TZNTQEForm::ViewLastReplaceAllOpenResultsClick(QObject *)
{
    if (LastReplaceAllResults.length > 0)
        ShowMessageBox(LastReplaceAllResults.view(), u"Vandrel: Replace Results", nullptr, u"Replace results.",
                       MessageBoxInformation | MessageBoxNoEcho);
    else
        ShowMessageBox(u"No results available.", u"Vandrel: Not Available", nullptr, u"No results available.",
                       MessageBoxInformation);
}

// The engine shows the About box; its answer 1 asks for the update check.
void TZNTQEForm::HelpAboutZNTClick(QObject *sender)
{
    if (shuttingDown() || !pfnZNTDisplayMessage)
        return;
    if (pfnZNTDisplayMessage(static_cast<QWidget *>(this), ENGINE_DIALOG_ABOUT, 1) == 1)
        StartUpdateCheck(sender, 0);
}

void TZNTQEForm::ViewRefreshMainWindowClick(QObject *)
{
    repaint();
}

void TZNTQEForm::releaseEditorKeys()
{
    // A key of the window's commands runs its command in the editors too: the
    // editor's own binding for that key goes (Shift+Ctrl+T copied the line
    // instead of inserting the time and date). Keys the window gives to
    // another command later (Ctrl+B, Ctrl+I) are released here already.
    for (const QAction *command : findChildren<QAction *>()) {
        if (command->shortcutContext() == Qt::WidgetShortcut)
            continue;
        for (const QKeySequence &keys : command->shortcuts()) {
            if (keys.isEmpty())
                continue;
            const int key = keys[0].toCombined();
            for (EditView *view : {LMDEdit1, LMDEdit2}) {
                QsciCommand *bound = view ? view->standardCommands()->boundTo(key) : nullptr;
                if (!bound)
                    continue;
                if (bound->key() == key)
                    bound->setKey(0);
                if (bound->alternateKey() == key)
                    bound->setAlternateKey(0);
            }
        }
    }
}

void TZNTQEForm::installOptionMenus()
{
    if (QMenu *menu = commands_->menu("OptionsValidatorEngineOptions"))
        connect(menu, &QMenu::aboutToShow, this, [this] { OptionsValidatorEngineOptionsPopup(); });
    if (QMenu *menu = commands_->menu("OptionsLogging"))
        connect(menu, &QMenu::aboutToShow, this, [this] { OptionsLoggingPopup(); });
    // The Validate menu, the Main toolbar's drop-down beside Validate and the
    // engine options linked into it.
    if (QMenu *validate = commands_->menu("ValidateMenu")) {
        if (QMenu *engine = commands_->menu("OptionsValidatorEngineOptions"))
            validate->addMenu(engine);
        if (QAction *full = commands_->action("ValidateModeFull")) {
            // A radio item: Full is the one validation mode of this edition,
            // and documents keep no mode of their own (-1), so it is the
            // chosen one whenever the drop-down opens.
            auto *modes = new QActionGroup(full);
            modes->setExclusive(true);
            full->setCheckable(true);
            modes->addAction(full);
            full->setChecked(true);
            connect(validate, &QMenu::aboutToShow, full, [full] { full->setChecked(true); });
        }
        QAction *validateItem = commands_->action("ValidateMenuItem");
        if (auto *button = qobject_cast<QToolButton *>(MainToolbarSPX->widgetForAction(validateItem))) {
            button->setMenu(validate);
            button->setPopupMode(QToolButton::MenuButtonPopup);
        }
    }
    // The engine switches tick themselves when clicked.
    for (const EngineOptionRow &row : kEngineOptions)
        if (QAction *item = commands_->action(row.item))
            item->setCheckable(true);
}
