// How a line that carries validation messages is painted, by its line kind
// (EditDocument::lineKind: 1 error, 2 warning, 3 other message): an error
// line is maroon with white text, a warning line yellow with black text,
// any other message line navy with white text. The one source of these
// colours: the views' markers take them from here, and so may anything
// else that paints a message line.
#pragma once

#include <QColor>

struct MessageLineColors {
    QColor background;
    QColor text;
};

inline MessageLineColors messageLineColors(int kind)
{
    switch (kind) {
    case 1:
        return {QColor(0x80, 0x00, 0x00), QColor(0xFF, 0xFF, 0xFF)};
    case 2:
        return {QColor(0xFF, 0xFF, 0x00), QColor(0x00, 0x00, 0x00)};
    default:
        return {QColor(0x00, 0x00, 0x80), QColor(0xFF, 0xFF, 0xFF)};
    }
}
