/*
 * Copies a settings object field by field and packs a font's four style switches into one integer
 * and back. The copy constructor goes through the assignment operator, so a new field needs adding
 * only to that one list to reach both kinds of copy.
 */
#include "core/prgconfigclass.h"

prgconfigclass::prgconfigclass() = default;

prgconfigclass::prgconfigclass(const prgconfigclass &other)
{
    *this = other;
}

prgconfigclass &prgconfigclass::operator=(const prgconfigclass &other)
{
    if (this == &other)
        return *this;
    Flags40 = other.Flags40;
    PrintFlags = other.PrintFlags;
    RightMargin = other.RightMargin;
    SaveFileFormat = other.SaveFileFormat;
    DocChangeAction = other.DocChangeAction;
    EditorFocusTime = other.EditorFocusTime;
    DefaultFileExtension = other.DefaultFileExtension;
    TabWidth = other.TabWidth;
    IndentWidth = other.IndentWidth;
    EditorFont = other.EditorFont;
    EditorBackgroundColor = other.EditorBackgroundColor;
    EditorFontColor = other.EditorFontColor;
    EditorLineNumberColor = other.EditorLineNumberColor;
    EditorSelectedLineBgColor = other.EditorSelectedLineBgColor;
    EditorFocusLineBgColor = other.EditorFocusLineBgColor;
    NoExtensionFileTypeID = other.NoExtensionFileTypeID;
    return *this;
}

// Each style has its own bit, so a bold, underlined font gives 1 | 4 = 5.
int fontStyleBits(const QFont &font)
{
    return (font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) | (font.strikeOut() ? 8 : 0);
}

// Styles whose bit is missing are switched off: 5 leaves italic and strike-out cleared.
void setFontStyleBits(QFont &font, int bits)
{
    font.setBold(bits & 1);
    font.setItalic(bits & 2);
    font.setUnderline(bits & 4);
    font.setStrikeOut(bits & 8);
}
