// The message item of the status bar and its rules: colours for error,
// success and information, and a plain message (a menu hint, a routine
// notice) never replaces a coloured one before the user had two seconds to
// read it.
#pragma once

#include "mainwindow/Clock.h"

#include <QtGlobal>
#include <optional>
#include <string>
#include <string_view>

namespace vandrel::mainwindow {

// Bits of the flags of SetStatusMessage.
enum StatusFlag : int {
    StatusClear = 0x1,          // empty the message item (the text is ignored)
    StatusError = 0x2,          // red and bold; always shown
    StatusSuccess = 0x4,        // green and bold
    StatusInformation = 0x8,    // navy and bold
    StatusBeep = 0x10,          // beep when the status bar is visible or with 0x20
    StatusRemoveTags = 0x20,    // show the text without its markup tags
    StatusRememberNotice = 0x40, // remember the text as the last notice
    StatusAnnounceNotice = 0x80, // with 0x40: a new notice also goes to a box
    StatusCaption = 0x100,      // the window caption gets the text too
};

// Colours as 0x00BBGGRR.
inline constexpr quint32 kStatusRed = 0x0000FF;
inline constexpr quint32 kStatusGreen = 0x008000;
inline constexpr quint32 kStatusNavy = 0x800000;

// How the message item looks: a colour and bold, or (no colour) the
// window's text colour and the normal style.
struct StatusStyle {
    std::optional<quint32> colour;
    bool bold = false;
    friend bool operator==(const StatusStyle &, const StatusStyle &) = default;
};

// What the status line acts on: the main window implements this.
class StatusLineHost {
public:
    virtual ~StatusLineHost() = default;
    // Item 6's text, on one line. The item shows text plainly (an "&" is an
    // ampersand, not a mnemonic).
    virtual void setStatusItemText(const std::u16string &text) = 0;
    virtual void setStatusItemStyle(const StatusStyle &style) = 0;
    virtual void setWindowCaption(const std::u16string &text) = 0;
    virtual void repaintStatusBar() = 0;
    virtual bool statusBarVisible() const = 0;
    virtual void beep() = 0;
    // The remembered notice is a saved setting of the user-interface state.
    virtual std::u16string rememberedNotice() const = 0;
    virtual void setRememberedNotice(const std::u16string &text) = 0;
    // An information box: caption "Vandrel: New Update Notification",
    // instruction "A new update notification is available:", this content.
    virtual void showNewNotice(const std::u16string &content) = 0;
};

class StatusLine {
public:
    // Results of SetStatusMessage.
    static constexpr int kHandled = 1;
    static constexpr int kSuppressed = 2;
    // How long a coloured message holds off plain ones.
    static constexpr qint64 kHoldMs = 2000;

    StatusLine(StatusLineHost &host, const Clock &clock);

    // Shows text with flags; kHandled when shown, cleared or ignored (an
    // empty text), kSuppressed when the two-second rule kept it back.
    int SetStatusMessage(std::u16string_view text, int flags);
    // Writes text to the message item with its line breaks collapsed; with
    // StatusCaption also to the window caption.
    void setStatusLineText(std::u16string_view text, int flags);

    bool plainMessagesAllowed() const { return plainMessagesAllowed_; }
    int lastStatusFlags() const { return lastStatusFlags_; }
    qint64 StatusMessageTime() const { return StatusMessageTime_; }

private:
    StatusLineHost &host_;
    const Clock &clock_;
    bool plainMessagesAllowed_ = true;
    int lastStatusFlags_ = 0;
    qint64 StatusMessageTime_ = 0;
};

// Every pair of line feeds becomes one (until none is left), then every line
// feed a blank.
std::u16string collapseLineFeeds(std::u16string_view text);

} // namespace vandrel::mainwindow
