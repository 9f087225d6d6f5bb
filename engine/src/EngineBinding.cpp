/*
 * Loads the validator engine with dlopen, fills one global function pointer per entry point and
 * keeps one configuration handle. The library can be opened early on another thread; loadDLL takes
 * a hold of its own before dropping that one, then binds, tests the version and registers the
 * spelling callbacks. The module and the handle live in volatileclass, reached through prgptr, and
 * asking for the handle loads the engine when needed. Closing a module clears the pointers first.
 */
#include "engine/EngineBinding.h"

#include "BusyCursor.h"
#include "engine/EngineCalls.h"
#include "engine/EngineHost.h"
#include "engine/SpellCallbacks.h"

#include "core/MessageSink.h"
#include "core/QVTDInfo.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "foundation/Exception.h"

#include <charconv>
#include <future>
#include <optional>
#include <dlfcn.h>
#include <string>
#include <sys/stat.h>

// The header only declares these pointers extern; expanding the same list here defines them, so a
// name added to the list needs no change in this file.
#define VANDREL_ENGINE_POINTER(name) Pfn##name pfn##name = nullptr;
ZNT_ENGINE_ENTRY_POINTS(VANDREL_ENGINE_POINTER)
#undef VANDREL_ENGINE_POINTER

namespace {

constexpr unsigned kErrorBoxStyle = 0x10010;

void startupStatus(const char16_t *text, int flags)
{
    if (EngineHost::setStartupStatus)
        EngineHost::setStartupStatus(text, flags);
}

void showLoadError(void *owner, const StrStoreW &text, const char16_t *caption, const char16_t *instruction,
                   const StrStoreW *details = nullptr)
{
    QVTDInfo info(static_cast<QWidget *>(owner));
    info.ownerOverride = true;
    if (details && !details->isEmpty())
        info.setExpandedText(details->text(), 0);
    vandrel::showTaskMessage(owner, text.text(), caption, kErrorBoxStyle, instruction, &info);
}

// The engine is taken only from the program folder, by absolute path, and
// only when it is a regular file that others cannot replace the content of.
void *openEngineFile(const StrStoreW &folder, const StrStoreW &name)
{
    // An empty name would leave just the folder's path, and an empty folder would give a path at
    // the file system's root.
    if (folder.isEmpty() || name.isEmpty())
        return nullptr;
    StrStoreW path(folder);
    if (!path.endsWith(u"/"))
        path.append(u"/");
    path.append(name.text());
    const std::string file = path.toQString().toStdString();
    // A relative path would depend on the current working directory.
    if (file.empty() || file.front() != '/')
        return nullptr;
    struct stat info {};
    // stat follows symbolic links, so these tests apply to the link's target.
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || (info.st_mode & S_IWOTH))
        return nullptr;
    // RTLD_NOW makes an unresolved function fail here, as a null result, instead of at its first
    // call; RTLD_LOCAL keeps the engine's symbols out of the lookup for libraries loaded later.
    return ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
}

// The pointers are cleared before dlclose because they would otherwise point into code that may
// already be unmapped. A null module still clears them.
void closeModule(void *module)
{
    clearEngineEntryPoints();
    if (module)
        ::dlclose(module);
}

// Turns the engine's integer into the dotted form with four decimals: 150600 gives 15.0600.
// to_chars ignores the locale and writes no terminator, so the string is cut at the returned end.
StrStoreW versionText(int version)
{
    char buffer[48];
    const auto done = std::to_chars(buffer, buffer + sizeof buffer, double(version) / 10000.0,
                                    std::chars_format::fixed, 4);
    return StrStoreW(std::string(buffer, done.ptr).c_str());
}

// A folder set in the global configuration wins over the executable's own.
StrStoreW programFolder()
{
    if (prgptr && !prgptr->globalConfig.programFolder.isEmpty())
        return prgptr->globalConfig.programFolder;
    return executableFolder();
}

// The library opened ahead by preloadEngineLibrary (null when it failed).
std::future<void *> &enginePreload()
{
    static std::future<void *> preload;
    return preload;
}

// Opens, binds, tests the version and registers the callbacks in that order, stopping at the first
// failure with a box and a quit request. Exceptions are left to loadDLL.
int loadDLLUnguarded(volatileclass &vol, void *owner)
{
    startupStatus(u"Loading the validator library...", 1);
    // On a repeated load the earlier module goes first. The field is emptied before the close so
    // that it never names a closed library.
    if (vol.engineModule) {
        void *held = vol.engineModule;
        vol.engineModule = nullptr;
        closeModule(held);
    }
    const StrStoreW folder = programFolder();
    void *module = openEngineFile(folder, vol.dllName1);
    if (!module)
        module = openEngineFile(folder, vol.dllName2);
    // Must follow the opening above: dlopen counts its holds, so the library stays mapped when the
    // early one is dropped.
    finishEnginePreload();
    if (!module) {
        StrStoreW text(u"Is \"");
        text.append(vol.dllName1.text());
        text.append(u"\" or \"");
        text.append(vol.dllName2.text());
        text.append(u"\" on your system?\n\nReinstalling this software may correct the "
                    u"problem.");
        showLoadError(owner, text, u"Vandrel: Can't Load Required Library", u"Can't load a required library.");
        vol.requestQuit();
        return -1;
    }
    // Stored before binding so that loadDLL can close the module if a later step throws.
    vol.engineModule = module;
    volatileclass::unloadEngine = closeModule;

    startupStatus(u"Binding the validator library...", 0);
    StrStoreW missing;
    if (bindEngineEntryPoints(module, &missing) != 0) {
        StrStoreW text(u"Cannot bind the validator library's entry points. This is usually caused by an older version of \"");
        text.append(vol.dllName1.text());
        text.append(u"\" or \"");
        text.append(vol.dllName2.text());
        text.append(u"\" on your system.\n\nPlease try reinstalling and/or upgrading to the latest version so that "
                    u"the library is updated.");
        StrStoreW details(u"Entry points not found: ");
        details.append(missing.text());
        showLoadError(owner, text, u"Vandrel: Library Binding Error", u"Can't bind the validator library.",
                      &details);
        vol.requestQuit();
        return -2;
    }

    // From here the pointers are called without tests, since binding has just found every one of
    // them.
    vol.engineVersion = pfnZNTGetInteger3EZ(ENGINE_GLOBAL_INT_VERSION);
    pfnZNTSetString3W(ENGINE_GLOBAL_STR_EDITOR_VERSION, kEditorVersionText);
    StrStoreW edition(u" Lite");
    edition.trim();
    pfnZNTSetString3W(ENGINE_GLOBAL_STR_EDITION, edition.text());

    // Allows the engine to lag by up to 50: 150550 passes, 150549 is refused.
    if (vol.engineVersion + 50 < kEditorVersionNumber) {
        StrStoreW text(u"The validator library version (");
        text.append(versionText(vol.engineVersion).text());
        text.append(u") is too old for this version of the integrated editor (");
        text.append(kEditorVersionText);
        text.append(u"). Reinstalling this software may correct the problem.");
        showLoadError(owner, text, u"Vandrel: Library Version Is Too Old", u"Validator library is too old.");
        vol.requestQuit();
        return -3;
    }

    pfnZNTSetFlag2(ENGINE_GLOBAL_FLAG_26000.id, ENGINE_GLOBAL_FLAG_26000.mask, 1);
    // Registered only for an engine that passed the version test. The engine keeps addresses
    // inside this program.
    pfnZNTSetPointer(ENGINE_CALLBACK_SPELL_CHECK, reinterpret_cast<void *>(&SpellCheckCallback));
    pfnZNTSetPointer(ENGINE_CALLBACK_DICTIONARY_NAME, reinterpret_cast<void *>(&SpellDictionaryNameCallback));
    return 0;
}

} // namespace

void preloadEngineLibrary()
{
    // A pending opening is left alone; assigning over its future would block until that thread
    // ended.
    if (!prgptr || !prgptr->vol || enginePreload().valid())
        return;
    // The folder and names are read on the calling thread and captured by value, so the opening
    // thread never touches prgptr.
    const StrStoreW folder = programFolder();
    const StrStoreW first = prgptr->vol->dllName1, second = prgptr->vol->dllName2;
    enginePreload() = std::async(std::launch::async, [folder, first, second] {
        void *module = openEngineFile(folder, first);
        return module ? module : openEngineFile(folder, second);
    });
}

void finishEnginePreload()
{
    if (!enginePreload().valid())
        return;
    // get waits for the thread and leaves the future invalid, so a second call does nothing and a
    // later preload can start afresh. A failed opening yields null and has nothing to close.
    if (void *module = enginePreload().get())
        ::dlclose(module);
}

// Goes on after a missing name so that the list is complete, for example "A, B". A null module
// counts every name as missing.
int bindEngineEntryPoints(void *module, StrStoreW *missing)
{
    int result = 0;
    auto note = [&](const char *name) {
        result = -1;
        if (missing) {
            if (!missing->isEmpty())
                missing->append(u", ");
            missing->appendA(name);
        }
    };
// The list's name serves both as the symbol looked up and, after pfn, as the pointer it fills.
#define VANDREL_BIND(name)                                                                         \
    pfn##name = module ? reinterpret_cast<Pfn##name>(::dlsym(module, #name)) : nullptr;            \
    if (!pfn##name)                                                                                \
        note(#name);
    ZNT_ENGINE_ENTRY_POINTS(VANDREL_BIND)
#undef VANDREL_BIND
    return result;
}

void clearEngineEntryPoints()
{
#define VANDREL_CLEAR(name) pfn##name = nullptr;
    ZNT_ENGINE_ENTRY_POINTS(VANDREL_CLEAR)
#undef VANDREL_CLEAR
}

int loadDLL(void *owner, int /*flags*/)
{
    if (!owner && EngineHost::applicationWindow)
        owner = EngineHost::applicationWindow();
    // Held in an optional so that the cursor lasts until the function returns, on whichever path,
    // yet is never set while the splash shows.
    std::optional<BusyCursor> busy;
    if (!(EngineHost::splashShown && EngineHost::splashShown()))
        busy.emplace();
    // Without the run-time state there is nowhere to keep a module, so this fails without a box.
    volatileclass *vol = prgptr ? prgptr->vol : nullptr;
    if (!vol)
        return -6;
    try {
        return loadDLLUnguarded(*vol, owner);
    } catch (const std::exception &error) {
        // A half-loaded engine must not be used: say so and quit like the
        // other load failures do.
        StrStoreW text(u"The validator library could not be loaded because of an unexpected error:\n\n");
        text.appendA(error.what());
        showLoadError(owner, text, u"Vandrel: Can't Load Required Library", u"Can't load a required library.");
        if (vol->engineModule) {
            void *held = vol->engineModule;
            vol->engineModule = nullptr;
            closeModule(held);
        }
        vol->requestQuit();
        return -6;
    }
}

int loadDLLConfig()
{
    volatileclass *vol = prgptr ? prgptr->vol : nullptr;
    // The module is tested again after a successful load because the rest depends on it.
    if (!vol || !vol->engineModule) {
        if (!vol || loadDLL(nullptr, 0) < 0 || !vol->engineModule)
            throw Exception(u"volatileclass::loadDLLConfig(): validator library missing or bad");
    }
    // A module counted as loaded whose entry points were never bound (the
    // stand-in engine of unattended runs) has no configuration to make.
    if (!pfnZNTGetNewHandle)
        throw Exception(u"volatileclass::loadDLLConfig(): validator library missing or bad");
    // The old handle is freed and forgotten first, so a failure to get a new one leaves -1 and not
    // a freed number.
    if (vol->configHandle >= 0) {
        pfnZNTFreeHandle(vol->configHandle, 0);
        vol->configHandle = -1;
    }
    const int handle = pfnZNTGetNewHandle(ENGINE_HANDLE_CONFIGURATION);
    if (handle < 0)
        return -1;
    // Stored before the configuration loads, so that the failure report can
    // read the file name on this handle instead of making another.
    vol->configHandle = handle;
    pfnZNTSetStringW(handle, ENGINE_CFG_STR_CLIENT_NAME, u"ZNTEditor");
    pfnZNTReadFromRegistry(handle, 0);
    // A configuration that fails to load is reported, but the handle is still kept and returned;
    // only the version hook and dllConfigLoaded are skipped.
    if (pfnZNTHTMLConfiguration(nullptr, handle, 1) < 0) {
        ReportEngineFailure(ENGINE_FAILURE_CONFIG_FILE, -1);
    } else {
        if (EngineHost::configurationVersionLoaded)
            EngineHost::configurationVersionLoaded(pfnZNTGetStringW(handle, ENGINE_CFG_STR_VERSION));
        vol->dllConfigLoaded();
    }
    return handle;
}

int engineConfigHandle()
{
    volatileclass *vol = prgptr ? prgptr->vol : nullptr;
    if (!vol)
        return -1;
    // Zero counts as a valid handle. A failure is not remembered: the field stays negative and the
    // next call tries again.
    if (vol->configHandle >= 0)
        return vol->configHandle;
    try {
        return loadDLLConfig();
    } catch (const std::exception &) {
        return -1;
    }
}

// Does nothing when no module is held, so it can be called twice. The handle is reset because its
// number means nothing once the library that issued it is closed.
void unloadDLL()
{
    volatileclass *vol = prgptr ? prgptr->vol : nullptr;
    if (!vol || !vol->engineModule)
        return;
    void *held = vol->engineModule;
    vol->engineModule = nullptr;
    vol->configHandle = -1;
    closeModule(held);
}
