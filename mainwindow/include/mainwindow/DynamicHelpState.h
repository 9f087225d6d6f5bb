// What the main window keeps for dynamic help: the last word found and its
// kind, the caret place and line seen at the last tick, and the one-second
// timer (made on first use, owned by the window).
#pragma once

#include "editing/DynamicHelp.h"

#include <QMetaObject>
#include <QPointer>

#include <string>

class EditDocument;
class QTimer;

namespace vandrel::mainwindow {

struct DynamicHelpState {
    editing::HelpToken token; // kind -1: nothing found yet
    int caretColumn = -1;     // -1: no caret place seen
    int caretLine = -1;
    std::u16string lineText; // the caret line at the last tick, near the caret
    QTimer *timer = nullptr; // DynamicHelpTimer
    // The caret's byte place and its document at the last tick; -1 once the
    // text changes (heard through `watch`) or the place is forgotten.
    long caretByte = -1;
    QPointer<EditDocument> document;
    QMetaObject::Connection watch;
};

} // namespace vandrel::mainwindow
