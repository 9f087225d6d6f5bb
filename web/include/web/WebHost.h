// What the web layer needs from the main window, installed by the main
// window when it is built. Each hook may be null (tests, start-up): then the
// web layer does without (no status text, no owner window).
#pragma once

class QWidget;
class fileinfoextraclass;

namespace WebHost {

// The main window: owner of boxes and progress windows.
inline QWidget *(*mainWindow)() = nullptr;
// The status line (flags of the main window's SetStatusMessage).
inline void (*setStatus)(const char16_t *text, int flags) = nullptr;
// Opens a received file as a document once its transfer ended (the
// record may be taken over or deleted).
inline void (*finishOpenFromWeb)(fileinfoextraclass *record) = nullptr;
// Refreshes the caption and the view after an update check.
inline void (*refreshCaptionAndView)() = nullptr;
// True while the program shuts down.
inline bool (*shuttingDown)() = nullptr;

// Status-line flags.
inline constexpr int StatusError = 0x2;
inline constexpr int StatusSuccess = 0x4;
inline constexpr int StatusInformation = 0x8;
inline constexpr int StatusBeep = 0x10;
inline constexpr int StatusRemoveTags = 0x20;

} // namespace WebHost
