// Dynamic help: which word near the caret the validator engine can explain
// (an element name after "<", a CSS property before ":", a function name
// before "("), the caption of the menu bar's Dynamic Help item and the
// status-line text for it. The engine's lookups come in as functions, so
// this runs without a window.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vandrel::editing {

// Kinds of help word, as the engine's help page and texts know them.
inline constexpr int kHelpKindNone = -1;
inline constexpr int kHelpKindBeforeColon = 1;    // known by lookup 21006
inline constexpr int kHelpKindElement = 2;        // known by lookup 21007
inline constexpr int kHelpKindBeforeColonAlt = 4; // known by lookup 21008
inline constexpr int kHelpKindFunction = 5;       // known by lookup 21010

// Scan flags: a ";" was crossed (":" and "(" no longer count), a ">" was
// crossed ("<" no longer counts).
inline constexpr int kHelpScanCrossedSemicolon = 0x1;
inline constexpr int kHelpScanCrossedTagEnd = 0x2;

struct HelpToken {
    int kind = kHelpKindNone;
    std::u16string word;
    bool operator==(const HelpToken &) const = default;
};

// Whether the engine knows a word under a lookup (21006, 21007, 21008,
// 21010). A failed engine call must answer false.
using HelpWordKnown = std::function<bool(int lookup, std::u16string_view word)>;
// The engine's short text for a word (24008, 24009, 24011); empty when none.
using HelpWordText = std::function<std::u16string(int textId, std::u16string_view word)>;

// The character at index of line starts a help token: on success token is
// set; on failure it is left as it was.
bool ClassifyHelpToken(std::u16string_view line, int index, int flags, const HelpWordKnown &known,
                       HelpToken &token);

// The help token nearest the caret column: the caret's own character first,
// then a scan outwards on both sides (the right side first finishes the word
// under the caret). On failure token is left as it was.
bool FindHelpToken(std::u16string_view line, int caret, const HelpWordKnown &known, HelpToken &token);

// The Dynamic Help item's caption: "word (F1)", "word() (F1)" for a
// function, "Dynamic Help" without a token.
std::u16string DynamicHelpCaption(const HelpToken &token);

// The status-line text for a token; empty when the engine has no text.
std::u16string DynamicHelpStatusText(const HelpToken &token, const HelpWordText &text);

} // namespace vandrel::editing
