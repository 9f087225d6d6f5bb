// One item of an inserter toolbar, read from an inserter configuration file:
// a snippet to insert (wrapping the selection at its first "|"), a
// separator, a describing entry for its menu, or one of the inserter's own
// commands (edit or reload the file, hide the toolbar).
#pragma once

#include "core/ForeignParts.h"
#include "foundation/StrStoreW.h"

#include <memory>

class ticlass {
public:
    // Item flags as written in the file (decimal).
    enum : uint32_t {
        NewLineAfter = 0x1,
        NeverUpperCase = 0x2,
        Separator = 0x4,
        HidesToolbar = 0x8,
        AlsoNeverUpperCase = 0x10,
        NoUpperCaseInXhtml = 0x20,
        XhtmlEmptyElement = 0x40,
        BlankBefore = 0x80,
        MakeUtf8 = 0x100,
    };

    // The texts put before and after each line of a wrapped selection.
    class tiextraclass {
    public:
        StrStoreW prependEachLine;
        StrStoreW appendEachLine;
    };

    std::unique_ptr<StrStoreW> caption;          // "-" for a separator
    std::unique_ptr<StrStoreW> shiftPrependText; // null when empty
    std::unique_ptr<StrStoreW> submenu;          // levels split by "->"
    std::unique_ptr<StrStoreW> menu;             // the toolbar button's caption
    std::unique_ptr<StrStoreW> insertText;       // start "|" end
    std::unique_ptr<StrStoreW> hint;
    std::unique_ptr<tiextraclass> extra;         // null without per-line texts
    uint32_t flags = 0;
    int image = 0;   // 1, 2, 3, 21 or 41; 0 none
    int command = 0; // below 1 insert; 1 edit the file; 2 reload it

    // Empty views for null texts.
    std::u16string_view captionText() const { return viewOf(caption); }
    std::u16string_view shiftPrepend() const { return viewOf(shiftPrependText); }
    std::u16string_view submenuText() const { return viewOf(submenu); }
    std::u16string_view menuText() const { return viewOf(menu); }
    std::u16string_view insertTextView() const { return viewOf(insertText); }
    std::u16string_view hintText() const { return viewOf(hint); }
    bool isSeparator() const { return flags & Separator; }
    // True when the item has a non-empty prepend- or append-each-line text.
    bool hasPerLineTexts() const;

    // The hint with every "&" doubled, for display where "&" marks a mnemonic.
    std::u16string displayHint() const;

private:
    static std::u16string_view viewOf(const std::unique_ptr<StrStoreW> &s) { return s ? s->view() : std::u16string_view(); }
};

// The caption shown for an item: a bullet and a blank before it when the
// item has a Shift-prepend text.
std::u16string inserterItemCaption(const ticlass &item);
// The hint shown for an item: the display hint, and with a Shift-prepend
// text ` (SHIFT prepends "...")`.
std::u16string inserterItemHint(const ticlass &item);

// The backslash escapes of insert and per-line texts: \\ \b \r \t. Any other
// backslash stays as it is.
std::u16string unescapeText(std::u16string_view text);
