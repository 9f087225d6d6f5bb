// The program object: the root of the program's own state, reached through
// prgptr. It owns the user-interface state, the run-time state, the editor
// options, the tool settings, the update-check state, the command lock and,
// embedded, the folders with the shared registry object.
#pragma once

#include "core/ForeignParts.h"
#include "foundation/StrStoreW.h"

#include <mutex>

class QVRegistryExW;
class interfaceclass;
class prgconfigclass;
class toolsclass;
class volatileclass;

// The product key under the current user.
inline constexpr char16_t kProductKey[] = u"Software\\Orvane\\Vandrel Lite v6";

class GlobalConfigClass {
public:
    QVRegistryExW *registry = nullptr; // shared; made with the default-user fallback on
    bool useAppDataFolder = false;
    StrStoreW appDataFolder; // the user's data location, no trailing "/"
    StrStoreW dataFolder;    // appDataFolder + "/Orvane/Vandrel Lite/15.0"
    StrStoreW programFolder; // the executable's folder, no trailing "/"

    GlobalConfigClass() = default;
    ~GlobalConfigClass();
    GlobalConfigClass(const GlobalConfigClass &) = delete;
    GlobalConfigClass &operator=(const GlobalConfigClass &) = delete;

    // Fills the folders and makes the shared registry object.
    void initFolders();
};

class prgclass {
public:
    interfaceclass *iface = nullptr;
    volatileclass *vol = nullptr;
    prgconfigclass *config = nullptr;
    toolsclass *tools = nullptr;
    UpdateCheckState *updateCheck = nullptr;
    // Keeps runs of the command processor apart; try_lock succeeds again on
    // the thread that holds it.
    std::recursive_mutex *commandLock = nullptr;
    GlobalConfigClass globalConfig;

    // Makes the update-check state (installed by the web layer; none without).
    static inline UpdateCheckState *(*createUpdateCheckState)() = nullptr;

    // Builds the parts in order and stores this object in global.
    explicit prgclass(prgclass *&global);
    ~prgclass();
    prgclass(const prgclass &) = delete;
    prgclass &operator=(const prgclass &) = delete;

private:
    prgclass **global_;
};

extern prgclass *prgptr;

// The platform word of the program-information report.
const char16_t *getPlatformName();

// The folder of the running executable, without a trailing "/".
StrStoreW executableFolder();
