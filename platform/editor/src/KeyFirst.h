// A typed key before the editors' background work.
//
// While a page is not yet wrapped and coloured whole, every editor widget
// works through the rest of it whenever its turn in the event loop comes: a
// few hundred lines a pass, ten milliseconds and more each, pass after pass.
// Those passes ran between a key and the paint that showed it, and between
// that paint and the window's other updates the key brought (the status
// bar, the toolbar's undo button). From the moment a view takes a key until
// the view has been painted and the event loop has nothing more to do for
// it, the passes wait; then they go on where they were.
#pragma once

namespace editview {

// A key reached a view: the editors' background passes wait from now until
// the view has been painted (keyShown) and the event loop is about to wait
// for more events, or a tenth of a second has gone by.
void holdBackgroundWork();
// A view that took the key has been painted.
void keyShown();

} // namespace editview
