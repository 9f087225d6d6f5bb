/*
 * Builds the window caption, plans message boxes and looks up standard notices without touching a
 * widget. Each function hands back data for its caller to apply: a caption or none, a plan whose
 * echo and box halves are decided separately, or a pointer into a constant table. Nothing is
 * remembered between calls.
 */
#include "mainwindow/Caption.h"

#include "mainwindow/StatusLine.h"

#include <iterator>

namespace vandrel::mainwindow {

std::optional<std::u16string> BuildCaption(bool shuttingDown, bool givenIsCurrent,
                                           const CaptionDocument *current)
{
    // Tested first, so the closing caption is returned even when givenIsCurrent is false, which
    // otherwise gives no caption at all.
    if (shuttingDown)
        return std::u16string(kShuttingDownCaption);
    if (!givenIsCurrent)
        return std::nullopt;
    std::u16string caption(kProductCaption);
    // A modified, read-only a.htm adds " - a.htm** - [READ-ONLY]"; without a name the marks follow
    // the product caption directly.
    if (current) {
        if (!current->name.empty()) {
            caption += u" - ";
            caption += current->name;
        }
        if (current->modified)
            caption += u"**";
        if (current->readOnly)
            caption += u" - [READ-ONLY]";
    }
    return caption;
}

MessageBoxPlan planMessageBox(std::u16string_view text, std::u16string_view caption,
                              std::u16string_view instruction, int flags)
{
    MessageBoxPlan plan;
    plan.caption = caption.empty() ? std::u16string(u"Vandrel Lite") : std::u16string(caption);
    if (!(flags & MessageBoxNoEcho)) {
        plan.echo = true;
        plan.echoText = std::u16string(text.empty() ? instruction : text);
        plan.echoFlags = (flags & MessageBoxError) ? StatusError : 0;
    }
    if (!(flags & MessageBoxNoBox)) {
        plan.show = true;
        // A question takes precedence over Information and Error, and its button is the result
        // even without MessageBoxResult.
        if (flags & MessageBoxQuestion) {
            plan.style = 0x10024;
            plan.buttonIsResult = true;
        } else {
            // With both flags set Information decides the style, though the echo still carries
            // StatusError.
            plan.style = (flags & MessageBoxInformation) ? 0x10040
                         : (flags & MessageBoxError)     ? 0x10010
                                                         : 0x10000;
            plan.buttonIsResult = (flags & MessageBoxResult) != 0;
        }
    }
    return plan;
}

namespace {
const StandardNotice kNotices[] = {
    {0x1, u"There are no messages available.", u"Vandrel: No Messages", u"No messages available."},
    {0x2, u"This feature is not yet implemented.", u"Vandrel: Feature Not Available",
     u"Feature not yet available."},
    {0x8,
     u"Pretty Print/Fix is not part of Vandrel Lite's editor, so it cannot tidy the document you are editing. "
     u"The Drag and Drop window can: choose \"HTML Tidy\" as its tool (its menu, Drag and Drop Options) and drop "
     u"the saved file on it.",
     u"Vandrel: Not Available",
     u"Feature not available."},
    {0x20, u"Nsgmls is not available in this program.", u"Vandrel: Not Available",
     u"Feature not available."},
    {0x40, u"Shell windows are not available in this program.", u"Vandrel: Not Available",
     u"Feature not available."},
};
} // namespace

// Compares the whole value, so a combination such as 0x3 matches no row and gives null.
const StandardNotice *standardNotice(int flag)
{
    for (const StandardNotice &notice : kNotices) {
        if (notice.flag == flag)
            return &notice;
    }
    return nullptr;
}

} // namespace vandrel::mainwindow
