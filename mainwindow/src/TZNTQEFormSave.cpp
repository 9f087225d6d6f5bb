// Saving, reloading and closing every document, the recent lists and the
// open-documents list kept across runs.
#include "mainwindow/TZNTQEForm.h"

#include "BusyCursor.h"
#include "FileDialogFilters.h"
#include "mainwindow/CommandTable.h"
#include "mainwindow/DocumentTabStrip.h"
#include "mainwindow/tabinfoclass.h"

#include "core/MessageSink.h"
#include "core/QVTDInfo.h"
#include "core/TaskBoxModel.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/prgconfigclass.h"
#include "core/volatileclass.h"
#include "documents/DocumentLists.h"
#include "documents/fileinfoclass.h"
#include "foundation/QVRegistryExW.h"
#include "foundation/TextOperations.h"
#include "documents/TFileEncodingDlg.h"
#include "platform/EditDocument.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

#include <algorithm>
#include <vector>

using namespace vandrel::mainwindow;

namespace {

// Dereferences both pointers unchecked, so a method that may run late has to call
// programShuttingDown first; that function tests prgptr and prgptr->vol before anything reads
// through them.
volatileclass &vol()
{
    return *prgptr->vol;
}

// The order of the tests matters: each pointer is checked before the next term reads through it,
// so the call also works when the program object is already gone. The save, close and file-time
// methods begin with it and return a code of their own without touching a document.
bool programShuttingDown()
{
    return !prgptr || !prgptr->vol || prgptr->vol->exiting || QCoreApplication::closingDown();
}

constexpr char16_t kLastOpenFilesKey[] = u"Software\\Orvane\\Vandrel Lite v6\\Editor\\LastOpenFiles";
constexpr char16_t kSearchStringsKey[] = u"Software\\Orvane\\Vandrel Lite v6\\Editor\\SearchStrings";
constexpr char16_t kReplaceStringsKey[] = u"Software\\Orvane\\Vandrel Lite v6\\Editor\\ReplaceStrings";

std::u16string inQuotes(std::u16string_view text)
{
    return u"\"" + std::u16string(text) + u"\"";
}

std::u16string u16(const QString &text)
{
    // The length is passed along with the pointer, so the result doesn't depend on a terminator.
    // The text is copied, so it outlives the QString.
    return std::u16string(reinterpret_cast<const char16_t *>(text.utf16()), static_cast<size_t>(text.size()));
}

QString qs(std::u16string_view text)
{
    // A view need not end in a zero, so the size has to be given; without it fromUtf16 would read
    // on to the next zero.
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// The view is first copied into a string of its own because the store takes a zero-terminated
// pointer, which a view can't promise.
void setText(StrStoreW &store, std::u16string_view text)
{
    store.setStringAndStringLength(std::u16string(text).c_str(), static_cast<int>(text.size()));
}

// Interface option: validate a document that had messages again after a
// reload.
constexpr uint32_t kRevalidateOnReload = 0x20000000; // Flags2V45

// A document without an editor object counts as unmodified. The fileinfoclass pointer itself must
// not be null.
bool isModified(const fileinfoclass *document)
{
    return document->document && document->document->isModified();
}

// A save dialog with the file filters, the proposed name chosen (a folder
// is where it starts).
void prepareSaveDialog(QFileDialog &dialog, const QString &start)
{
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    useFileFilters(dialog);
    // Only a file path is selected as the proposed name. For a folder the start directory given to
    // the dialog's constructor is enough, and the name field stays empty.
    if (!start.isEmpty() && !QFileInfo(start).isDir())
        dialog.selectFile(start);
}

} // namespace

// Returns the chosen path, or an empty string when the user gives up, which saveAsName takes as a
// cancel. If askSaveName is set it answers in place of the dialog.
QString TZNTQEForm::askSaveFileName(const QString &title, const QString &start)
{
    if (askSaveName)
        return askSaveName(title, start);
    QFileDialog dialog(this, title, start);
    prepareSaveDialog(dialog, start);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    // Reached only after a name was accepted, so a cancelled dialog doesn't change the remembered
    // filter.
    keepChosenFilter(dialog);
    return dialog.selectedFiles().front();
}

// Like askSaveFileName, but also returns an encoding through codePage and preamble, which hold the
// proposal on entry. The result false means the user gave up; saveAsName passes copies, so the
// document is not changed by the dialog itself.
bool TZNTQEForm::askSaveEncodingName(const QString &caption, const QString &title, const QString &start,
                                     QString &name, int &codePage, bool &preamble)
{
    if (askSaveEncoding)
        return askSaveEncoding(caption, start, name, codePage, preamble);
    // The encoding dialog is created on first use and kept for later saves, while the file dialog
    // it works with is new each time.
    if (!FileEncodingDlg)
        FileEncodingDlg = new TFileEncodingDlg(this);
    FileEncodingDlg->setWindowTitle(caption);
    QFileDialog dialog(this, title, start);
    prepareSaveDialog(dialog, start);
    if (!FileEncodingDlg->ExecuteForSave(&dialog, codePage, preamble))
        return false;
    keepChosenFilter(dialog);
    name = FileEncodingDlg->path();
    return true;
}

void TZNTQEForm::AddToRecentLists(std::u16string_view path, int codePage)
{
    // The lists are written and the menu rebuilt only when the call reports a change, so saving a
    // file that alters nothing in them costs no write.
    if (documents::addToRecentLists(prgptr->iface->recentFiles, prgptr->iface->recentFolders, path, codePage)) {
        saveRecentLists();
        UpdateRecentFilesMenu(prgptr->iface->recentFiles);
    }
}

// Asks until it has a usable name or the user gives up. Returns 0 with the absolute path in name,
// or 1 when cancelled. Nothing is written to disk here; SaveFileTab does that afterwards with the
// returned name and the encoding left in the document.
int TZNTQEForm::saveAsName(fileinfoclass *document, uint32_t flags, const char16_t *folder, std::u16string &name)
{
    const bool copy = flags & 0x10;
    QString start;
    if (folder && *folder)
        start = qs(folder);
    // A document with a file proposes its own name, in the given folder if there is one. With
    // folder D:/out, C:/work/a.xml is proposed as D:/out/a.xml; without a folder it is proposed as
    // C:/work/a.xml.
    if (document->isFile == 1 && document->path.length > 0) {
        StrStoreW fileName;
        document->getName(fileName, 1);
        const QString own = qs(document->path.view());
        start = (start.isEmpty() ? QFileInfo(own).absolutePath() : start) + u'/' + qs(fileName.view());
    } else if (start.isEmpty()) {
        // No name to propose: the dialog starts where the last save went.
        start = prgptr->iface->LastSaveFileFolder.toQString();
    }
    // With the encoding: the pair the save uses takes the chosen encoding,
    // and gets its old value back when the save is given up.
    const bool withEncoding = flags & 0x40;
    // These are references, so assigning to them changes the document at once. A copy uses the
    // loaded pair, the same one SaveFileTab hands to save() for a copy, and a normal save uses
    // codePage and usePreamble.
    int &codePage = copy ? document->loadedCodePage : document->codePage;
    bool &preamble = copy ? document->loadedUsePreamble : document->usePreamble;
    const int oldCodePage = codePage;
    const bool oldPreamble = preamble;
    for (;;) {
        const QString title = copy ? QStringLiteral("Save Copy/Backup As") : QStringLiteral("Save As");
        QString chosen;
        if (withEncoding) {
            // The dialog works on local values that reach the document only when it is accepted.
            // When the loop asks again, the encoding picked in the previous round is therefore the
            // new proposal.
            int chosenCodePage = codePage;
            bool chosenPreamble = preamble;
            if (!askSaveEncodingName(copy ? QStringLiteral("Save Copy/Backup with Encoding")
                                          : QStringLiteral("Save File with Encoding"),
                                     title, start, chosen, chosenCodePage, chosenPreamble)) {
                codePage = oldCodePage;
                preamble = oldPreamble;
                return 1;
            }
            codePage = chosenCodePage;
            preamble = chosenPreamble;
            // An empty name asks again.
            if (chosen.trimmed().isEmpty())
                continue;
        } else {
            chosen = askSaveFileName(title, start);
            if (chosen.isEmpty())
                return 1;
        }
        // The path is made absolute before it is compared, since the checks below match it against
        // the paths of open documents and against the document's own path.
        name = u16(QFileInfo(chosen).absoluteFilePath());
        // A name without an extension gets the type's, unless a file of
        // that very name exists.
        name = std::u16string(
            addDefaultExtension(name.c_str(), documents::saveAsExtension(document).c_str(), 1).view());
        DocumentTabStrip *otherStrip = nullptr;
        fileinfoclass *open = FindOpenDocument(name.c_str(), &otherStrip);
        // Refuses a name that another open document has, since two documents would then share one
        // file. Save As to the document's own name passes, but a copy onto its own file is
        // refused.
        if ((open && open != document) || (copy && open == document)) {
            QVTDInfo info(this);
            info.setFooterInfo(u"Please choose another filename or first close the open document with the same "
                               u"filename.",
                               0);
            info.displayFlags |= vandrel::taskbox::AddCancel;
            const std::u16string text = std::u16string(u"Cannot save") + (copy ? u" copy/backup" : u"") + u" as " +
                                        inQuotes(name) + u" because that document is open in the editor.";
            // Only Cancel ends the whole save; another answer goes back to the name dialog.
            if (vandrel::showTaskMessage(this, text.c_str(), u"Vandrel: Cannot Save", 0x10, u"Can't save document.",
                                         &info) == vandrel::taskbox::Cancel) {
                codePage = oldCodePage;
                preamble = oldPreamble;
                return 1;
            }
            continue;
        }
        // A document saved under its own path isn't asked about overwriting, as that is just an
        // ordinary save. The extension has been added by now, so the question concerns the name
        // that will really be written.
        if (QFileInfo::exists(qs(name)) && name != document->path.view()) {
            QVTDInfo info(this);
            info.setFooterWarning(u"If overwritten, then the contents of the overwritten file will be lost.", 0);
            const std::u16string text = u"Document " + inQuotes(name) + u" already exists.\n\nOverwrite it?";
            const int answer = vandrel::showTaskMessage(this, text.c_str(), u"Vandrel: Document Already Exists", 0x34,
                                                        u"Overwrite document?", &info);
            // No returns to the name dialog, Yes accepts the name, and anything else, such as
            // closing the box, gives up and restores the encoding.
            if (answer == vandrel::taskbox::No)
                continue;
            if (answer != vandrel::taskbox::Yes) {
                codePage = oldCodePage;
                preamble = oldPreamble;
                return 1;
            }
        }
        return 0;
    }
}

// Saves one document; a null strip or document means the current one. Flags: 0x1 asks for a name,
// 0x2 skips unmodified documents, 0x4 skips the changed-on-disk question, 0x8 skips read-only
// ones, 0x10 asks for the name of a copy, 0x20 writes that copy, 0x40 asks for an encoding and
// 0x80 marks the inner call of Save As. Returns 0 when saved or skipped, 1 when cancelled, and a
// negative value on failure.
int TZNTQEForm::SaveFileTab(DocumentTabStrip *strip, fileinfoclass *document, uint32_t flags, const char16_t *folder)
{
    if (programShuttingDown() || shuttingDown())
        return -5;
    if (!strip)
        strip = getCurrentTabControl();
    if (!document)
        document = getCurrentFileInfo();
    if (!document)
        return ReportFunctionError(-1, u"SaveFileTab", u"ficptr is NULL, bad index?");
    if (!strip)
        return ReportFunctionError(-3, u"SaveFileTab", u"cannot get TabControl");
    // Holding Shift while choosing the command asks for the encoding too (the
    // Shift of a shortcut such as Shift+Ctrl+S does not); the inner save of
    // Save As (0x80) and of a copy (0x20) has its name already.
    if (!(flags & 0xA0) && CommandSet::shiftHeldWhenChosen())
        flags |= 0x40;
    // Both an encoding and a copy need the name dialog, so they imply 0x1. A copy asked for with
    // Shift held goes from 0x10 to 0x50 and then to 0x51.
    if (flags & 0x40)
        flags |= 0x1;
    if (flags & 0x10)
        flags |= 0x1;
    // Stored before the name is asked for, so the given folder is remembered even if the save is
    // then cancelled. A successful Save As replaces it with the folder really used.
    if (folder && *folder)
        prgptr->iface->LastSaveFileFolder = StrStoreW(folder);
    BusyCursor busy;
    if (findTabIndex(strip, document) < 0)
        return ReportFunctionError(-7, u"SaveFileTab", u"tabindex<0");
    if (!tabInfoOf(strip))
        return ReportFunctionError(-4, u"SaveFileTab", u"tabinfo is NULL");
    // Decides between writing straight to the document's path and asking for a name first. Both
    // conditions are needed: isFile must be 1 and the path must not be empty.
    const bool localFile = document->isFile == 1 && document->path.length > 0;
    // "Only when modified" passes over an unchanged untitled document too:
    // Save All does not ask for a name for an empty new document.
    if (((flags & 0x2) && !isModified(document)) ||
        ((flags & 0x8) && document->document && document->document->isReadOnly()))
        return 0;
    int result = 0;
    // Only a plain save to a file that still exists is checked. If the file has been deleted there
    // are no changes on disk to lose, and it is written again without a question.
    if (!(flags & 0x4) && !(flags & 0x1) && localFile && QFileInfo::exists(qs(document->path.view())) &&
        document->checkChangedOnDisk(0) == 1) {
        QVTDInfo info(this);
        info.addButton(u"&Save");
        info.addButton(u"Do&n't Save");
        info.displayFlags |= vandrel::taskbox::RemoveOk;
        StrStoreW name;
        const std::u16string text = inQuotes(document->getName(name, 1).view()) +
                                    u" has changed on disk. Are you sure that you want to save this file and "
                                    u"overwrite the changes on disk?";
        // Only the Save button goes on. Don't Save and closing the box both count as cancelled, so
        // a dismissed question never overwrites the file.
        if (vandrel::showTaskMessage(this, text.c_str(), u"Vandrel: Overwrite Changes?", 0x10020,
                                     u"Overwrite changes on disk?", &info) != vandrel::taskbox::FirstCustom)
            result = 1;
    }
    if (result == 1) {
        // Not saved over the changes on disk.
    } else if (flags & 0x20) {
        // Second step of a copy: the outer call has put the target into copyPath. The document's
        // path stays as it is and setFileSaved is not called, because its own file has not been
        // written.
        const std::u16string target(document->copyPath.view());
        const std::u16string where = inQuotes(target);
        if (document->save(target.c_str(), document->loadedCodePage, document->loadedUsePreamble, 2) == 0) {
            StrStoreW codePageName;
            document->appendCodePageName(codePageName, 0xF);
            SetStatusMessage(u"Saved copy to " + where + std::u16string(codePageName.view()), StatusSuccess);
        } else {
            SetStatusMessage(u"Error saving copy to " + where + u".", StatusError);
            result = -6;
        }
    } else if (!localFile || (flags & 0x1)) {
        // The tab is brought forward before the dialog opens, so that during Save All the user
        // sees which document the name is asked for.
        selectTab(strip, document, nullptr, 0x2);
        std::u16string name;
        result = saveAsName(document, flags, folder, name);
        if (result == 0 && (flags & 0x10)) {
            setText(document->copyPath, name);
            // Calls itself to write the copy. The mask takes out the asking bits 0x1, 0x10 and
            // 0x40, so 0x51 becomes 0x24: write to copyPath, with no disk check. If 0x1 stayed
            // set, the name would be asked for again.
            result = SaveFileTab(strip, document, (flags & ~0x51u) | 0x24, nullptr);
        } else if (result == 0) {
            // A failed save leaves the document as it was: its old name, its
            // old file state, still modified.
            const std::u16string oldPath(document->path.view());
            const int oldIsFile = document->isFile;
            const fileinfoclass::FileStamp oldStamp = document->fileStamp;
            const int64_t oldTime = document->fileTime;
            const bool oldHasTime = document->hasFileTime;
            const uint32_t oldHigh = document->fileSizeHigh;
            const int oldCodePage = document->codePage;
            const bool oldPreamble = document->usePreamble;
            // Path and isFile are set before the inner call because it finds its target through
            // them: the document now counts as a local file and is written by saveToOwnPath.
            setText(document->path, name);
            document->isFile = 1;
            // Turns 0x41 into 0x84. Bit 0x80 keeps a still-held Shift from asking for the encoding
            // again, and 0x4 skips the disk check, which would compare the new path with the file
            // state of the old one.
            result = SaveFileTab(strip, document, (flags & ~0x41u) | 0x84, nullptr);
            if (result == 0) {
                // These steps wait for the inner save to succeed, so a name that could not be
                // written enters neither the recent lists nor the last-used folder.
                prgptr->iface->LastSaveFileFolder = StrStoreW(documents::folderOf(name).c_str());
                AddToRecentLists(name, document->codePage);
                document->assignScheme();
            } else {
                setText(document->path, oldPath);
                document->isFile = oldIsFile;
                document->fileStamp = oldStamp;
                document->fileTime = oldTime;
                document->hasFileTime = oldHasTime;
                document->fileSizeHigh = oldHigh;
                document->codePage = oldCodePage;
                document->usePreamble = oldPreamble;
                setFileChanged(document);
            }
        }
    } else if (document->saveToOwnPath() == 0) {
        setFileSaved(document);
        // Once its text is in a file, the document no longer counts as a blank one that may be
        // replaced.
        document->flags &= ~fileinfoclass::ReplaceableBlank;
        StrStoreW name;
        StrStoreW codePageName;
        document->appendCodePageName(codePageName, 0xB);
        SetStatusMessage(u"Saved " + inQuotes(document->getName(name, 1).view()) + std::u16string(codePageName.view()),
                         StatusSuccess);
        UpdateCaption(nullptr, nullptr);
    } else {
        // After a failed write the text exists only in the editor, so the document is marked as
        // changed; otherwise later steps that look at the modified state would pass over it.
        setFileChanged(document);
        result = -6;
        StrStoreW text;
        QVTDInfo info(this);
        StrStoreW name;
        buildSaveErrorText(text, StrStoreW(inQuotes(document->getName(name, 1).view()).c_str()), &info, nullptr);
        std::u16string content(text.view());
        // The document's own error text is added only when there is one, so the message doesn't
        // end in an empty "More info" line.
        if (document->errorText.length > 0)
            content += u"\n\nMore info: " + std::u16string(document->errorText.view());
        vandrel::showTaskMessage(this, content.c_str(), u"Vandrel: Error", 0x10, u"Can't save document.", &info);
    }
    // UpdateTab also runs after a failed save, so the tab shows the present state, but its own
    // failure becomes -2 only when the save itself succeeded. Copies and cancelled saves leave the
    // tab alone.
    if (!(flags & 0x30) && result != 1 && UpdateTab(strip, document) != 0 && result == 0)
        result = -2;
    if (result == 1)
        SetStatusMessage(u"Save cancelled.", StatusSuccess);
    return result;
}

// Finds the document by tab position and passes it to SaveFileTab. A negative index means the
// strip's current tab, so the menu handlers can pass nullptr and -1 for whatever is in front.
int TZNTQEForm::SaveFileTabAt(DocumentTabStrip *strip, int index, uint32_t flags, const char16_t *folder)
{
    if (!strip)
        strip = getCurrentTabControl();
    if (!strip)
        return ReportFunctionError(-3, u"SaveFileTab", u"cannot get TabControl");
    if (index < 0)
        index = strip->currentIndex();
    return SaveFileTab(strip, getFileInfoOfTab(strip, index), flags, folder);
}

// Saves the documents of one strip. Returns 1 as soon as the user cancels a save, -3 if at least
// one save failed, and otherwise 0.
int TZNTQEForm::SaveAllTabFiles(DocumentTabStrip *strip)
{
    if (programShuttingDown() || shuttingDown())
        return -4;
    tabinfoclass *info = tabInfoOf(strip);
    if (!info)
        return ReportFunctionError(-1, u"SaveAllTabFiles", u"tabinfo is NULL");
    if (!info->filearray)
        return ReportFunctionError(-2, u"SaveAllTabFiles", u"filearray is NULL");
    int result = 0;
    for (int i = 0; i < strip->count(); ++i) {
        // A document with a tab in both strips is tried once per Save All.
        const fileinfoclass *document = getFileInfoOfTab(strip, i);
        // The list is a member, not a local, so it also covers the other strip. A document whose
        // save failed is still modified, and without this its second tab would bring the same
        // error again.
        if (std::find(saveAllTried_.begin(), saveAllTried_.end(), document) != saveAllTried_.end())
            continue;
        saveAllTried_.push_back(document);
        // 0xA is 0x2 plus 0x8: unmodified and read-only documents are passed over and count as
        // success.
        const int saved = SaveFileTabAt(strip, i, 0xA, nullptr);
        if (saved == 1)
            return 1;
        // A failed save was reported; the others are still saved.
        if (saved < 0)
            result = -3;
    }
    return result;
}

// Runs SaveAllTabFiles on both strips. A cancel in the first strip returns 1 and leaves the second
// untouched, while failures only turn the result into -1 at the end.
int TZNTQEForm::SaveALLFiles()
{
    if (programShuttingDown() || shuttingDown())
        return -3;
    if (!vol().tabinfoarray)
        return ReportFunctionError(-2, u"SaveALLFiles", u"tabinfoarray is NULL");
    BusyCursor busy;
    // Remembered because SaveFileTab selects the tab of a document that needs a name; the former
    // tab is selected again after the loop.
    DocumentTabStrip *currentStrip = getCurrentTabControl();
    fileinfoclass *current = getCurrentFileInfo();
    int result = 0;
    // Emptied before and after the run. The list holds bare pointers, and an entry left over could
    // make a later Save All skip a new document that was given the same address.
    saveAllTried_.clear();
    for (DocumentTabStrip *strip : {LMDTabControl1, LMDTabControl2}) {
        if (!strip || strip->count() == 0)
            continue;
        const int saved = SaveAllTabFiles(strip);
        if (saved == 1) {
            result = 1;
            break;
        }
        if (saved < 0)
            result = -1;
    }
    saveAllTried_.clear();
    // The document may no longer have a tab in that strip, so this is checked before selecting it.
    if (current && currentStrip && findTabIndex(currentStrip, current) >= 0)
        selectTab(currentStrip, current, nullptr, 0x2);
    return result;
}

// Closes the tabs of one strip by translating its own flags into those of CloseFileTab. Returns 0
// when done, 1 when cancelled, 2 during shutdown and a negative value on an error. Tabs closed
// before a cancel stay closed.
int TZNTQEForm::CloseAllTabFiles(DocumentTabStrip *strip, uint32_t flags)
{
    if (programShuttingDown() || shuttingDown())
        return 2;
    tabinfoclass *info = tabInfoOf(strip);
    if (!info)
        return ReportFunctionError(-1, u"CloseAllTabFiles", u"tabinfo is NULL");
    if (!info->filearray)
        return ReportFunctionError(-2, u"CloseAllTabFiles", u"filearray is NULL");
    // A call from CloseALLFiles with flags 0 arrives here with 0x1 and gives 0x8011 | 0x40 =
    // 0x8051. If the strip has just one tab, 0x8000 is taken out again, which leaves 0x51.
    uint32_t closeFlags = (flags & 0x2) ? 0x8019 : 0x8011;
    if (flags & 0x4)
        closeFlags |= 0x2;
    if (flags & 0x1)
        closeFlags |= 0x40;
    if (flags & 0x10)
        closeFlags |= 0x10000;
    if (strip->count() == 1)
        closeFlags &= ~0x8000u;
    // Goes from the last tab to the first, because closing a tab moves the later ones down.
    // Counting upwards would skip the tab that slides into the freed position.
    for (int i = strip->count() - 1; i >= 0; --i) {
        fileinfoclass *document = getFileInfoOfTab(strip, i);
        if (!document)
            continue;
        const int closed = CloseFileTab(strip, document, closeFlags);
        if (closed == 1)
            return 1;
        if (closed < 0)
            return -3;
        // The answer 3 for one document is carried into the calls for the remaining tabs as
        // 0x4000.
        if (closed == 3)
            closeFlags |= 0x4000;
    }
    // With 0x1 the caller updates the tab controls itself, so closing both strips updates them
    // once and not once per strip.
    if (!(flags & 0x1))
        UpdateTabControls();
    return 0;
}

// Closes the documents of both strips. Bit 0x2 reaches CloseAllTabFiles as 0x4, 0x10 is passed on
// as it is, and 0x8 leaves out the final update of the tab controls.
int TZNTQEForm::CloseALLFiles(uint32_t flags)
{
    if (programShuttingDown() || shuttingDown())
        return 2;
    if (!vol().tabinfoarray)
        return ReportFunctionError(-1, u"CloseALLFiles", u"tabinfoarray is NULL");
    BusyCursor busy;
    uint32_t stripFlags = 0x1;
    if (flags & 0x2)
        stripFlags |= 0x4;
    if (flags & 0x10)
        stripFlags |= 0x10;
    int result = 0;
    for (DocumentTabStrip *strip : {LMDTabControl1, LMDTabControl2}) {
        if (!strip || strip->count() == 0)
            continue;
        const int closed = CloseAllTabFiles(strip, stripFlags);
        // An error and a cancel are treated alike: the second strip is not touched and the caller
        // gets 1, meaning that not everything was closed.
        if (closed < 0 || closed == 1) {
            result = 1;
            break;
        }
    }
    // Runs after a cancel too, since some tabs may have been closed before it.
    if (!(flags & 0x8))
        UpdateTabControls();
    return result;
}

// Returns 1 without a document, 2 if it can't be reloaded, 3 if the user declines, 4 if the
// question is cancelled or closed, and 0 once reload() has been called, whatever it returned.
// ReloadAllDocuments relies on the difference: 3 goes on to the next document and 4 stops the run.
int TZNTQEForm::ReloadDocument(fileinfoclass *document, uint32_t flags)
{
    if (!document)
        return 1;
    if (!document->canReload()) {
        vandrel::showTaskMessage(this, u"This document cannot be reloaded.", u"Vandrel: Can't Reload", 0x10030,
                                 u"Can't reload document.", nullptr);
        return 2;
    }
    StrStoreW name;
    document->getQuotedName(name, 1);
    if (isModified(document)) {
        // Shows the document before asking, so the user can see the changes that would be lost.
        if (DocumentTabStrip *strip = stripOfDocument(document))
            selectTab(strip, document, nullptr, 0x8007);
        QVTDInfo info(this);
        info.addButton(u"&Reload");
        info.addButton(u"Do&n't Reload");
        info.displayFlags |= vandrel::taskbox::RemoveOk;
        // The Cancel button appears only with 0x1, which the menu command and ReloadAllDocuments
        // pass. Without it, closing the box still gives 4.
        if (flags & 0x1)
            info.displayFlags |= vandrel::taskbox::AddCancel;
        info.setFooterWarning(u"The changes will be lost if the document is reloaded.", 0);
        const std::u16string text = u"Lose changes and reload " + std::u16string(name.view()) + u"?";
        const int answer = vandrel::showTaskMessage(this, text.c_str(), u"Vandrel: Reload Document?", 0x10020,
                                                    u"Reload document?", &info);
        // Custom buttons are numbered from FirstCustom in the order they were added, so Don't
        // Reload is FirstCustom + 1.
        if (answer == vandrel::taskbox::FirstCustom + 1)
            return 3;
        if (answer != vandrel::taskbox::FirstCustom)
            return 4;
    }
    // Messages that were there come back after the reload when the option
    // says so (the reload clears them: they belong to the old text).
    const bool hadResult = document->resultHandle >= 0;
    if (document->reload() < 0) {
        // The text in the editor stays as it was.
        const std::u16string text = u"Error reloading " + std::u16string(name.view()) + u"." +
                                    (document->isWebDocument() ? u" Could not reload from the web."
                                                               : u" The document may have been renamed, deleted, or "
                                                                 u"moved.");
        vandrel::showTaskMessage(this, text.c_str(), u"Vandrel: Error", 0x10, u"Can't reload document.", nullptr);
    } else {
        // The text now equals the file, so the modified state is cleared before the status bar and
        // the caption are updated.
        document->setSaved(true);
        UpdateStatusBar(0x40, true, false);
        if (hadResult && (prgptr->iface->Flags2V45 & kRevalidateOnReload))
            ValidateIt(nullptr, document, (flags & 0x8) ? 0xA : 0x2, -1);
        StrStoreW codePageName;
        document->appendCodePageName(codePageName, 0xB);
        SetStatusMessage(u"Reloaded " + std::u16string(name.view()) + std::u16string(codePageName.view()),
                         StatusSuccess);
    }
    UpdateCaption(nullptr, nullptr);
    return 0;
}

// Reloads the documents of both strips, one after the other. Flags: 0x1 takes only those changed
// on disk, 0x4 together with 0x1 asks about each of them, 0x2 starts the count at 1, and 0x8
// leaves the last selected tab in front.
void TZNTQEForm::ReloadAllDocuments(QObject *, uint32_t flags)
{
    if (!vol().ready)
        return;
    DocumentTabStrip *currentStrip = getCurrentTabControl();
    fileinfoclass *current = getCurrentFileInfo();
    // With 0x2, two further reloads are reported as "3 documents reloaded."
    int reloaded = (flags & 0x2) ? 1 : 0;
    bool cancelled = false;
    bool noPrompts = false;
    std::vector<fileinfoclass *> done; // a document may have a tab in both strips
    // Validation reads it (many documents: a hint to the engine).
    ReloadingAll = true;
    // The destructor clears ReloadingAll however the function is left, so the flag can't stay set
    // after a return or an exception.
    struct Running {
        bool &flag;
        ~Running() { flag = false; }
    } running{ReloadingAll};
    for (DocumentTabStrip *strip : {LMDTabControl1, LMDTabControl2}) {
        for (int i = 0; strip && !cancelled && i < strip->count(); ++i) {
            fileinfoclass *document = getFileInfoOfTab(strip, i);
            if (!document || !document->canReload() || std::find(done.begin(), done.end(), document) != done.end())
                continue;
            // Noted before the disk check and the question, so a document that was skipped or
            // declined isn't asked about again through its tab in the other strip.
            done.push_back(document);
            if ((flags & 0x1) && document->checkChangedOnDisk(0) != 1)
                continue;
            selectTab(strip, document, nullptr, 0x7);
            if ((flags & 0x5) == 0x5 && !noPrompts) {
                const ChangedAnswer answer = askChangedOnDisk(document, false, true, true);
                if (answer == ChangedAnswer::Cancel) {
                    cancelled = true;
                    break;
                }
                // No accepts the state on disk as known, so the same change doesn't raise the
                // question again.
                if (answer == ChangedAnswer::Keep) {
                    document->setFileTime(document->path.text());
                    continue;
                }
                // This ends only the changed-on-disk questions. ReloadDocument still asks before
                // it throws away unsaved changes.
                noPrompts = answer == ChangedAnswer::ReloadAllNoPrompts;
            }
            const int result = ReloadDocument(document, 0x1);
            // A cancel ends both loops, because the inner condition tests the flag for the second
            // strip as well. A declined reload is neither counted nor a reason to stop.
            if (result == 4)
                cancelled = true;
            else if (result == 0)
                ++reloaded;
        }
    }
    if (!(flags & 0x8) && current && currentStrip && findTabIndex(currentStrip, current) >= 0)
        selectTab(currentStrip, current, nullptr, 0x2);
    std::u16string text = u16(QString::number(reloaded));
    text += reloaded == 1 ? u" document reloaded." : u" documents reloaded.";
    if (cancelled)
        text += u" Operation cancelled by user.";
    SetStatusMessage(text, StatusSuccess);
}

// Looks for a document whose file changed on disk and deals with it by earlier answers, by the
// setting or by asking. Returns 0 if nothing is reloaded, 1 if a change was found and 0x1 asked
// only for that, 2 if a reload was chosen, and 3 during shutdown. answerFlags carries decisions
// between calls: 0x1 reload all, 0x2 keep, 0x4 cancelled, 0x8 reload chosen, 0x10 no prompts.
int TZNTQEForm::CheckForFileTimeChange(uint32_t flags, uint32_t *answerFlags)
{
    if (programShuttingDown() || shuttingDown())
        return 3;
    uint32_t answers = answerFlags ? *answerFlags : 0;
    fileinfoclass *document = nullptr;
    int state = 0;
    // With 0x40 and the option set, the search covers both strips and stops at the first file that
    // has changed (state 1) or is gone (state 2).
    if ((flags & 0x40) && (prgptr->iface->Flags5 & 0x8000)) {
        for (DocumentTabStrip *strip : {LMDTabControl1, LMDTabControl2})
            for (int i = 0; strip && !document && i < strip->count(); ++i)
                if (fileinfoclass *each = getFileInfoOfTab(strip, i); each && each->isFile == 1) {
                    state = each->checkChangedOnDisk(1);
                    if (state == 1 || state == 2)
                        document = each;
                }
    } else {
        // The bit is taken out because later steps test it again; when only the current document
        // is checked, they must not go on to the others.
        flags &= ~0x40u;
        document = getCurrentFileInfo();
        if (!document || document->isFile != 1)
            return 0;
        state = document->checkChangedOnDisk(1);
    }
    if (!document)
        return 0;
    StrStoreW name;
    document->getName(name, 1);
    if (state == 2) {
        UpdateStatusBar(0x40, false, false);
        const std::u16string text = u"Warning! Document " + inQuotes(name.view()) +
                                    u" appears to no longer exist.\n\nIt may have been deleted, renamed, moved.\n\n"
                                    u"If this is a document on a networked drive then the network connection may "
                                    u"have failed.";
        vandrel::showTaskMessage(this, text.c_str(), u"Vandrel: Warning", 0x10030, u"Warning! Document gone.",
                                 nullptr);
        return 0;
    }
    if (state != 1)
        return 0;
    // A caller that only wants to know gets its answer here, before any question or reload.
    if (flags & 0x1)
        return 1;
    bool reload = false;
    bool switched = false;
    const int action = prgptr->config->DocChangeAction;
    // Answers from an earlier call come before the setting. Without them, DocChangeAction 2
    // reloads without asking, 1 asks, and any other value keeps the text.
    if (answers & 0x1) {
        reload = true;
    } else if (answers & 0x2) {
        reload = false;
    } else if (action == 2) {
        reload = true;
    } else if (action == 1) {
        DocumentTabStrip *strip = stripOfDocument(document);
        fileinfoclass *before = getCurrentFileInfo();
        DocumentTabStrip *beforeStrip = getCurrentTabControl();
        // True only when another document has to be brought forward for the question; the former
        // tab is then selected again before the reload.
        switched = document != before && strip;
        if (switched)
            selectTab(strip, document, nullptr, 0x8005);
        // For flags 0x64 with 0x40 still set, the box offers Yes, No, Reload All (No Prompts) and
        // Cancel. If 0x40 was taken out, 0x24 remains, which adds Reload All and drops Cancel.
        const ChangedAnswer answer = askChangedOnDisk(document, (flags & 0x6) && !(flags & 0x40), flags & 0x20, flags & 0x50);
        if (switched && before && beforeStrip && findTabIndex(beforeStrip, before) >= 0)
            selectTab(beforeStrip, before, nullptr, 0x8001);
        if (answer == ChangedAnswer::Reload) {
            reload = true;
        } else if (answer == ChangedAnswer::ReloadAll) {
            reload = true;
            answers |= 0x1;
        } else if (answer == ChangedAnswer::ReloadAllNoPrompts) {
            reload = true;
            // 0x11 holds both 0x1, reload all, and 0x10, no prompts, so the later tests for either
            // bit succeed.
            answers |= 0x11;
        } else if (answer == ChangedAnswer::Cancel) {
            // Leaves without calling setFileTime, so unlike after No, the change on disk is not
            // accepted. The answers are written here because this return skips the common end.
            answers |= 0x4;
            if (answerFlags)
                *answerFlags = answers;
            return 0;
        }
    }
    int result = 0;
    if (reload) {
        answers |= 0x8;
        result = 2;
        // A reload that fails or is declined keeps the text typed; the disk
        // state is then accepted so that the question is not repeated.
        if (ReloadDocument(document, switched ? 0x8 : 0) != 0 || isModified(document))
            document->setFileTime(document->path.text());
    } else {
        document->setFileTime(document->path.text());
    }
    // The setting decides for the other changed documents as it did for this
    // one: all reloaded without a question, or all left as they are.
    const bool settingDecided = !(answers & 0x3) && action != 1;
    // With 0x40 and DocChangeAction 0, the other changes are accepted without reloading. With 2,
    // the others are reloaded with flags 0x3, without questions. With 1 they are asked about one
    // by one with 0x7, unless the user chose no prompts. Without 0x40, the others follow only if
    // the caller passed 0x4 and Reload All was answered.
    if ((flags & 0x40) && settingDecided && action != 2) {
        acceptChangesOnDisk();
    } else if (((flags & 0x4) && (answers & 0x1)) || (flags & 0x40)) {
        const bool noPrompts = (answers & 0x10) || ((flags & 0x40) && settingDecided);
        ReloadAllDocuments(nullptr, (noPrompts ? 0x3 : 0x7) | (switched ? 0x8 : 0));
    }
    if (answerFlags)
        *answerFlags = answers;
    return result;
}

// Takes the present file time as known for each changed document. Files that are gone give state
// 2, not 1, and are left alone.
void TZNTQEForm::acceptChangesOnDisk()
{
    for (DocumentTabStrip *strip : {LMDTabControl1, LMDTabControl2})
        for (int i = 0; strip && i < strip->count(); ++i)
            if (fileinfoclass *document = getFileInfoOfTab(strip, i); document && document->checkChangedOnDisk(0) == 1)
                document->setFileTime(document->path.text());
}

// Asks about one changed document and turns the pressed button into a ChangedAnswer. It changes
// nothing itself; the callers do the reload or accept the file time.
TZNTQEForm::ChangedAnswer TZNTQEForm::askChangedOnDisk(const fileinfoclass *document, bool offerAll,
                                                       bool offerNoPrompts, bool offerCancel)
{
    StrStoreW name;
    document->getName(name, 1);
    QVTDInfo info(this);
    info.addButton(u"&Yes");
    info.addButton(u"&No");
    if (offerAll)
        info.addButton(u"Reload &All");
    if (offerNoPrompts)
        info.addButton(u"Reload All (No &Prompts)");
    info.displayFlags |= vandrel::taskbox::RemoveOk;
    if (offerCancel)
        info.displayFlags |= vandrel::taskbox::AddCancel;
    const std::u16string text = u"Document " + inQuotes(name.view()) + u" has changed on disk. Reload?";
    const int answer = vandrel::showTaskMessage(this, text.c_str(), u"Vandrel: Reload Document?", 0x10020,
                                                u"Reload document?", &info);
    const int first = vandrel::taskbox::FirstCustom;
    if (answer == first)
        return ChangedAnswer::Reload;
    if (answer == first + 1)
        return ChangedAnswer::Keep;
    if (offerAll && answer == first + 2)
        return ChangedAnswer::ReloadAll;
    // The number of this button depends on whether Reload All was added before it: FirstCustom + 3
    // with it, FirstCustom + 2 without it.
    if (offerNoPrompts && answer == first + (offerAll ? 3 : 2))
        return ChangedAnswer::ReloadAllNoPrompts;
    // Closing the box without Cancel offered keeps the document as it is.
    return offerCancel ? ChangedAnswer::Cancel : ChangedAnswer::Keep;
}

// Returns the first strip when the document has a tab in both, and null when it has none; callers
// check for null before selecting a tab.
DocumentTabStrip *TZNTQEForm::stripOfDocument(const fileinfoclass *document) const
{
    for (DocumentTabStrip *strip : {LMDTabControl1, LMDTabControl2})
        if (strip && findTabIndex(strip, document) >= 0)
            return strip;
    return nullptr;
}

// Marks the document as saved; null means the current one. The status bar describes the document
// in front, so it is updated only if that is the one concerned.
void TZNTQEForm::setFileSaved(fileinfoclass *document)
{
    if (!document)
        document = getCurrentFileInfo();
    if (!document) {
        ReportFunctionError(-1, u"TZNTQEForm::setFileSaved()", u"file is NULL");
        return;
    }
    if (isModified(document))
        document->setSaved(true);
    if (document == getCurrentFileInfo())
        UpdateStatusBar(0x4, true, document->document && document->document->isReadOnly());
}

// Counterpart of setFileSaved, used after a failed save. setSaved(false) is called only if the
// document isn't already modified.
void TZNTQEForm::setFileChanged(fileinfoclass *document)
{
    if (!document)
        document = getCurrentFileInfo();
    if (!document) {
        ReportFunctionError(-1, u"TZNTQEForm::setFileChanged()", u"file is NULL");
        return;
    }
    if (!isModified(document))
        document->setSaved(false);
    if (document == getCurrentFileInfo())
        UpdateStatusBar(0x4, false, document->document && document->document->isReadOnly());
}

void TZNTQEForm::FileSaveClick(QObject *sender)
{
    if (!vol().ready)
        return;
    // One handler serves two commands and tells them apart by the sender's object name. A call
    // without a sender is a plain save.
    const bool withEncoding = sender && sender->objectName() == QStringLiteral("FileSaveWithEncoding");
    SaveFileTabAt(nullptr, -1, withEncoding ? 0x40 : 0, nullptr);
}

void TZNTQEForm::FileSaveAsClick(QObject *)
{
    if (vol().ready)
        SaveFileTabAt(nullptr, -1, 0x1, nullptr);
}

void TZNTQEForm::FileSaveCopyClick(QObject *)
{
    if (vol().ready)
        SaveFileTabAt(nullptr, -1, 0x10, nullptr);
}

void TZNTQEForm::FileSaveAllClick(QObject *)
{
    if (vol().ready)
        SaveALLFiles();
}

void TZNTQEForm::FileCloseAllClick(QObject *)
{
    if (vol().ready)
        CloseALLFiles(0);
}

void TZNTQEForm::FileReloadClick(QObject *)
{
    if (vol().ready)
        ReloadDocument(getCurrentFileInfo(), 0x1);
}

void TZNTQEForm::FileReloadAllClick(QObject *sender)
{
    // Flags 0 reloads every document that can be reloaded, whether or not its file has changed,
    // and returns to the current tab afterwards.
    if (vol().ready)
        ReloadAllDocuments(sender, 0);
}

// Writes the documents of the first strip to the registry if the option is on. Documents without a
// file are listed too, and the last field of each entry tells them apart.
void TZNTQEForm::SaveOpenDocumentList(int flags)
{
    if (!(prgptr->config->Flags40 & 0x400000) || !LMDTabControl1)
        return;
    std::vector<documents::OpenDocumentEntry> entries;
    for (int i = 0; i < LMDTabControl1->count(); ++i) {
        const fileinfoclass *document = getFileInfoOfTab(LMDTabControl1, i);
        if (!document)
            continue;
        entries.push_back({std::u16string(document->path.view()), document->codePage,
                           document->isFile == 1 && document->path.length > 0});
    }
    StringArrayStoreW list;
    documents::buildOpenDocumentList(list, entries);
    QVRegistryExW *registry = prgptr->globalConfig.registry;
    registry->reset(false);
    openDocumentList_.save(list, registry, kLastOpenFilesKey, flags & 0x2);
    // With 0x2 the registry is left open, so the caller has to close it.
    if (!(flags & 0x2))
        registry->close();
}

void TZNTQEForm::installSaveCommands()
{
    installRecentMenus();
    // Queued when the window is activated again.
    actions_.checkForFileTimeChange = [this] {
        // Starts from zero on each activation, so a Reload All answered once doesn't decide about
        // later changes.
        uint32_t answers = 0;
        CheckForFileTimeChange(0x64, &answers);
    };
}

void TZNTQEForm::LoadSearchHistory()
{
    QVRegistryExW *registry = prgptr->globalConfig.registry;
    // Both histories are read through the one shared registry object, which is closed after each
    // because they lie under different keys.
    registry->reset(false);
    SearchDialogOptions.searchHistory = documents::loadHistory(registry, kSearchStringsKey);
    registry->close();
    SearchDialogOptions.replaceHistory = documents::loadHistory(registry, kReplaceStringsKey);
    registry->close();
    // Set last, after both lists are read. SaveSearchHistory does nothing until then, so an early
    // save can't replace the stored histories with empty ones.
    searchHistoryLoaded_ = true;
}

void TZNTQEForm::SaveSearchHistory()
{
    // Before the histories were read nothing is written over them.
    if (!searchHistoryLoaded_)
        return;
    QVRegistryExW *registry = prgptr->globalConfig.registry;
    registry->reset(false);
    documents::saveHistory(registry, kSearchStringsKey, SearchDialogOptions.searchHistory);
    registry->close();
    documents::saveHistory(registry, kReplaceStringsKey, SearchDialogOptions.replaceHistory);
    registry->close();
}
