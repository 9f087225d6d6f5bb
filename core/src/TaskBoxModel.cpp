/*
 * Works out what a message box or input box should contain without showing anything. A plan
 * function takes the style bits, texts and an optional info snapshot, and returns a Plan with
 * buttons, icon, captions and flags. Button sets travel as bit masks, so that flags can add or
 * remove a button before buttonsOfMask turns them back into ordered ids. The input is never
 * modified: texts meant for one box only are reported through the clear fields and the reduced
 * displayFlags of the Plan.
 */
#include "core/TaskBoxModel.h"

#include <algorithm>
#include <array>

namespace vandrel::taskbox {

namespace {

// Standard buttons per value of style bits 0-3; 7-15 give none. The dialog
// shows them in the fixed order OK, Yes, No, Retry, Cancel.
constexpr std::array<unsigned, 7> kStyleButtons = {
    0x01,        // 0 OK
    0x01 | 0x10, // 1 OK, Cancel
    0x08 | 0x10, // 2 Cancel, Retry
    0x02 | 0x04 | 0x10, // 3 Yes, No, Cancel
    0x02 | 0x04, // 4 Yes, No
    0x08 | 0x10, // 5 Retry, Cancel
    0x08 | 0x10, // 6 Cancel, Retry
};
// This order decides the order of every list that buttonsOfMask returns, whatever the order of the
// bits in the style table.
constexpr std::array<int, 5> kButtonOrder = {Ok, Yes, No, Retry, Cancel};

// Ids outside the five standard buttons give 0, so custom button ids have no effect on a mask.
unsigned maskOf(int id)
{
    switch (id) {
    case Ok: return 0x01;
    case Yes: return 0x02;
    case No: return 0x04;
    case Retry: return 0x08;
    case Cancel: return 0x10;
    default: return 0;
    }
}

std::vector<int> buttonsOfMask(unsigned mask)
{
    std::vector<int> ids;
    for (int id : kButtonOrder)
        if (mask & maskOf(id))
            ids.push_back(id);
    return ids;
}

unsigned maskOfButtons(const std::vector<int> &ids)
{
    unsigned mask = 0;
    for (int id : ids)
        mask |= maskOf(id);
    return mask;
}

// The footer and expanded text with their next-box-only rules (shared by both
// boxes).
void applyFooterAndExpanded(const InfoSnapshot &info, Plan &plan)
{
    // The once flag is used up only when there is a footer to show; with an empty footer it stays
    // set for a later box. The expanded text below follows the same rule.
    if (!info.footer.isEmpty()) {
        plan.footer = info.footer;
        plan.footerIcon = info.footerIcon;
        if (plan.displayFlags & FooterOnce) {
            plan.clearFooter = true;
            plan.displayFlags &= ~uint32_t(FooterOnce);
        }
    }
    if (!info.expandedText.isEmpty()) {
        plan.expandedText = info.expandedText;
        plan.collapseCaption = info.collapseCaption.isEmpty() ? QStringLiteral("More...") : info.collapseCaption;
        plan.expandCaption = info.expandCaption.isEmpty() ? QStringLiteral("Less...") : info.expandCaption;
        if (plan.displayFlags & ExpandedOnce) {
            plan.clearExpandedText = true;
            plan.displayFlags &= ~uint32_t(ExpandedOnce);
        }
    }
}

// Picks the instruction from the snapshot first, then from the input, and falls back to the title.
// It reads InstructionOnce from the plan, so plan.displayFlags must be filled in before this call.
void applyTitleAndInstruction(const Input &input, Plan &plan)
{
    plan.title = input.title;
    plan.icon = iconForStyle(input.style);
    if (input.info && !input.info->instruction.isEmpty()) {
        plan.instruction = input.info->instruction;
        if (plan.displayFlags & InstructionOnce) {
            plan.clearInstruction = true;
            plan.displayFlags &= ~uint32_t(InstructionOnce);
        }
    } else if (input.instruction) {
        plan.instruction = *input.instruction;
    } else {
        plan.instruction = input.title;
    }
    plan.content = input.content;
}

void appendCustom(Plan &plan, const QString &caption)
{
    // The id comes from the size before the insertion, so ids run on without gaps: the first
    // button gets FirstCustom, the next FirstCustom + 1.
    plan.customButtons.push_back({FirstCustom + int(plan.customButtons.size()), caption});
}

} // namespace

std::vector<int> standardButtonsForStyle(unsigned style)
{
    // The low four bits choose the buttons and the next four the icon. Style 0x24 gives kind 4,
    // Yes and No, and iconForStyle sees 0x20, the question icon.
    const unsigned kind = style & 0xF;
    return kind < kStyleButtons.size() ? buttonsOfMask(kStyleButtons[kind]) : std::vector<int>{};
}

Icon iconForStyle(unsigned style)
{
    switch (style & 0xF0) {
    case 0x10: return Icon::Error;
    case 0x20: return Icon::Question;
    case 0x30: return Icon::Warning;
    case 0x40: return Icon::Information;
    default: return Icon::None;
    }
}

// Escape is allowed for OK alone, for any set with Cancel, and for exactly Yes and No. An empty
// list gives false, so a box with custom buttons only needs EscapeCancels to be closed that way.
bool escapeAllowed(const std::vector<int> &standardButtons)
{
    const unsigned mask = maskOfButtons(standardButtons);
    return mask == maskOf(Ok) || (mask & maskOf(Cancel)) || mask == (maskOf(Yes) | maskOf(No));
}

Plan planMessageBox(const Input &input)
{
    Plan plan;
    if (input.info) {
        const InfoSnapshot &info = *input.info;
        plan.displayFlags = info.displayFlags;
        plan.defaultButton = info.defaultButton;
        // The built-in buttons come before the caller's own and take the first ids. With
        // SaveButtons set, the caller's first caption therefore gets FirstCustom + 2.
        if (plan.displayFlags & SaveButtons) {
            appendCustom(plan, QStringLiteral("&Save"));
            appendCustom(plan, QStringLiteral("Do&n't Save"));
            plan.defaultButton = 0;
            plan.displayFlags |= RemoveOk;
            // NoCancel only stops the Cancel that is implied here. It does not take away one that
            // the style or an explicit AddCancel brings.
            if (!(plan.displayFlags & NoCancel))
                plan.displayFlags |= AddCancel;
        }
        if (plan.displayFlags & ReloadButtons) {
            appendCustom(plan, QStringLiteral("&Reload"));
            appendCustom(plan, QStringLiteral("Do&n't Reload"));
            if (plan.displayFlags & ReloadAll)
                appendCustom(plan, QStringLiteral("Reload &All"));
            plan.defaultButton = FirstCustom;
            plan.displayFlags |= RemoveOk;
            if (!(plan.displayFlags & NoCancel))
                plan.displayFlags |= AddCancel;
        }
        for (const QString &caption : info.customButtons)
            appendCustom(plan, caption);
        // A negative defaultButton means no choice, and defaultId keeps its initial value.
        if (plan.defaultButton >= 0)
            plan.defaultId = plan.defaultButton;
        applyFooterAndExpanded(info, plan);
        plan.verifyText = info.verifyText;
    }

    unsigned mask = maskOfButtons(standardButtonsForStyle(input.style));
    // Flags act on top of the style. Style 0 with AddCancel and RemoveOk goes from 0x01 to 0x11 to
    // 0x10, which leaves Cancel alone.
    if (plan.displayFlags & AddCancel)
        mask |= maskOf(Cancel);
    if (plan.displayFlags & RemoveOk)
        mask &= ~maskOf(Ok);
    plan.standardButtons = buttonsOfMask(mask);
    // A task dialog without any button shows OK, so that it can be closed.
    if (plan.standardButtons.empty() && plan.customButtons.empty())
        plan.standardButtons.push_back(Ok);
    plan.escapeAllowed = escapeAllowed(plan.standardButtons) || (plan.displayFlags & EscapeCancels);

    if (input.info) {
        plan.allowLinks = plan.displayFlags & Hyperlinks;
        plan.commandLinks = plan.displayFlags & CommandLinks;
        plan.verifyChecked = plan.displayFlags & VerifyChecked;
        plan.verifyResultBit = plan.verifyChecked;
    }
    applyTitleAndInstruction(input, plan);
    return plan;
}

// Follows planMessageBox for custom buttons, footer and standard buttons, but does not act on the
// save, reload, link or verify flags. Escape is allowed whatever the buttons are.
Plan planInputBox(const Input &input)
{
    Plan plan;
    if (input.info) {
        const InfoSnapshot &info = *input.info;
        plan.displayFlags = info.displayFlags;
        plan.defaultButton = info.defaultButton;
        for (const QString &caption : info.customButtons)
            appendCustom(plan, caption);
        if (plan.defaultButton >= 0)
            plan.defaultId = plan.defaultButton;
        applyFooterAndExpanded(info, plan);
    }
    unsigned mask = maskOfButtons(standardButtonsForStyle(input.style));
    if (plan.displayFlags & AddCancel)
        mask |= maskOf(Cancel);
    if (plan.displayFlags & RemoveOk)
        mask &= ~maskOf(Ok);
    plan.standardButtons = buttonsOfMask(mask);
    if (plan.standardButtons.empty() && plan.customButtons.empty())
        plan.standardButtons.push_back(Ok);
    plan.escapeAllowed = true;
    applyTitleAndInstruction(input, plan);
    return plan;
}

uint32_t flagsAfterVerify(uint32_t displayFlags, bool checked)
{
    return checked ? (displayFlags | VerifyChecked) : (displayFlags & ~uint32_t(VerifyChecked));
}

// Builds plain text with the footer below the content. Content "Done" with the warning footer
// "Disk low" becomes "Done", an empty line, then "WARNING! Disk low"; icons other than warning and
// error add no prefix.
QString fallbackText(const QString &content, const std::optional<InfoSnapshot> &info)
{
    QString text = content;
    if (info && !info->footer.isEmpty()) {
        text += QStringLiteral("\n\n");
        if (info->footerIcon == FooterWarning)
            text += QStringLiteral("WARNING! ");
        else if (info->footerIcon == FooterError)
            text += QStringLiteral("ERROR! ");
        text += info->footer;
    }
    return text;
}

} // namespace vandrel::taskbox
