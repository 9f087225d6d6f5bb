// A document's results: the result handle, its messages in the results list,
// the markers that carry them through edits, the detail text, the move to a
// message and the clipboard export.
#include "documents/fileinfoclass.h"

#include "DocumentSettings.h"
#include "core/volatileclass.h"
#include "documents/DocumentHost.h"
#include "documents/ResultsSink.h"
#include "platform/EditDocument.h"

#include <QClipboard>
#include <QGuiApplication>

#ifndef VANDREL_MAKER_HOME_PAGE
// A build may supply its own address; this one applies when none was defined. exportText decodes
// it as UTF-8.
#define VANDREL_MAKER_HOME_PAGE "https://www.orvane.com/"
#endif

using namespace documents::settings;

namespace {

// Null stands for the engine's own reader. The pointer is only stored here and never deleted.
ResultReader *installedReader = nullptr;
// Shared by every document and never reset, so the PHP hint is queued at most once per run.
bool phpHintQueued = false;

// A missing program object counts as shutting down too, so a refresh that comes before it exists
// is refused in the same way.
bool shuttingDown() {
    return !prgptr || !prgptr->vol || prgptr->vol->exiting || QCoreApplication::closingDown();
}

} // namespace

// Looked up anew on each call, so a change of reader takes effect at once. A handle still held is
// then read and freed through the new reader.
ResultReader *fileinfoclass::resultReader() { return installedReader ? installedReader : &engineResultReader(); }

// Passing null goes back to the engine's reader.
void fileinfoclass::setResultReader(ResultReader *reader) { installedReader = reader; }

// Replaces the result the document holds. A negative handle is ignored, so dropping a result takes
// clearResults(1). The handle already held is ignored as well: going on would free it and then
// store it again. The return value is 0 in every case.
int fileinfoclass::setResultHandle(int handle, unsigned) {
    if (handle < 0 || handle == resultHandle)
        return 0;
    // Must come before the new handle is stored, because it frees whatever resultHandle holds and
    // sets it to -1.
    clearResults(1);
    resultHandle = handle;
    // The result may change what the document takes itself for.
    assignScheme();
    // Lets the next refreshDocumentResults jump to the first problem if that setting is on;
    // autoJumpToFirstProblem takes the flag away again.
    flags |= ValidatedSinceJump;
    return 0;
}

// Bit 0x1 drops the result and bit 0x2 refreshes the list afterwards. 0x8 forgets the handle
// without freeing it: 0x1 frees handle 5, while 0x9 leaves it to the caller. 0x10 holds back the
// refresh while the list shows another document.
int fileinfoclass::clearResults(unsigned f) {
    if (f & 0x1) {
        // The list is shared between documents, so it is emptied only when its rows are this
        // document's.
        if (resultsList && resultsList->shownDocument == this) {
            resultsList->shownDocument = nullptr;
            resultsList->clearItems();
            resultsList->setDetailText({});
        }
        // Without this the next loadMessages(0x8) would return 3 and keep the messages of the old
        // result.
        messages.loaded = false;
        clearLineMarks(1);
        if (!(f & 0x8) && resultHandle >= 0)
            resultReader()->freeHandle(resultHandle);
        resultHandle = -1;
        updateTab(0);
    }
    if (f & 0x2) {
        const bool showsOther = resultsList && resultsList->shownDocument && resultsList->shownDocument != this;
        // Only bit 0x4 is handed on, so this refresh neither forces a refill nor moves to the
        // selected message.
        if (!((f & 0x10) && showsOther))
            refreshResults(f & 0x4);
    }
    return 0;
}

// Bit 0x8 reads the messages once per result and bit 0x40 looks at the doctype. With messages
// already loaded, 0x8 returns 3 at once, before the doctype step.
int fileinfoclass::loadMessages(unsigned f) {
    int result = 0;
    if (f & 0x8) {
        if (messages.loaded)
            return 3;
        if (resultHandle >= 0 && (resultReader()->resultFlags(resultHandle) & 0x20) && !phpHintQueued &&
            prgptr && prgptr->iface && prgptr->vol && (prgptr->iface->TipFlags & 0x4000)) {
            // Set before the command is queued, so that a load started by another document cannot
            // queue it again.
            phpHintQueued = true;
            prgptr->vol->queueCommand(StrStoreW(u"-IFACETIPFLAGPHPSYNTAXCHECK"), 2);
        }
        result = documents::loadMessages(*this, messages, *resultReader(), editorFlags40());
    }
    if (f & 0x40) {
        if (isXhtmlDoctype(document))
            doctypeFlags |= 0x1;
        else
            doctypeFlags &= ~0x1u;
    }
    return result;
}

int fileinfoclass::setMessageMarks() { return documents::setMessageMarks(*this, messages); }

int fileinfoclass::applyLineMarks() { return documents::applyLineMarks(*this, messages, editorFlags40()); }

int fileinfoclass::setLineMark(int lineIndex, int kind) {
    return document && document->setLineKind(lineIndex, kind) ? 1 : 0;
}

int fileinfoclass::getLineMarkType(int lineIndex) const { return document ? document->lineKind(lineIndex) : 0; }

void fileinfoclass::clearLineMarks(unsigned f) {
    if (document)
        document->clearLineKinds();
    if ((f & 0x1) && DocumentHost::clearViewHighlights)
        DocumentHost::clearViewHighlights(this);
}

// Bit 0x1 uses the marker up: its line is read first, then the marker is removed. Mark number 12
// is the marker named "mark12".
int fileinfoclass::getMarkLine(int markNumber, unsigned f) {
    const int line = documents::getMarkLine(*this, markNumber);
    if ((f & 0x1) && line > 0)
        document->removeMarker(0, u"mark" + decimal(markNumber));
    return line;
}

void fileinfoclass::updateMessageLines() {
    if (resultHandle >= 0)
        documents::updateMessageLines(*this, messages, *resultReader(), editorFlags40());
}

void fileinfoclass::showResultsOrNotice(ResultsSink *list) {
    if (!list)
        return;
    list->showNotice(resultHandle < 0);
    if (resultHandle < 0)
        list->setDetailText({});
}

// Returns -1 without a list or document, 2 when the list already shows this document, 1 when there
// is no result and 0 after filling.
int fileinfoclass::fillMessageList(ResultsSink *list, unsigned f) {
    if (!list || !document)
        return -1;
    // A changed line count makes the rows stale: filled at 200 lines, the list is filled again at
    // 201. Bit 0x2 forces the refill whatever the count.
    if ((f & 0x2) || document->lineCount() != resultsLineCount)
        list->shownDocument = nullptr;
    if (list->shownDocument == this)
        return 2;
    resultsLineCount = document->lineCount();
    if (f & 0x1)
        updateMessageLines();
    list->beginUpdate();
    list->clearItems();
    list->shownDocument = nullptr;
    showResultsOrNotice(list);
    // shownDocument stays null here, so the next call does the work again instead of returning 2.
    if (resultHandle < 0) {
        list->endUpdate();
        return 1;
    }
    loadMessages(0x8);
    const int total = messages.counters.empty() ? 0 : messages.counters[0];
    // Bounded by the counter and by the stored items, so a count of 5 with 3 items stops after 3.
    for (int i = 0; i < total && i < static_cast<int>(messages.items.size()); ++i) {
        msginfoclass *m = messages.items[static_cast<size_t>(i)].get();
        if (m && m->loaded)
            list->addItem(m);
    }
    list->shownDocument = this;
    // Without bit 0x1 the column is not looked at; the order already chosen is applied to the new
    // rows.
    sortMessageList(list, -1, 0);
    // The detail pane shows this document's chosen message as it stands now
    // (its line may have moved), selected in the list again; or nothing,
    // never what the pane showed for another document or an older result.
    if (selectedMessage && selectedMessage->loaded) {
        list->showSelected(selectedMessage);
        showMessageDetail(selectedMessage);
    } else {
        list->setDetailText({});
    }
    list->endUpdate();
    return 0;
}

int fileinfoclass::refreshResults(unsigned f) {
    if (shuttingDown())
        return 3;
    // Read before the messages are loaded; the page is asked again afterwards, and the count in
    // the status follows this earlier answer.
    const bool wasActive = (f & 0x10) && resultsList && resultsList->messagesPageActive();
    loadMessages(0x8);
    int result = 0;
    const bool active = resultsList && resultsList->messagesPageActive();
    if (active)
        result = fillMessageList(resultsList, f);
    if ((f & 0x10) && wasActive && result >= 0 && DocumentHost::updateMessageCountStatus)
        result = DocumentHost::updateMessageCountStatus();
    if ((f & 0x10) && active && DocumentHost::goToSelectedMessage)
        DocumentHost::goToSelectedMessage(0x1A);
    return result;
}

// Bit 0x1 means a column was chosen and moves on to the next order; otherwise the present order is
// applied again. Returns the order in force, or the column unchanged when nothing could be done.
int fileinfoclass::sortMessageList(ResultsSink *list, int column, unsigned f) {
    if (!list || ((f & 0x1) && column < 0))
        return column;
    if (f & 0x1)
        sortOrder = documents::nextSortOrder(sortOrder, column);
    if (sortOrder & 0x4)
        list->sortItems(sortOrder);
    return sortOrder;
}

void fileinfoclass::goToMessage(msginfoclass *message, unsigned f) {
    if (!message)
        return;
    selectedMessage = message;
    showMessageDetail(message);
    int position = -1, end = -1;
    // When this is skipped, position and end stay -1 and are still passed to the host.
    if (!(f & 0x1) && message->markNumber >= 0 && document) {
        position = documents::messagePosition(*this, *message);
        end = position;
        if (position >= 0 && message->character >= 1 && message->length >= 1) {
            const int line = document->lineFromPosition(position);
            const int lineEnd = document->lineStart(line) + document->lineLength(line);
            // The length is the engine's: compared before it is added, so no sum can overflow.
            end = message->length < lineEnd - position ? position + message->length : lineEnd;
            // A position beyond the line's end, say 132 against 130, would otherwise give an end
            // before its start.
            end = std::max(end, position);
        }
    }
    if (DocumentHost::showMessagePosition)
        DocumentHost::showMessagePosition(this, position, end, (flags2V45() & kResultsSelectText) != 0);
}

std::u16string fileinfoclass::messageDetailText(const msginfoclass *message) const {
    if (!message)
        return {};
    std::u16string text = message->text + u"\n---";
    if ((flags5() & kMessageWindowShowsAll) && message->line >= 1) {
        int onLine = 1;
        const int total = messages.counters.empty() ? 0 : messages.counters[0];
        for (int i = 0; i < total && i < static_cast<int>(messages.items.size()); ++i) {
            const msginfoclass *other = messages.items[static_cast<size_t>(i)].get();
            if (!other || other == message || other->line != message->line)
                continue;
            ++onLine;
            text += u"\n";
            if (other->category & 0x1)
                text += u"(Styles) ";
            else if (other->category & 0x2)
                text += u"(Accessibility) ";
            text += other->text + u"\n---";
        }
        text += u"\n" + decimal(onLine) + (onLine >= 2 ? u" messages" : u" message") + u" for line " +
                decimal(message->line);
    }
    return text;
}

void fileinfoclass::showMessageDetail(msginfoclass *message) {
    if (message && resultsList)
        resultsList->setDetailText(messageDetailText(message));
}

void fileinfoclass::autoJumpToFirstProblem(void *, unsigned f) {
    // Returns with the flag still set, so the jump waits until the editors page is shown.
    if (!DocumentHost::editorsPageShown || !DocumentHost::editorsPageShown())
        return;
    const int errors = messages.counters.size() > 1 ? messages.counters[1] : 0;
    const int warnings = messages.counters.size() > 2 ? messages.counters[2] : 0;
    // Cleared before the jump: the jump gives the editor the focus, and the
    // editor taking the focus refreshes the results again, which would jump
    // a second time, on to the next problem.
    flags &= ~ValidatedSinceJump;
    if (errors + warnings != 0 && DocumentHost::goToNextMessage)
        DocumentHost::goToNextMessage(static_cast<int>(f | 6));
}

std::u16string fileinfoclass::exportText(unsigned f) {
    if (!(f & 0x1) || (f & 0x2))
        return {};
    loadMessages(0x8);
    if (f & 0x8) {
        // The selected message is looked for by address before it is read, so a pointer that is
        // not among the stored messages gives empty text.
        for (const auto &m : messages.items)
            if (m.get() == selectedMessage)
                return documents::formatMessageLine(selectedMessage, -1);
        return {};
    }
    return documents::exportMessages(*this, messages, QString::fromUtf8(VANDREL_MAKER_HOME_PAGE).toStdU16String());
}

int fileinfoclass::exportMessages(unsigned f) {
    const std::u16string text = exportText(f);
    // Empty text leaves the clipboard as it was.
    if (text.empty())
        return 0;
    if (DocumentHost::setClipboardText)
        DocumentHost::setClipboardText(text);
    else if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::clipboard()->setText(QString::fromStdU16String(text));
    return 0;
}

int fileinfoclass::refreshDocumentResults(fileinfoclass *doc, unsigned f, unsigned jumpFlags) {
    if (shuttingDown())
        return 3;
    if (!doc && DocumentHost::currentDocument)
        doc = DocumentHost::currentDocument();
    if (!doc || !DocumentHost::resultsWindowShown || !DocumentHost::resultsWindowShown())
        return 0;
    // The mask keeps 0x10 out, so this path does not update the count in the status or go to the
    // selected message.
    const int result = doc->refreshResults(f & (0x1 | 0x2 | 0x4 | 0x20));
    if ((flags2V45() & kAutoJump) && (doc->flags & ValidatedSinceJump))
        doc->autoJumpToFirstProblem(nullptr, jumpFlags);
    return result;
}

// Zero is a request of its own and assigns the schemes again, which also renews the parse length
// and the line marks. Otherwise the bits pick single steps, and empty slots are skipped.
void fileinfoclass::updateAllDocuments(PointerArrayManagerT<fileinfoclass> *list, unsigned f) {
    if (!list)
        return;
    for (uint32_t i = 0; i < list->extent(); ++i) {
        fileinfoclass *doc = list->at(i);
        if (!doc)
            continue;
        if (f == 0)
            doc->assignScheme();
        if (f & 0x1)
            doc->applyMaxParseLength(0x1);
        if (f & 0x2)
            doc->applyLineMarks();
    }
}
