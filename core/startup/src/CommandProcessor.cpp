/*
 * Turns queued text lines into window commands or documents to open. ProcessQueuedCommands takes
 * lines off the front of the queue under the command lock, splits off the first word and looks it
 * up in a table. A known command whose action is present goes to its case in runCommand; other
 * lines go to openDocuments, which separates web addresses from file names. The window is reached
 * through one shared set of callbacks, so with none installed "-Quit" and "-PAUSE" still work but
 * no document is opened.
 */
#include "startup/CommandProcessor.h"

#include "core/MessageSink.h"
#include "core/QVTDInfo.h"
#include "core/TaskBoxModel.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"

#include <QChar>
#include <mutex>

namespace vandrel::startup {

namespace {

// Borrowed, not owned. It is read again for each command, so a set installed during a run applies
// from the next command on.
const CommandActions *g_actions = nullptr;

struct CommandRow {
    const char16_t *word;
    Command command;
    unsigned prefix; // 0: the whole word; else this many leading units
};

// The first matching row wins. A non-zero prefix must equal the length of its word, because that
// many leading units are compared with the whole word: 5 for "-Quit", 8 for "-veofile". The
// "-CheckForUpdates" rows rely on whole-word comparison, otherwise the first would also catch
// "-CheckForUpdates2".
const CommandRow kCommands[] = {
    {u"-LinkCheckMessage", Command::LinkCheckMessage, 0},
    {u"-1", Command::Validator1, 0},
    {u"-2", Command::Validator2, 0},
    {u"-3", Command::Validator3, 0},
    {u"-4", Command::EditorOptions4, 0},
    {u"-6", Command::AddAssociations6, 0},
    {u"-BringToFront", Command::BringToFront, 0},
    {u"-x", Command::RemoveAssociations, 0},
    {u"-Quit", Command::Quit, 5},
    {u"-IFACETIPFLAGFULLSCREEN", Command::TipFullScreen, 0},
    {u"-IFACETIPFLAGINTEGRATEDBROWSER", Command::TipIntegratedBrowser, 0},
    {u"-IFACETIPFLAGPHPSYNTAXCHECK", Command::TipPhpSyntaxCheck, 0},
    {u"-PAUSE", Command::Pause, 0},
    {u"-ShowStartupTips", Command::ShowStartupTips, 0},
    {u"-CheckForUpdates", Command::CheckForUpdates, 0},
    {u"-CheckForUpdates2", Command::CheckForUpdates2, 0},
    {u"-CheckForUpdates3", Command::CheckForUpdates3, 0},
    {u"-CheckForFileTimeChange", Command::CheckForFileTimeChange, 0},
    {u"-EditorOptionsOpenFileTypesPage", Command::EditorOptionsFileTypesPage, 0},
    {u"-MaximizeWebBrowserPanelSPX", Command::MaximizeWebBrowserPanel, 0},
    {u"-veofile", Command::VeoFile, 8},
};

// Folds and compares one UTF-16 unit at a time, so texts of different length never match and
// characters outside the basic plane must be identical.
bool equalNoCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (QChar(a[i]).toCaseFolded() != QChar(b[i]).toCaseFolded())
            return false;
    return true;
}

// getFirstToken: 1 takes the token off the text, 2 lets a double-quoted
// part hold blanks, 4 removes the quotes.
constexpr int kTokenFlags = 1 | 2 | 4;

// An empty function is skipped, so callers need no check of their own.
template <typename F>
void call(const std::function<F> &action, auto &&...arguments)
{
    if (action)
        action(arguments...);
}

bool startsWithNoCase(const StrStoreW &text, std::u16string_view prefix)
{
    const std::u16string_view view = text.view();
    return view.size() >= prefix.size() && equalNoCase(view.substr(0, prefix.size()), prefix);
}

void askUpdateQuestion(const CommandActions &actions)
{
    QVTDInfo info;
    info.setFooterInfo(
        u"If you don't want to be asked this again, then you can disable the option to periodically ask to check "
        u"for a new version. This option is in the 'Startup' page at 'Options->Editor Options'.",
        0);
    const int answer = vandrel::showTaskMessage(
        actions.mainWindow,
        u"We recommend that you check for an update to Vandrel Lite v15.06. An Internet connection is "
        u"required.\n\nDo you want to check for an update (or new version) now? (Recommended)",
        u"Vandrel: Check For Updates?", 0x10024, u"Check for updates?", &info);
    // Any answer other than Yes counts as declining the reminder.
    if (answer == vandrel::taskbox::Yes)
        call(actions.startUpdateCheck, 0x60);
    else
        call(actions.declineUpdateReminder);
}

// Web addresses that were not opened because opening from the web is not
// there: one box for the line.
void reportWebAddresses(const CommandActions &actions, const std::u16string &addresses)
{
    const std::u16string content =
        u"Opening documents from the web is not available in this version of Vandrel Lite, so these addresses "
        u"were not opened:\n\n" + addresses;
    vandrel::showTaskMessage(actions.mainWindow, content.c_str(), u"Vandrel: Can't Open From the Web", 0x10040,
                             u"Web addresses can't be opened yet.", nullptr);
}

// The caller has already taken the first name off the line; the others are taken from rest here,
// which is used up on the way. The window is brought forward once, before the first document
// opens.
void openDocuments(const CommandActions &actions, StrStoreW first, StrStoreW &rest)
{
    first.trim();
    if (!first.isEmpty())
        call(actions.bringToFront);
    StrStoreW name = first;
    std::u16string notOpened;
    while (!name.isEmpty()) {
        // Converted before the other tests, so that a "file:" URL continues as a plain path into
        // the branch for files.
        if (startsWithNoCase(name, u"file:"))
            name.fileUrlToPath();
        if (startsWithNoCase(name, u"http:") || startsWithNoCase(name, u"https:")) {
            if (actions.openWebDocument) {
                actions.openWebDocument(name);
            } else {
                // Addresses are collected one per line and reported after the loop, so several of
                // them cause one box and do not hold up the files between them.
                if (!notOpened.empty())
                    notOpened.push_back(u'\n');
                notOpened.append(name.view());
            }
        } else {
            name.makeFullPath();
            call(actions.openDocument, name);
        }
        // The same variable receives the next token; an empty one ends the loop.
        name.getFirstToken(rest, kTokenFlags);
    }
    if (!notOpened.empty())
        reportWebAddresses(actions, notOpened);
}

// Runs one command; false when the command stops the run.
bool runCommand(Command command, StrStoreW &word, StrStoreW &rest)
{
    // Stands in when no actions are installed: its functions are all empty, so the cases below
    // need no null check.
    static const CommandActions none;
    const CommandActions &actions = g_actions ? *g_actions : none;
    volatileclass &vol = *prgptr->vol;
    switch (command) {
    case Command::LinkCheckMessage:
    case Command::Validator3:
    case Command::MaximizeWebBrowserPanel: // the panel is removed at construction
        break;
    case Command::Validator1:
        call(actions.bringToFront);
        call(actions.openValidatorOptions, 1);
        call(actions.restoreForeground);
        break;
    case Command::Validator2:
        call(actions.bringToFront);
        call(actions.restoreForeground);
        break;
    case Command::EditorOptions4:
        call(actions.bringToFront);
        call(actions.editorOptions);
        call(actions.restoreForeground);
        break;
    case Command::AddAssociations6:
        call(actions.addFileAssociations);
        break;
    case Command::BringToFront:
        call(actions.bringToFront);
        break;
    case Command::RemoveAssociations:
        call(actions.removeFileAssociations);
        call(actions.restoreSourceViewer);
        break;
    // Only sets flags and stops the run; lines behind this one stay in the queue.
    case Command::Quit:
        vol.flags |= RunFlag::QuitRequested | RunFlag::QuietStart;
        return false;
    case Command::TipFullScreen:
        call(actions.showHint, 0x20u, kFullScreenHint);
        break;
    case Command::TipIntegratedBrowser: {
        // Without a random source the draw is 0. The modes hint needs both a draw of 0 and bit
        // 0x40 in TipFlags; otherwise the docking hint is requested. With TipFlags 0x40, draw 0
        // gives the modes hint and draw 1 the docking hint; with 0x40 clear, the draw makes no
        // difference.
        const quint32 draw = actions.randomBelow ? actions.randomBelow(2) : 0;
        if ((prgptr->iface->TipFlags & 0x40) && draw == 0)
            call(actions.showHint, 0x40u, kBrowserModesHint);
        else
            call(actions.showHint, 0x100u, kBrowserDockHint);
        break;
    }
    case Command::TipPhpSyntaxCheck:
        if (prgptr->iface->TipFlags & 0x4000)
            call(actions.showHint, 0x4000u, kPhpSyntaxHint);
        break;
    // The "-PAUSE" line is already off the queue, so the next ProcessQueuedCommands call continues
    // with the line after it.
    case Command::Pause:
        return false;
    case Command::ShowStartupTips:
        call(actions.showStartupTips);
        break;
    case Command::CheckForUpdates:
        askUpdateQuestion(actions);
        // Cleared after either answer, once the question has been put.
        vol.flags &= ~RunFlag::UpdateCheckDue;
        break;
    case Command::CheckForUpdates2:
        call(actions.startUpdateCheck, 0x40);
        break;
    case Command::CheckForUpdates3:
        call(actions.startUpdateCheck, 0x43);
        break;
    case Command::CheckForFileTimeChange:
        call(actions.checkForFileTimeChange);
        break;
    case Command::EditorOptionsFileTypesPage:
        call(actions.showEditorOptionsFileTypes);
        break;
    // The token after the switch is taken off and discarded, and nothing else on the line is
    // opened.
    case Command::VeoFile: {
        vol.flags |= RunFlag::QuietStart;
        StrStoreW dropped;
        dropped.getFirstToken(rest, kTokenFlags);
        break;
    }
    case Command::OpenDocuments:
        openDocuments(actions, word, rest);
        break;
    }
    return true;
}

} // namespace

// Checks only the action a command cannot do without. Helpers such as restoreSourceViewer or
// bringToFront may be empty and are then skipped by call. Commands not listed count as available,
// among them OpenDocuments, which the processor falls back to.
bool commandAvailable(Command command, const CommandActions &actions)
{
    switch (command) {
    case Command::Validator1: return bool(actions.openValidatorOptions);
    case Command::EditorOptions4: return bool(actions.editorOptions);
    case Command::AddAssociations6: return bool(actions.addFileAssociations);
    case Command::RemoveAssociations: return bool(actions.removeFileAssociations);
    case Command::TipFullScreen:
    case Command::TipIntegratedBrowser:
    case Command::TipPhpSyntaxCheck: return bool(actions.showHint);
    case Command::ShowStartupTips: return bool(actions.showStartupTips);
    case Command::CheckForUpdates:
    case Command::CheckForUpdates2:
    case Command::CheckForUpdates3: return bool(actions.startUpdateCheck);
    case Command::CheckForFileTimeChange: return bool(actions.checkForFileTimeChange);
    case Command::EditorOptionsFileTypesPage: return bool(actions.showEditorOptionsFileTypes);
    default: return true;
    }
}

void setCommandActions(const CommandActions *actions)
{
    g_actions = actions;
}

const CommandActions *commandActions()
{
    return g_actions;
}

Command matchCommandWord(std::u16string_view word)
{
    for (const CommandRow &row : kCommands) {
        const std::u16string_view name(row.word);
        // The length test comes first, so a short word such as "-Qu" is rejected before its prefix
        // is cut. "-Quitting" passes, since its first five units equal "-Quit".
        if (row.prefix ? (word.size() >= row.prefix && equalNoCase(word.substr(0, row.prefix), name))
                       : equalNoCase(word, name))
            return row.command;
    }
    return Command::OpenDocuments;
}

bool isCommandWord(std::u16string_view word)
{
    return matchCommandWord(word) != Command::OpenDocuments;
}

} // namespace vandrel::startup

void volatileclass::queueCommand(const StrStoreW &line, int mode)
{
    if (line.isEmpty())
        return;
    // An odd mode is passed on unchanged; an even one gets 0x20 added, so 1 stays 1 and 0 becomes
    // 0x20.
    const int flags = (mode & 1) ? mode : (mode | 0x20);
    commandQueue.addStringEx2(&line, StringArrayStoreW::StrStore, nullptr, flags);
    // The notice appears when the line is queued, not when it runs, and only if the whole line is
    // "-Quit" in any letter case. requestQuit fills the queue directly and so gives no notice.
    if (line.isEqualNoCase(StrStoreW(u"-Quit"))) {
        if (const auto *actions = vandrel::startup::commandActions(); actions && actions->quitNotice)
            actions->quitNotice();
    }
}

void ProcessQueuedCommands()
{
    using namespace vandrel::startup;
    if (!prgptr || !prgptr->vol || !prgptr->commandLock)
        return;
    volatileclass &vol = *prgptr->vol;
    if (vol.commandQueue.count == 0)
        return;
    // Never waits: if another thread has the lock, the lines stay queued for a later call. The
    // mutex is recursive, so a command that leads back here on the same thread can enter again.
    std::unique_lock<std::recursive_mutex> lock(*prgptr->commandLock, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    // Must come before the first command, because commands may bring the main window forward and
    // then hand the foreground back to the window noted here.
    if (g_actions && g_actions->rememberForeground)
        g_actions->rememberForeground();
    // The line is copied and removed before it runs. A nested run would otherwise take the same
    // line again, and lines queued by a command are picked up because the count is read anew each
    // time.
    while (vol.commandQueue.count > 0) {
        StrStoreW text;
        if (StringArrayStoreObject *first = vol.commandQueue.at(0))
            text = first->text;
        vol.commandQueue.removeAt(0);
        if (text.isEmpty())
            continue;
        StrStoreW word;
        word.getFirstToken(text, kTokenFlags);
        static const CommandActions none;
        Command command = matchCommandWord(word.view());
        // With no editorOptions action, "-4" alone is dropped, while "-4 a.html" is treated as two
        // document names.
        if (!commandAvailable(command, g_actions ? *g_actions : none)) {
            StrStoreW more = text;
            more.trim();
            if (more.isEmpty())
                continue;
            command = Command::OpenDocuments;
        }
        if (!runCommand(command, word, text))
            break;
    }
}
