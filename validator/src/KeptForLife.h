// Tables and pools made once and kept for as long as the process runs: never
// freed, so that a check still running while the program exits finds them.
// The leak checker of a sanitizer build is told they are meant to stay, which
// it cannot see for itself once the library is unloaded.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define ZNT_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZNT_LEAK_CHECKED 1
#endif
#endif

#ifdef ZNT_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace zntengine {

template <class T> T *keptForLife(T *made)
{
#ifdef ZNT_LEAK_CHECKED
    __lsan_ignore_object(made);
#endif
    return made;
}

} // namespace zntengine
