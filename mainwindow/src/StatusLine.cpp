/*
 * Decides whether a status message is shown, in which colour, and whether it beeps, and leaves the
 * display itself to the host. A coloured message starts a hold time during which plain ones are
 * refused, so that a hint does not wipe out a result. The hold depends on the time and flags of
 * the messages shown before.
 */
#include "mainwindow/StatusLine.h"

#include "foundation/StrStoreW.h"

namespace vandrel::mainwindow {

StatusLine::StatusLine(StatusLineHost &host, const Clock &clock) : host_(host), clock_(clock) {}

int StatusLine::SetStatusMessage(std::u16string_view text, int flags)
{
    // The hold ends once more than kHoldMs have passed. A success or information message ends it
    // early, unless the last message shown was an error.
    if (!plainMessagesAllowed_) {
        const qint64 now = clock_.nowMs();
        if (now - StatusMessageTime_ > kHoldMs)
            plainMessagesAllowed_ = true;
        else if ((flags & (StatusSuccess | StatusInformation)) && !(lastStatusFlags_ & StatusError))
            plainMessagesAllowed_ = true;
    }
    if (!(flags & StatusError) && !plainMessagesAllowed_)
        return kSuppressed;

    // Clearing leaves the hold and the remembered flags untouched.
    if (flags & StatusClear) {
        host_.setStatusItemText({});
        host_.repaintStatusBar();
        return kHandled;
    }
    if (text.empty())
        return kHandled;

    // A copy is needed because removeTags changes the text in place, while the notice below is
    // compared and remembered with its tags.
    StrStoreW shown;
    shown.setStringAndStringLength(text.data(), static_cast<int>(text.size()));
    if (flags & StatusRemoveTags)
        shown.removeTags();
    setStatusLineText(shown.view(), flags & StatusCaption);

    if (flags & StatusRememberNotice) {
        const std::u16string notice(text);
        if ((flags & StatusAnnounceNotice) && notice != host_.rememberedNotice())
            host_.showNewNotice(std::u16string(shown.view()));
        host_.setRememberedNotice(notice);
    }

    StatusStyle style;
    if (flags & StatusError)
        style = {kStatusRed, true};
    else if (flags & StatusSuccess)
        style = {kStatusGreen, true};
    else if (flags & StatusInformation)
        style = {kStatusNavy, true};
    // Only coloured messages start the hold; a plain one leaves the time as it was.
    if (style.colour) {
        StatusMessageTime_ = clock_.nowMs();
        plainMessagesAllowed_ = false;
    }
    host_.setStatusItemStyle(style);

    host_.repaintStatusBar();
    if ((flags & StatusBeep) && (host_.statusBarVisible() || (flags & StatusRemoveTags)))
        host_.beep();
    lastStatusFlags_ = flags;
    return kHandled;
}

void StatusLine::setStatusLineText(std::u16string_view text, int flags)
{
    const std::u16string line = collapseLineFeeds(text);
    host_.setStatusItemText(line);
    if (flags & StatusCaption)
        host_.setWindowCaption(line);
}

std::u16string collapseLineFeeds(std::u16string_view text)
{
    // Replacing pairs until none is left makes every run of line feeds one
    // line feed; each then becomes a blank.
    std::u16string out;
    out.reserve(text.size());
    bool afterLineFeed = false;
    for (char16_t c : text) {
        if (c == u'\n') {
            // Only the first line feed of a run writes a blank: "a\n\n\nb" becomes "a b".
            if (!afterLineFeed)
                out.push_back(u' ');
            afterLineFeed = true;
            continue;
        }
        afterLineFeed = false;
        out.push_back(c);
    }
    return out;
}

} // namespace vandrel::mainwindow
