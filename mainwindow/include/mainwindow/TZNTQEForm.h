// The editor's one main window, reached through ZNTQEForm. Built once by the
// program entry after the settings are read; its constructor loads the
// validator engine. Idle passes and the window's timers run through
// IdleScheduler, the status line's rules through StatusLine.
//
// Parts of the window that later layers build (menus and toolbars in full,
// editor views and tab strips with their documents, the results list, the
// splash, tips and welcome dialogs, the update check) have named places
// here: a member that stays null, or a function marked "not built yet" that
// does nothing.
#pragma once

#include "editing/SearchDialogOptions.h"
#include "documents/DocumentLists.h"
#include "mainwindow/AddNewFileTabParmClass.h"
#include "mainwindow/Clock.h"
#include "mainwindow/CommandTable.h"
#include "mainwindow/DynamicHelpState.h"
#include "mainwindow/IdleDriver.h"
#include "mainwindow/IdleHost.h"
#include "mainwindow/IdleScheduler.h"
#include "mainwindow/ResultsRules.h"
#include "mainwindow/StatusLine.h"
#include "platform/EditView.h"
#include "schemes/TLMDEditParser.h"
#include "startup/CommandProcessor.h"

#include <QByteArray>
#include <QIcon>
#include <QMainWindow>
#include <functional>
#include <future>
#include <memory>
#include <utility>

#include <vector>
class QLabel;
class QMenu;
class QUrl;
class QSplitter;
class DocumentTabStrip;
class QToolBar;
class TSplashForm;
class QMenuBar;
class QDockWidget;
class fileinfoclass;
class tabinfoclass;
class EditDocument;
class msginfoclass;
class fileinfoextraclass;

namespace vandrel::instance {
class SingleInstance;
}
namespace vandrel::mainwindow {
enum class FlagWord : std::uint8_t;
class EditorPrinter;
class TDragDropForm;
class EditingCommands;
class InsertionCommands;
class ElidedLabel;
class ResultsWindow;
class DeferredResultsList;
}
namespace vandrel {
class SciTextSource;
}

class TZNTQEForm final : public QMainWindow,
                         private vandrel::mainwindow::IdleHost,
                         private vandrel::mainwindow::StatusLineHost {
public:
    // Loads the validator engine for the constructor: 0 loaded (the run-time
    // state's engineModule is set), negative when it could not be loaded
    // (the loader has told the user and queued "-Quit"). The engine binding
    // installs its loader here; without one the engine counts as missing.
    static inline int (*loadEngine)(QWidget *owner) = nullptr;
    // Makes the engine's configuration handle on the second idle pass
    // (loadDLLConfig); without one the engine has no configuration.
    static inline int (*loadEngineConfig)() = nullptr;

    explicit TZNTQEForm(QWidget *owner = nullptr);
    ~TZNTQEForm() override;

    // Called by the program entry right after the constructor: the hand-over
    // receiver (the message window), the caption and the view.
    void InitMainWindowExtras(vandrel::instance::SingleInstance &instance);
    // Idle passes start when the program enters its message loop.
    void startIdleProcessing();

    int ApplyViewSettings(int flags);
    int UpdateInterface(int flags);
    // A document tab strip's look: 0x1 the set-up (style, events), then
    // 0x2: one row or several, as Flags5 0x4000 says.
    void ApplyTabControlStyle(DocumentTabStrip *strip, int flags);
    int RefreshCaptionAndView(int flags);
    void RememberWindowBounds();
    int ShowResultsPanel(int show, int flags);
    int SetWindowStateCommand(QWidget *form, int state);
    void BringFormToFront(QWidget *form, int flags);

    int SetStatusMessage(std::u16string_view text, int flags);
    // A start-up step's text on the splash, and in the status line once the
    // program is ready; flags 0x1 the caption too, StartupStatusFollowed
    // another text follows at once (the splash runs no events in between).
    static constexpr int StartupStatusFollowed = 0x2;
    int ShowStartupStatus(const char16_t *text, int flags);
    // The program entry's last texts before the message loop ("Running...",
    // "Finishing up...").
    void ShowLastStartupStatuses();
    int ShowMessageBox(std::u16string_view text, std::u16string_view caption, class QVTDInfo *info,
                       std::u16string_view instruction, int flags);
    void ShowStandardNotice(int flags);
    void UpdateCaption(DocumentTabStrip *tabStrip, fileinfoclass *document);

    // The handed-over text of a later start (the message window's 0x8001).
    void ReceiveCommand(const std::u16string &text);

    // Runs the exit sequence: true when the window may close.
    bool QueryCloseMainWindow();
    bool ExitSequence();

    // The command table and the actions, menus and buttons made from it.
    static std::span<const vandrel::mainwindow::CommandRow> commandRows();
    vandrel::mainwindow::CommandSet &commands() { return *commands_; }
    // The image a changed document's tab shows (CommandIcons.cpp).
    QIcon changedDocumentIcon() const;
    // What the idle pass judges the commands by.
    vandrel::mainwindow::CommandState gatherCommandState() const;

    // Command handlers (rows of the command table).
    void FileExitClick(QObject *sender);
    // The options dialog, the associations, the welcome dialog and the
    // splash (TZNTQEFormOptionsDialog.cpp).
    void OptionsEditorOptionsClick(QObject *sender);
    // The results pop-up's "More &Options...": the options dialog on its
    // Results Window page.
    void SpTBXItem9Click(QObject *sender);
    // Flags: 0x1 open on the File Types page, 0x2 on the Results Window page.
    void ShowEditorOptions(QObject *sender, int flags);

    // Text insertion, the Tags menu, the inserter toolbars and the tips
    // (TZNTQEFormInsertion.cpp).
    void SearchFindMatchingTagClick(QObject *sender);
    void ViewInserterClick(QObject *sender);
    void OptionsInserterClick(QObject *sender);
    void HelpStartupTipsClick(QObject *sender);
    vandrel::mainwindow::InsertionCommands &insertion() { return *insertion_; }

    // What tests and the exit sequence look at.
    vandrel::mainwindow::StatusLine &statusLine() { return statusLine_; }
    vandrel::mainwindow::IdleScheduler &scheduler() { return scheduler_; }
    QString statusText() const;
    QWidget *ResultsPanel = nullptr;
    int PasteAttemptCount = 0; // the first paste commands, counted up to 3

    // Documents in tabs (TZNTQEFormDocuments.cpp, TZNTQEFormOpen.cpp).
    int AddNewFileTab(AddNewFileTabParmClass &parms);
    fileinfoclass *FindOpenDocument(const char16_t *path, DocumentTabStrip **strip);
    int selectTabWithIndex(DocumentTabStrip *strip, int index, uint32_t *outFlags, uint32_t flags);
    int selectTab(DocumentTabStrip *strip, fileinfoclass *document, uint32_t *outFlags, uint32_t flags);
    int UpdateTab(DocumentTabStrip *strip, fileinfoclass *document);
    // Gives each empty strip a blank document, opened with openFlags added.
    int UpdateTabControls(uint32_t openFlags = 0);
    void UpdateFirstLastButtons(DocumentTabStrip *strip);
    int firstVisibleTab(DocumentTabStrip *strip) const;
    int lastVisibleTab(DocumentTabStrip *strip) const;
    int CloseFileTab(DocumentTabStrip *strip, fileinfoclass *document, uint32_t flags);

    // Saving, reloading and closing (TZNTQEFormSave.cpp). SaveFileTab flags:
    // 0x1 Save As, 0x2 only when modified, 0x4 no changed-on-disk question,
    // 0x8 skip a read-only document, 0x10 Save Copy, 0x20 copy to copyPath,
    // 0x40 with the encoding, 0x80 the inner save of Save As (its name and
    // encoding are chosen). Results: 0 saved or nothing to do, 1
    // cancelled, -1 no document, -2 the tab not updated, -3 no strip, -4 no
    // tab information, -5 shutting down, -6 the save failed, -7 no tab.
    int SaveFileTab(DocumentTabStrip *strip, fileinfoclass *document, uint32_t flags, const char16_t *folder);
    int SaveFileTabAt(DocumentTabStrip *strip, int index, uint32_t flags, const char16_t *folder);
    // Saves every modified document of the strip; a failed one is reported
    // and the others are still saved (-3), a cancel stops (1).
    int SaveAllTabFiles(DocumentTabStrip *strip);
    int SaveALLFiles();
    int CloseAllTabFiles(DocumentTabStrip *strip, uint32_t flags);
    int CloseALLFiles(uint32_t flags);
    // 0 reloaded (or the failure was told), 1 no document, 2 cannot be
    // reloaded, 3 the user chose not to, 4 cancelled.
    int ReloadDocument(fileinfoclass *document, uint32_t flags);
    void ReloadAllDocuments(QObject *sender, uint32_t flags);
    // 0 nothing to do, 1 changed (only reported with 0x1), 2 reloaded, 3
    // shutting down. The answer flags: 0x1 reload all, 0x2 do not reload,
    // 0x4 cancelled, 0x8 reloaded, 0x10 no more prompts.
    int CheckForFileTimeChange(uint32_t flags, uint32_t *answerFlags);
    void setFileSaved(fileinfoclass *document);
    void setFileChanged(fileinfoclass *document);
    void AddToRecentLists(std::u16string_view path, int codePage);
    void FileSaveClick(QObject *sender);
    void FileSaveAsClick(QObject *sender);
    void FileSaveCopyClick(QObject *sender);
    void FileSaveAllClick(QObject *sender);
    void FileCloseAllClick(QObject *sender);
    void FileReloadClick(QObject *sender);
    void FileReloadAllClick(QObject *sender);
    // The current document's place (TZNTQEFormDocumentCommands.cpp).
    void CopyDocumentPath(fileinfoclass *document);
    void OpenDocumentLocation(fileinfoclass *document);
    void FileCopyPathToClipboardClick(QObject *sender);
    void FileOpenFileLocationClick(QObject *sender);
    // Opens a folder in the file manager; tests look in its place.
    static inline std::function<bool(const QUrl &folder)> openFolder;
    // Closes the validated documents without errors and warnings.
    void FileCloseCompleteClick(QObject *sender);
    // Hands the current document, saved first, to the outside editor the
    // user set (the interface value UltraEditPath).
    void EditWithUltraEditClick(QObject *sender);
    // The outside editor as the user set it (Editor Options, Other Editor).
    QString outsideEditor() const;
    bool setOutsideEditor(const QString &program);
    // Makes sure a document is saved before an outside program reads it.
    void PromptSaveBefore(QObject *sender, fileinfoclass *document, std::u16string_view what);
    // Starts an outside program with its arguments, never through a shell;
    // tests look in its place.
    static inline std::function<bool(const QString &program, const QStringList &arguments)> startProgram;

    // Recent files and folders (TZNTQEFormRecent.cpp). Each item's data is
    // its index in the recent-files list, or its folder.
    int UpdateRecentFilesMenu(const StringArrayStoreW &list);
    void UpdateOpenFromFolderMenu();
    void UpdateSaveToFolderMenu();
    void OpenRecentFileClick(QObject *item);
    void OpenFromRecentFolderClick(QObject *item);
    void SaveToRecentFolderClick(QObject *item);
    void ClearRecentFilesClick(QObject *sender);
    void ClearRecentFoldersClick(QObject *sender);
    // The three items open their submenus.
    void FileRecentFilesClick(QObject *sender);
    void FileOpenFromRecentFolderClick(QObject *sender);
    void FileSaveAsToRecentFolderClick(QObject *sender);

    // The places of the toolbars and docks, kept across runs
    // (TZNTQEFormLayout.cpp). Flag 0x1 leaves the toolbars unlocked.
    void LoadToolbarLayout(int flags);
    void SaveToolbarLayout(int flags);
    // Asks for the name to save under; tests answer in its place.
    static inline std::function<QString(const QString &title, const QString &start)> askSaveName;
    // Asks for the name and the encoding to save with (the encoding
    // dialog); false when cancelled. Tests answer in its place.
    static inline std::function<bool(const QString &caption, const QString &start, QString &name, int &codePage,
                                     bool &preamble)>
        askSaveEncoding;
    // The status bar's caret position, insert mode and document state
    // (0x1 changed, 0x2 unchanged, 0x20 read-only, 0x4 from saved/readOnly,
    // 0x8 insert mode, 0x10 caret, 0x40 the current document's state, 0x80
    // no state).
    int UpdateStatusBar(int flags, bool saved, bool readOnly);
    DocumentTabStrip *getCurrentTabControl() const;
    fileinfoclass *getCurrentFileInfo() const;
    int OpenFiles(QObject *sender, const char16_t *folder, int flags, int codePage, const char16_t *file);
    void WMDropFiles(const QStringList &paths);
    void FileNewClick(QObject *sender);
    void FileNewFromTemplateClick(QObject *sender);
    void FileOpenClick(QObject *sender);
    void FileCloseClick(QObject *sender);
    void FirstTabBtnClick(QObject *sender);
    void LastTabBtnClick(QObject *sender);
    void ViewNextDocumentClick(QObject *sender);
    void ViewPreviousDocumentClick(QObject *sender);
    // New from Template: the submenu (made empty, its items listed when it
    // opens), a template item, Refresh and Help.
    QMenu *templateMenu();
    void BuildTemplateMenu();
    void OpenTemplateItem(QObject *sender);
    void RefreshTemplates(QObject *sender);
    void ShowTemplateHelp(QObject *sender);
    void TabControlChange(DocumentTabStrip *strip);
    void LMDEditEnter(EditView *view);
    // A document is about to be freed: views showing it let go of it.
    void documentClosing(fileinfoclass *document);
    // A newer version took the old document's place (a tool's output, undo
    // or redo of a major change).
    void replaceDocumentInViews(fileinfoclass *old, fileinfoclass *newer);
    // Around a load: the active view's first line and caret come back.
    void rememberViewPlace(EditDocument *document, bool before);
    // The document became modified or unmodified: its tabs, the caption and
    // the status bar follow.
    void documentStatusChanged(fileinfoclass *document);
    // Shows an editor document in a view, with its colouring.
    void setViewDocument(EditView *view, EditDocument *document);

    // ---- Go to Line, the view toggles and the editor views' settings
    // (TZNTQEFormView.cpp) ----
    void EditGoToLineClick(QObject *sender);
    // A click on the caret position goes to a line; on INS/OVR switches
    // overwrite mode.
    void EditorStatusBarLabelClick(QObject *sender);
    void ViewGutterClick(QObject *sender);
    void ViewLineNumbersClick(QObject *sender);
    void ViewRightMarginClick(QObject *sender);
    void ViewFoldBarClick(QObject *sender);
    void ViewBookmarkGutterClick(QObject *sender);
    void ViewAllGutterBarsClick(QObject *sender);
    void OptionsWordWrapClick(QObject *sender);
    void OptionsWrapAtMarginClick(QObject *sender);
    void ViewSymbolsButtonClick(QObject *sender);
    void LineHighlightButtonClick(QObject *sender);
    // The check state of the view items and buttons from the settings.
    void UpdateViewButtons();
    // A read-only view gives way to the active editor view (focused unless
    // flag 0x1); false, with a status message, when no writable view is left.
    bool EnsureWritableView(EditView *&view, int flags);
    // Repaints the views that show the document (null: both views) while
    // message lines are highlighted.
    void InvalidateViewsOfDocument(EditDocument *document);
    void UpdateMessageLineHighlighting();
    bool HighlightMessageLines = false; // message lines are coloured now
    // Answers the Go to Line/Char dialog; tests fill it in its place.
    static inline std::function<bool(class TGoToLineForm &form)> runGoToLineForm;

    // ---- Dynamic help (TZNTQEFormDynamicHelp.cpp) ----
    void ViewMenusDynamicHelpClick(QObject *sender);
    // F1: opens the help page of the word found last.
    void DynamicHelpItemClick(QObject *sender);
    // Shows or hides the menu bar's item, starts or stops the timer.
    void ApplyDynamicHelpOption();
    void UpdateDynamicHelpItem();
    void DynamicHelpTimerTick();
    void SetDynamicHelpCaption();
    // A view shows another document: the caret place seen last is forgotten.
    void ForgetDynamicHelpPosition();
    const vandrel::mainwindow::DynamicHelpState &dynamicHelp() const { return dynamicHelp_; }

    EditView *LMDEdit1 = nullptr;
    EditView *LMDEdit2 = nullptr;
    EditView *ActiveEditView = nullptr; // the editor view that last had the focus
    EditDocument *MasterEditDocument = nullptr; // shown by a view without a document
    bool TabSelectionEnabled = true;
    bool FocusAfterOpen = true;
    // True while Reload All reloads documents.
    bool ReloadingAll = false;

    // ---- Web access (TZNTQEFormWeb.cpp) ----
    void FileOpenFromTheWebClick(QObject *sender);
    void HelpCheckVersionClick(QObject *sender);
    // Fetches a record into a private file named after fileName and opens it
    // when done (flag 0x2: a copy of the record); -2 when it cannot start.
    int startWebOpen(fileinfoextraclass *record, const char16_t *fileName, int flags);
    // A transfer ended: opens the received file in a tab (or says it is empty).
    void finishOpenFromWeb(fileinfoextraclass *record);

    // ---- Find and replace, edit commands, selected-text tools and spelling
    // (TZNTQEFormSearch.cpp, TZNTQEFormEdit.cpp, TZNTQEFormSpelling.cpp) ----
    void SearchFindClick(QObject *sender);
    void SearchFindAgainClick(QObject *sender);
    void SearchReplaceClick(QObject *sender);
    void SearchReplaceAllOpenClick(QObject *sender);
    int showSearchNotFound(EditView *view, int kind);
    void syncSearchArgs(EditView *view);
    vandrel::editing::SearchDialogOptions SearchDialogOptions;
    StrStoreW LastReplaceAllResults;
    void EditUndoClick(QObject *sender);
    void EditRedoClick(QObject *sender);
    void EditUndoLastMajorChangeClick(QObject *sender);
    void EditRedoLastMajorChangeClick(QObject *sender);
    void Edit1Popup();
    void EditSelectionClick(QObject *sender); // holds the Selection submenu
    void EditCutClick(QObject *sender);
    void EditCopyClick(QObject *sender);
    void EditPasteClick(QObject *sender);
    int ClipboardCut();
    int ClipboardCopy();
    int ClipboardPaste();
    void EditSelectAllClick(QObject *sender);
    void EditDeleteLineClick(QObject *sender);
    void EditDeleteToEndOfLineClick(QObject *sender);
    void EditDeleteWordToLeftClick(QObject *sender);
    void EditDeleteWordToRightClick(QObject *sender);
    void EditDuplicateLineClick(QObject *sender);
    void EditHiddenShiftPlusEnterClick(QObject *sender);
    void EditFoldFoldAllTopFoldsClick(QObject *sender);
    void EditFoldFoldAllClick(QObject *sender);
    void EditFoldUnfoldAllTopFoldsClick(QObject *sender);
    void EditFoldUnfoldAllClick(QObject *sender);
    void EditFoldFoldCurrentTopClick(QObject *sender);
    void EditFoldHereClick(QObject *sender); // the four "Here" items
    void GoToBookmark(QObject *sender);      // the item's data is the number
    void SetBookmark(QObject *sender);
    void IndentBtnClick(QObject *sender);
    void UnindentBtnClick(QObject *sender);
    void ToolsLowercaseClick(QObject *sender);
    void ToolsUppercaseClick(QObject *sender);
    void ToolsStripClick(QObject *sender);
    void ToolsTemplateClick(QObject *sender);
    void ToolsConvertClick(QObject *sender);
    void EditorPopupLowercaseClick(QObject *sender);
    void EditorPopupUppercaseClick(QObject *sender);
    void EditorPopupOpenFileClick(QObject *sender);
    void ToolsSpellCheckClick(QObject *sender);
    void ToolsSpellCheckAllClick(QObject *sender);
    void EditorPopupSpellCheckClick(QObject *sender);
    void OptionsSpellCheckerClick(QObject *sender);
    // Mode 0x1 one view, 0x2 every tab of the current strip, 0x4 no end
    // message, 0x8 the selection only.
    int QVSpellCheckInForm(QObject *sender, int mode);
    vandrel::mainwindow::EditingCommands &editing() { return *editing_; }

    // ---- Validation and the results window (TZNTQEFormValidation.cpp) ----
    // Flags of ValidateIt: 1 the current document, 2 the given one, 4 part
    // of Validate All, 8 the given one directly, 0x40 keep the list's focus.
    int ValidateIt(QObject *sender, fileinfoclass *document, int flags, int mode);
    void ValidateAllDocuments(QObject *sender, int flags);
    void ToolsValidateClick(QObject *sender);
    void ToolsValidateAllClick(QObject *sender);
    // An item of the Validate drop-down: its data is the validation mode.
    void ValidateWithMode(QObject *sender);
    void RevalidateLastDocument1Click(QObject *sender);
    // A file validated without a document (dropped, or validated again by
    // Revalidate Last Document) is noted with its counts and messages for
    // the box that showFileValidations shows, owned by owner, once the files
    // are done.
    void noteFileValidation(const char16_t *path, int resultHandle);
    void showFileValidations(QWidget *owner);
    void forgetFileValidations() { fileValidations_.clear(); }
    void ViewNextMessageClick(QObject *sender);
    void ViewPreviousMessageClick(QObject *sender);
    // Flags: 2 only errors and warnings, 0x40 the focus stays in the list.
    void GoToNextMessage(QObject *sender, int flags);
    // Flags: 0x10 or 2 without a message take the list's selected one; 8 no
    // caret move.
    void GoToMessage(msginfoclass *message, int flags);
    void FlashMessageLine(fileinfoclass *document, msginfoclass *message, bool noCaret);
    msginfoclass *getSelectedResultMessage() const;
    // Flags: 2 every message, 8 the selected one, to the clipboard.
    int ExportResults(QObject *sender, int flags);
    int UpdateMessageCountStatus();
    // Flags: 1 the window's panel, 2 "A problem occurred." (else
    // "Validating...").
    void SetMessagesPanelText(QLabel *panel, int flags);
    void RefreshDocumentResults(fileinfoclass *document, int flags, int jumpFlags);
    void ResultsListViewSelectItem(QObject *sender, msginfoclass *message, bool selected);
    void ResultsListViewColumnClick(int column);
    void ResultsListViewEnter(QObject *sender);
    void ResultsPageControlChange(QObject *sender);
    void ResultsListRefreshClick(QObject *sender);
    void ResultsListClearClick(QObject *sender);
    void ResultsPopupCopyToClipboardClick(QObject *sender);
    void ResultsPopupCopySelectedToClipboardInTextClick(QObject *sender);
    void ResultsPopupQuickHelpClick(QObject *sender);
    void ResultsPopupMenuPopup(QMenu *menu);
    void activateResultsItem(QObject *view, int how);
    // The results window, built on its first need (every use goes through
    // here or through the documents' list, resultsList()).
    vandrel::mainwindow::ResultsWindow *resultsWindow() { return &results(); }
    vandrel::mainwindow::ResultsWindow &results();
    // The timers of the message guard (tests use a manual clock); the guard
    // is made again on its next use.
    void useMessageTimers(vandrel::mainwindow::TimerFactory &timers);

    // ---- Printing (Printing.cpp) ----
    // The title and print options for a view (an editor view or the message
    // viewer); the printer is made on first use and kept for the run.
    void PreparePrinterForView(QWidget *view);
    vandrel::mainwindow::EditorPrinter *GetPrinter();
    void savePrinterOptions(bool clear);
    void FilePrintClick(QObject *sender);
    void FilePrintPreviewClick(QObject *sender);
    void FilePageSetupClick(QObject *sender);
    void FilePrinterSetupClick(QObject *sender);
    void FilePrintLineNumbersClick(QObject *sender);
    void FilePrintHiddenTextClick(QObject *sender);
    void FilePrintSpecialCharsClick(QObject *sender);
    void FilePrintOptionsSubmenuPopup();
    // The printable view with the focus: an editor view or the message
    // viewer, else null.
    QWidget *focusedPrintableView() const;
    int BusyDepth = 0; // raised while a print dialog or the preview runs

    // ---- Help topics, web links and outside viewers (HelpLinks.cpp) ----
    // A topic of Documentation/ (flags 0) or an address (35001) through the
    // engine; false when it could not be handed over.
    bool openHelpTopic(QWidget *owner, const char16_t *topic);
    bool openWebAddress(const QString &address);
    void HelpContentsClick(QObject *sender);
    void HelpGettingStartedClick(QObject *sender);
    void ToolsHelpClick(QObject *sender);
    void HelpOnlineClick(QObject *sender);
    void HelpLinkClick(QObject *sender); // the item's data is the address
    void ViewExternalBtnClick(QObject *sender);
    // Opens a saved document's file in the system's viewer; tests look in
    // its place.
    static inline std::function<bool(const QString &path)> openInViewer;

    // ---- Program-information report (ProgramInfoReport.cpp) ----
    void CopyProgramInfoToClipboardClick(QObject *sender);
    std::u16string programInfoReport();

    // ---- Drag-and-drop windows (DropWindows.cpp) ----
    void ToggleDragDropWindow();
    // Flags 1: no owner; 2: owned by the drop window; else the main window.
    // The dialog's result (1 OK, 2 Cancel), -1 when it cannot be made.
    int ShowDragDropToolDialog(QObject *sender, int flags);
    void DragDropViewDragDropWindowClick(QObject *sender);
    void DragDropUseToolClick(QObject *sender);
    void DragDropUseValidatorClick(QObject *sender);
    void DragDropOptionsClick(QObject *sender);
    void HideDragDropWindowClick(QObject *sender);
    void BatchWizardClick(QObject *sender); // does nothing
    void DragAndDropMenuPopup();
    // The status bar's text label, set directly (the drop window's progress).
    void setStatusLabelText(const QString &text);
    vandrel::mainwindow::TDragDropForm *DragDropForm = nullptr;

    // ---- View and option toggles, the panels' settings (TZNTQEFormToggles.cpp)
    // and the option commands (TZNTQEFormOptionCommands.cpp) ----
    // A row of the toggle table (ViewToggles.h), found by the item's name.
    void ViewToggleClick(QObject *sender);
    // The settings word a toggle row names.
    static std::uint32_t &flagWord(vandrel::mainwindow::FlagWord which);
    // The toggles' check marks from the settings.
    void syncCheckMarks();
    // The document items of the View menu, enabled as the tabs allow.
    void MainViewSubmenuPopup();
    void applyLiveSpelling();
    void EditorResultsSplitterMoved();
    // Gives the results panel that height and the editors the rest.
    void fitResultsPanel(int height);
    void LMDEditsSplitterMoved();
    void EngineOptionClick(QObject *sender); // the seven engine switches
    void OptionsValidatorEngineOptionsPopup();
    void OptionsLoggingPopup();
    void OptionsLoggingEnableClick(QObject *sender);
    void OptionsLoggingViewClick(QObject *sender);
    void OptionsLoggingDeleteClick(QObject *sender);
    void OptionsValidatorEngineOptionsClick(QObject *sender);
    void ToolsToolsOptionsClick(QObject *sender);
    void ToolsTidyClick(QObject *sender);
    void ToolsQuoteClick(QObject *sender);
    void ViewLastReplaceAllOpenResultsClick(QObject *sender);
    void ViewRefreshMainWindowClick(QObject *sender);
    void HelpAboutZNTClick(QObject *sender);
    void installToggleCommands();
    void installOptionMenus();
    // The images of the items and buttons (CommandIcons.cpp).
    void installCommandIcons();
    // The editor views' pop-up menu with its items enabled for the view
    // judged now (EditorPopupMenu.cpp); the caller shows and frees it.
    QMenu *buildEditorPopup(QWidget *view);
    // The tab strips show the editor views' pop-up menu.
    void installTabStripPopups();
    // The drop-downs of the toolbar buttons (ToolbarDropDowns.cpp).
    void installToolbarDropDowns();
    // The editors' own bindings of the window's keys go.
    void releaseEditorKeys();

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // IdleHost
    bool guardPasses() const override;
    bool ready() const override;
    bool quitRequested() const override;
    bool engineLoadFailed() const override;
    bool modalDialogOpen() const override;
    void closeMainWindow() override;
    void FinishStartup() override;
    void LoadEngineConfigOnIdle() override;
    void PrepareSystemImagesAndWelcome() override;
    void ShowOsNoticeAndCheckUpdates() override;
    std::size_t commandQueueSize() const override;
    void ProcessQueuedCommands() override;
    void queueCommand(std::u16string_view line, int mode) override;
    bool hasViewToJudge() const override;
    void enableCommands() override;
    void refreshResultsIfLinesChanged() override;
    void updateInserters() override;
    void checkLongLines() override;
    void disposeLeftovers() override;
    void saveRecentLists() override;
    void SaveOpenDocumentList(int flags) override;
    void SaveSearchHistory() override;
    void closeRegistryKey() override;
    bool updateDue() const override;
    bool askToCheckForNewVersion() const override;
    bool quietStart() const override;
    bool CanRunHourlyUpdateCheck() const override;
    bool userIsInAnEditor() const override;
    void ShowWelcomeDialog() override;

    // StatusLineHost
    void setStatusItemText(const std::u16string &text) override;
    void setStatusItemStyle(const vandrel::mainwindow::StatusStyle &style) override;
    void setWindowCaption(const std::u16string &text) override;
    void repaintStatusBar() override;
    bool statusBarVisible() const override;
    void beep() override;
    std::u16string rememberedNotice() const override;
    void setRememberedNotice(const std::u16string &text) override;
    void showNewNotice(const std::u16string &content) override;

    void buildLayout();
    void buildMenuBar();
    void buildStatusBar();
    void installCommandActions();
    void installWebHooks();
    // AddNewFileTab for an "http:" name or a request record: -9 when the
    // fetch cannot start.
    int fetchIntoTab(AddNewFileTabParmClass &parms);
    // The engine could not be loaded: the user is told, "-Quit" is queued.
    int reportEngineMissing();
    bool shuttingDown() const;
    void reopenLastDocuments();
    bool offerChangedDocumentsForSaving();
    void initValidation();
    void finishValidation();
    void focusEditor();

    // Layout (names as other parts find them).
    QMenuBar *EditorMainMenuSPX = nullptr;
    QToolBar *FileToolbarSPX = nullptr;
    QToolBar *MainToolbarSPX = nullptr;
    QToolBar *EditorToolbarSPX = nullptr;
    QSplitter *EditorAndResultsPanel = nullptr;
    QSplitter *BothLMDEditsPanel = nullptr;
    DocumentTabStrip *LMDTabControl1 = nullptr;
    DocumentTabStrip *LMDTabControl2 = nullptr;
    QWidget *LMDTabPanel1 = nullptr; // tab strip 1 with its editor
    QWidget *LMDTabPanel2 = nullptr; // tab strip 2 with its editor
    QDockWidget *MessagePanelSPX = nullptr; // not built yet
    QLabel *MessagesPanel = nullptr;
    QLabel *DocLocationStatusBarLabel = nullptr;
    QLabel *EditorStatusBarInsOvrLabel = nullptr;
    QLabel *DocModifiedStatusBarLabel = nullptr;
    vandrel::mainwindow::ElidedLabel *StatusTextStatusBarLabel = nullptr;

    vandrel::mainwindow::SteadyClock clock_;
    vandrel::mainwindow::QtTimerFactory timerFactory_;
    vandrel::mainwindow::StatusLine statusLine_;
    vandrel::mainwindow::IdleScheduler scheduler_;
    vandrel::mainwindow::IdleDriver idleDriver_;
    vandrel::startup::CommandActions actions_;
    std::unique_ptr<vandrel::mainwindow::CommandSet> commands_;
    QIcon changedDocumentIcon_;
    // Null until the results window is built (results()).
    vandrel::mainwindow::ResultsWindow *ResultsPageControl = nullptr;
    // What documents fill; it builds the window when there is something to show.
    std::unique_ptr<vandrel::mainwindow::DeferredResultsList> resultsList_;
    // The results window's saved layout, kept for the window until it is built.
    QByteArray resultsLayout_;
    vandrel::mainwindow::ResultsWindow &buildResultsWindow();
    void restoreResultsLayout(); // TZNTQEFormLayout.cpp
    // The message window's close button clears its option, and the check
    // marks of the menus under root follow the settings when they open
    // (TZNTQEFormToggles.cpp).
    void watchMessageWindowClose();
    void syncCheckMarksOnOpen(QWidget *root);
    vandrel::mainwindow::TimerFactory *messageTimers_ = nullptr;
    std::unique_ptr<vandrel::mainwindow::MessageJumpGuard> messageTimer_;
    std::vector<vandrel::mainwindow::FileValidation> fileValidations_;
    std::u16string CaptionText;
    vandrel::mainwindow::EditingCommands *editing_ = nullptr; // owned by the window as its child
    void installEditingCommands();
    void installOptionsDialog();
    vandrel::mainwindow::InsertionCommands *insertion_ = nullptr; // owned by the window as its child
    void installInsertionCommands();

    // Documents in tabs.
    void buildEditorViews();
    void setUpTabStrips();
    // The strips' records go with the window; the documents stay listed.
    void releaseTabStrips();
    void installDocumentCommands();
    int selectTabWork(DocumentTabStrip *strip, fileinfoclass *document, uint32_t *outFlags, uint32_t flags);
    int openIntoStrip(AddNewFileTabParmClass &parms, DocumentTabStrip *strip, const StrStoreW &name);
    bool askToOpenUnknownType(AddNewFileTabParmClass &parms, const StrStoreW &name);
    void watchDocument(fileinfoclass *document);
    DocumentTabStrip *stripOfView(const EditView *view) const;
    std::unique_ptr<vandrel::SciTextSource> viewSources_[2]; // what the views' lexers read
    int selectDepth_ = 0;
    std::pair<int, int> placeBeforeLoad_{0, 0}; // top line, caret
    int statusStateShown_ = 0; // 0x1 "READ ONLY", 0x2 "CHANGED", 0x4 "UNCHANGED"
    bool tabChangeGuard_ = false;
    bool terminating_ = false;
    enum class ChangedAnswer { Reload, Keep, ReloadAll, ReloadAllNoPrompts, Cancel };
    // Takes the disk state of every document changed on disk as it is (the
    // setting says to ignore such changes).
    void acceptChangesOnDisk();
    ChangedAnswer askChangedOnDisk(const fileinfoclass *document, bool offerAll, bool offerNoPrompts,
                                   bool offerCancel);
    QString askSaveFileName(const QString &title, const QString &start);
    bool askSaveEncodingName(const QString &caption, const QString &title, const QString &start, QString &name,
                             int &codePage, bool &preamble);
    int saveAsName(fileinfoclass *document, uint32_t flags, const char16_t *folder, std::u16string &name);
    DocumentTabStrip *stripOfDocument(const fileinfoclass *document) const;
    void installSaveCommands();
    void installRecentMenus();
    QString outsideEditorPath_; // kept for the run once found
    void installViewCommands();
    void setUpEditorViews();
    void setUpEditorViewsLook();
    void applyEditorViewSettings();
    void installPeripheralCommands();
    std::shared_ptr<vandrel::mainwindow::EditorPrinter> Printer; // deleted where it was made
    void LoadSearchHistory();
    documents::OpenDocumentListStore openDocumentList_;
    bool searchHistoryLoaded_ = false;
    std::vector<const fileinfoclass *> saveAllTried_; // during SaveALLFiles
    bool constructed_ = false;
    // Whether the clipboard holds text; forgotten when the clipboard changes.
    mutable std::optional<bool> clipboardHasText_;
    // Dynamic help: the Dynamic Help item of the menu bar (once, at start),
    // the timer paused while the exit sequence runs and deleted in it.
    vandrel::mainwindow::DynamicHelpState dynamicHelp_;
    bool dynamicHelpWasRunning_ = false;
    void AddDynamicHelpItem();
    void PauseDynamicHelp(bool pause);
    void DeleteDynamicHelpTimer();
    // The syntax schemes the blank documents of the start left for later,
    // each loaded on a thread of its own and given to its document when
    // done (the window's destruction waits for a load still running).
    struct SchemeLoad {
        unsigned serial;
        fileinfoclass *document;
        QString syntax;
        std::future<std::unique_ptr<vandrel::schemes::TLMDEditParser>> parser;
    };
    std::vector<SchemeLoad> schemeLoads_;
    unsigned schemeLoadSerial_ = 0;
    // The splash, hidden at the end of the start and freed on the second
    // idle pass, after the keys typed meanwhile (LoadEngineConfigOnIdle).
    std::unique_ptr<TSplashForm> hiddenSplash_;
    void startPendingSchemeLoads();
    void finishSchemeLoad(unsigned serial);
};

extern TZNTQEForm *ZNTQEForm;
