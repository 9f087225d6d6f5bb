// The files of the inserter toolbars shown at start are read on threads of
// their own while the window is built; each toolbar takes what was read for
// it when it is made, and reads the file itself when nothing was.
#pragma once

namespace vandrel::mainwindow {

// After the settings are read: copies each default inserter file the user
// has not got yet from the program folder, then starts reading the file of
// every inserter that is to be shown.
void preloadInserterFiles();
// Waits for reads still running and drops what no toolbar took.
void discardInserterPreload();

} // namespace vandrel::mainwindow
