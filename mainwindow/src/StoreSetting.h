// Writes one settings value to the registry store at once, so that a switch
// the user flips keeps its state even when the program does not end normally.
#pragma once

namespace vandrel::mainwindow {

// The field is one of the settings' value table (core/Settings.h); true when
// it was written.
bool storeSetting(const void *field);

} // namespace vandrel::mainwindow
