// Commands on the current document's place: its path to the clipboard, its
// folder opened in the file manager, the document handed to the outside
// editor; and Close Complete.
#include "mainwindow/TZNTQEForm.h"

#include "core/MessageSink.h"
#include "core/QVTDInfo.h"
#include "core/Settings.h"
#include "core/TaskBoxModel.h"
#include "core/prgclass.h"
#include "core/prgconfigclass.h"
#include "core/volatileclass.h"
#include "documents/fileinfoclass.h"
#include "foundation/QVRegistryExW.h"
#include "mainwindow/DocumentTabStrip.h"
#include "mainwindow/tabinfoclass.h"
#include "platform/EditDocument.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QUrl>

using namespace vandrel::mainwindow;

namespace {

// The URL of a web document, else the path; never "[Untitled]".
std::u16string placeOf(const fileinfoclass *document)
{
    // A null document yields an empty string, which CopyDocumentPath and OpenDocumentLocation both
    // take as "no path" and answer with an error message.
    if (!document)
        return {};
    // The view is copied into a string of its own because the local store it may point into ends
    // with this function.
    StrStoreW name;
    return std::u16string(document->getName(name, 0x40A).view());
}

QString qs(const std::u16string &text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// The document must not be null. One that holds no text object counts as unmodified.
bool isModified(const fileinfoclass *document)
{
    return document->document && document->document->isModified();
}

// A local file whose text is all on disk.
bool savedLocalFile(const fileinfoclass *document)
{
    return document->isFile == 1 && document->path.length > 0 && !isModified(document);
}

// The caller's text brings its own leading space and full stop: 1 with " closed." gives "1
// document closed.", while 0 gives "0 documents closed."
std::u16string counted(int number, std::u16string_view what)
{
    return QString::number(number).toStdU16String() + u" document" + (number == 1 ? u"" : u"s") +
           std::u16string(what);
}

// The outside editor's program as the user set it; empty when not set.
// Only the user's own value counts: a program is never taken from the
// shared default settings.
QString outsideEditorSetting()
{
    QVRegistryExW *registry = prgptr->globalConfig.registry;
    if (!registry)
        return {};
    registry->reset(false);
    StrStoreW value;
    if (registry->openKey(vandrel::settings::kOptionsKey, false) && registry->valueExists(u"UltraEditPath"))
        registry->readString(u"UltraEditPath", value, 0);
    // Reached also when the key or the value is missing, so the registry object shared through
    // globalConfig is not left open.
    registry->close();
    // Trimming makes a value of blanks alone count as not set, since EditWithUltraEditClick tests
    // for an empty string.
    return value.toQString().trimmed();
}

} // namespace

// Reads the stored setting on each call and does not consult outsideEditorPath_, the copy the edit
// command works from.
QString TZNTQEForm::outsideEditor() const
{
    return outsideEditorSetting();
}

bool TZNTQEForm::setOutsideEditor(const QString &program)
{
    QVRegistryExW *registry = prgptr->globalConfig.registry;
    if (!registry)
        return false;
    registry->reset(false);
    const StrStoreW value(program.trimmed().toStdU16String().c_str());
    // The value is written only if the key could be opened, and the result is true only when both
    // steps succeed.
    const bool ok = registry->openKey(vandrel::settings::kOptionsKey, true) && registry->writeString(u"UltraEditPath", value);
    registry->close();
    outsideEditorPath_ = program.trimmed(); // the next Edit with Outside Editor takes it
    return ok;
}

// The clipboard is left untouched when there is no place to copy. For a web document the URL is
// copied.
void TZNTQEForm::CopyDocumentPath(fileinfoclass *document)
{
    const std::u16string place = placeOf(document);
    if (place.empty()) {
        SetStatusMessage(u"Path NOT copied. Is a full path available?", StatusError | StatusBeep);
        return;
    }
    QGuiApplication::clipboard()->setText(qs(place));
    SetStatusMessage(u"Path copied.", StatusSuccess);
}

void TZNTQEForm::OpenDocumentLocation(fileinfoclass *document)
{
    const std::u16string place = placeOf(document);
    if (place.empty()) {
        SetStatusMessage(u"Can't get the path. Is a full path available?", StatusError | StatusBeep);
        return;
    }
    // Only an absolute local path has a folder to open; a URL has none.
    if (place.front() != u'/' || (document && document->isWebDocument())) {
        SetStatusMessage(u"Not a local file.", StatusError | StatusBeep);
        return;
    }
    // For "/home/me/notes.txt" this gives "/home/me": the folder is opened, not the document.
    const QString folder = QFileInfo(qs(place)).absolutePath();
    const QUrl url = QUrl::fromLocalFile(folder);
    // When openFolder is set it replaces the desktop service, and its return value decides which
    // message is shown.
    const bool opened = openFolder ? openFolder(url) : QDesktopServices::openUrl(url);
    if (!opened) {
        SetStatusMessage(u"Can't open \"" + folder.toStdU16String() + u"\".", StatusError | StatusBeep);
        return;
    }
    SetStatusMessage(u"Opened \"" + folder.toStdU16String() + u"\".", StatusSuccess);
}

void TZNTQEForm::FileCopyPathToClipboardClick(QObject *)
{
    if (prgptr->vol->ready)
        CopyDocumentPath(getCurrentFileInfo());
}

void TZNTQEForm::FileOpenFileLocationClick(QObject *)
{
    if (prgptr->vol->ready)
        OpenDocumentLocation(getCurrentFileInfo());
}

// Returns no result: the user may decline or the save may not go through, so a caller must test
// the document again afterwards. An untitled document also counts as unsaved here, even without
// changes.
void TZNTQEForm::PromptSaveBefore(QObject *, fileinfoclass *document, std::u16string_view what)
{
    if (!document || savedLocalFile(document))
        return;
    DocumentTabStrip *strip = stripOfDocument(document);
    // With this flag set, the document is saved at once and no question is asked.
    if (prgptr->config->Flags40 & 0x800) {
        SaveFileTab(strip, document, 0, nullptr);
        return;
    }
    StrStoreW name;
    const std::u16string text = std::u16string(document->getQuotedName(name, 1).view()) + u" must be saved" +
                                std::u16string(what) + u".\n\nDo you want to save this document now?";
    QVTDInfo info(this);
    // Save must stay the first button added, because the answer is compared with FirstCustom
    // below; any other answer leaves the document unsaved.
    info.addButton(u"&Save");
    info.addButton(u"Do&n't Save");
    info.displayFlags |= vandrel::taskbox::RemoveOk | vandrel::taskbox::EscapeCancels;
    info.setFooterInfo(u"Automatic saving can be enabled in the Editor Options so that this question is not asked.",
                       0);
    if (vandrel::showTaskMessage(this, text.c_str(), u"Vandrel: Save Document Now?", 0x20, u"Save document now?",
                                 &info) == vandrel::taskbox::FirstCustom)
        SaveFileTab(strip, document, 0, nullptr);
}

void TZNTQEForm::EditWithUltraEditClick(QObject *sender)
{
    if (!prgptr->vol->ready)
        return;
    // The setting is read only while the kept path is empty; after that the kept path is used
    // until setOutsideEditor replaces it.
    if (outsideEditorPath_.isEmpty())
        outsideEditorPath_ = outsideEditorSetting();
    // Tested before the document is looked at, so nobody is asked to save for an editor that can't
    // be started.
    if (outsideEditorPath_.isEmpty()) {
        QVTDInfo info(this);
        info.setFooterInfo(u"Choose the outside editor in Options > Editor Options, on the Other Editor page: the "
                           u"program that opens the file it is given.",
                           0);
        vandrel::showTaskMessage(this,
                                 u"This feature hands the document to an outside editor, and none is set.",
                                 u"Vandrel: Outside Editor Not Set", 0x40, u"A required program was not found.",
                                 &info);
        return;
    }
    fileinfoclass *document = getCurrentFileInfo();
    if (!document)
        return;
    PromptSaveBefore(sender, document, u" before editing in the outside editor");
    // A document never saved, or with changes the user kept, is not handed over.
    if (!savedLocalFile(document))
        return;
    // The path is one argument of its own: no shell ever reads it.
    const QStringList arguments{document->path.toQString()};
    // The editor runs detached and outlives this program. Success means only that the process
    // started, not that it opened the document.
    const bool started =
        startProgram ? startProgram(outsideEditorPath_, arguments) : QProcess::startDetached(outsideEditorPath_, arguments);
    if (!started) {
        const std::u16string text =
            u"An error occurred opening this document with \"" + outsideEditorPath_.toStdU16String() + u"\".";
        vandrel::showTaskMessage(this, text.c_str(), u"Vandrel: Could Not Open With Outside Editor", 0x10,
                                 u"Can't open document.", nullptr);
    }
}

// Goes through the tabs of LMDTabControl1 alone and closes each document whose integer 4096 is
// zero. The current document may sit in another strip, so strip and document are remembered before
// anything closes.
void TZNTQEForm::FileCloseCompleteClick(QObject *)
{
    if (!prgptr->vol->ready || !LMDTabControl1)
        return;
    DocumentTabStrip *strip = LMDTabControl1;
    DocumentTabStrip *currentStrip = getCurrentTabControl();
    fileinfoclass *current = getCurrentFileInfo();
    int closed = 0;
    int validated = 0;
    bool cancelled = false;
    // Runs from the last tab down because closing a tab shifts those after it: with tabs 0, 1 and
    // 2, closing 2 leaves 0 and 1 where they were.
    for (int i = strip->count() - 1; i >= 0; --i) {
        fileinfoclass *document = getFileInfoOfTab(strip, i);
        if (!document || document->resultHandle < 0)
            continue;
        // Counted before the test below, so the total covers documents left open as well as closed
        // ones, but not the tabs skipped above.
        ++validated;
        if (document->getInteger(4096) != 0)
            continue;
        const bool wasCurrent = document == current;
        const int result = CloseFileTab(strip, document, 0x11);
        // A cancel ends the whole run; tabs closed before it stay closed and are still reported.
        if (result == 1) {
            cancelled = true;
            break;
        }
        if (result == 0 || result == 3) {
            ++closed;
            // Forgets the closed document so that the selection step below doesn't use its
            // pointer.
            if (wasCurrent)
                current = nullptr;
        }
    }
    // Returns to the document that was current if it still has a tab, else to the first tab of the
    // strip; with no tabs left, nothing is selected.
    if (current && currentStrip && findTabIndex(currentStrip, current) >= 0)
        selectTab(currentStrip, current, nullptr, 0x2);
    else if (strip->count() > 0)
        selectTabWithIndex(strip, 0, nullptr, 0x2);
    // With 2 closed out of 5 checked, the message reads "2 documents closed. 5 documents
    // validated."; after a cancel, the second sentence is replaced.
    std::u16string text = counted(closed, u" closed.");
    text += cancelled ? u" Operation cancelled by user." : u" " + counted(validated, u" validated.");
    SetStatusMessage(text, StatusSuccess);
}
