// The command queue's processor. Lines wait in the run-time state's
// commandQueue (volatileclass::queueCommand) until an idle pass runs
// ProcessQueuedCommands: a leading command word runs its command, any other
// line is a list of documents to open.
#pragma once

#include "foundation/StrStoreW.h"

#include <QtGlobal>
#include <functional>
#include <string_view>

namespace vandrel::startup {

// What the commands do in the window. The main window installs these; an
// empty function is a part that is not there yet, and a command that needs it
// is no command in this run (commandAvailable).
struct CommandActions {
    void *mainWindow = nullptr; // owner of the update question
    std::function<void()> bringToFront;             // BringFormToFront(main window, 1)
    std::function<void()> rememberForeground;       // the window that has the foreground now
    std::function<void()> restoreForeground;        // gives it the foreground back
    std::function<void(int page)> openValidatorOptions; // the engine's options window, no owner
    std::function<void()> editorOptions;            // the Editor Options dialog
    std::function<void()> addFileAssociations;      // from a command, no summary box
    std::function<void()> removeFileAssociations;   // silent
    std::function<void()> restoreSourceViewer;      // quiet
    std::function<void(quint32 bit, const char16_t *text)> showHint; // one-time hint of TipFlags
    std::function<void()> showStartupTips;          // ShowStartupTips(0)
    std::function<void(int flags)> startUpdateCheck; // StartUpdateCheck(main window, no sender, flags)
    std::function<void()> declineUpdateReminder;    // tells the engine the reminder was declined
    std::function<void()> checkForFileTimeChange;   // CheckForFileTimeChange(0x64)
    std::function<void()> showEditorOptionsFileTypes; // ShowEditorOptions(no sender, 1)
    std::function<void(const StrStoreW &name)> openDocument; // AddNewFileTab(name, -1, 0x10)
    // A name beginning "http:" or "https:": opening from the web plugs in
    // here. Null until it exists: such names are not opened, and one box
    // says that they cannot be opened yet.
    std::function<void(const StrStoreW &address)> openWebDocument;
    std::function<void()> quitNotice;               // "Quit signal received." on the status line
    std::function<quint32(quint32 bound)> randomBelow; // reseeded draw for the browser hints
};

// Installs the actions (null: none). The caller keeps them alive.
void setCommandActions(const CommandActions *actions);
const CommandActions *commandActions();

// The command words in the order they are compared.
enum class Command {
    LinkCheckMessage,
    Validator1,
    Validator2,
    Validator3,
    EditorOptions4,
    AddAssociations6,
    BringToFront,
    RemoveAssociations,
    Quit,
    TipFullScreen,
    TipIntegratedBrowser,
    TipPhpSyntaxCheck,
    Pause,
    ShowStartupTips,
    CheckForUpdates,
    CheckForUpdates2,
    CheckForUpdates3,
    CheckForFileTimeChange,
    EditorOptionsFileTypesPage,
    MaximizeWebBrowserPanel,
    VeoFile,
    OpenDocuments, // no command word: the line names documents
};

// The row a first word matches, ignoring case: whole words, except "-Quit"
// and "-veofile", which match any word that begins with them.
Command matchCommandWord(std::u16string_view word);
bool isCommandWord(std::u16string_view word);
// Whether the window has what the command needs. A command that is not
// available is absent from the table while the program runs: a line that
// starts with its word names documents like any other line, and the word
// alone (as the window queues its own requests: the tips at start, the check
// of files changed on disk on activation) is dropped, so a part that is not
// built yet is never asked for and never opened as a file.
bool commandAvailable(Command command, const CommandActions &actions);

// The hint texts of the one-time hint commands.
inline constexpr char16_t kFullScreenHint[] =
    u"The editor is starting in full screen mode. Because of this, the window title bar, status bar, and "
    u"other components may not be visible. To toggle full screen mode, select 'View->Full Screen' or press F10.";
inline constexpr char16_t kBrowserModesHint[] =
    u"It is important to know that the integrated web browser operates in one of two modes, browse or "
    u"preview.\n\nIn browse mode, you can browse the web and validate the HTML source of the pages (useful for "
    u"checking ASP and PHP pages).\n\nIn preview mode, you can preview how the currently selected document (the "
    u"one being edited) will look. You can toggle the mode from the options button on the browser toolbar. See "
    u"help for more information.";
inline constexpr char16_t kBrowserDockHint[] =
    u"The integrated web browser can be docked and undocked. Consider undocking it and making it larger for a "
    u"bigger browser window.\n\nOn a multi-monitor system, it can be undocked and moved to another monitor.";
inline constexpr char16_t kPhpSyntaxHint[] =
    u"PHP syntax checking messages can be included in the validator messages with an optional free "
    u"download.\n\nSee the 'PHP Checker' page in the 'Validator Engine Options' or the documentation for more "
    u"information.";

} // namespace vandrel::startup

// Runs queued lines from the front until the queue is empty or a command
// stops the run ("-Quit", "-PAUSE"). Skipped while another thread holds the
// command lock; a run nested on the same thread goes ahead.
void ProcessQueuedCommands();
