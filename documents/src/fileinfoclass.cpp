/*
 * Keeps one open document: its editor text, where it came from, its code page, its validation
 * results and the versions before and after it. Loading and saving record the saved state and a
 * stamp of the file, which checkChangedOnDisk later compares with the disk. Versions own one
 * another through previousVersion and nextVersion; the current one carries filearray and fills the
 * list slot, and undo and redo swap these roles. Host callbacks may be unset and are tested before
 * each call.
 */
#include "documents/fileinfoclass.h"

#include "DocumentSettings.h"
#include "core/MessageSink.h"
#include "core/QVTDInfo.h"
#include "foundation/Exception.h"
#include "core/prgclass.h"
#include "core/prgconfigclass.h"
#include "documents/DocumentFile.h"
#include "documents/DocumentHost.h"
#include "documents/DocumentText.h"
#include "foundation/CodePages.h"
#include "platform/EditDocument.h"

#include <QChar>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::u16string view(const StrStoreW &s) {
    return s.buffer ? std::u16string(s.buffer, s.length) : std::u16string();
}

void assign(StrStoreW &s, const std::u16string &text) {
    s.setStringAndStringLength(text.c_str(), static_cast<int>(text.size()));
}

// What tells one state of a file from another: its last-write time, its size
// and where it lives (device and inode), so that a file replaced by a rename
// counts as changed even with the old time and size. Read with stat, so that
// a file made unreadable still reports the state it was left in.
bool readFileStamp(const char16_t *filePath, fileinfoclass::FileStamp &stamp) {
    const QString name = QString::fromUtf16(filePath);
    struct stat st{};
    if (stat(QFile::encodeName(name).constData(), &st) != 0)
        return false;
    // Nanoseconds since the epoch: 2 seconds and 5 nanoseconds give 2000000005. The cast comes
    // first so that the product is computed in 64 bits.
    stamp.time = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.size = static_cast<uint64_t>(st.st_size);
    stamp.device = static_cast<uint64_t>(st.st_dev);
    stamp.inode = static_cast<uint64_t>(st.st_ino);
    return true;
}

// The destructor deletes its own previousVersion and nextVersion, so one delete takes the whole
// chain. Two versions must therefore never point at each other, or each would delete the other.
void deleteChain(fileinfoclass *&version) {
    delete version;
    version = nullptr;
}

} // namespace

int fileinfoclass::saveFileFormat() {
    return prgptr && prgptr->config ? prgptr->config->SaveFileFormat : 0;
}

fileinfoclass::fileinfoclass(PointerArrayManagerT<fileinfoclass> *list)
    : resultsList(DocumentHost::resultsList), filearray(list), sortOrder(getInteger(0x8000)) {
    // Lists of documents free them through this.
    PointerArrayDeleter<fileinfoclass>::hook = [](fileinfoclass *doc) { delete doc; };
    document = new EditDocument();
    document->tag = this;
    // The lambda holds this, so the destructor cuts the connection before it clears and hands on
    // the editor document.
    statusChanged_ = QObject::connect(document, &EditDocument::modifiedChanged, [this](bool) {
        if (DocumentHost::documentStatusChanged)
            DocumentHost::documentStatusChanged(this);
    });
    // The editor document's parser, with the master's schemes and the limit.
    applyMaxParseLength(0x1);
}

fileinfoclass::~fileinfoclass() {
    // A document on its way out has no tab to refresh.
    const bool current = DocumentHost::currentDocument && DocumentHost::currentDocument() == this;
    // Cleared first because updateTab does nothing without a list.
    filearray = nullptr;
    deleteChain(previousVersion);
    deleteChain(nextVersion);
    setWebOrigin(nullptr, 0x2);
    clearResults(current ? 3 : 1);
    selectedMessage = nullptr;
    messages.items.clear();
    QObject::disconnect(statusChanged_);
    if (document) {
        document->clearMarkers(0);
        document->clearLineKinds();
        // The host may take over the editor document below, so its link to this object is removed
        // before that.
        document->tag = nullptr;
        if (DocumentHost::disposeEditDocument)
            DocumentHost::disposeEditDocument(document);
        else
            delete document;
        document = nullptr;
    }
}

// Copies the settings and the file's identity but not the text, which the caller has to supply.
// With 0x4 the copy belongs to no list. With 0x2 the results stay with src; without it the result
// handle moves over and src gives it up. A null src returns -2.
int fileinfoclass::copyFrom(fileinfoclass *src, unsigned f) {
    if (!src)
        return -2;
    forcedFileType = src->forcedFileType;
    setWebOrigin(nullptr, 0x2);
    src->setWebOrigin(nullptr, 0x2);
    loadedCodePage = src->loadedCodePage;
    loadedUsePreamble = src->loadedUsePreamble;
    copyPath = src->copyPath;
    copySchemeNames(*src);
    if (document && src->document)
        document->setLineBreak(src->document->lineBreak());
    path = src->path;
    isFile = src->isFile;
    fileTime = src->fileTime;
    hasFileTime = src->hasFileTime;
    fileSizeHigh = src->fileSizeHigh;
    fileStamp = src->fileStamp;
    fileType = src->fileType;
    doctypeFlags = src->doctypeFlags;
    flags = src->flags;
    longLineState = src->longLineState;
    resultsLineCount = src->resultsLineCount;
    resultsList = src->resultsList;
    sortOrder = src->sortOrder;
    codePage = src->codePage;
    usePreamble = src->usePreamble;
    tabColor = src->tabColor;
    selectedMessage = nullptr;
    deleteChain(previousVersion);
    deleteChain(nextVersion);
    filearray = (f & 0x4) ? nullptr : src->filearray;
    if (f & 0x2) {
        clearResults(1);
    } else {
        clearResults(1);
        resultHandle = src->resultHandle;
        src->clearResults(9); // src keeps no claim on the handle
    }
    messages.items.clear();
    messages.counters.assign(1, 0);
    // A handle that moved over still has to be read.
    messages.loaded = resultHandle < 0;
    return 0;
}

namespace {
// Puts replacement into current's slot of its list (the list does not free
// current: it is kept as a version).
void takeSlot(PointerArrayManagerT<fileinfoclass> *list, fileinfoclass *current, fileinfoclass *replacement) {
    // A null list, or a document that is not in it, changes nothing.
    const int index = list ? list->indexOf(current) : -1;
    if (index >= 0)
        list->setPointer(replacement, static_cast<unsigned>(index), false, 1);
}
} // namespace

// Makes the previous version current and returns it, or returns null when there is none. With A
// before B, A ends up owning B as its nextVersion and B no longer points back. A later version
// that B already had stays attached to B, so several undos can be redone one by one.
fileinfoclass *fileinfoclass::undoLastMajorChange(fileinfoclass *current) {
    fileinfoclass *older = current ? current->previousVersion : nullptr;
    if (!older)
        return nullptr;
    // Read before setNextVersion, which moves filearray to the older version and leaves null here.
    PointerArrayManagerT<fileinfoclass> *list = current->filearray;
    older->setNextVersion(current);
    takeSlot(list, current, older);
    older->assignScheme();
    return older;
}

fileinfoclass *fileinfoclass::redoLastMajorChange(fileinfoclass *current) {
    fileinfoclass *newer = current ? current->nextVersion : nullptr;
    if (!newer)
        return nullptr;
    PointerArrayManagerT<fileinfoclass> *list = current->filearray;
    // With no label given, the label kept on the newer version moves back to the current one,
    // undoing the move that setNextVersion made.
    newer->setPreviousVersion(current, nullptr);
    takeSlot(list, current, newer);
    newer->assignScheme();
    return newer;
}

// The documents in the list stay; only their neighbours go, after which undo and redo return null
// for them. Empty slots are skipped.
void fileinfoclass::deleteSavedVersions(PointerArrayManagerT<fileinfoclass> *list) {
    if (!list)
        return;
    for (uint32_t i = 0; i < list->extent(); ++i) {
        if (fileinfoclass *doc = list->at(i)) {
            deleteChain(doc->previousVersion);
            deleteChain(doc->nextVersion);
        }
    }
}

// Makes this the owner of old and takes over its list membership; another previous version held so
// far is deleted first. The list slot itself is not touched, so the caller has to replace it.
int fileinfoclass::setPreviousVersion(fileinfoclass *old, StrStoreW *label) {
    if (previousVersion != old)
        deleteChain(previousVersion);
    previousVersion = old;
    if (old) {
        filearray = old->filearray;
        old->filearray = nullptr;
        // Cuts the link back, so that the two versions do not delete each other.
        if (old->nextVersion == this)
            old->nextVersion = nullptr;
        // The label of a change is kept on the version that is not current. A new change names it
        // here; otherwise the label moves across from this version.
        if (label) {
            old->changeLabel = *label;
            changeLabel.clear();
        } else if (changeLabel.length > 0) {
            old->changeLabel = changeLabel;
            changeLabel.clear();
        }
    }
    // At most three previous versions are kept.
    fileinfoclass *third = this;
    // Three steps back from this reach the third previous version; with fewer versions the walk
    // ends at null and nothing is trimmed. For E with D, C, B and A behind it, the walk stops at B
    // and A is deleted.
    for (int i = 0; i < 3 && third; ++i)
        third = third->previousVersion;
    if (third) {
        deleteChain(third->previousVersion);
        deleteChain(third->nextVersion);
    }
    return 0;
}

// The mirror of setPreviousVersion: this becomes the owner of newer, takes its filearray and hands
// it the change label. A different later version held so far is deleted.
int fileinfoclass::setNextVersion(fileinfoclass *newer) {
    if (nextVersion != newer)
        deleteChain(nextVersion);
    nextVersion = newer;
    if (newer) {
        filearray = newer->filearray;
        newer->filearray = nullptr;
        if (newer->previousVersion == this)
            newer->previousVersion = nullptr;
        if (changeLabel.length > 0) {
            newer->changeLabel = changeLabel;
            changeLabel.clear();
        }
    }
    return 0;
}

// Builds the name in passes, and a later pass overwrites an earlier one: 0x800 the folder, 0x1 the
// file name, 0x2 the path, 0x8 the web name, 0x10 the display name. The other bits adjust these
// passes. With none of them set the result is empty.
StrStoreW &fileinfoclass::getName(StrStoreW &out, unsigned f) const {
    out.clear();
    const std::u16string p = view(path);
    if (f & 0x800) {
        const auto slash = p.rfind(u'/');
        // The folder has no slash at its end: /home/a.txt gives /home, /a.txt gives / and a name
        // without a slash gives nothing.
        assign(out, slash == std::u16string::npos ? std::u16string() : (slash == 0 ? u"/" : p.substr(0, slash)));
    }
    // 0x200 is short for 0x8 with 0x2: the path, unless the document has a web name.
    if (f & 0x200)
        f = (f & ~0x200u) | 0x8 | 0x2;
    auto fileName = [&]() {
        const std::u16string full = p.empty() ? std::u16string(u"[Untitled]") : p;
        const auto slash = full.rfind(u'/');
        return slash == std::u16string::npos ? full : full.substr(slash + 1);
    };
    if (f & 0x1)
        assign(out, fileName());
    if (f & 0x2) {
        if (!p.empty())
            assign(out, p);
        else if (!(f & 0x400))
            assign(out, u"[Untitled]");
        else
            out.clear();
    }
    std::u16string web;
    // Without a web name the result of the earlier passes stays.
    if ((f & 0x8) && documents::webName(*this, web, f & 0x20))
        assign(out, web);
    if (f & 0x10) {
        if (documents::webName(*this, web, 0x10))
            assign(out, web);
        else
            assign(out, fileName());
        // The two asterisks mark unsaved changes; 0x100 leaves them out.
        if (!(f & 0x100) && document && document->isModified())
            out.append(u"**");
    }
    return out;
}

StrStoreW &fileinfoclass::getQuotedName(StrStoreW &out, unsigned f) const {
    out.clear();
    if (!(f & 0x1))
        return out;
    StrStoreW name;
    if (isWebDocument()) {
        // A page from the web: its display name and, in brackets, its URL.
        StrStoreW url;
        // 0x110 is the display name without the mark for unsaved changes.
        getName(name, 0x110);
        // This 10 is decimal, which is 0x8 with 0x2: the web name, or else the path.
        getName(url, 10);
        assign(out, u"\"" + view(name) + u"\" [" + view(url) + u"]");
        return out;
    }
    getName(name, 1);
    assign(out, u"\"" + view(name) + u"\"");
    return out;
}

StrStoreW &fileinfoclass::appendCodePageName(StrStoreW &out, unsigned f) const {
    // 0x2 appends to out instead of replacing it, 0x4 takes the loaded page instead of the current
    // one, 0x1 adds a space and brackets, and 0x8 ends with a full stop.
    if (!(f & 0x2))
        out.clear();
    const int cp = (f & 0x4) ? loadedCodePage : codePage;
    // Page 0, a negative page or one missing from the table adds no name, though the full stop of
    // 0x8 is still written.
    const CodePageInfo *info = cp > 0 ? findCodePage(static_cast<unsigned>(cp)) : nullptr;
    if (info) {
        if (f & 0x1)
            out.append(u" [");
        out.append(info->description);
        if (f & 0x1)
            out.append(u"]");
    }
    if (f & 0x8)
        out.append(u".");
    return out;
}

int fileinfoclass::getInteger(int what) const {
    using namespace documents::settings;
    // -1 means that there are no results, which differs from a count of zero.
    auto count = [&](int id) { return resultHandle < 0 ? -1 : resultReader()->resultInteger(resultHandle, id); };
    switch (what) {
    case 1: return count(6000);
    case 2: return count(6001);
    case 8: return count(6003);
    // The handle is tested first because two missing counts would add up to -2.
    case 4096: return resultHandle < 0 ? -1 : count(6000) + count(6001);
    // The constructor asks for this while members are still being initialised, so the case must
    // not read any field.
    case 0x8000: return (flags2V45() & kSortByType) ? 7 : 0;
    default: {
        const std::u16string text =
            u"Error in call to fileinfoclass::getInteger(); bad getwhat value " + decimal(what) + u".";
        vandrel::showTaskMessage(nullptr, text.c_str(), u"Vandrel: Error", 0x10010, u"Error!", nullptr);
        return -1;
    }
    }
}

int fileinfoclass::getInfo(int what) {
    switch (what) {
    case 1:
        loadMessages(0x40);
        return static_cast<int>(doctypeFlags);
    case 3: return resultHandle >= 0 ? 1 : 0;
    default: return -1; // 4: no validation mode is kept per document
    }
}

uint32_t fileinfoclass::getTabColor() const {
    using namespace documents::settings;
    // The user's own tab colour stands unless the option is on and the document has results.
    if (!(flags5() & kColourTabsByResult) || resultHandle < 0)
        return tabColor;
    // The first count decides before the second: 1 and 4 give 0xA6A6FF, 0 and 4 give 0xA6FFFF, and
    // 0 and 0 give 0xA6FFA6.
    if (getInteger(1) > 0)
        return 0xA6A6FF;
    if (getInteger(2) > 0)
        return 0xA6FFFF;
    return 0xA6FFA6;
}

// The lines are measured once and the answer is kept in longLineState. maxLength and maxLine are
// filled only by the call that measures; a remembered answer leaves them at 0 with computed false,
// so callers have to test computed before using them.
bool fileinfoclass::hasLineTooLong(bool *computed, int *maxLength, int *maxLine) {
    if (computed)
        *computed = false;
    if (maxLength)
        *maxLength = 0;
    if (maxLine)
        *maxLine = 0;
    if (longLineState != -1)
        return longLineState == 1;
    const int limit = documents::settings::maxLineLengthToParse();
    int longest = 0, longestLine = 0;
    const int lines = document ? document->lineCount() : 0;
    for (int i = 0; i < lines; ++i) {
        const int length = document->lineLength(i);
        // The strict comparison keeps the first of several equally long lines. Its number counts
        // from 1 and stays 0 when all lines are empty.
        if (length > longest) {
            longest = length;
            longestLine = i + 1;
        }
    }
    // A line of exactly the limit still passes: with 2000, a line of 2000 is accepted and one of
    // 2001 is too long.
    longLineState = longest > limit ? 1 : 0;
    if (computed)
        *computed = true;
    if (maxLength)
        *maxLength = longest;
    if (maxLine)
        *maxLine = longestLine;
    return longLineState == 1;
}

bool fileinfoclass::isWritable() const { return document && !document->isReadOnly(); }

bool fileinfoclass::isUnicodeCodePage() const {
    // Asks about the editor document's page, not the codePage field here; 0 and negative pages
    // count as not Unicode.
    return document && document->codePage > 0 && ::isUnicodeCodePage(static_cast<unsigned>(document->codePage));
}

// Returns 0 for no change or for a document that is not a file, 1 for a changed file, 2 for a
// missing one and -1 when it cannot tell. With 0x1, a missing file also loses its stamp and the
// document becomes unsaved.
int fileinfoclass::checkChangedOnDisk(unsigned f) {
    if (isFile != 1)
        return 0;
    const bool exists = QFileInfo::exists(QString::fromUtf16(path.buffer ? path.buffer : u""));
    // Without a remembered stamp there is nothing to compare, so only a missing file under 0x1
    // goes further.
    if (!hasFileTime && !((f & 0x1) && !exists))
        return -1;
    if (exists) {
        FileStamp now;
        if (!readFileStamp(path.buffer, now))
            return -1;
        return now != fileStamp ? 1 : 0;
    }
    if (!(f & 0x1))
        return 2;
    // The stamp is cleared below when the loss is first reported, so the next call ends here with
    // 0 and the loss is not reported again.
    if (fileSizeHigh == 0 && !hasFileTime)
        return 0;
    fileTime = 0;
    hasFileTime = false;
    fileSizeHigh = 0;
    fileStamp = {};
    setSaved(false);
    return 2;
}

bool fileinfoclass::recordStamp(const char16_t *filePath) {
    FileStamp stamp;
    if (!readFileStamp(filePath, stamp))
        return false;
    // Reached only after a successful read, so a failure leaves the earlier stamp in place for the
    // caller to keep or clear.
    fileStamp = stamp;
    fileTime = stamp.time;
    // The upper half of the size: 0 below 4 GiB, and 1 for a file of 5 GiB.
    fileSizeHigh = static_cast<uint32_t>(stamp.size >> 32);
    hasFileTime = true;
    return true;
}

void fileinfoclass::setFileTime(const char16_t *filePath) {
    if (filePath && recordStamp(filePath))
        return;
    // With the stamp forgotten, checkChangedOnDisk answers -1 for an existing file instead of
    // comparing with an outdated stamp.
    fileTime = 0;
    hasFileTime = false;
    fileSizeHigh = 0;
    fileStamp = {};
    if (DocumentHost::setStatusText)
        DocumentHost::setStatusText(u"fileinfoclass::setFileTime() failed", 0x2);
}

int fileinfoclass::setSaved(bool saved) {
    if (document)
        document->setModified(!saved);
    return checkSavedState();
}

// Returns 1 for saved and 0 for modified; a missing editor document counts as saved. The tab is
// refreshed only when the state changes, or the first time, while lastSavedState is -1.
int fileinfoclass::checkSavedState() {
    const int state = !document || !document->isModified() ? 1 : 0;
    if (state != lastSavedState || lastSavedState == -1)
        updateTab(3);
    lastSavedState = state;
    return state;
}

void fileinfoclass::updateTab(int f) {
    // Versions kept behind the current one have no filearray and so never touch the tab. Bit 0x2
    // is passed on as 0 or 1: an f of 3 gives 1.
    if (filearray && DocumentHost::updateTabName)
        DocumentHost::updateTabName(this, (f >> 1) & 1);
}

int fileinfoclass::loadFromFile(const char16_t *filePath) {
    errorText.clear();
    // -1 asks the loader to detect the page instead of using the one known so far.
    const int cp = (flags & 0x10) ? -1 : codePage;
    std::u16string error;
    if (DocumentHost::beforeLoad)
        DocumentHost::beforeLoad(document);
    const int result = documents::loadDocumentFromFile(filePath ? filePath : u"", document, cp, error);
    // Called after a failed load too, so that each beforeLoad has its counterpart.
    if (DocumentHost::afterLoad)
        DocumentHost::afterLoad(document);
    if (result < 0) {
        assign(errorText, error);
        return -1;
    }
    // Detection is asked for again only until a load succeeds.
    flags &= ~0x10u;
    // The page is read back from the editor document because the one asked for may have been -1.
    codePage = loadedCodePage = document->codePage;
    usePreamble = loadedUsePreamble = document->preamble;
    setSaved(true);
    setFileTime(filePath);
    return 0;
}

// Returns 1 after reading the file again, 2 after fetching a web page again, 0 when there is
// nothing to reload, -1 when the file fails and -2 when the page fails. Results are cleared only
// when this is not negative.
int fileinfoclass::reload() {
    int result = 0;
    if (isFile == 1) {
        result = loadFromFile(path.buffer) < 0 ? -1 : 1;
    } else if (webOrigin && webUrl().length > 0 && webAccess.refetch) {
        // The page is fetched again through its request record; its text
        // is replaced only by a reply that came whole.
        std::u16string received;
        result = -2;
        if (webAccess.refetch(webOrigin, received) == 0 && !received.empty()) {
            // The reply may bring its own code page, so the old one is remembered and put back if
            // the load fails.
            const int before = codePage;
            if (webAccess.codePage)
                codePage = webAccess.codePage(webOrigin, codePage);
            adoptCodePage();
            if (loadFromFile(received.c_str()) == 0)
                result = 2;
            else
                codePage = before;
        }
        // The received text lies in a file of its own, which is removed whether or not the load
        // worked.
        if (!received.empty())
            QFile::remove(QString::fromStdU16String(received));
    }
    // The old messages no longer match the text.
    if (result >= 0)
        clearResults(3);
    return result;
}

// Mode 2 writes a copy: the saved state and the stamp stay as they are, and a failure is shown in
// a message box. Other modes save the document itself and leave the reason for a failure in
// errorText. Returns 0 on success, -1 when writing fails, -2 without an editor document and -3 for
// a copy without a target.
int fileinfoclass::save(const char16_t *filePath, int cp, bool preamble, int mode) {
    if (!document)
        return -2;
    errorText.clear();
    const std::u16string target = filePath ? std::u16string(filePath) : std::u16string();
    if (mode == 2) {
        if (target.empty())
            return -3;
        // A copy without a known page becomes UTF-8 with a mark, while the ordinary save below
        // passes 0 in that case.
        if (cp < 0) {
            cp = 65001;
            preamble = true;
        }
        std::u16string error;
        const int written = documents::saveDocumentToFile(target, document, cp, preamble, saveFileFormat(), error);
        if (written != 0) {
            assign(errorText, error);
            if (written != -4) { // a user who declined has been told already
                StrStoreW content;
                QVTDInfo info;
                const Exception reason(error);
                buildSaveErrorText(content, StrStoreW((u"\"" + target + u"\"").c_str()), &info, &reason);
                vandrel::showTaskMessage(nullptr, content.text(), u"Vandrel: Save Failed", 0x10, u"Can't save.",
                                         &info);
            }
            return -1;
        }
        return 0;
    }
    std::u16string error;
    if (documents::saveDocumentToFile(target, document, cp < 0 ? 0 : cp, preamble, saveFileFormat(), error) != 0) {
        assign(errorText, error);
        return -1;
    }
    // Done only after the write has succeeded, so a failed save leaves the document modified. The
    // stamp also has to be taken after the write, or this save would later look like a change from
    // outside.
    setSaved(true);
    // An unreadable time leaves none remembered (no false "changed on disk").
    if (!recordStamp(target.c_str())) {
        fileTime = 0;
        fileSizeHigh = 0;
        hasFileTime = false;
        fileStamp = {};
    }
    return 0;
}

int fileinfoclass::saveToOwnPath() {
    const int result = save(path.buffer, codePage, usePreamble, 0);
    if (result == 0)
        adoptCodePage();
    return result;
}

void fileinfoclass::adoptCodePage() {
    // Fills in the loaded page only when none is known yet; one found by an earlier load or save
    // stays.
    if (codePage >= 0 && loadedCodePage < 0) {
        loadedCodePage = codePage;
        loadedUsePreamble = usePreamble;
    }
}

void fileinfoclass::setCodePage(int cp, bool force) {
    if (!document)
        return;
    // Without force, a page is accepted only while none has been settled: for a document loaded as
    // 65001, a call with 1252 changes nothing.
    if (!force && !(loadedCodePage == -1 && document->codePage == 0))
        return;
    document->codePage = cp;
    loadedCodePage = cp;
    // Without force, a page already chosen for saving is kept; only the undecided -1 is replaced.
    if (force || codePage == -1)
        codePage = cp;
}

int fileinfoclass::getEngineLineBreakCode() const {
    // Kept in a variable because savedLineBreak can return a view into it.
    const std::u16string own = document ? document->lineBreak() : std::u16string(u"\n");
    // Describes the break a save would write, not the one in the text: CRLF text gives 3 under
    // format 0 but 2 under format 2, which forces LF.
    return documents::engineLineBreakCode(documents::savedLineBreak(saveFileFormat(), own));
}

fileinfoclass *findFileInfoByDocument(PointerArrayManagerT<fileinfoclass> *list, const EditDocument *doc,
                                      unsigned f) {
    // Without 0x1 nothing is searched and the result is null.
    if (!(f & 0x1) || !list || !doc)
        return nullptr;
    // Compares pointers and looks only at the versions in the list, so the editor document of an
    // earlier or later version is not found.
    for (uint32_t i = 0; i < list->extent(); ++i)
        if (fileinfoclass *info = list->at(i); info && info->document == doc)
            return info;
    return nullptr;
}

bool areAllDocumentsUnmodified(PointerArrayManagerT<fileinfoclass> *list) {
    if (!list)
        return true;
    // Only the version in each slot counts; unsaved text in its earlier or later versions is not
    // looked at.
    for (uint32_t i = 0; i < list->extent(); ++i)
        if (fileinfoclass *info = list->at(i); info && info->document && info->document->isModified())
            return false;
    return true;
}

bool isDocumentBlank(const EditDocument *doc) {
    return !doc || doc->isBlank();
}

bool isXhtmlDoctype(const EditDocument *doc) {
    if (!doc)
        return false;
    // The second line is read too because an XML declaration may come first. The doctype has to
    // begin its line and name XHTML on that same line, in upper or lower case; one on the third
    // line is not found.
    for (int line = 0; line < 2 && line < doc->lineCount(); ++line) {
        const QString text = QString::fromStdU16String(doc->lineText(line));
        if (text.startsWith(QStringLiteral("<!doctype"), Qt::CaseInsensitive) &&
            text.contains(QStringLiteral("xhtml"), Qt::CaseInsensitive))
            return true;
    }
    return false;
}
