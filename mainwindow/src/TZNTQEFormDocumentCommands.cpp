// Commands on the current document's place: its path to the clipboard and
// its folder opened in the file manager.
#include "mainwindow/TZNTQEForm.h"

#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "documents/fileinfoclass.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

using namespace vandrel::mainwindow;

namespace {

// The URL of a web document, else the path; never "[Untitled]".
std::u16string placeOf(const fileinfoclass *document)
{
    if (!document)
        return {};
    StrStoreW name;
    return std::u16string(document->getName(name, 0x40A).view());
}

QString qs(const std::u16string &text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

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
    const QString folder = QFileInfo(qs(place)).absolutePath();
    const QUrl url = QUrl::fromLocalFile(folder);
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
