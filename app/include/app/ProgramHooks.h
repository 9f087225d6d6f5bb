// What the program entry installs before anything runs: the message boxes
// (or the unattended box log), the core's user-interface helpers (the font
// list the editor font default asks), the engine's help display for online
// help, the start-up status and the engine loader the main window calls.
#pragma once

void installProgramHooks();
// The engine's library starts opening in the background while the main
// window is built (not with the stand-in engine of unattended runs); the
// window's load of the engine takes it over.
void preloadEngine();
