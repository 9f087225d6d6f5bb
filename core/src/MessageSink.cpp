/*
 * Sends task messages to one process-wide handler; while none is set, no box appears and the first
 * standard button of the style is returned as the answer, or Ok when it has none.
 */
#include "core/MessageSink.h"

#include "core/TaskBoxModel.h"

#include <atomic>

namespace vandrel {

namespace {
std::atomic<MessageBoxHandler> g_handler{nullptr};
}

void setMessageBoxHandler(MessageBoxHandler handler)
{
    g_handler.store(handler);
}

MessageBoxHandler messageBoxHandler()
{
    return g_handler.load();
}

int showTaskMessage(void *owner, const char16_t *content, const char16_t *title, unsigned style,
                    const char16_t *instruction, QVTDInfo *info)
{
    // One load serves both the test and the call, so a handler reset on another thread in between
    // cannot turn this into a null call.
    if (MessageBoxHandler handler = g_handler.load())
        return handler(owner, content, title, style, instruction, info);
    const auto buttons = taskbox::standardButtonsForStyle(style);
    return buttons.empty() ? taskbox::Ok : buttons.front();
}

} // namespace vandrel
