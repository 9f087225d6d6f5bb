// What the engine shows on screen: message dialogs, help and web pages, the
// options window. Without a running QApplication nothing is shown.
#pragma once

#include <cstdint>
#include <string>

namespace zntengine {

struct Object;

int32_t displayMessage(void *owner, int32_t dialogId, int32_t flags);
int32_t displayHelp(void *owner, int32_t action, const std::u16string &target, int32_t flags);
int32_t openValidatorOptions(void *owner, Object &config, int32_t page);

} // namespace zntengine
