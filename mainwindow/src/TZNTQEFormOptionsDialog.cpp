// The window's side of the options dialog, the file associations, the
// source viewer, the welcome dialog and the splash.
#include "mainwindow/TZNTQEForm.h"

#include "BusyCursor.h"
#include "TipsWindow.h"

#include "core/FileAssociations.h"
#include "core/MessageSink.h"
#include "core/QVTDInfo.h"
#include "core/Settings.h"
#include "core/SourceViewer.h"
#include "core/TaskBoxModel.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "core/ui/FormPlacement.h"
#include "dialogs/EditorOptionsForm.h"
#include "dialogs/WelcomeDialog.h"
#include "documents/fileinfoclass.h"
#include "editing/SpellChecker.h"
#include "engine/EngineBinding.h"
#include "engine/EngineCalls.h"
#include "engine/EngineJobs.h"
#include "mainwindow/EditingCommands.h"
#include "mainwindow/EditorViewSettings.h"

namespace {

// Both the options dialog and the welcome dialog pass this command to pfnZNTDisplayHelpW, so a
// change here affects help from either one.
constexpr int kOpenTopic = 35002;

// With the validator as the source viewer, the engine's "Open in editor
// instead" option would still send the source to the editor: offered to be
// turned off and the engine's settings stored. Only an engine already set up
// is asked.
void offerToTurnOffOpenInEditor(QWidget *owner)
{
    const int config = prgptr->vol->configHandle;
    // The handle is tested first, so EngineGetFlag is not called with a negative one. A result of
    // zero or below also returns, so the question appears only while the option is on.
    if (config < 0 || EngineGetFlag(config, ENGINE_OPT_OPEN_IN_EDITOR.id, ENGINE_OPT_OPEN_IN_EDITOR.mask) <= 0)
        return;
    QVTDInfo info(owner);
    info.ownerOverride = owner != nullptr;
    if (vandrel::showTaskMessage(owner,
                        u"To validate only, the 'Open in editor instead' option on the Validation page of the "
                        u"Validator Engine Options should be disabled.",
                        u"Vandrel: Disable Option and Save?", vandrel::taskbox::StyleYesNoQuestion,
                        u"Disable this option now and save the validator options?", &info) != vandrel::taskbox::Yes)
        return;
    // The flag is cleared before the write so that the stored settings include the change. If
    // pfnZNTWriteToRegistry is null, the option is still off in the configuration held by the
    // handle, but nothing is stored from here.
    EngineSetFlag(config, ENGINE_OPT_OPEN_IN_EDITOR.id, ENGINE_OPT_OPEN_IN_EDITOR.mask, 0);
    if (pfnZNTWriteToRegistry)
        pfnZNTWriteToRegistry(owner, config, 0);
}

} // namespace

// Fills two sets of callbacks: the dialog class's static hooks, through which the form reaches the
// engine, the speller and the window without calling them directly, and the window's own actions_.
// Several lambdas capture this window, so they must not be called once it is destroyed. Because
// the hooks are static, a second call replaces what the first one set.
void TZNTQEForm::installOptionsDialog()
{
    TEditorOptionsForm::Hooks &hooks = TEditorOptionsForm::hooks;
    hooks.engineOptions = [](QWidget *owner, int page) { OpenValidatorOptions(owner, page); };
    hooks.spellLive = [this] { return editing().speller().options.liveSpelling; };
    hooks.setSpellLive = [this](bool on) { editing().speller().options.liveSpelling = on; };
    hooks.spellOptions = [this](QWidget *) { editing().showSpellOptions(); };
    hooks.helpTopic = [](QWidget *owner, const char16_t *topic) {
        if (pfnZNTDisplayHelpW)
            pfnZNTDisplayHelpW(owner, kOpenTopic, topic, 0);
    };
    hooks.deleteWebCredentials = [](QWidget *owner) { DeleteOpenFromWebCredentials(owner, 2, 0); };
    hooks.outsideEditor = [this] { return outsideEditor(); };
    hooks.setOutsideEditor = [this](const QString &program) { setOutsideEditor(program); };
    hooks.validatorViewerChosen = &offerToTurnOffOpenInEditor;
    hooks.editorViewSettings = [](EditView *view) {
        vandrel::mainwindow::ApplyEditViewSettings(view, vandrel::mainwindow::kCommonSettingsOnly);
        vandrel::mainwindow::ApplyGutterSettings(view, 0);
    };
    hooks.showHint = [](quint32 bit, const char16_t *text) {
        vandrel::mainwindow::showHint(nullptr, text, &prgptr->iface->TipFlags, bit, 0, prgptr->vol->ready != 0);
    };

    actions_.editorOptions = [this] { ShowEditorOptions(nullptr, 0); };
    actions_.showEditorOptionsFileTypes = [this] { ShowEditorOptions(nullptr, 1); };
    actions_.addFileAssociations = [this] { AddFileAssociations(this, true, false); };
    actions_.removeFileAssociations = [] { RemoveFileAssociations(nullptr, false); };
    actions_.restoreSourceViewer = [] { RestoreSourceViewer(nullptr, true); };
}

void TZNTQEForm::OptionsEditorOptionsClick(QObject *sender)
{
    ShowEditorOptions(sender, 0);
}

void TZNTQEForm::SpTBXItem9Click(QObject *sender)
{
    ShowEditorOptions(sender, 2);
}

// Creates the form on first use and reuses it afterwards, so the form keeps its state between
// openings. Nothing happens until the program is ready. An accepted dialog is followed by saving
// the configuration and refreshing documents, views and the results list.
void TZNTQEForm::ShowEditorOptions(QObject *, int flags)
{
    if (!prgptr->vol->ready)
        return;
    if (!EditorOptionsForm)
        EditorOptionsForm = new TEditorOptionsForm(this);
    TEditorOptionsForm *form = EditorOptionsForm;
    // A form already on screen is only brought forward: the flags are ignored, and the call that
    // opened it still handles its result.
    if (form->isVisible()) {
        form->raise();
        form->activateWindow();
        return;
    }
    vandrel::keepFormOnDesktop(form);
    // Bit 0x1 wins over 0x2, so flags of 3 give page 1. With flags of 0, startPage is left as the
    // form has it.
    if (flags & 0x1)
        form->startPage = 1;
    else if (flags & 0x2)
        form->startPage = 2;
    // Any result other than Accepted leaves before the save and the refreshes below.
    if (form->exec() != QDialog::Accepted)
        return;
    vandrel::mainwindow::BusyCursor busy;
    vandrel::mainwindow::followStartupTipsOption();
    SaveConfiguration();
    fileinfoclass::updateAllDocuments(prgptr->vol->filearray, 0);
    ApplyViewSettings(0x100012);
    ResultsListRefreshClick(nullptr);
}

// The call at the end needs its leading :: to reach the free function; without it, the name would
// resolve to this method, which takes no arguments.
void TZNTQEForm::ShowWelcomeDialog()
{
    WelcomeActions welcome;
    welcome.helpTopic = [this](const char16_t *topic) {
        if (pfnZNTDisplayHelpW)
            pfnZNTDisplayHelpW(this, kOpenTopic, topic, 0);
    };
    welcome.openFromWeb = [this] { FileOpenFromTheWebClick(nullptr); };
    welcome.openFile = [this] { FileOpenClick(nullptr); };
    ::ShowWelcomeDialog(this, welcome);
}
