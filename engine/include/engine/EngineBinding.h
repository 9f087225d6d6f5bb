// Loading the validator engine library, binding its 58 entry points and
// making the one configuration handle that every engine operation passes.
#pragma once

#include "foundation/StrStoreW.h"
#include "validator/ZntValidatorApi.h"

// One pointer per entry point, null until bound (pfnZNTFreeHandle ...
// pfnZNTWriteToRegistry). Code that can run while the engine is not bound
// tests the pointer before calling.
#define VANDREL_ENGINE_POINTER(name) extern Pfn##name pfn##name;
ZNT_ENGINE_ENTRY_POINTS(VANDREL_ENGINE_POINTER)
#undef VANDREL_ENGINE_POINTER

// The version this program asks of the engine: 15.0600, accepted from 150550.
inline constexpr int kEditorVersionNumber = 150600;
inline constexpr char16_t kEditorVersionText[] = u"15.0600";

// Looks up the 58 names in bind order and stores each result, whatever the
// outcome. 0 when every pointer is set, else -1; the names not found are
// appended to missing (comma-separated) when given.
int bindEngineEntryPoints(void *module, StrStoreW *missing = nullptr);
// Sets every entry-point pointer back to null.
void clearEngineEntryPoints();

// Loads the engine from the program folder (absolute path only; the first
// file name, else the second), binds it, tests its version and registers the
// spelling callbacks. 0 loaded, -1 neither file loads, -2 an entry point is
// missing, -3 the engine is too old, -6 an unexpected error. Each failure
// shows one box and asks the program to quit.
int loadDLL(void *owner, int flags);
// Opens the engine's library file (the one loadDLL would take) on a thread
// of its own while the window is built, and returns at once: loadDLL, which
// opens the file again, then finds it loaded, or waits for the rest of the
// opening. What is found or reported does not change. loadDLL and
// finishEnginePreload drop the opening's own hold on the library.
void preloadEngineLibrary();
void finishEnginePreload();

// Makes the configuration handle (loading the engine first when needed) and
// stores it in volatileclass::configHandle; the handle or -1. Throws
// Exception "volatileclass::loadDLLConfig(): DLL missing or bad" when the
// engine cannot be loaded.
int loadDLLConfig();

// The configuration handle: configHandle, made by loadDLLConfig while it is
// negative. Never throws: an engine that cannot be loaded gives -1.
int engineConfigHandle();

// Frees the library and clears the pointers (the run-time state does this at
// exit).
void unloadDLL();
