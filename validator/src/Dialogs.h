// What the engine shows on screen: message dialogs, help and web pages, the
// options window. Without a running QApplication nothing is shown, and the
// widget toolkit is loaded only once something is.
#pragma once

#include <cstdint>
#include <string>

namespace zntengine {

int32_t displayMessage(void *owner, int32_t dialogId, int32_t flags);
int32_t displayHelp(void *owner, int32_t action, const std::u16string &target, int32_t flags);
// The options window on the configuration with this handle; 1 when accepted.
int32_t openValidatorOptions(void *owner, int32_t config, int32_t page);

} // namespace zntengine
