// Libraries opened when they are first needed rather than when the program
// starts: their calls are bound by name.
#pragma once

#include <QLibrary>
#include <QString>

namespace vandrel {

// Binds slot to the library's call of that name; the first name that is not
// found goes to missing.
template <typename Fn>
bool bindLibraryCall(QLibrary &library, const char *name, Fn &slot, QString &missing)
{
    slot = reinterpret_cast<Fn>(library.resolve(name));
    if (!slot && missing.isEmpty())
        missing = QString::fromLatin1(name);
    return slot != nullptr;
}

} // namespace vandrel
