// Help topics, the Help menu's web links and View with Browser/External
// Viewer. Topics and addresses are opened through the engine, which opens
// only pages of the documentation folder, web addresses, and regular local
// files that are neither executable nor desktop launchers.
#include "mainwindow/TZNTQEForm.h"

#include "mainwindow/HelpLinkTable.h"

#include "core/MessageSink.h"
#include "core/QVTDInfo.h"
#include "core/TaskBoxModel.h"
#include "core/prgclass.h"
#include "core/prgconfigclass.h"
#include "core/volatileclass.h"
#include "documents/fileinfoclass.h"
#include "engine/EngineBinding.h"
#include "platform/EditDocument.h"

#include <QFileInfo>

#ifndef VANDREL_MAKER_SITE
// A build may define another site here. It has to be a string literal, because QStringLiteral
// accepts nothing else.
#define VANDREL_MAKER_SITE "https://www.orvane.com"
#endif
#ifndef VANDREL_WEB_CHECK_SITE
#define VANDREL_WEB_CHECK_SITE "https://check.orvane.com"
#endif

using namespace vandrel::mainwindow;

namespace {

// Commands for pfnZNTDisplayHelpW. The address command also carries the path of a local file, then
// together with kSystemViewer as the last argument.
constexpr int kOpenAddress = 35001;
constexpr int kOpenTopic = 35002;
constexpr int kSystemViewer = 16;

// A file entry without an edit document counts as unchanged.
bool unsavedChanges(const fileinfoclass *document)
{
    return document->document && document->document->isModified();
}

bool hasLocalFile(const fileinfoclass *document)
{
    return document->isFile == 1 && document->path.length > 0;
}

// Looks at what follows the last dot: "notes.txt" has an extension, "README" and "notes." have
// none. A document with no local file gives false, so it is not reported as lacking an extension.
bool withoutExtension(const fileinfoclass *document)
{
    return hasLocalFile(document) && QFileInfo(document->path.toQString()).suffix().isEmpty();
}

} // namespace

// A null owner stands for the main window. The result is false when the engine function is not
// bound or answers with a negative number.
bool TZNTQEForm::openHelpTopic(QWidget *owner, const char16_t *topic)
{
    if (!pfnZNTDisplayHelpW)
        return false;
    return pfnZNTDisplayHelpW(owner ? owner : this, kOpenTopic, topic, 0) >= 0;
}

bool TZNTQEForm::openWebAddress(const QString &address)
{
    if (!pfnZNTDisplayHelpW)
        return false;
    // Held in a local so that the pointer from c_str() stays valid during the call.
    const std::u16string target = address.toStdU16String();
    return pfnZNTDisplayHelpW(this, kOpenAddress, target.c_str(), 0) >= 0;
}

void TZNTQEForm::HelpContentsClick(QObject *)
{
    openHelpTopic(this, u"getting_started.htm");
}

void TZNTQEForm::HelpGettingStartedClick(QObject *)
{
    openHelpTopic(this, u"getting_started.htm");
}

void TZNTQEForm::ToolsHelpClick(QObject *)
{
    openHelpTopic(this, u"tools.htm");
}

void TZNTQEForm::HelpOnlineClick(QObject *sender)
{
    HelpLinkClick(sender);
}

// The object name of the sender is the key into the link table, so renaming an action without its
// table entry makes the click do nothing.
void TZNTQEForm::HelpLinkClick(QObject *sender)
{
    if (!sender)
        return;
    const HelpLink *link = findHelpLink(sender->objectName().toStdString());
    if (!link)
        return;
    const LinkSites sites{QStringLiteral(VANDREL_MAKER_SITE), QStringLiteral(VANDREL_WEB_CHECK_SITE)};
    openWebAddress(helpLinkAddress(*link, sites));
}

// Runs in three stages: offer to save, insist on an extension, hand the path over. Later stages
// read the document's state afresh instead of trusting the save, so a declined or failed save ends
// the command before a viewer opens.
void TZNTQEForm::ViewExternalBtnClick(QObject *)
{
    fileinfoclass *document = getCurrentFileInfo();
    if (!ready() || !document)
        return;
    const bool saved = hasLocalFile(document) && !unsavedChanges(document);
    if (!saved) {
        // This bit means saving without a question; the check box in the question below turns it
        // on.
        if (prgptr->config->Flags40 & 0x800) {
            SaveFileTab(getCurrentTabControl(), document, 0, nullptr);
        } else if (!withoutExtension(document)) {
            StrStoreW name;
            const std::u16string text = std::u16string(document->getQuotedName(name, 1).view()) +
                                        u" must be saved before viewing.\n\nDo you want to save this document now?";
            QVTDInfo info(this);
            info.addButton(u"&Save");
            info.addButton(u"Do&n't Save");
            info.displayFlags |= vandrel::taskbox::RemoveOk | vandrel::taskbox::EscapeCancels;
            info.setVerifyText(u"Enable automatic saving and don't ask again");
            const int answer = vandrel::showTaskMessage(this, text.c_str(), u"Vandrel: Save Document Now?", 0x20,
                                                        u"Save document now?", &info);
            if (info.result & 0x1)
                prgptr->config->Flags40 |= 0x800;
            if (answer == vandrel::taskbox::FirstCustom)
                SaveFileTab(getCurrentTabControl(), document, 0, nullptr);
        }
    }
    // Tested again because the save may have given the document its first path: a new document
    // saved as "README" is caught only here.
    if (withoutExtension(document)) {
        ShowMessageBox(u"This file must have a file extension before the system knows how to view it with an external "
                       u"viewer.",
                       u"Vandrel: File Extension Required", nullptr, u"A file extension is required.", 0x2);
        return;
    }
    // A document that is still unsaved is never handed over.
    if (!hasLocalFile(document) || unsavedChanges(document))
        return;
    const QString path = document->path.toQString();
    // When openInViewer is set it takes the path, and the engine is not called.
    if (openInViewer) {
        openInViewer(path);
        return;
    }
    if (pfnZNTDisplayHelpW) {
        const std::u16string target = path.toStdU16String();
        pfnZNTDisplayHelpW(this, kOpenAddress, target.c_str(), kSystemViewer);
    }
}
