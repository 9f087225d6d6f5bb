// How code without widgets shows a message box: through the task-dialog box
// that the user-interface layer installs at start (core/ui/TaskMessageBox.h).
// Until one is installed (tests of the core, early start-up) a box is not
// shown and the call returns the identifier of its first standard button.
#pragma once

#include <cstdint>

class QVTDInfo;

namespace vandrel {

using MessageBoxHandler = int (*)(void *owner, const char16_t *content, const char16_t *title, unsigned style,
                                  const char16_t *instruction, QVTDInfo *info);

void setMessageBoxHandler(MessageBoxHandler handler);
MessageBoxHandler messageBoxHandler();

// TaskMessageBox through the installed handler.
int showTaskMessage(void *owner, const char16_t *content, const char16_t *title, unsigned style,
                    const char16_t *instruction, QVTDInfo *info);

} // namespace vandrel
