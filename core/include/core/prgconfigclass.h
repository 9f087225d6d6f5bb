// Editor options: option and print flags, margins, line breaks, what to do
// when a document changed on disk, tab and indent widths, the editor font and
// its five colours. One instance, owned by the program object as `config`.
#pragma once

#include "foundation/StrStoreW.h"

#include <QFont>

#include <cstdint>

class prgconfigclass {
public:
    uint32_t Flags40 = 0x3ff003fd;
    uint32_t PrintFlags = 0xffff;
    int RightMargin = 80;
    int SaveFileFormat = 0;  // 0 each file keeps its own, 1 CR LF, 2 LF, 3 CR
    int DocChangeAction = 1; // 1 ask, 2 reload, 3 ignore
    int EditorFocusTime = 500;
    StrStoreW DefaultFileExtension{u"html"};
    int TabWidth = 4;
    int IndentWidth = 1;
    QFont EditorFont; // name and size are set when the settings are loaded
    uint32_t EditorBackgroundColor = 0xffffff; // colours are 0x00BBGGRR
    uint32_t EditorFontColor = 0x800000;
    uint32_t EditorLineNumberColor = 0;
    uint32_t EditorSelectedLineBgColor = 0xcefffc;
    uint32_t EditorFocusLineBgColor = 0x8000;
    StrStoreW NoExtensionFileTypeID;

    prgconfigclass();
    prgconfigclass(const prgconfigclass &other);
    // Copies every field; the font by value, never shared.
    prgconfigclass &operator=(const prgconfigclass &other);
};

// The editor font's style word: bit 0 bold, 1 italic, 2 underline, 3 strikeout.
int fontStyleBits(const QFont &font);
void setFontStyleBits(QFont &font, int bits);
