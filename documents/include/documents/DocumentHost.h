// What documents need of the main window, installed by the main window when
// it is built. Every hook may be null: documents then work headless (tests,
// documents kept only as older or newer versions).
#pragma once

#include <cstdint>
#include <string>

class EditDocument;
class ResultsSink;
class fileinfoclass;
class msginfoclass;

namespace DocumentHost {

// The results window's list of messages: every new document shows its
// messages there.
inline ResultsSink *resultsList = nullptr;

// The document of the current tab; null when none.
inline fileinfoclass *(*currentDocument)() = nullptr;

// The document's text became modified or unmodified (the editor document's
// change event): the window's document-state item and the tab follow it.
inline void (*documentStatusChanged)(fileinfoclass *document) = nullptr;

// Clears the highlights of the editor views that show the document.
inline void (*clearViewHighlights)(fileinfoclass *document) = nullptr;

// Refreshes the tabs that hold the document (caption, image, colour);
// flags 0x1 also re-selects them.
inline void (*updateTabName)(fileinfoclass *document, int flags) = nullptr;

// Takes an editor document whose object is gone; views that still show it
// are switched away before it is freed. Without a hook it is freed at once.
inline void (*disposeEditDocument)(EditDocument *document) = nullptr;

// Going to a message in the active editor view: the view's selection and
// highlights are cleared and the editors page is shown; then, when position
// is 0 or more and the view shows the document, the caret goes there with
// the line flash and the range position..end is made visible, and selected
// (select true) or highlighted. position -1: only the first steps.
inline void (*showMessagePosition)(fileinfoclass *document, int position, int end, bool select) = nullptr;

// Whether the results window is shown.
inline bool (*resultsWindowShown)() = nullptr;

// Whether the main page shows the editors (or a split preview page).
inline bool (*editorsPageShown)() = nullptr;
// Goes to the next message of the current document (flags as the command).
inline void (*goToNextMessage)(int flags) = nullptr;
// Goes to the message of the results list's selected item (the results
// window's command, with its flags).
inline void (*goToSelectedMessage)(int flags) = nullptr;
// Writes the message counts to the status line; its result is returned by
// refreshResults.
inline int (*updateMessageCountStatus)() = nullptr;

// A tool's output made newer the current version of old: the tabs that held
// old hold newer now, and the views showing old show newer at the same top
// line and caret.
inline void (*documentReplaced)(fileinfoclass *old, fileinfoclass *newer) = nullptr;

// Around a load into an editor document: before, the flashing lines of the
// document are removed and the active view, when it shows the document,
// remembers its first visible line and caret; after, they come back (as far
// as the new text has them).
inline void (*beforeLoad)(EditDocument *document) = nullptr;
inline void (*afterLoad)(EditDocument *document) = nullptr;

// The status line (flags as the main window's: 0x2 the error colour).
inline void (*setStatusText)(const char16_t *text, int flags) = nullptr;

// Puts text on the clipboard (with the retries of the clipboard commands).
inline void (*setClipboardText)(const std::u16string &text) = nullptr;

} // namespace DocumentHost
