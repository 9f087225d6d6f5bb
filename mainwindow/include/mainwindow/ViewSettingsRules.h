// The editor views' settings that need no widget: the glyphs shown for tabs
// and blanks by font, and the line-number bar's padding.
#pragma once

#include <string_view>

namespace vandrel::mainwindow {

// Each glyph in the view's notation: "#" and a decimal character code, or
// "#$" and a hexadecimal one.
struct SpecialSymbolGlyphs {
    std::u16string_view tabTail;
    std::u16string_view tabHead;
    std::u16string_view space;
};

// By the font's name, compared without case.
SpecialSymbolGlyphs specialSymbolGlyphs(std::u16string_view fontName);
// The character a notation names; 0 for a text that is not one.
char16_t glyphCharacter(std::u16string_view notation);

struct LineNumberPadding {
    int left;
    int right;
};
LineNumberPadding lineNumberPadding(bool foldBarShown);

} // namespace vandrel::mainwindow
