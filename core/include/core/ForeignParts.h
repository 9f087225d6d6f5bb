// Objects that the program's state owns but whose classes belong to later
// layers: documents, tab strips, file types, inserter items, flashing lines,
// closed progress windows and the update-check state. The core cannot see
// those classes, so their owning lists delete them through a function that
// the owning layer installs when it creates the first object of its kind:
//
//     PointerArrayDeleter<fileinfoclass>::hook = [](fileinfoclass *f) { delete f; };
//
// Without a hook nothing of that kind was made, so there is nothing to free.
#pragma once

#include "foundation/PointerArrayManagerT.h"

#define VANDREL_FOREIGN_OWNED(T)                                                                   \
    class T;                                                                                       \
    template <>                                                                                    \
    struct PointerArrayDeleter<T> {                                                                \
        static inline void (*hook)(T *) = nullptr;                                                 \
        static void destroy(T *item)                                                               \
        {                                                                                          \
            if (hook)                                                                              \
                hook(item);                                                                        \
        }                                                                                          \
    };

VANDREL_FOREIGN_OWNED(fileinfoclass)
VANDREL_FOREIGN_OWNED(tabinfoclass)
VANDREL_FOREIGN_OWNED(parserclass)
VANDREL_FOREIGN_OWNED(ticlass)
VANDREL_FOREIGN_OWNED(FlashLineClass)
VANDREL_FOREIGN_OWNED(TUpdateCheckForm)
VANDREL_FOREIGN_OWNED(UpdateCheckState)
VANDREL_FOREIGN_OWNED(fileinfoextraclass)

#undef VANDREL_FOREIGN_OWNED
