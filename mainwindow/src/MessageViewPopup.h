// The pop-up menu of the message window's read-only text.
#pragma once

class QPlainTextEdit;
class TZNTQEForm;

namespace vandrel::mainwindow {

// Gives the view its pop-up menu `GenericEditViewPopup`: Cut, Copy, Paste,
// Print and Select All, each enabled as the view's text, its selection and
// the clipboard allow when the menu opens.
void installMessageViewPopup(TZNTQEForm &form, QPlainTextEdit *view);

} // namespace vandrel::mainwindow
