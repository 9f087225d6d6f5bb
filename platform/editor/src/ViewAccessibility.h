// What the editor widgets tell assistive technology, and what that costs
// while none listens.
#pragma once

namespace editview {

// QScintilla's accessible interface for an editor widget counts the
// characters from the start of the text to the caret at every caret move
// and repaint, and the interface is made for every widget that is shown or
// told of a change, whether or not any assistive technology listens: on a
// page of megabytes, tens of milliseconds per keystroke. While none
// listens, the widgets get a plain accessible interface that counts
// nothing; once one starts listening, those are dropped and the widgets get
// QScintilla's full interface (text, caret and selection) when next asked
// for it.
void useQuietAccessibility();

} // namespace editview
