// What the engine binding and the jobs need from the main window, installed
// by the main window when it is built. Every hook may be null: the jobs then
// run headless (no status texts, boxes through the core's message-box
// function).
#pragma once

class QVTDInfo;

namespace EngineHost {

// Status-line colours of setStatusText.
inline constexpr int StatusError = 0x2;   // red
inline constexpr int StatusSuccess = 0x4; // the success colour

// The main window's status line.
inline void (*setStatusText)(const char16_t *text, int flags) = nullptr;
// The start-up status line (splash or status line) while the engine loads.
inline void (*setStartupStatus)(const char16_t *text, int flags) = nullptr;
// The application's main window, the owner of engine runs; may return null.
inline void *(*applicationWindow)() = nullptr;
// The window that has the focus now (the owner of failure boxes).
inline void *(*activeWindow)() = nullptr;
// True when the main window is the screen's active window.
inline bool (*mainWindowIsActive)() = nullptr;
// The main window's message box (it also echoes an error in red on the
// status line). icon: 1 error, 2 information.
inline int (*mainWindowMessageBox)(const char16_t *text, const char16_t *caption, int icon,
                                   const char16_t *instruction, QVTDInfo *info) = nullptr;
// Refreshes the main window's message-count status after a validation.
inline void (*refreshMessageCountStatus)() = nullptr;
// The result of a validation of a file (no document holds it: a dropped
// file, Revalidate Last Document), before the job frees it; path is the
// file validated.
inline void (*fileValidated)(const char16_t *path, int resultHandle) = nullptr;
// Raises (+1) or lowers (-1) the main window's busy counter.
inline void (*changeBusyDepth)(int delta) = nullptr;
// True while the splash is shown (loading then keeps the normal cursor).
inline bool (*splashShown)() = nullptr;

// Receives the configuration's version text (the update check sends it);
// text may be null.
inline void (*configurationVersionLoaded)(const char16_t *text) = nullptr;

} // namespace EngineHost
