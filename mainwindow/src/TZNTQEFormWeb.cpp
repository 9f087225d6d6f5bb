// Web access from the main window: File > Open from the Web, documents
// fetched for "http:" names, the finish that opens a received file in a tab,
// Help > Check for Updates and the quick check of start-up.
#include "mainwindow/TZNTQEForm.h"

#include "mainwindow/TabRules.h"

#include "core/MessageSink.h"
#include "core/TaskBoxModel.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "documents/fileinfoclass.h"
#include "platform/EditDocument.h"
#include "web/TOpenFromWebForm.h"
#include "web/TUpdateCheckForm.h"
#include "web/UpdateCheck.h"
#include "web/WebHost.h"
#include "web/fileinfoextraclass.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

using namespace vandrel::mainwindow;

namespace {

// Reads prgptr and its vol without testing either, so a caller must have passed closing() first,
// which answers true while one of the two is null.
volatileclass &vol()
{
    return *prgptr->vol;
}

// The tests run left to right, so prgptr and vol are known to be set before exiting is read. A
// missing main window counts as closing as well.
bool closing()
{
    return !prgptr || !prgptr->vol || prgptr->vol->exiting || QCoreApplication::closingDown() || !ZNTQEForm;
}

} // namespace

// The hooks capture nothing and look up ZNTQEForm at each call, so they can outlive the window:
// without it the status, finish and refresh hooks do nothing, mainWindow gives null and
// shuttingDown answers true.
void TZNTQEForm::installWebHooks()
{
    WebHost::mainWindow = [] { return static_cast<QWidget *>(ZNTQEForm); };
    WebHost::setStatus = [](const char16_t *text, int flags) {
        if (ZNTQEForm)
            ZNTQEForm->SetStatusMessage(text, flags);
    };
    WebHost::finishOpenFromWeb = [](fileinfoextraclass *record) {
        if (ZNTQEForm)
            ZNTQEForm->finishOpenFromWeb(record);
    };
    WebHost::refreshCaptionAndView = [] {
        if (ZNTQEForm)
            ZNTQEForm->RefreshCaptionAndView(0);
    };
    WebHost::shuttingDown = [] { return closing(); };
    installUpdateCheckState();
    actions_.startUpdateCheck = [](int flags) { StartUpdateCheck(nullptr, flags); };
}

// Ownership follows the flags. With 0x2 a copy is fetched and the caller keeps record; without it
// record itself is used, and the caller must let go of it, because a failed Fetch deletes it. The
// result is 0 when Fetch returns 0, and -2 for a null record or a failed fetch.
int TZNTQEForm::startWebOpen(fileinfoextraclass *record, const char16_t *fileName, int flags)
{
    if (!record)
        return -2;
    fileinfoextraclass *used = record;
    if (flags & 0x2) {
        used = new fileinfoextraclass;
        used->Assign(*record);
    }
    used->receivePath = StrStoreW(fileName);
    used->flags |= fileinfoextraclass::OpenWhenDone;
    if (used->Fetch() != 0) {
        delete used;
        return -2;
    }
    return 0;
}

// Uses the request in parms when there is one, otherwise builds a record from the name.
// DeferredTab and tabParameters must be set before Fetch, because finishOpenFromWeb reads them to
// open the tab; a result of 0 speaks for the fetch, not for a tab.
int TZNTQEForm::fetchIntoTab(AddNewFileTabParmClass &parms)
{
    fileinfoextraclass *record = nullptr;
    if ((parms.flags & OpenFlag::NameIsRequest) && parms.request) {
        record = parms.request;
        // Cleared because the record now belongs to this method, which deletes it if the fetch
        // fails.
        parms.request = nullptr;
    } else {
        record = new fileinfoextraclass;
        record->url = StrStoreW(parms.ownedName ? parms.ownedName->text() : parms.name);
    }
    record->receivePath = StrStoreW(u"ZNTAddNewHTTP.txt");
    record->flags |= fileinfoextraclass::DeferredTab;
    record->tabParameters = std::make_unique<WebOpenParameters>();
    record->tabParameters->strip = parms.tabControl;
    record->tabParameters->codePage = -1;
    record->tabParameters->flags = 0x80F;
    if (record->Fetch() != 0) {
        delete record;
        return -9;
    }
    return 0;
}

// Last stop of a fetched record. It opens the received file if that exists, has content and was
// not aborted or refused, then removes the file and deletes the record unless a document took it
// over. During closing it returns before any of this.
void TZNTQEForm::finishOpenFromWeb(fileinfoextraclass *record)
{
    if (!record || closing())
        return;
    const QString received = record->receivePath.toQString();
    const QFileInfo file(received);
    const bool aborted = record->flags & (fileinfoextraclass::Aborted | fileinfoextraclass::BinaryRefused);
    bool opened = false;
    if (file.exists() && file.size() > 0 && !aborted) {
        if (record->flags & fileinfoextraclass::OpenWhenDone) {
            // Set before AddNewFileTab so that the opening document can pick the record up; a
            // changed slot afterwards is the sign that it did.
            vol().pendingWebRequest = record;
            AddNewFileTabParmClass parms(record->receivePath.text(), -1, 0x580F);
            fileinfoclass *document = nullptr;
            parms.result = &document;
            AddNewFileTab(parms);
            if (document && document->document)
                document->document->setReadOnly(false);
            opened = true;
        } else if ((record->flags & fileinfoextraclass::DeferredTab) && record->tabParameters) {
            vol().pendingWebRequest = record;
            const WebOpenParameters &p = *record->tabParameters;
            AddNewFileTabParmClass parms(p.name.length > 0 ? p.name.text() : record->receivePath.text(), p.codePage,
                                         p.flags | OpenFlag::KeepFocus);
            parms.tabControl = p.strip;
            AddNewFileTab(parms);
            opened = true;
        }
    } else if (!(record->requestFlags & fileinfoextraclass::RedirectedToHttps) && record->result >= 0 && !aborted) {
        // A failure was reported by the fetch already.
        SetStatusMessage(u"Document is empty.", StatusInformation | StatusBeep);
        QWidget *owner = record->progressForm ? static_cast<QWidget *>(record->progressForm) : this;
        vandrel::showTaskMessage(owner, u"", u"Vandrel: Document Empty", vandrel::taskbox::StyleInformation,
                                 u"Document is empty.", nullptr);
    }
    // Reached by opened, empty and aborted downloads alike, so the received file does not stay
    // behind after any of them.
    QFile::remove(received);
    record->tabParameters.reset();
    // The opened document took the record over from the pending slot; any
    // other record goes now.
    const bool taken = opened && vol().pendingWebRequest != record;
    // Must follow the test above: with the slot cleared earlier, an unclaimed record would look
    // taken and would not be deleted.
    if (vol().pendingWebRequest == record)
        vol().pendingWebRequest = nullptr;
    if (!taken)
        delete record;
}

void TZNTQEForm::FileOpenFromTheWebClick(QObject *)
{
    if (closing() || !vol().ready)
        return;
    TOpenFromWebForm form(this);
    form.prepareToShow();
    if (form.exec() != QDialog::Accepted)
        return;
    // The flags lack 0x2, so startWebOpen works on the built record itself and disposes of it when
    // the fetch fails.
    startWebOpen(form.BuildRequest(), u"ZNTOpenFromWeb.txt", 0x1);
}

void TZNTQEForm::HelpCheckVersionClick(QObject *sender)
{
    if (closing())
        return;
    StartUpdateCheck(sender, 0);
}
