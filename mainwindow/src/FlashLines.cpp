/*
 * Highlights lines of a view for a limited time that begins when they are first painted on screen.
 * The entries sit in one list shared through prgptr, and they hold a text offset from which the
 * line is worked out at each use. A paint of a watched view starts the timers of its visible
 * entries. When a timer fires, the entry is marked expired and the view painted without it; later
 * additions and lookups take expired entries out of the list.
 */
#include "mainwindow/FlashLines.h"

#include "core/Colors.h"
#include "core/prgclass.h"
#include "core/prgconfigclass.h"
#include "core/volatileclass.h"
#include "platform/EditDocument.h"
#include "platform/EditView.h"

#include <QPointer>

#include <vector>

using namespace vandrel::mainwindow;

namespace {

// Not owned: a factory set through useFlashTimers must stay alive while entries can still start
// timers. Null means Qt's timers.
TimerFactory *customTimers = nullptr;

TimerFactory &timers()
{
    static QtTimerFactory qtTimers;
    return customTimers ? *customTimers : qtTimers;
}

// The time in milliseconds; a missing configuration and a value of 0 or less both give 500.
int focusTime()
{
    const int ms = prgptr && prgptr->config ? prgptr->config->EditorFocusTime : 500;
    return ms > 0 ? ms : 500;
}

// The document line of an entry's offset in its view, -1 when the view
// shows another document or the offset is outside the text.
int entryLine(const FlashLineClass &entry)
{
    const EditDocument *shown = entry.view ? entry.view->editDocument() : nullptr;
    // An entry without a document matches whatever the view shows. An offset equal to the length
    // is valid, being the position after the last character.
    if (!shown || (entry.document && entry.document != shown) || entry.offset < 0 || entry.offset > shown->length())
        return -1;
    return shown->lineFromPosition(entry.offset);
}

// Removes the expired entries before index end; returns the new position of
// end.
uint32_t dropExpiredBefore(FlashLineList &list, uint32_t end)
{
    // Going downwards keeps the indexes still to be visited valid after a removal. With end at 5
    // and two expired entries below it, the result is 3.
    for (uint32_t i = end; i-- > 0;) {
        FlashLineClass *entry = list.at(i);
        if (entry && entry->expired) {
            list.removeAt(i);
            --end;
        }
    }
    return end;
}

} // namespace

FlashLineClass::FlashLineClass()
{
    // The first entry made installs the deleter, so it is in place before an entry can reach a
    // list.
    if (!PointerArrayDeleter<FlashLineClass>::hook)
        PointerArrayDeleter<FlashLineClass>::hook = [](FlashLineClass *entry) { delete entry; };
}

FlashLineClass::~FlashLineClass() = default;

void FlashLineClass::startTimer()
{
    // A running timer is not restarted, so repeated paints do not prolong a flash.
    if (timer)
        return;
    timer = timers().makeTimer([this] { onTimer(); });
    timer->start(focusTime());
}

void FlashLineClass::onTimer()
{
    if (timer)
        timer->stop();
    if (expired)
        return;
    // The entry is only marked here and stays in the list, since its own timer is still running
    // this callback.
    expired = true;
    // The line is painted plainly again, unless the view has moved on to
    // another document (its flashes went with it).
    if (!view || (document && document != view->editDocument()))
        return;
    // Qt does not support exceptions that leave an event handler, so none may pass from here.
    try {
        if (FlashLineList *list = flashLineList())
            paintFlashLines(*list, view);
    } catch (...) {
    }
}

namespace vandrel::mainwindow {

void useFlashTimers(TimerFactory *factory)
{
    customTimers = factory;
}

FlashLineList *flashLineList()
{
    return prgptr && prgptr->vol ? prgptr->vol->flashLines : nullptr;
}

// A new flash at the same view and offset replaces the old one and so gets its full time. The
// entry must not be in the list yet, as it would match itself and be removed first. Nothing is
// painted here.
void addFlashLine(FlashLineList &list, FlashLineClass *entry)
{
    if (!entry)
        return;
    for (uint32_t i = list.extent(); i-- > 0;) {
        FlashLineClass *other = list.at(i);
        if (other && (other->expired || (other->view == entry->view && other->offset == entry->offset)))
            list.removeAt(i);
    }
    list.addPointer(entry);
}

// The returned entry may itself be expired, because only those before it are dropped; that also
// keeps the returned pointer valid.
FlashLineClass *findFlashLine(FlashLineList &list, const EditView *view, int offset)
{
    for (uint32_t i = 0; i < list.extent(); ++i) {
        FlashLineClass *entry = list.at(i);
        if (entry && entry->view == view && entry->offset == offset) {
            dropExpiredBefore(list, i);
            return entry;
        }
    }
    dropExpiredBefore(list, list.extent());
    return nullptr;
}

FlashLineClass *findFlashLineAtLine(FlashLineList &list, const EditView *view, int line)
{
    dropExpiredBefore(list, list.extent());
    for (uint32_t i = 0; i < list.extent(); ++i) {
        FlashLineClass *entry = list.at(i);
        // The test for a negative line matters because entryLine gives -1 for an entry that cannot
        // be placed, which would otherwise match a request for -1.
        if (entry && !entry->expired && entry->view == view && entryLine(*entry) == line && line >= 0)
            return entry;
    }
    return nullptr;
}

bool removeFlashLinesOfDocument(FlashLineList &list, const EditDocument *document)
{
    bool removed = false;
    std::vector<EditView *> views;
    for (uint32_t i = list.extent(); i-- > 0;) {
        FlashLineClass *entry = list.at(i);
        if (entry && entry->document == document) {
            views.push_back(entry->view);
            list.removeAt(i);
            removed = true;
        }
    }
    // Painting waits until all entries of the document are gone. A view listed twice is just
    // painted again, and a null one is ignored.
    for (EditView *view : views)
        paintFlashLines(list, view);
    return removed;
}

bool removeFlashLinesOfView(FlashLineList &list, const EditView *view)
{
    bool removed = false;
    for (uint32_t i = list.extent(); i-- > 0;) {
        FlashLineClass *entry = list.at(i);
        if (entry && entry->view == view) {
            list.removeAt(i);
            removed = true;
        }
    }
    if (removed && view)
        paintFlashLines(list, const_cast<EditView *>(view));
    return removed;
}

void paintFlashLines(FlashLineList &list, EditView *view)
{
    if (!view)
        return;
    std::vector<int> lines;
    // Stays null when there is nothing to show; the fallback colours then go along with an empty
    // list of lines.
    const FlashLineClass *first = nullptr;
    for (uint32_t i = 0; i < list.extent(); ++i) {
        const FlashLineClass *entry = list.at(i);
        if (!entry || entry->expired || entry->view != view)
            continue;
        const int line = entryLine(*entry);
        if (line < 0)
            continue;
        lines.push_back(line);
        if (!first)
            first = entry;
    }
    // One view paints its flashes in one pair of colours: they all come
    // from the same option.
    view->setFlashLines(lines, vandrel::colorFromBgr(first ? first->backgroundColor : 0x008000),
                        vandrel::colorFromBgr(first ? first->textColor : 0xFFFFFF));
}

void watchFlashView(EditView *view)
{
    if (!view || view->property("vandrelFlashWatched").toBool())
        return;
    // Marks the view as connected, so that a second call does not double the handlers.
    view->setProperty("vandrelFlashWatched", true);
    QObject::connect(view, &QsciScintillaBase::SCN_PAINTED, view, [view] {
        FlashLineList *list = flashLineList();
        if (!list || list->count == 0 || view->flashLines().empty())
            return;
        const long top = view->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
        const long shown = view->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
        for (uint32_t i = 0; i < list->extent(); ++i) {
            FlashLineClass *entry = list->at(i);
            if (!entry || entry->expired || entry->timer || entry->view != view)
                continue;
            const int line = entryLine(*entry);
            if (line < 0)
                continue;
            // Scrolling counts display lines, which differ from document lines once lines are
            // wrapped or folded. With top 100 and 40 lines on screen, 100 to 140 count as visible,
            // which includes a line cut off at the bottom.
            const long display =
                view->SendScintilla(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(line));
            if (display >= top && display <= top + shown)
                entry->startTimer();
        }
    });
    // Entries never outlive their view.
    QObject::connect(view, &QObject::destroyed, [view] {
        // Only the address is compared: the view's derived parts are already destroyed when this
        // signal comes, so it cannot be painted any more.
        FlashLineList *list = flashLineList();
        if (!list)
            return;
        for (uint32_t i = list->extent(); i-- > 0;)
            if (list->at(i) && list->at(i)->view == view)
                list->removeAt(i);
    });
}

} // namespace vandrel::mainwindow
