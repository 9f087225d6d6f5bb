// Run-time state: everything the running program knows that is not a
// persisted setting. One instance, owned by the program object as `vol`.
#pragma once

#include "core/AutoEndTags.h"
#include "core/ForeignParts.h"
#include "core/inserterclass.h"
#include "foundation/StrStoreW.h"
#include "foundation/StringArrayStoreW.h"

#include <cstdint>

class QAction;
class QWidget;

// Bits of volatileclass::flags.
namespace RunFlag {
inline constexpr uint32_t FirstRunAfterInstall = 0x1;
inline constexpr uint32_t UpdateCheckDue = 0x2;
inline constexpr uint32_t TemplateMenuBuilt = 0x4;
inline constexpr uint32_t QuitRequested = 0x8;
inline constexpr uint32_t MainWindowUnderConstruction = 0x10;
inline constexpr uint32_t QuietStart = 0x40;
inline constexpr uint32_t EngineNotLoaded = 0x100;
inline constexpr uint32_t StartMinimised = 0x200;
} // namespace RunFlag

// The operating system's version as the program tests it (the kernel's).
struct OsVersion {
    int major = 0;
    int minor = 0;
};

class volatileclass {
public:
    uint8_t viewUpdatesEnabled = 0;
    int fullScreenActive = -1;
    uint8_t windowStateBeforeFullScreen = 0;
    StrStoreW documentationFolder;
    StrStoreW tempFolder;
    StrStoreW templateFolder;
    StrStoreW userTemplateFolder;
    StrStoreW validateFilePath;
    uint8_t hasCommandLine = 0;
    uint8_t boundsValid = 0;
    int mainBounds[4] = {0, 0, 0, 0}; // left, top, width, height
    int configHandle = -1;
    StringArrayStoreW commandQueue;
    uint8_t ready = 0;
    void *engineModule = nullptr;
    int engineVersion = 0;
    PointerArrayManagerT<fileinfoclass> *filearray = nullptr;
    PointerArrayManagerT<tabinfoclass> *tabinfoarray = nullptr;
    uint8_t exiting = 0;
    fileinfoextraclass *pendingWebRequest = nullptr;
    QWidget *dialogParent = nullptr;
    PointerArrayManagerT<inserterclass> *inserters = nullptr;
    uint32_t flags = RunFlag::MainWindowUnderConstruction;
    PointerArrayManagerT<parserclass> *parsers = nullptr;
    StrStoreW dllName1{u"zntvalidatorliteV150.so"};
    StrStoreW dllName2{u"zntvalidator.so"};
    OsVersion osVersion;
    PointerArrayManagerT<etcclass> autoEndTags;
    int ProgramRuns = 0;
    QAction *dynamicHelpItem = nullptr;
    PointerArrayManagerT<TUpdateCheckForm> deferredProgressForms;
    StrStoreW *msgWindowTitle = nullptr;
    StrStoreW commandLine;
    PointerArrayManagerT<FlashLineClass> *flashLines = nullptr;

    // Unloads the engine library (installed by the engine binding).
    static inline void (*unloadEngine)(void *module) = nullptr;

    volatileclass();
    ~volatileclass();
    volatileclass(const volatileclass &) = delete;
    volatileclass &operator=(const volatileclass &) = delete;

    // Defined with the command processor.
    void queueCommand(const StrStoreW &line, int mode);
    // Empties the command queue, queues "-Quit" at its end and sets run-time
    // flag 0x100: the first idle pass closes the program.
    void requestQuit();
    void freeClosedProgressForms();
    void deleteAllDocuments();
    void dllConfigLoaded() {}
};

// The message area's text for a result page that needs a validation first:
// kind 1 messages, 2 links, 3 structure; any other kind the empty text.
const char16_t *notValidatedText(int kind);

// The temporary folder as the program uses it: TMPDIR (else "/tmp"), without
// a trailing "/".
StrStoreW systemTempFolder();
