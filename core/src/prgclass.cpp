/*
 * Creates and destroys the program's central object and works out the folders it uses. The
 * prgclass constructor first runs initFolders, then publishes itself through the global pointer
 * and builds its parts; the interface part comes last because it needs both the registry object
 * and vol. The destructor releases the parts with vol at the end.
 */
#include "core/prgclass.h"

#include "core/interfaceclass.h"
#include "core/prgconfigclass.h"
#include "core/toolsclass.h"
#include "core/volatileclass.h"
#include "foundation/QVRegistryExW.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

prgclass *prgptr = nullptr;

namespace {

QString withoutTrailingSlash(QString folder)
{
    // The length test keeps the root folder "/" from becoming empty.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

} // namespace

StrStoreW executableFolder()
{
    if (QCoreApplication::instance())
        return StrStoreW(withoutTrailingSlash(QCoreApplication::applicationDirPath()));
    // applicationDirPath needs an application object. Without one, the link to the running program
    // is resolved instead.
    return StrStoreW(withoutTrailingSlash(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath()));
}

const char16_t *getPlatformName()
{
    return u"Linux";
}

GlobalConfigClass::~GlobalConfigClass()
{
    delete registry;
    registry = nullptr;
}

void GlobalConfigClass::initFolders()
{
    programFolder = executableFolder();

    StrStoreW setting;
    {
        QVRegistryExW product(false);
        product.registry->setRootKey(HKEY_CURRENT_USER);
        if (product.openKey(kProductKey, true))
            product.readString(u"AppDataFolder", setting, 0);
        product.close();
    }
    // The setting "none", in any letter case, skips this block and leaves the data folder fields
    // as they are.
    if (setting.toQString().compare(QLatin1String("none"), Qt::CaseInsensitive) != 0) {
        useAppDataFolder = false;
        const QString location = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (!location.isEmpty()) {
            useAppDataFolder = true;
            appDataFolder = StrStoreW(withoutTrailingSlash(location));
            dataFolder = appDataFolder;
            dataFolder.append(u"/Orvane/Vandrel Lite/15.0");
        }
    }
    registry = new QVRegistryExW(true);
}

prgclass::prgclass(prgclass *&global) : global_(&global)
{
    globalConfig.initFolders();
    // Set before the parts are built, so their constructors can already reach this object, though
    // parts created later are not there yet.
    global = this;
    vol = new volatileclass();
    tools = new toolsclass();
    config = new prgconfigclass();
    commandLock = new std::recursive_mutex();
    if (createUpdateCheckState)
        updateCheck = createUpdateCheckState();
    iface = new interfaceclass(globalConfig.registry, vol);
}

prgclass::~prgclass()
{
    delete iface;
    iface = nullptr;
    delete config;
    config = nullptr;
    delete tools;
    tools = nullptr;
    if (updateCheck)
        PointerArrayDeleter<UpdateCheckState>::destroy(updateCheck);
    updateCheck = nullptr;
    delete commandLock;
    commandLock = nullptr;
    delete vol;
    vol = nullptr;
    // Cleared only if it still points here, so a newer object's pointer survives. The pointer
    // variable itself must outlive this object.
    if (global_ && *global_ == this)
        *global_ = nullptr;
}
