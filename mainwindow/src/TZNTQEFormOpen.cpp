// Opening documents: every way a document comes into the editor ends in
// AddNewFileTab. File > New and Open, dropped files and names handed over
// on the command line or by another instance.
#include "mainwindow/TZNTQEForm.h"

#include "BusyCursor.h"
#include "FileDialogFilters.h"
#include "mainwindow/DocumentTabStrip.h"

#include "mainwindow/Caption.h"
#include "mainwindow/CommandTable.h"
#include "mainwindow/TabRules.h"
#include "mainwindow/tabinfoclass.h"

#include "core/MessageSink.h"
#include "core/QVTDInfo.h"
#include "core/TaskBoxModel.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/prgconfigclass.h"
#include "core/volatileclass.h"
#include "documents/fileinfoclass.h"
#include "foundation/CodePages.h"
#include "foundation/TextOperations.h"
#include "foundation/TextUnits.h"
#include "documents/DocumentSchemes.h"
#include "documents/TFileEncodingDlg.h"
#include "web/fileinfoextraclass.h"
#include "platform/EditDocument.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>

using namespace vandrel::mainwindow;

namespace {

// Needs prgptr and its vol to exist, since neither pointer is tested here. FindOpenDocument and
// AddNewFileTab ask programShuttingDown() before they reach for it.
volatileclass &vol()
{
    return *prgptr->vol;
}

// The tests run left to right, so prgptr and vol are known to exist before exiting is read. A
// program without its globals counts as one that is going down.
bool programShuttingDown()
{
    return !prgptr || !prgptr->vol || prgptr->vol->exiting || QCoreApplication::closingDown();
}

bool startsWithNoCase(std::u16string_view text, std::u16string_view start)
{
    return text.size() >= start.size() && compareNoCaseN(text.data(), start.data(), start.size()) == 0;
}

std::u16string u16(const QString &text)
{
    return text.toStdU16String();
}

// The name as the document keeps it: an absolute, cleaned local path (URLs
// as they are).
StrStoreW documentPath(const char16_t *name)
{
    StrStoreW path(name ? name : u"");
    const std::u16string_view text = path.view();
    if (text.empty() || startsWithNoCase(text, u"http:") || startsWithNoCase(text, u"https:"))
        return path;
    // A relative name is taken from the current directory and its "." and ".." parts are folded:
    // "docs/../a.txt" in /home/u becomes "/home/u/a.txt". Symbolic links are not resolved, so a
    // file reached through a link keeps the link's name and counts as a different document.
    const QString absolute = QDir::cleanPath(QFileInfo(path.toQString()).absoluteFilePath());
    return StrStoreW(u16(absolute).c_str());
}

// " [description]." of the document's code page (just "." without one).
std::u16string codePageSuffix(const fileinfoclass *document)
{
    StrStoreW out;
    document->appendCodePageName(out, 0xB);
    return std::u16string(out.view());
}

std::u16string quotedName(const fileinfoclass *document)
{
    StrStoreW out;
    document->getQuotedName(out, 1);
    return std::u16string(out.view());
}

} // namespace

// Finds a document by its normalized name. The wanted name goes through documentPath just as
// AddNewFileTab's name does before it is stored in a document, so the plain, case-sensitive
// comparison is enough. Returns null for an empty name, during shutdown and when nothing matches;
// strip is written only on a match.
fileinfoclass *TZNTQEForm::FindOpenDocument(const char16_t *path, DocumentTabStrip **strip)
{
    if (!path || !*path || programShuttingDown() || shuttingDown())
        return nullptr;
    const StrStoreW wanted = documentPath(path);
    PointerArrayManagerT<fileinfoclass> *list = vol().filearray;
    for (uint32_t i = 0; list && i < list->extent(); ++i) {
        fileinfoclass *document = list->at(i);
        // Empty slots are skipped, and so are untitled documents, whose isFile is 0: a copy made
        // from a template must not be taken for the template file itself.
        if (document && document->isFile == 1 && document->path.view() == wanted.view()) {
            if (strip)
                *strip = stripOfView(ActiveEditView);
            return document;
        }
    }
    return nullptr;
}

// Hangs a callback on the parser that belongs to the document's text. The views are looked at when
// the callback fires, not now, so a view that has since moved to another document is left alone.
void TZNTQEForm::watchDocument(fileinfoclass *document)
{
    EditDocument *text = document->document;
    // A scheme that changes later (Save As, options, a result that changes
    // the file type) recolours the document, at once in the views showing
    // it, else when it is shown.
    DocumentSchemes::of(*text).parser().viewsAfterChange = [this, text] {
        text->restyle();
        for (EditView *view : {LMDEdit1, LMDEdit2})
            if (view && view->editDocument() == text)
                view->restyle();
    };
}

// Brings the tab name and the caption in line with the document's state. The status bar describes
// the current document only, so a change in a background document must not reach it.
void TZNTQEForm::documentStatusChanged(fileinfoclass *document)
{
    if (!document || shuttingDown() || !document->filearray || !document->document)
        return;
    tabinfoclass::UpdateTabName(vol().tabinfoarray, document, document->filearray, 0);
    UpdateCaption(nullptr, document);
    if (document == getCurrentFileInfo())
        UpdateStatusBar(0x4, !document->document->isModified(), document->document->isReadOnly());
}

// Decides whether a name of unrecognized type may open; true means go on. It can also change
// parms.flags, which openIntoStrip reads later through the same reference.
bool TZNTQEForm::askToOpenUnknownType(AddNewFileTabParmClass &parms, const StrStoreW &name)
{
    const std::u16string extension = fileExtension(name.view());
    // Tested before the refused extensions, so a browser cache copy opens as HTML whatever its
    // extension is.
    if (isBrowserCacheCopy(name.view())) {
        parms.flags |= OpenFlag::ForceHtml;
        return true;
    }
    if (isRefusedExtension(extension)) {
        const std::u16string instruction = u"Cannot open files of type \"" + extension + u"\" in the editor.";
        QVTDInfo info(this);
        info.setFooterInfo(u"The editor is designed for editing text-based files only.", 0);
        vandrel::showTaskMessage(this, u"", u"Vandrel: Cannot Open in Editor", 0x10040, instruction.c_str(), &info);
        return false;
    }
    QVTDInfo info(this);
    info.setFooterInfo(u"You can add your own recognizable file types using the 'File Types' page at "
                       u"'Options->Editor Options' to avoid this message in the future.",
                       0);
    info.setVerifyText(u"Open 'File Types' options page");
    const std::u16string text = unknownTypeQuestionText(fileNameOf(name.view()));
    const int answer =
        vandrel::showTaskMessage(this, text.c_str(), u"Vandrel: Open in Editor?", 0x10024, u"Open in editor?", &info);
    // The check box is honoured whichever button closed the box. The options page is queued as a
    // command rather than opened here, in the middle of an open.
    if (info.result & 0x1)
        vol().queueCommand(StrStoreW(u"-EditorOptionsOpenFileTypesPage"), 0);
    // Only Yes opens: Escape or closing the box is no answer to open.
    return answer == vandrel::taskbox::Yes;
}

// Runs the checks that come before a document is made, then hands over to openIntoStrip or
// fetchIntoTab. Results set here: 0 for a document that was already open, 1 when the type question
// is declined, 3 during shutdown, 4 when the temporary file question is declined, and negative
// values for errors. Callers that open several files look for 5, which openIntoStrip returns when
// the user cancels the rest.
int TZNTQEForm::AddNewFileTab(AddNewFileTabParmClass &parms)
{
    if (programShuttingDown() || shuttingDown())
        return 3;
    // Set anew by each call and read again at the end of openIntoStrip, so it describes the latest
    // open only.
    FocusAfterOpen = !(parms.flags & OpenFlag::KeepFocus);
    const uint32_t selectFlags = selectionFlagsForOpen(parms.flags);
    // An ownedName takes precedence over name. From here on the normalized copy is used, so that
    // the search for an open document and the stored path agree.
    const StrStoreW name = documentPath(parms.ownedName ? parms.ownedName->text() : parms.name);
    const bool hasName = name.length > 0;

    if (hasName && isProgramTemporaryFile(name.view())) {
        const std::u16string text = temporaryFileQuestionText(name.view());
        if (vandrel::showTaskMessage(this, text.c_str(), u"Vandrel: Open this Document?", 0x10024,
                                     u"Open this file anyway?", nullptr) != vandrel::taskbox::Yes)
            return 4;
    }

    // A request record, or an "http:" or "https:" name to fetch: the
    // document opens when the transfer ends.
    if (((parms.flags & OpenFlag::NameIsRequest) && parms.request) ||
        ((parms.flags & OpenFlag::FetchHttpNames) && hasName &&
         (startsWithNoCase(name.view(), u"http:") || startsWithNoCase(name.view(), u"https:"))))
        return fetchIntoTab(parms);

    // Comes before the type question, so a document already open is shown again without asking.
    // AsUntitled skips the search: the same template may be opened repeatedly, giving a new
    // document each time.
    if (hasName && !(parms.flags & OpenFlag::AsUntitled)) {
        if (fileinfoclass *open = FindOpenDocument(name.text(), nullptr)) {
            if (!(parms.flags & OpenFlag::DoNotSelect)) {
                DocumentTabStrip *strip = parms.tabControl ? parms.tabControl : stripOfView(ActiveEditView);
                const int selected = selectTab(strip, open, nullptr, selectFlags | 0x2);
                if (selected < 0)
                    return -3;
            }
            if (FocusAfterOpen && ActiveEditView && ActiveEditView->isVisible())
                ActiveEditView->setFocus();
            if (!(parms.flags & OpenFlag::NoStatusMessage))
                SetStatusMessage(u"Already opened: " + quotedName(open) + codePageSuffix(open),
                                 StatusSuccess);
            return 0;
        }
    }

    if (hasName && !(parms.flags & OpenFlag::NoTypeQuestions)) {
        // Type 7 always leads to the question; type 10 does so only while NoExtensionFileTypeID is
        // empty. The question stands last in the condition, so no box appears for other types.
        const int type = documents::getFileTypeFromName(name, nullptr, 0);
        if ((type == 7 || (type == 10 && prgptr->config->NoExtensionFileTypeID.length == 0)) &&
            !askToOpenUnknownType(parms, name))
            return 1;
    }

    DocumentTabStrip *strip = parms.tabControl ? parms.tabControl : stripOfView(ActiveEditView);
    if (!strip)
        return ReportFunctionError(-8, u"AddNewFileTab", u"cannot get TabControl");
    tabinfoclass *info = tabInfoOf(strip);
    if (!info)
        return ReportFunctionError(-7, u"AddNewFileTab", u"tabinfo is NULL");
    return openIntoStrip(parms, strip, name);
}

// Makes the document, loads it, enters it in the strip's list and gives it a tab, in that order.
// Until addPointerEx succeeds the document belongs to this method, and a failure deletes it;
// afterwards the list holds it and later errors leave it there. An empty name gives a blank
// document.
int TZNTQEForm::openIntoStrip(AddNewFileTabParmClass &parms, DocumentTabStrip *strip, const StrStoreW &name)
{
    tabinfoclass *info = tabInfoOf(strip);
    PointerArrayManagerT<fileinfoclass> *list = info->filearray;
    // The hook is static and so shared by all lists of documents; it is filled once, here, where
    // fileinfoclass is a complete type and can be deleted properly.
    if (!PointerArrayDeleter<fileinfoclass>::hook)
        PointerArrayDeleter<fileinfoclass>::hook = [](fileinfoclass *document) { delete document; };
    auto *document = new fileinfoclass(list);
    document->codePage = parms.codePage;
    if (parms.result)
        *parms.result = document;
    // The parser exists before the text arrives.
    DocumentSchemes::of(*document->document);
    // The waiting request is a single shared slot. It is emptied before the document gets the
    // request, so the next open cannot pick up the same one. This has to precede the choice of
    // file type below, which looks at webOrigin.
    if ((parms.flags & OpenFlag::TakePendingRequest) && vol().pendingWebRequest) {
        fileinfoextraclass *pending = vol().pendingWebRequest;
        vol().pendingWebRequest = nullptr;
        document->setWebOrigin(&pending, 0x1);
    }
    if (parms.flags & OpenFlag::ReplaceableBlank)
        document->flags |= 0x1;
    if (parms.flags & (OpenFlag::ForceHtml | OpenFlag::ForceJavaScript)) {
        // ForceHtml wins if both flags are set. The web type then replaces the forced one unless
        // it is 7: with ForceJavaScript, a GetFileType() of 7 leaves 13, while a result of 1 makes
        // it 1.
        document->forcedFileType = (parms.flags & OpenFlag::ForceHtml) ? 1 : 13;
        // A document from the web takes the type its reply or URL gives.
        if (document->webOrigin) {
            const int type = document->webOrigin->GetFileType();
            if (type != 7)
                document->forcedFileType = type;
        }
    }

    std::u16string status;
    if (name.length > 0) {
        if (!(parms.flags & OpenFlag::AsUntitled)) {
            document->path = name;
            document->isFile = 1;
        }
        bool cancelAll = false;
        bool loaded = false;
        // Each round is one attempt to load; 0 from loadFromFile means success. The loop ends with
        // a loaded document or with an answer other than Try Again.
        while (!loaded) {
            if (document->loadFromFile(name.text()) == 0) {
                loaded = true;
                break;
            }
            QVTDInfo box(this);
            box.addButton(u"&Try Again");
            // The position in the recent list, or -1 when the name did not come from there. 0 is a
            // valid position, hence the test for >= 0 below.
            const int recent = (parms.flags & OpenFlag::FromRecentList)
                                   ? prgptr->iface->recentFiles.findString(name.text(), 0x1 | 0x4)
                                   : -1;
            const bool offerRemove = recent >= 0;
            // Custom buttons are numbered from FirstCustom in the order they are added, so these
            // sums must follow the addButton calls. Try Again is FirstCustom; with Remove from
            // List present that is +1 and Cancel Opening All is +2, without it Cancel Opening All
            // moves up to +1.
            const int removeButton = offerRemove ? vandrel::taskbox::FirstCustom + 1 : -1;
            const int cancelAllButton = vandrel::taskbox::FirstCustom + (offerRemove ? 2 : 1);
            if (offerRemove)
                box.addButton(u"&Remove from List");
            if (parms.flags & OpenFlag::OneOfSeveral)
                box.addButton(u"Cancel Opening &All");
            box.displayFlags |= vandrel::taskbox::RemoveOk | vandrel::taskbox::AddCancel;
            const std::u16string text = openErrorText(name.view(), document->errorText.view());
            const std::u16string instruction = openErrorInstruction(offerRemove);
            const int answer = vandrel::showTaskMessage(this, text.c_str(), u"Vandrel: Error Opening File", 0x10020,
                                                        instruction.c_str(), &box);
            if (answer == vandrel::taskbox::FirstCustom)
                continue;
            // cancelAllButton has a value even when its button was not added, so the flag is
            // tested along with the answer.
            if ((parms.flags & OpenFlag::OneOfSeveral) && answer == cancelAllButton)
                cancelAll = true;
            else if (answer == removeButton)
                prgptr->iface->recentFiles.removeAt(static_cast<unsigned>(recent));
            break;
        }
        if (!loaded) {
            // The caller was given the pointer before loading began, so it is taken back before
            // the document is deleted.
            if (parms.result)
                *parms.result = nullptr;
            delete document;
            // 5 tells the loop in OpenFiles to stop; the -6 below concerns this file alone and
            // lets the loop go on to the next.
            if (cancelAll) {
                SetStatusMessage(u"Cancelled opening all documents.", StatusSuccess);
                return 5;
            }
            if (ActiveEditView && ActiveEditView->isVisible())
                ActiveEditView->setFocus();
            return -6;
        }
        if (list->addPointerEx(document) < 0) {
            delete document;
            return ReportFunctionError(-2, u"AddNewFileTab", u"addPointerEx() failed");
        }
        // The text stays but the tie to the file is cut: with isFile 0 and no path,
        // FindOpenDocument will not match this document. It starts out as modified unless
        // StartUnmodified is given. The recent lists are not touched, since the user did not open
        // the file as such.
        if (parms.flags & OpenFlag::AsUntitled) {
            document->isFile = 0;
            document->path.clear();
            document->assignScheme();
            document->setSaved(parms.flags & OpenFlag::StartUnmodified);
            status = u"Opened";
        } else {
            document->isFile = 1;
            document->assignScheme();
            status = u"Opened " + quotedName(document);
            if (!(parms.flags & OpenFlag::NoRecentLists))
                AddToRecentLists(document->path.view(), document->codePage);
        }
        status += codePageSuffix(document);
        if (!(parms.flags & OpenFlag::NoStatusMessage))
            SetStatusMessage(status, StatusSuccess);
    } else {
        // A blank document has nothing to load, so only its scheme is settled; SchemeWhenIdle puts
        // that off until it is asked for. It is marked saved below so that it does not count as
        // modified before anything is typed.
        document->assignScheme(parms.flags & OpenFlag::SchemeWhenIdle ? fileinfoclass::SchemeLoading::WhenAsked
                                                                        : fileinfoclass::SchemeLoading::Now);
        if (list->addPointerEx(document) < 0) {
            delete document;
            return ReportFunctionError(-2, u"AddNewFileTab", u"addPointerEx() failed");
        }
        document->setSaved(true);
    }
    // Set up only after the text and the scheme are in place, and before a view can show the
    // document through selectTab.
    watchDocument(document);

    if (tabinfoclass::AddNewTabNew(vol().tabinfoarray, list, document) < 0)
        return ReportFunctionError(-11, u"AddNewFileTab", u"tabinfoclass::AddNewTabNew() failed");

    if (!(parms.flags & OpenFlag::DoNotSelect)) {
        if (selectTab(strip, document, nullptr, selectionFlagsForOpen(parms.flags)) < 0)
            return -3;
    }
    // A blank document that kept the strip from being empty goes once a
    // second document arrives, unless it was edited meanwhile.
    if (strip->count() == 2) {
        fileinfoclass *first = list->at(0);
        if (first && first != document && (first->flags & 0x1)) {
            if (first->document && !first->document->isModified() && isDocumentBlank(first->document))
                CloseFileTab(strip, first, 0x4 | ((parms.flags & OpenFlag::SelectFlag4) ? 0x20 : 0) |
                                               (parms.flags & OpenFlag::NoStatusMessage));
            else
                first->flags &= ~0x1u;
        }
    }
    UpdateInterface(0x10);
    // Validate when opened (a file just created is not).
    if (!(parms.flags & (OpenFlag::NoValidation | OpenFlag::SelectQuietly)) && (prgptr->iface->Flags2V45 & 0x2) &&
        document->canValidate()) {
        // Paints at once instead of waiting for the event loop, so the new text is on screen while
        // validation runs.
        repaint();
        ValidateIt(nullptr, document, 0x2, -1);
    }
    // Opens that happen before the program is ready must not show the window early.
    if (vol().ready && FocusAfterOpen) {
        show();
        activateWindow();
    }
    return 0;
}

// ---- commands ----

void TZNTQEForm::FileNewClick(QObject *)
{
    if (shuttingDown())
        return;
    // No name, no particular code page and no flags: openIntoStrip makes a blank document. Without
    // ReplaceableBlank, a document the user asked for is not closed when another arrives.
    AddNewFileTabParmClass parms(nullptr, -1, 0);
    AddNewFileTab(parms);
}

void TZNTQEForm::FileOpenClick(QObject *sender)
{
    // The sender is passed on because OpenFiles recognizes the "with encoding" command by its
    // object name.
    OpenFiles(sender, nullptr, 0, -1, nullptr);
}

// Asks for files and opens each through AddNewFileTab. Returns 1 when the window is not ready, a
// dialog is cancelled or nothing is chosen. Otherwise it returns 0, even if single files failed or
// were skipped, as those are reported on the way.
int TZNTQEForm::OpenFiles(QObject *sender, const char16_t *folder, int flags, int codePage, const char16_t *file)
{
    if (shuttingDown() || !vol().ready)
        return 1;
    const bool withEncoding = (flags & 0x1) ||
                              (sender && sender->objectName() == QStringLiteral("FileOpenWithEncoding")) ||
                              CommandSet::shiftHeldWhenChosen();
    interfaceclass &ui = *prgptr->iface;
    // A file outranks a folder. The folder is remembered before the dialog runs, so it stays as
    // the next starting point even if the dialog is cancelled.
    if (file && *file)
        ui.LastOpenFileFolder = StrStoreW(u16(QFileInfo(QString::fromUtf16(file)).absolutePath()).c_str());
    else if (folder && *folder)
        ui.LastOpenFileFolder = StrStoreW(folder);
    QFileDialog dialog(this, QStringLiteral("Select File or Files to Open"), ui.LastOpenFileFolder.toQString());
    dialog.setFileMode(QFileDialog::ExistingFiles);
    useFileFilters(dialog);
    if (file && *file)
        dialog.selectFile(QString::fromUtf16(file));
    QStringList files;
    if (withEncoding) {
        TFileEncodingDlg encoding(this);
        encoding.setWindowTitle(QStringLiteral("Open File with Encoding"));
        QString path;
        bool autodetect = false;
        if (!encoding.ExecuteForOpen(&dialog, path, codePage, autodetect))
            return 1;
        files = dialog.selectedFiles();
        // With one file or none selected, the path handed back by the encoding dialog counts.
        // Several files come from the selection, and all of them are opened with the one chosen
        // code page.
        if (files.size() <= 1)
            files = QStringList{path};
    } else {
        if (dialog.exec() != QDialog::Accepted)
            return 1;
        files = dialog.selectedFiles();
    }
    BusyCursor busy;
    keepChosenFilter(dialog);
    if (files.isEmpty())
        return 1;
    ui.LastOpenFileFolder = StrStoreW(u16(QFileInfo(files.first()).absolutePath()).c_str());
    for (qsizetype i = 0; i < files.size(); ++i) {
        const std::u16string chosen = u16(files[i]);
        QString path = addDefaultExtension(chosen.c_str(), prgptr->config->DefaultFileExtension.text(), 1).toQString();
        // Only the last file goes without 0x300: three files get 0x300, 0x300 and 0.
        uint32_t openFlags = i + 1 < files.size() ? 0x300 : 0;
        if (flags & 0x4)
            openFlags |= OpenFlag::FromRecentList;
        // Lets the error box offer Cancel Opening All, which makes no sense for a single file.
        if (files.size() > 1)
            openFlags |= OpenFlag::OneOfSeveral;
        if (!QFileInfo::exists(path)) {
            const std::u16string text = createFileQuestionText(u16(path));
            if (vandrel::showTaskMessage(this, text.c_str(), u"Vandrel: Can't Open File", 0x10024,
                                         u"Can't open file. Create it?", nullptr) != vandrel::taskbox::Yes)
                continue;
            // Never truncate or follow a file that appeared meanwhile.
            const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
            // The descriptor was needed only to create the file; AddNewFileTab loads it by name.
            // If creating failed, that load fails too and its error box tells the user.
            if (fd >= 0)
                ::close(fd);
            openFlags |= OpenFlag::NoValidation;
        }
        const std::u16string name = u16(path);
        AddNewFileTabParmClass parms(name.c_str(), codePage, openFlags);
        if (AddNewFileTab(parms) == 5)
            break;
    }
    return 0;
}

// Opens dropped files one after another with progress in the status bar, then puts the former
// status text back. OneOfSeveral is not set, so the error box offers no Cancel Opening All and
// every file gets its turn.
void TZNTQEForm::WMDropFiles(const QStringList &paths)
{
    if (shuttingDown())
        return;
    BusyCursor busy;
    BringFormToFront(this, 1);
    const QString saved = statusText();
    QStringList files;
    // Folders are removed before counting, so that the progress numbers and the test for the last
    // file are right: two files and a folder count as 1 of 2 and 2 of 2.
    for (const QString &path : paths)
        if (!QFileInfo(path).isDir())
            files << path;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const std::u16string name = u16(files[i]);
        setStatusItemText(dropProgressText(int(i + 1), int(files.size()), fileNameOf(name)));
        AddNewFileTabParmClass parms(name.c_str(), -1, i + 1 < files.size() ? 0x300 : 0);
        AddNewFileTab(parms);
    }
    setStatusItemText(u16(saved));
    UpdateCaption(nullptr, nullptr);
}

void TZNTQEForm::dragEnterEvent(QDragEnterEvent *event)
{
    // Qt delivers a drop only if the drag was accepted here. Any URL will do at this point;
    // dropEvent picks out the local files.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TZNTQEForm::dropEvent(QDropEvent *event)
{
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    WMDropFiles(paths);
}

void TZNTQEForm::installDocumentCommands()
{
    setAcceptDrops(true);
    // Called for its side effect: the submenu is attached to the command's item right away. The
    // items inside it are added later.
    templateMenu();
}

// ---- templates ----

QMenu *TZNTQEForm::templateMenu()
{
    // Makes the menu on the first call and returns the same one afterwards, so aboutToShow is
    // connected once. Null if the command table or the item does not exist.
    QAction *item = commands_ ? commands_->action("FileNewFromTemplate") : nullptr;
    if (!item)
        return nullptr;
    QMenu *menu = item->menu();
    if (!menu) {
        // Its items are listed from the template folders when it first opens.
        menu = new QMenu(this);
        // setMenu does not take ownership of the menu; the form, as its parent, deletes it.
        menu->setObjectName(QStringLiteral("FileNewFromTemplateMenu"));
        item->setMenu(menu);
        connect(menu, &QMenu::aboutToShow, this, [this] { UpdateInterface(0x2000); });
    }
    return menu;
}

void TZNTQEForm::FileNewFromTemplateClick(QObject *)
{
    // The item opens its submenu; the submenu is built as it opens.
}

namespace {

// The "*.txt" names of a folder without the extension, sorted without
// regard to case.
QStringList listDocumentTemplates(const QString &folder)
{
    QStringList names;
    // An empty path means the current directory to QDir, whose text files would otherwise show up
    // as templates.
    if (folder.isEmpty())
        return names;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries)
        if (entry.fileName().endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive))
            names << entry.fileName().chopped(4);
    return names;
}

} // namespace

// Fills the menu unless TemplateMenuBuilt says it is up to date. The flag is set at the end and
// cleared by RefreshTemplates, so the folders are read once per refresh and not at each opening.
void TZNTQEForm::BuildTemplateMenu()
{
    QMenu *menu = templateMenu();
    if (!menu || (vol().flags & RunFlag::TemplateMenuBuilt))
        return;
    menu->clear();
    QAction *blank = menu->addAction(QStringLiteral("Blank Document"));
    blank->setStatusTip(QStringLiteral("Create a new blank document."));
    connect(blank, &QAction::triggered, this, [this] { FileNewClick(nullptr); });
    menu->addSeparator();
    auto addTemplates = [this, menu](const QString &folder, int tag) {
        const QStringList names = listDocumentTemplates(folder);
        for (const QString &name : names) {
            // "MyNewTemplate-.txt" arrives here as "MyNewTemplate-" and becomes a separator at its
            // place in the alphabet.
            if (name.endsWith(QLatin1Char('-'))) {
                menu->addSeparator();
                continue;
            }
            QAction *entry = menu->addAction(name);
            // The tag says which folder the name came from, 1 for the user's and 0 for the
            // program's. OpenTemplateItem needs it because both folders may hold the same name.
            entry->setData(tag);
            entry->setStatusTip(QStringLiteral("New document using \"") + name + QStringLiteral(".txt\" as a template."));
            connect(entry, &QAction::triggered, this, [this, entry] { OpenTemplateItem(entry); });
        }
        if (!names.isEmpty())
            menu->addSeparator();
    };
    addTemplates(vol().userTemplateFolder.toQString(), 1);
    addTemplates(vol().templateFolder.toQString(), 0);
    QAction *refresh = menu->addAction(QStringLiteral("Refresh"));
    refresh->setStatusTip(QStringLiteral("Refresh new document templates to update for newly added templates."));
    connect(refresh, &QAction::triggered, this, [this, refresh] { RefreshTemplates(refresh); });
    QAction *help = menu->addAction(QStringLiteral("Quick Help"));
    help->setStatusTip(QStringLiteral("Help about editing and adding new document templates."));
    connect(help, &QAction::triggered, this, [this, help] { ShowTemplateHelp(help); });
    vol().flags |= RunFlag::TemplateMenuBuilt;
}

// Rebuilds the template's path from the item's tag and text, so the text must remain the file name
// without ".txt".
void TZNTQEForm::OpenTemplateItem(QObject *sender)
{
    auto *item = qobject_cast<QAction *>(sender);
    if (!item || shuttingDown())
        return;
    const QString folder = item->data().toInt() == 1 ? vol().userTemplateFolder.toQString() : vol().templateFolder.toQString();
    const QString caption = item->text();
    const std::u16string path = u16(folder + QLatin1Char('/') + caption + QStringLiteral(".txt"));
    uint32_t flags = 0xC49;
    // A name with "JavaScript" opens as a script unless it also names an HTML version:
    // "JavaScript" gets the flag, "HTML 5 with JavaScript" does not. "JavaScript" itself must
    // match in case; the HTML names need not.
    if (caption.contains(QStringLiteral("JavaScript")) && !caption.contains(QStringLiteral("XHTML 1"), Qt::CaseInsensitive) &&
        !caption.contains(QStringLiteral("HTML 4"), Qt::CaseInsensitive) &&
        !caption.contains(QStringLiteral("HTML 5"), Qt::CaseInsensitive) &&
        !caption.contains(QStringLiteral("HTML5"), Qt::CaseInsensitive))
        flags |= OpenFlag::ForceJavaScript;
    AddNewFileTabParmClass parms(path.c_str(), -1, flags);
    AddNewFileTab(parms);
}

void TZNTQEForm::RefreshTemplates(QObject *)
{
    // The menu is rebuilt the next time it opens (this item may be running
    // from inside it).
    vol().flags &= ~RunFlag::TemplateMenuBuilt;
    SetStatusMessage(u"New document templates refreshed.", 0);
}

void TZNTQEForm::ShowTemplateHelp(QObject *)
{
    // The folders are read when help is asked for and are the same two that BuildTemplateMenu
    // lists.
    const std::u16string user = std::u16string(vol().userTemplateFolder.view());
    const std::u16string program = std::u16string(vol().templateFolder.view());
    const std::u16string text =
        u"New current-user document templates are stored in the \"" + user +
        u"\" folder. New all-user document templates are stored in the \"" + program +
        u"\" folder. The existing templates may be edited or new ones may be created by creating new *.txt files in "
        u"the appropriate folder.\n\nNote that when the template menu is created, current-user templates appear "
        u"before all-user templates and the template filenames are alphabetized.\n\nEnding the template filename "
        u"with a '-' causes it to be a separator. Example: \"MyNewTemplate-.txt\". The actual filenames ending in "
        u"'-' will not appear in the template menu because they will only result in a new separator. The filename "
        u"before the '-' is used to determine where the separator will go because it is alphabetized with the other "
        u"filenames.";
    QVTDInfo info(this);
    info.setFooterInfo(u"If a new template is added, then Vandrel must be restarted or the Refresh menu option "
                       u"chosen so that the new template becomes available.",
                       0);
    ShowMessageBox(text, u"Vandrel: New Document Template Help", &info,
                   u"Information about adding and editing templates.", MessageBoxInformation | MessageBoxNoEcho);
}
