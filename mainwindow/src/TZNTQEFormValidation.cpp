// The main window's validation commands and the results window: Validate,
// Validate All with its summary, next and previous message, going to a
// message, the results list's selection, sorting, pop-up menu, clearing,
// refreshing and copying, and the message-count status line.
#include "mainwindow/TZNTQEForm.h"

#include "MessageViewPopup.h"
#include "mainwindow/Caption.h"
#include "mainwindow/CommandTable.h"
#include "mainwindow/DeferredResultsList.h"
#include "mainwindow/EditorViewSettings.h"
#include "mainwindow/ResultsWindow.h"
#include "mainwindow/TabRules.h"
#include "mainwindow/ViewHelpers.h"

#include "core/MessageSink.h"
#include "core/QVTDInfo.h"
#include "core/TaskBoxModel.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "documents/DocumentHost.h"
#include "documents/DocumentMessages.h"
#include "documents/FileInfoEngineDocument.h"
#include "documents/fileinfoclass.h"
#include "engine/EngineBinding.h"
#include "engine/EngineHost.h"
#include "engine/EngineJobs.h"
#include "foundation/Exception.h"
#include "platform/EditDocument.h"
#include "platform/EditView.h"
#include "platform/EditViewEditing.h"

#include <QAction>
#include <QDockWidget>
#include <QPlainTextEdit>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace vandrel::mainwindow;

namespace {

// Sends documents to the engine for validation and shows, sorts, walks and exports the messages
// that come back. A command reaches ValidateIt, which wraps the document in a
// FileInfoEngineDocument, validates it and has the document refill its list. Selecting a row leads
// through ResultsListViewSelectItem, GoToMessage and FlashMessageLine to the document's
// goToMessage. The engine and the documents call back through the hooks that initValidation sets
// and finishValidation clears; those free functions find the window through ZNTQEForm.
// initValidation has to run first, since it creates the deferred list from which the results
// window is built on demand.
interfaceclass &iface()
{
    return *prgptr->iface;
}

volatileclass &vol()
{
    return *prgptr->vol;
}

// The tests run from the outside in, so a null at one level ends the chain before the next is
// read. iface() and vol() make no such test and need a program object that is set up.
bool isReady()
{
    return prgptr && prgptr->vol && prgptr->vol->ready && !prgptr->vol->exiting;
}

fileinfoclass *currentDocument()
{
    return ZNTQEForm ? ZNTQEForm->getCurrentFileInfo() : nullptr;
}

int openDocumentCount()
{
    return prgptr && prgptr->vol && prgptr->vol->filearray ? static_cast<int>(prgptr->vol->filearray->count) : 0;
}

// A negative handle means that the document has no result; 0 is a valid handle.
bool hasResult(const fileinfoclass *document)
{
    return document && document->resultHandle >= 0;
}

// A count of the document's result (6000 errors, 6001 warnings, 6007
// messages, 6008 comments).
int resultCount(const fileinfoclass &document, int id)
{
    const int value = fileinfoclass::resultReader()->resultInteger(document.resultHandle, id);
    // A negative answer from the reader, such as -1, counts as 0, so that it cannot lower a total
    // or show up in the status line.
    return value < 0 ? 0 : value;
}

// Reload All with many documents sends the engine a hint.
bool reloadAllRunning()
{
    return ZNTQEForm && ZNTQEForm->ReloadingAll;
}

void setEngineStatus(const char16_t *text, int flags)
{
    if (ZNTQEForm && text)
        ZNTQEForm->SetStatusMessage(text, flags);
}

void *engineOwnerWindow()
{
    // The cast to QWidget comes before the conversion to void*. A void* may only be turned back
    // into the type it was made from, and with several base classes the addresses can differ.
    return static_cast<QWidget *>(ZNTQEForm);
}

void *focusWindow()
{
    return QApplication::activeWindow();
}

bool mainWindowActive()
{
    return ZNTQEForm && QApplication::activeWindow() == ZNTQEForm;
}

int engineMessageBox(const char16_t *text, const char16_t *caption, int icon, const char16_t *instruction,
                     QVTDInfo *info)
{
    if (!ZNTQEForm)
        return 0;
    // Null texts become empty strings before the call. Icon 1 gives an error box, and any other
    // value an information box.
    return ZNTQEForm->ShowMessageBox(text ? text : u"", caption ? caption : u"", info,
                                     instruction ? instruction : u"",
                                     icon == 1 ? MessageBoxError : MessageBoxInformation);
}

void refreshCountStatus()
{
    if (ZNTQEForm)
        ZNTQEForm->UpdateMessageCountStatus();
}

int countStatusForDocuments()
{
    return ZNTQEForm ? ZNTQEForm->UpdateMessageCountStatus() : 0;
}

void nextMessageForDocuments(int flags)
{
    if (ZNTQEForm)
        ZNTQEForm->GoToNextMessage(nullptr, flags);
}

void goToSelectedForDocuments(int flags)
{
    if (ZNTQEForm)
        ZNTQEForm->GoToMessage(nullptr, flags);
}

void fileValidatedForWindow(const char16_t *path, int resultHandle)
{
    if (ZNTQEForm)
        ZNTQEForm->noteFileValidation(path, resultHandle);
}

// A message of a file's result as one line, as the clipboard export writes
// a message: "Error in line 3 at character 5: text".
std::u16string fileMessageLine(const EngineMessage &message)
{
    // The engine's message is copied into a temporary msginfoclass so that the formatter of the
    // documents' messages can write it too, and both read alike.
    msginfoclass shown;
    shown.typeLabel = std::u16string(message.typeName.view());
    shown.line = message.line;
    shown.character = message.character;
    shown.text = std::u16string(message.text.view());
    std::u16string line = documents::formatMessageLine(&shown, -1);
    // The line goes into a list of lines, so one closing line break is taken off. The empty test
    // keeps back() from being called on an empty string.
    if (!line.empty() && line.back() == u'\n')
        line.pop_back();
    return line;
}

// Puts the caret of the active editor on a message: the flagged range is
// scrolled into view, then selected or the caret stays at its start.
void showMessagePosition(fileinfoclass *document, int position, int end, bool select)
{
    EditView *view = ZNTQEForm ? ZNTQEForm->ActiveEditView : nullptr;
    if (!view)
        return;
    view->setCaretPosition(view->caretPosition()); // no selection
    // From here on the position must belong to the text on screen. If the active view shows
    // another document, or the position is negative, dropping the selection is all that happens.
    if (position < 0 || !document || view->editDocument() != document->document)
        return;
    MoveCaretToOffset(view, position, kMoveFlash | kMoveCancelSelection);
    view->ensureCursorVisible();
    if (end > position) {
        // Without wrapping, a long line may have to scroll sideways. Going to the end first and
        // then back to the start brings in as much of the range as fits, and the start wins when
        // not all of it does.
        if (view->wrapMode() == QsciScintilla::WrapNone) {
            view->setCaretPosition(end);
            view->ensureCursorVisible();
            view->setCaretPosition(position);
            view->ensureCursorVisible();
        }
        // Selecting comes last, since the caret moves above would drop the selection again.
        // Without select the caret stays at position.
        if (select)
            view->selectRange(position, end);
    }
    // All of the message's line in sight, not just the caret's row of it.
    editview::showCaretLineWhole(*view);
    view->viewport()->update();
}

} // namespace

void TZNTQEForm::initValidation()
{
    // The results window is built on its first need: a document with
    // something to list, the results panel shown, or a command of the window.
    resultsList_ = std::make_unique<DeferredResultsList>(
        [this]() -> ResultsSink & { return buildResultsWindow(); },
        [this] { MessagesPanel->setText(QString::fromUtf16(notValidatedText(1))); });
    // The results panel's own pop-up, on the text it shows before a
    // validation (the list and the message window have theirs).
    auto *panelPopup = new QMenu(MessagesPanel);
    panelPopup->setObjectName(QStringLiteral("ResultsPopup"));
    commands_->buildPopup(panelPopup, nullptr);
    MessagesPanel->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(MessagesPanel, &QWidget::customContextMenuRequested, panelPopup,
            [this, panelPopup](const QPoint &at) { panelPopup->popup(MessagesPanel->mapToGlobal(at)); });

    // From here on documents and the engine can call into the window. Each hook set below has its
    // counterpart in finishValidation; a new one must be cleared there as well.
    DocumentHost::resultsList = resultsList_.get();
    DocumentHost::showMessagePosition = &showMessagePosition;
    DocumentHost::updateMessageCountStatus = &countStatusForDocuments;
    DocumentHost::goToNextMessage = &nextMessageForDocuments;
    DocumentHost::goToSelectedMessage = &goToSelectedForDocuments;
    DocumentHost::resultsWindowShown = [] { return ZNTQEForm && ZNTQEForm->ResultsPanel && !ZNTQEForm->ResultsPanel->isHidden(); };
    // This window has one editor page and no preview pages: the editors are
    // always the page shown.
    DocumentHost::editorsPageShown = [] { return ZNTQEForm != nullptr; };
    EngineHost::setStatusText = &setEngineStatus;
    EngineHost::applicationWindow = &engineOwnerWindow;
    EngineHost::activeWindow = &focusWindow;
    EngineHost::mainWindowIsActive = &mainWindowActive;
    EngineHost::mainWindowMessageBox = &engineMessageBox;
    EngineHost::refreshMessageCountStatus = &refreshCountStatus;
    EngineHost::fileValidated = &fileValidatedForWindow;
}

ResultsWindow &TZNTQEForm::results()
{
    // Asking the deferred list for its sink runs buildResultsWindow, which sets
    // ResultsPageControl. Code that must not cause the window to be built tests the pointer
    // instead, as getSelectedResultMessage does.
    if (!ResultsPageControl)
        resultsList_->list();
    return *ResultsPageControl;
}

// Called by the deferred list when something first needs the window. It creates the window,
// connects its callbacks and menu items to the form's handlers, and then applies the settings that
// were made before it existed.
ResultsWindow &TZNTQEForm::buildResultsWindow()
{
    ResultsPageControl = new ResultsWindow(MessagesPanel, ResultsPanel);
    ResultsPanel->layout()->addWidget(ResultsPageControl);
    // Set early, because watchMessageWindowClose and the setVisible call below both use this
    // member.
    MessagePanelSPX = ResultsPageControl->MessagePanelSPX;
    ResultsWindow *results = ResultsPageControl;
    results->onSelectItem = [this](msginfoclass *message) {
        // The list view is passed as the sender on purpose: ResultsListViewSelectItem compares the
        // sender with it to choose its flags.
        ResultsListViewSelectItem(ResultsPageControl->ResultsListView, message, true);
    };
    results->onActivate = [this](int how) { activateResultsItem(ResultsPageControl->ResultsListView, how); };
    results->onColumnClick = [this](int column) { ResultsListViewColumnClick(column); };
    results->onPanelClick = [this] { ToolsValidateClick(MessagesPanel); };
    results->onListEnter = [this] { ResultsListViewEnter(ResultsPageControl->ResultsListView); };
    results->onCopySelected = [this] { ResultsPopupCopySelectedToClipboardInTextClick(ResultsPageControl); };
    results->onSheetChange = [this] { ResultsPageControlChange(ResultsPageControl->ResultsPageControl); };
    results->onPopup = [this](QMenu *menu) { ResultsPopupMenuPopup(menu); };
    // The handlers take the sender as an argument, so the lambda keeps the action and passes it on
    // when it is triggered.
    auto bind = [this](QAction *action, void (TZNTQEForm::*handler)(QObject *)) {
        connect(action, &QAction::triggered, this, [this, action, handler] { (this->*handler)(action); });
    };
    bind(results->ResultsPopupValidate, &TZNTQEForm::ToolsValidateClick);
    bind(results->ResultsPopupClear, &TZNTQEForm::ResultsListClearClick);
    bind(results->ResultsPopupRefresh, &TZNTQEForm::ResultsListRefreshClick);
    bind(results->ResultsPopupCopyToClipboardInText, &TZNTQEForm::ResultsPopupCopyToClipboardClick);
    bind(results->ResultsPopupCopySelectedToClipboardInText,
         &TZNTQEForm::ResultsPopupCopySelectedToClipboardInTextClick);
    bind(results->ResultsPopupQuickHelp, &TZNTQEForm::ResultsPopupQuickHelpClick);
    // The Options submenu holds commands of the window (its toggles).
    commands_->buildPopup(results->ResultsPopupMenu, results->ResultsPopupQuickHelp);
    installMessageViewPopup(*this, results->LMDResultsMessageEdit);
    watchMessageWindowClose();
    // The search for menus reaches those that exist at the time of the call, so the menus of a
    // window built later need a call of their own.
    syncCheckMarksOnOpen(results);
    // What the window would have been given had it been there from the
    // start: its fonts and colours, its saved layout, its message window.
    results->setFont(resultsWindowFont());
    ApplyEditorColors(results->LMDResultsMessageEdit, 0x4);
    restoreResultsLayout();
    // Bit 0x20 is the one that closing the message window clears, so a window closed earlier stays
    // hidden when it is built again.
    MessagePanelSPX->setVisible(iface().Flags3 & 0x20);
    return *results;
}

void TZNTQEForm::finishValidation()
{
    // Documents that outlive the window let go of its list.
    if (prgptr && prgptr->vol && prgptr->vol->filearray) {
        PointerArrayManagerT<fileinfoclass> &documents = *prgptr->vol->filearray;
        // Earlier and later versions of a document (kept for undoing a
        // major change) hold the list too.
        const auto detach = [this](fileinfoclass *version) {
            // A version that points to some other list keeps it.
            if (version->resultsList == resultsList_.get())
                version->resultsList = nullptr;
        };
        // The loop runs over the extent and not the count, as slots in between may be empty; those
        // are skipped.
        for (uint32_t i = 0; i < documents.extent(); ++i) {
            fileinfoclass *document = documents.at(i);
            if (!document)
                continue;
            detach(document);
            // The two chains are followed separately from the document in the array, one backwards
            // and one forwards, so each linked version is reached wherever the document stands
            // between them.
            for (fileinfoclass *v = document->previousVersion; v; v = v->previousVersion)
                detach(v);
            for (fileinfoclass *v = document->nextVersion; v; v = v->nextVersion)
                detach(v);
        }
    }
    // The hook is cleared only while it still points to this window's list, so a list set by
    // someone else stays.
    if (DocumentHost::resultsList == resultsList_.get())
        DocumentHost::resultsList = nullptr;
    DocumentHost::showMessagePosition = nullptr;
    DocumentHost::updateMessageCountStatus = nullptr;
    DocumentHost::goToNextMessage = nullptr;
    DocumentHost::goToSelectedMessage = nullptr;
    DocumentHost::resultsWindowShown = nullptr;
    DocumentHost::editorsPageShown = nullptr;
    EngineHost::setStatusText = nullptr;
    EngineHost::applicationWindow = nullptr;
    EngineHost::activeWindow = nullptr;
    EngineHost::mainWindowIsActive = nullptr;
    EngineHost::mainWindowMessageBox = nullptr;
    EngineHost::refreshMessageCountStatus = nullptr;
    EngineHost::fileValidated = nullptr;
    messageTimer_.reset();
}

void TZNTQEForm::useMessageTimers(TimerFactory &timers)
{
    // The address is kept, so the factory must live as long as the form uses it. Dropping the
    // guard makes FlashMessageLine build a new one with this factory at the next jump.
    messageTimers_ = &timers;
    messageTimer_.reset();
}

void TZNTQEForm::focusEditor()
{
    if (ActiveEditView && ActiveEditView->isVisible())
        ActiveEditView->setFocus(Qt::OtherFocusReason);
}

// ---- validation ----

int TZNTQEForm::ValidateIt(QObject *sender, fileinfoclass *document, int flags, int mode)
{
    // The results are -2 while closing, 1 when the current document is missing or blank, and
    // otherwise 0, also when the engine reports a failure. A caller cannot tell from 0 that the
    // validation succeeded.
    if (shuttingDown() || QCoreApplication::closingDown())
        return -2;
    int jobFlags = validationJobFlags(flags, reloadAllRunning(), openDocumentCount());
    if (flags & ValidateItFlag::Current) {
        fileinfoclass *current = currentDocument();
        if (!current || isDocumentBlank(current->document)) {
            // The number of open documents decides whether the box offers to open a file or just
            // informs.
            const BlankDocumentBox box = blankDocumentBox(openDocumentCount());
            if (box.offerOpen) {
                const int answer = ShowMessageBox(box.text, box.caption, nullptr, box.instruction,
                                                  MessageBoxQuestion | MessageBoxNoEcho);
                if (answer == vandrel::taskbox::Yes)
                    FileOpenClick(nullptr);
            } else {
                ShowMessageBox(box.text, box.caption, nullptr, box.instruction, MessageBoxInformation);
            }
            return 1;
        }
        // For this file type the scheme is assigned before the job is made, so that the job works
        // on a document that already has it.
        if (current->fileType == 7)
            current->assignScheme();
        SetMessagesPanelText(nullptr, 1);
        FileInfoEngineDocument job(current);
        if (ValidateDocument(&job, mode, jobFlags) < 0) {
            // 3 is 0x1 | 0x2: the results panel, with the problem text in place of
            // "Validating...". The method returns before the refresh, so that this text is not
            // replaced.
            SetMessagesPanelText(nullptr, 3);
            return 0;
        }
        // The first validation with the panel switched off turns its setting on and shows it; with
        // the bit set already, the panel is left as it is.
        if (!(iface().Flags40 & 0x400)) {
            iface().Flags40 |= 0x400;
            ShowResultsPanel(1, 0);
        }
        RefreshDocumentResults(current, 4, flags & ValidateItFlag::KeepListFocus);
        return 0;
    }
    if (flags & ValidateItFlag::Given) {
        if (!document)
            throw Exception(u"TZNTQEForm::ValidateIt(): ficptr is NULL");
        // The current document takes the path above, so that the panel text, the blank test and
        // the list refresh apply to it too. KeepListFocus is carried over as 0x41 in place of 0x1,
        // while the mode passed in gives way to -1. Direct skips this detour.
        if (document == currentDocument() && !(flags & ValidateItFlag::Direct))
            return ValidateIt(sender, nullptr, (flags & ValidateItFlag::KeepListFocus) ? 0x41 : 0x1, -1);
        FileInfoEngineDocument job(document);
        // The outcome is not looked at and no list is refreshed here; the result stays with the
        // document.
        ValidateDocument(&job, mode, jobFlags | 0x8);
    }
    return 0;
}

void TZNTQEForm::ValidateAllDocuments(QObject *sender, int /*flags*/)
{
    if (shuttingDown() || !prgptr->vol->filearray)
        return;
    // Read once before the loop, so counting and reporting follow the same setting for the whole
    // run.
    const bool summary = iface().Flags4 & 0x800000;
    ValidateAllTally tally;
    fileinfoclass *original = currentDocument();
    PointerArrayManagerT<fileinfoclass> &documents = *vol().filearray;
    for (uint32_t i = 0; i < documents.extent(); ++i) {
        fileinfoclass *document = documents.at(i);
        if (!document)
            continue;
        if (!document->canValidate()) {
            // Documents that cannot be validated are counted apart, and they are neither checked
            // on disk nor selected.
            ++tally.cannotValidate;
            continue;
        }
        // Selecting the tab of a document changed on disk offers its reload.
        if (document->checkChangedOnDisk(0) == 1)
            selectTab(nullptr, document, nullptr, 0);
        // Painted at once, since the loop does not return to the event loop between documents.
        repaint();
        // Compared after the possible tab change above, which can make this document the current
        // one. The current document goes through ValidateIt and gets its list refreshed; the
        // others go straight to the engine.
        if (document == currentDocument()) {
            ValidateIt(sender, nullptr, ValidateItFlag::Current | ValidateItFlag::PartOfValidateAll, -1);
        } else {
            FileInfoEngineDocument job(document);
            ValidateDocument(&job, -1, 0x28);
        }
        // A document without a result adds nothing. One with 2 errors and 1 warning calls
        // addValidated(2, 1).
        if (summary && hasResult(document))
            tally.addValidated(resultCount(*document, ENGINE_RESULT_INT_ERRORS),
                               resultCount(*document, ENGINE_RESULT_INT_WARNINGS));
    }
    // The tab changes on only if the loop has moved away from the document the run began with.
    if (original && original != currentDocument())
        selectTab(nullptr, original, nullptr, 0);
    // The engine's entry point is a function pointer and may be null, so it is tested before the
    // call.
    if (pfnZNTSetInteger3)
        pfnZNTSetInteger3(ENGINE_GLOBAL_INT_VALIDATE_ALL_DONE, 1);
    UpdateMessageCountStatus();
    if (!summary)
        return;
    const std::u16string text = validateAllSummaryText(tally);
    QVTDInfo info(this);
    info.setVerifyText(u"Show these results");
    info.displayFlags |= vandrel::taskbox::VerifyChecked;
    ShowMessageBox(text, u"Vandrel: Validate All Results", &info, u"The 'validate all' results are...",
                   MessageBoxInformation | MessageBoxNoEcho);
    // Taking the tick away clears the bit that summary was read from, so the next run ends without
    // this box.
    if (!(info.result & 0x1))
        iface().Flags4 &= ~0x800000u;
}

void TZNTQEForm::ToolsValidateClick(QObject *sender)
{
    if (isReady())
        ValidateIt(sender, nullptr, ValidateItFlag::Current, -1);
}

void TZNTQEForm::ToolsValidateAllClick(QObject *sender)
{
    ValidateAllDocuments(sender, 0);
}

void TZNTQEForm::ValidateWithMode(QObject *sender)
{
    const auto *item = qobject_cast<QAction *>(sender);
    // The mode travels as the data of the menu item. A sender that is not a QAction does nothing,
    // and data that is not a number gives 0.
    if (isReady() && item)
        ValidateIt(sender, nullptr, ValidateItFlag::Current, item->data().toInt());
}

void TZNTQEForm::RevalidateLastDocument1Click(QObject *sender)
{
    if (!isReady())
        return;
    // Emptied first, so that the box lists the files of this run alone. Files the engine reports
    // meanwhile arrive through the fileValidated hook in noteFileValidation.
    forgetFileValidations();
    RevalidateLastDocument();
    // The drop window's own menu item: the box belongs to that window.
    auto *owner = qobject_cast<QWidget *>(sender ? sender->parent() : nullptr);
    // The sender's parent owns the box only if it is a top-level window other than this one; in
    // other cases, a null sender among them, the main window does.
    showFileValidations(owner && owner->isWindow() && owner != this ? owner : this);
}

void TZNTQEForm::noteFileValidation(const char16_t *path, int resultHandle)
{
    const EngineResultCounts counts = readResultCounts(resultHandle);
    FileValidation file;
    file.name = fileNameOf(path ? std::u16string(path) : std::u16string());
    // Negative counts are raised to 0 before they become text.
    file.counts = messageCountText(std::max(0, counts.errors), std::max(0, counts.warnings),
                                   std::max(0, counts.messageKind), std::max(0, counts.comments));
    const std::vector<EngineMessage> messages = readEngineMessages(resultHandle);
    for (const EngineMessage &message : messages) {
        // Lines are kept up to kFileValidationLines, and the rest are just counted: three messages
        // over the limit leave more at 3.
        if (int(file.lines.size()) < kFileValidationLines)
            file.lines.push_back(fileMessageLine(message));
        else
            ++file.more;
    }
    fileValidations_.push_back(std::move(file));
}

void TZNTQEForm::showFileValidations(QWidget *owner)
{
    if (fileValidations_.empty())
        return;
    const std::u16string text = fileValidationsText(fileValidations_);
    const std::u16string details = fileValidationsDetails(fileValidations_);
    // Both texts are finished by now, so the list can be emptied before the box waits for the
    // user; a file noted in the meantime starts a new list.
    fileValidations_.clear();
    QVTDInfo info(owner);
    info.setExpandedText(details.c_str(), 0);
    vandrel::showTaskMessage(owner, text.c_str(), u"Vandrel: Validation Results", vandrel::taskbox::StyleInformation,
                             u"Validation results.", &info);
}

void TZNTQEForm::SetMessagesPanelText(QLabel *panel, int flags)
{
    // Bit 0x1 replaces whatever panel was passed, which is why callers can give null with it. Bit
    // 0x2 selects the problem text.
    if (flags & 0x1)
        panel = MessagesPanel;
    if (!panel)
        return;
    panel->setText(flags & 0x2 ? QStringLiteral("A problem occurred.") : QStringLiteral("Validating..."));
    // setText alone would wait for the event loop, and ValidateIt goes on to the engine without
    // returning there.
    panel->repaint();
}

void TZNTQEForm::RefreshDocumentResults(fileinfoclass *document, int flags, int jumpFlags)
{
    // The documents' rule, through the hooks above (results window shown,
    // editors page shown, next message).
    if (!shuttingDown())
        fileinfoclass::refreshDocumentResults(document, static_cast<unsigned>(flags),
                                              static_cast<unsigned>(jumpFlags));
}

void TZNTQEForm::refreshResultsIfLinesChanged()
{
    // Edits that added or removed lines moved the messages' markers: the
    // list shows the lines they stand on now.
    fileinfoclass *document = currentDocument();
    // Only the number of lines is compared, so an edit within a line does not refresh the list.
    // The page test keeps the refresh to the time when the messages page is active.
    if (!document || !document->document || !resultsList_->messagesPageActive() ||
        document->document->lineCount() == document->resultsLineCount)
        return;
    // The new count is stored before the refresh, so a further call finds the two equal and stops.
    document->resultsLineCount = document->document->lineCount();
    ResultsListRefreshClick(nullptr);
}

int TZNTQEForm::UpdateMessageCountStatus()
{
    // Returns 3 while closing, 1 when there is no result and the status line was cleared, and 0
    // when counts were shown.
    if (shuttingDown() || QCoreApplication::closingDown())
        return 3;
    fileinfoclass *document = currentDocument();
    if (!hasResult(document)) {
        SetStatusMessage(u"", StatusClear);
        return 1;
    }
    const std::u16string text = messageCountText(
        resultCount(*document, ENGINE_RESULT_INT_ERRORS), resultCount(*document, ENGINE_RESULT_INT_WARNINGS),
        resultCount(*document, ENGINE_RESULT_INT_MESSAGE_KIND), resultCount(*document, ENGINE_RESULT_INT_COMMENTS));
    SetStatusMessage(text, StatusSuccess);
    return 0;
}

// ---- going to messages ----

void TZNTQEForm::GoToNextMessage(QObject *sender, int flags)
{
    fileinfoclass *document = currentDocument();
    if (!document)
        return;
    if (!hasResult(document)) {
        // Without a result the command validates and does not move. Bit 0x40, which keeps the
        // focus out of the editor below, is handed on as 0x41.
        ValidateIt(sender, nullptr, (flags & 0x40) ? 0x41 : 0x1, -1);
        return;
    }
    ResultsWindow &results = this->results();
    if (!results.mainSheetShown())
        results.showMainSheet();
    // No rows and no next row are told apart: an empty list gets a status message, while a
    // negative row further down ends quietly.
    if (results.rowCount() == 0) {
        SetStatusMessage(u"There are no messages available.", 0);
        return;
    }
    const int row = nextMessageRow(results.rowTypes(), results.selectedRow(), flags & 0x2);
    if (row < 0)
        return;
    results.selectRow(row);
    if (!(flags & 0x40))
        focusEditor();
}

void TZNTQEForm::ViewNextMessageClick(QObject *sender)
{
    if (isReady())
        GoToNextMessage(sender, 1);
}

void TZNTQEForm::ViewPreviousMessageClick(QObject *sender)
{
    if (!isReady())
        return;
    fileinfoclass *document = currentDocument();
    if (!document)
        return;
    if (!hasResult(document)) {
        ToolsValidateClick(sender);
        return;
    }
    ResultsWindow &results = this->results();
    if (!results.mainSheetShown())
        results.showMainSheet();
    const int row = previousMessageRow(results.rowCount(), results.selectedRow());
    // One test covers both cases here: an empty list and a missing previous row give the same
    // message.
    if (row < 0) {
        SetStatusMessage(u"There are no messages available.", 0);
        return;
    }
    results.selectRow(row);
    focusEditor();
}

msginfoclass *TZNTQEForm::getSelectedResultMessage() const
{
    // The pointer is tested directly, because calling results() would build the window just to
    // learn that nothing is selected.
    if (!ResultsPageControl || !ResultsPageControl->mainSheetShown())
        return nullptr;
    return ResultsPageControl->selectedMessage();
}

void TZNTQEForm::GoToMessage(msginfoclass *message, int flags)
{
    // 0x12 is 0x10 | 0x2, and either bit lets a null message stand for the selected one. A message
    // that was passed in is used as it is. Bit 0x8 becomes noCaret.
    if (!message && (flags & 0x12))
        message = getSelectedResultMessage();
    FlashMessageLine(currentDocument(), message, flags & 0x8);
}

void TZNTQEForm::FlashMessageLine(fileinfoclass *document, msginfoclass *message, bool noCaret)
{
    if (!document)
        return;
    // The guard is made at the first jump, with the factory from useMessageTimers if one was given
    // and otherwise the form's own.
    if (!messageTimer_)
        messageTimer_ = std::make_unique<MessageJumpGuard>(messageTimers_ ? *messageTimers_ : timerFactory_);
    // The guard may turn a jump down, and then the editor is left as it is.
    if (!messageTimer_->admit(message))
        return;
    document->goToMessage(message, noCaret ? 0x1 : 0);
}

void TZNTQEForm::ResultsListViewSelectItem(QObject *sender, msginfoclass *message, bool selected)
{
    if (!selected || shuttingDown() || QCoreApplication::closingDown())
        return;
    // No sender gives 8, which sets noCaret; the results list gives 2, which allows the selected
    // message to fill in for null; any other sender gives 0.
    int flags = 0;
    if (!sender)
        flags = 8;
    else if (ResultsPageControl && sender == ResultsPageControl->ResultsListView)
        flags = 2;
    GoToMessage(message, flags);
}

void TZNTQEForm::activateResultsItem(QObject *view, int how)
{
    if (shuttingDown() || !isReady() || !view)
        return;
    // The message trees of other editions are not part of this window.
    if (how == 2 || (how == 1 && (iface().Flags2V45 & 0x200)))
        focusEditor();
}

void TZNTQEForm::ResultsListViewColumnClick(int column)
{
    if (fileinfoclass *document = currentDocument())
        document->sortMessageList(resultsList_.get(), column, 0x1);
}

void TZNTQEForm::ResultsListViewEnter(QObject *)
{
    results().clearSelection();
}

void TZNTQEForm::ResultsPageControlChange(QObject *)
{
    // Sheet changes that occur while the main window is being built are ignored, before there is a
    // document to refresh or an editor to focus.
    if (vol().flags & RunFlag::MainWindowUnderConstruction)
        return;
    if (fileinfoclass *document = currentDocument())
        document->refreshResults(17);
    if (iface().Flags2V45 & 0x200)
        focusEditor();
}

void TZNTQEForm::ResultsListRefreshClick(QObject *)
{
    if (!isReady())
        return;
    RefreshDocumentResults(currentDocument(), 39, 0);
    focusEditor();
}

void TZNTQEForm::ResultsListClearClick(QObject *)
{
    if (fileinfoclass *document = currentDocument())
        document->clearResults(3);
    // Runs without a document as well, so the focus returns to the editor either way.
    focusEditor();
}

int TZNTQEForm::ExportResults(QObject *, int flags)
{
    fileinfoclass *document = currentDocument();
    if (!document)
        return -1;
    // Bit 0x2 wins if both are set. It moves the focus to the editor, while 0x8, the copy of the
    // selection, leaves the focus where it is so the selection can go on being used. Neither bit
    // still returns 0; -1 means no document.
    if (flags & 0x2) {
        document->exportMessages(1);
        focusEditor();
    } else if (flags & 0x8) {
        document->exportMessages(9);
    }
    return 0;
}

void TZNTQEForm::ResultsPopupCopyToClipboardClick(QObject *sender)
{
    ExportResults(sender, 2);
}

void TZNTQEForm::ResultsPopupCopySelectedToClipboardInTextClick(QObject *sender)
{
    ExportResults(sender, 8);
}

void TZNTQEForm::ResultsPopupQuickHelpClick(QObject *)
{
    // Does nothing while the engine's function pointer is null.
    if (pfnZNTDisplayMessage)
        pfnZNTDisplayMessage(static_cast<QWidget *>(this), 34000, 0);
}

void TZNTQEForm::ResultsPopupMenuPopup(QMenu *menu)
{
    ResultsWindow &results = this->results();
    fileinfoclass *document = currentDocument();
    // Validating needs text, whereas clearing and copying need a result. A document emptied after
    // its validation can therefore still be cleared and copied, but not validated.
    const bool notBlank = document && !isDocumentBlank(document->document);
    results.ResultsPopupValidate->setEnabled(notBlank);
    results.ResultsPopupValidateWithWizard->setEnabled(notBlank);
    results.ResultsPopupMessageOptions->setVisible(false);
    results.ResultsPopupMessageOptionsSeparatorItem->setVisible(false);
    removeLeadingSeparators(menu);
    results.ResultsPopupClear->setEnabled(hasResult(document));
    results.ResultsPopupCopyToClipboard->setEnabled(hasResult(document));
    results.ResultsPopupExportLinksAll->setEnabled(false);
    results.ResultsPopupExportLinksBad->setEnabled(false);
    removeLeadingSeparators(menu);
}
