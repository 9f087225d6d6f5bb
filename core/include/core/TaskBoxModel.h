// What a message box shows, worked out without any widget: the buttons and
// their result identifiers, the default button, whether Escape may close it,
// the texts after the next-box-only rules, and what changes in the caller's
// QVTDInfo record. TaskMessageBox (core/ui) shows the plan.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace vandrel::taskbox {

// Display flags of QVTDInfo.
enum DisplayFlag : uint32_t {
    Hyperlinks = 0x1,
    CommandLinks = 0x4,
    AddCancel = 0x8,
    RemoveOk = 0x10,
    InstructionOnce = 0x20,
    FooterOnce = 0x40,
    ExpandedOnce = 0x80,
    VerifyChecked = 0x100,
    SaveButtons = 0x200,
    NoCancel = 0x400,
    ReloadButtons = 0x800,
    ReloadAll = 0x1000,
    // Escape and the close button cancel the box (result Cancel) although it
    // has no Cancel button: for a question whose other answers only skip a
    // step, such as saving before an outside program reads the document.
    EscapeCancels = 0x2000,
};

// Result identifiers of the standard buttons; custom buttons give 100 + index.
enum Result : int { Ok = 1, Cancel = 2, Retry = 4, Yes = 6, No = 7, FirstCustom = 100 };

// Footer icons.
enum FooterIcon : int { FooterNone = 0, FooterWarning = 1, FooterError = 3, FooterInformation = 4 };

enum class Icon { None, Error, Question, Warning, Information };

// The message-box styles the program uses.
inline constexpr unsigned StyleError = 0x10010;
inline constexpr unsigned StyleInformation = 0x10040;
inline constexpr unsigned StyleYesNoQuestion = 0x10024;
inline constexpr unsigned StyleQuestion = 0x10020;
inline constexpr unsigned StylePlain = 0x10000;
// Style bit that brings a plain box to the foreground.
inline constexpr unsigned StyleForeground = 0x10000;

// Standard buttons of a style word (bits 0-3), in the order they are shown.
std::vector<int> standardButtonsForStyle(unsigned style);
// The icon of a style word (bits 4-7).
Icon iconForStyle(unsigned style);
// Escape and the close button work only when the standard buttons are exactly
// OK, include Cancel, or are exactly Yes and No.
bool escapeAllowed(const std::vector<int> &standardButtons);

// The parts of a QVTDInfo record the box reads.
struct InfoSnapshot {
    QString instruction;
    QString verifyText;
    QString collapseCaption;
    QString expandCaption;
    QString expandedText;
    QString footer;
    QStringList customButtons;
    uint32_t displayFlags = Hyperlinks;
    int defaultButton = -1;
    int footerIcon = FooterNone;
};

struct Input {
    QString content;
    QString title;
    unsigned style = 0;
    std::optional<QString> instruction; // nullopt: the caller passed no instruction
    std::optional<InfoSnapshot> info;
};

struct Button {
    int id = 0;
    QString caption;
};

struct Plan {
    QString title;
    Icon icon = Icon::None;
    QString instruction;
    QString content;
    QString footer;
    int footerIcon = FooterNone;
    QString expandedText;
    QString collapseCaption;
    QString expandCaption;
    QString verifyText; // empty: no check box
    bool verifyChecked = false;
    std::vector<Button> customButtons;
    bool commandLinks = false;
    bool allowLinks = false;
    std::vector<int> standardButtons;
    int defaultId = -1; // -1: none given to the dialog
    bool escapeAllowed = false;

    // The record after the box is built (before it is shown).
    uint32_t displayFlags = 0;
    int defaultButton = -1;
    bool clearInstruction = false;
    bool clearFooter = false;
    bool clearExpandedText = false;
    bool verifyResultBit = false; // bit 0 of the record's result
};

Plan planMessageBox(const Input &input);

// An input box: the record's custom buttons and default button, footer and
// expanded text with their next-box-only rules; no Save or Reload pairs, no
// check box, no links, and Escape gives Cancel.
Plan planInputBox(const Input &input);

// The display flags after the box, with a check box that ended checked or not.
uint32_t flagsAfterVerify(uint32_t displayFlags, bool checked);

// The plain box's text: the content, then for a non-empty footer a blank line,
// "WARNING! " (footer icon 1) or "ERROR! " (3), and the footer.
QString fallbackText(const QString &content, const std::optional<InfoSnapshot> &info);

} // namespace vandrel::taskbox
