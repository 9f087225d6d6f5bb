// The engine's windows live in a companion library beside the engine
// (zntvalidatorui.so), loaded only when a window is to be shown: validating
// and the other jobs never load the widget toolkit. This is the plain C
// table the two libraries share.
#pragma once

#include <cstdint>

extern "C" {

// The configuration values the options window reads and, on OK, writes.
struct ZntUiSettings {
    void *context;
    uint32_t (*getFlag)(void *context, int32_t id);
    void (*setFlag)(void *context, int32_t id, uint32_t word);
    int32_t (*getInteger)(void *context, int32_t id);
    void (*setInteger)(void *context, int32_t id, int32_t value);
    // Null when the value is not set; valid until the next set call.
    const char16_t *(*getString)(void *context, int32_t id);
    void (*setString)(void *context, int32_t id, const char16_t *text);
};

struct ZntUiFunctions {
    int32_t version;
    // A message dialog (34000, 34001, 34003); its result as the entry point
    // returns it.
    int32_t (*showMessage)(void *owner, int32_t dialogId, int32_t flags);
    // Hands an address that the engine has checked to the desktop: 1 opened.
    int32_t (*openUrl)(const char16_t *url, int32_t length, int32_t localFile);
    // The modal options window on a page; 1 when the user accepted it.
    int32_t (*openOptions)(void *owner, const ZntUiSettings *settings, int32_t page);
};

typedef const ZntUiFunctions *(*ZntUiEntry)(void);
}

namespace zntengine {
inline constexpr int32_t kUiVersion = 1;
inline constexpr const char *kUiLibraryName = "zntvalidatorui.so";
inline constexpr const char *kUiEntryName = "zntValidatorUiFunctions";
} // namespace zntengine
