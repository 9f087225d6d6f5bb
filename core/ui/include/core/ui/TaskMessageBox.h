// Every message box of the program: a task dialog built from the classic
// arguments (owner, content, title, style word, instruction) and an optional
// QVTDInfo record. When no task dialog can be made, the message goes to the
// plain message box.
#pragma once

class QString;
class QVTDInfo;
class QWidget;
class StrStoreW;

// Returns 1 OK, 2 Cancel, 4 Retry, 6 Yes, 7 No, or 100 + index of a custom
// button (the Save and Reload pairs first).
int TaskMessageBox(QWidget *owner, const char16_t *content, const char16_t *title, unsigned style,
                   const char16_t *instruction, QVTDInfo *info);
// The input form, used by TaskMessageBox when info's input type is not 6; the
// entered text goes to info's input text.
int TaskInputBox(QWidget *owner, const char16_t *content, const char16_t *title, unsigned style,
                 const char16_t *instruction, QVTDInfo *info);
// TaskMessageBox on a copy of the text.
int ShowMessageText(QWidget *owner, StrStoreW content, const char16_t *title, unsigned style,
                    const char16_t *instruction, QVTDInfo *info);
// The plain box: the content, a blank line and the footer ("WARNING! " or
// "ERROR! " before it for those footer icons); the instruction is not shown.
int FallbackMessageBox(QWidget *ownerWindow, const char16_t *content, const char16_t *title, unsigned style,
                       const char16_t *instruction, QVTDInfo *info);

namespace vandrel {

// Tells the user that a password was not kept because no Secret Service
// answered (or it refused); detail is the service's own words.
void reportSecretNotStored(QWidget *owner, const QString &detail);

// Makes TaskMessageBox the box of the code without widgets (core/MessageSink.h).
void installTaskMessageBox();

// For tests: pretend that no task dialog can be made.
void setTaskDialogCreationFailsForTesting(bool fails);

} // namespace vandrel
