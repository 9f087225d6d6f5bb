// Flashing lines: when the caret is sent to a position (a message, a line,
// a matching tag) the line it lands on is painted for a short while in the
// focus-line colours so that the eye finds it.
//
// Each flash is a FlashLineClass entry in the program-wide list
// (volatileclass::flashLines), which owns its entries. An entry is live until
// its timer fires; the timer starts when the view first paints the entry's
// line, so a flash that is made while the window is covered still shows for
// the whole focus time once it comes into sight. The list pushes the live
// entries of a view to the view (EditView::setFlashLines) whenever they
// change, and the view paints them.
#pragma once

#include "foundation/PointerArrayManagerT.h"
#include "core/ForeignParts.h"
#include "mainwindow/Clock.h"

#include <cstdint>
#include <memory>

class EditView;
class EditDocument;

class FlashLineClass {
public:
    FlashLineClass();
    ~FlashLineClass();
    FlashLineClass(const FlashLineClass &) = delete;
    FlashLineClass &operator=(const FlashLineClass &) = delete;

    std::unique_ptr<vandrel::mainwindow::Timer> timer; // made on the first paint
    EditView *view = nullptr;
    EditDocument *document = nullptr;  // the view's document when the flash was made
    uint32_t backgroundColor = 0x008000; // 0x00BBGGRR
    uint32_t textColor = 0xFFFFFF;
    int offset = -1;
    bool expired = false;

    // Once per entry: the timer with the focus time (EditorFocusTime).
    void startTimer();
    void onTimer();
};

namespace vandrel::mainwindow {

using FlashLineList = PointerArrayManagerT<FlashLineClass>;

// The timers of the flashes (tests use a manual clock); null: Qt's.
void useFlashTimers(TimerFactory *timers);

// Removes every entry of the same view and offset (and expired entries met),
// then appends the entry, which the list owns from now on.
void addFlashLine(FlashLineList &list, FlashLineClass *entry);
// The first entry of the view at the offset; expired entries met before it
// are removed.
FlashLineClass *findFlashLine(FlashLineList &list, const EditView *view, int offset);
// The first live entry of the view whose offset lies on the line; expired
// entries met are removed.
FlashLineClass *findFlashLineAtLine(FlashLineList &list, const EditView *view, int line);
// True when an entry was removed.
bool removeFlashLinesOfDocument(FlashLineList &list, const EditDocument *document);
bool removeFlashLinesOfView(FlashLineList &list, const EditView *view);

// Paints the view's live entries (and only those) in their colours.
void paintFlashLines(FlashLineList &list, EditView *view);
// The view painted: the timers of its live entries whose lines are in sight
// start. Installed on a view once, by the first flash made in it.
void watchFlashView(EditView *view);

// The program's list, or null while there is none.
FlashLineList *flashLineList();

} // namespace vandrel::mainwindow
