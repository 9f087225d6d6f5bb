/*
 * Moves the program's settings between the in-memory objects and a registry-style store.
 * valueTable builds rows that tie a key and value name to a type, a load mode, a saved flag and a
 * getter for the field; loadKey and saveKey walk the rows of one key. LoadConfiguration goes
 * through the product, editor, interface, options and tools keys in that order and adjusts
 * folders, font and limits on the way, while SaveConfiguration writes the saved rows of the last
 * four. Both work on the global prgptr and its single registry object, on which one key at a time
 * is opened, used and closed. Stored web credentials are deleted separately, from the registry and
 * the Secret Service.
 */
#include "core/Settings.h"

#include "core/MessageSink.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/prgconfigclass.h"
#include "core/toolsclass.h"
#include "core/volatileclass.h"
#include "foundation/QVRegistryExW.h"
#include "secrets/SecretStore.h"

#include <QGuiApplication>

#include <type_traits>

namespace vandrel::settings {

namespace {

// Placement texts are read and written as the text they derive from.
template <typename Member>
void *fieldAddress(Member &member)
{
    // The address travels as void * and is cast back to StrStoreW * by readValue and writeValue.
    // Converting to the base first keeps that cast valid for a derived type, whose base part need
    // not sit at the same address.
    if constexpr (std::is_base_of_v<StrStoreW, Member>)
        return static_cast<StrStoreW *>(&member);
    else
        return &member;
}

// Wraps a member pointer in a getter that finds the field only when called, in the prgclass it is
// handed. p.iface must be non-null by then, not when the table is built.
template <typename Member>
std::function<void *(prgclass &)> ifaceField(Member interfaceclass::*member)
{
    return [member](prgclass &p) -> void * { return fieldAddress(p.iface->*member); };
}
template <typename Member>
std::function<void *(prgclass &)> configField(Member prgconfigclass::*member)
{
    // There is no conversion to a base here or in toolsField, so a Text row made with either must
    // name a member declared as StrStoreW itself.
    return [member](prgclass &p) -> void * { return &(p.config->*member); };
}
template <typename Member>
std::function<void *(prgclass &)> toolsField(Member toolsclass::*member)
{
    return [member](prgclass &p) -> void * { return &(p.tools->*member); };
}

// Maps a row's load mode to the flags argument of the registry readers: W and E give 1, N gives 0,
// and L gives 1 | 2 = 3. The final return covers a value outside the enum.
int readFlags(Load load)
{
    switch (load) {
    case Load::W: return 1;
    case Load::N: return 0;
    case Load::L: return 1 | 2;
    case Load::E: return 1;
    }
    return 0;
}

// The cast trusts value.kind alone. A row whose kind does not match the real type of its field
// still compiles, because the getter returns void *, and then accesses memory as the wrong type.
bool readValue(QVRegistryExW &registry, const Value &value, prgclass &program)
{
    void *field = value.field(program);
    const int flags = readFlags(value.load);
    switch (value.kind) {
    case Kind::Int: return registry.readInteger(value.name.c_str(), *static_cast<int *>(field), flags) != 0;
    case Kind::Unsigned:
        return registry.readUnsigned(value.name.c_str(), *static_cast<unsigned *>(field), flags) != 0;
    case Kind::Text: return registry.readString(value.name.c_str(), *static_cast<StrStoreW *>(field), flags) != 0;
    }
    return false;
}

bool writeValue(QVRegistryExW &registry, const Value &value, prgclass &program)
{
    void *field = value.field(program);
    switch (value.kind) {
    case Kind::Int: return registry.writeInteger(value.name.c_str(), *static_cast<int *>(field)) != 0;
    case Kind::Unsigned:
        // Unsigned values share the integer writer and keep their bits, so 0xFFFFFFFF is written
        // as -1.
        return registry.writeInteger(value.name.c_str(), int(*static_cast<uint32_t *>(field))) != 0;
    case Kind::Text: return registry.writeString(value.name.c_str(), *static_cast<StrStoreW *>(field)) != 0;
    }
    return false;
}

// Repeated slashes go too: "/opt/app//" becomes "/opt/app". The length test keeps the root "/" as
// it is and stops an empty text from being indexed at -1.
void removeTrailingSlash(StrStoreW &folder)
{
    while (folder.length > 1 && folder.buffer[folder.length - 1] == u'/')
        folder.truncate(folder.length - 1);
}

void setDerivedFolders(prgclass &program)
{
    GlobalConfigClass &global = program.globalConfig;
    volatileclass &vol = *program.vol;
    // Each path is assigned before it is appended to, so a repeated call rebuilds it instead of
    // adding the suffix twice.
    vol.documentationFolder = global.programFolder;
    vol.documentationFolder.append(u"/Documentation");
    vol.templateFolder = global.programFolder;
    vol.templateFolder.append(u"/NewTemplates");
    vol.userTemplateFolder = global.dataFolder;
    vol.userTemplateFolder.append(u"/NewTemplates");
    if (!global.useAppDataFolder)
        global.dataFolder = global.programFolder;
}

// The desktop's fixed-width font: fontconfig's "monospace" (DejaVu Sans
// Mono on a Debian desktop).
const char16_t *defaultEditorFontName(const prgclass &)
{
    return u"monospace";
}

// Reads the rows of one key; false when the key could not be opened or any
// write-back failed.
bool loadKey(QVRegistryExW &registry, const std::vector<Value> &table, const char16_t *key, prgclass &program)
{
    // The key is left open on return, because LoadConfiguration reads further values from the
    // product and interface keys before it calls closeKey.
    bool ok = registry.openKey(key, true);
    // readValue stands to the left of &&, so it runs even after an earlier failure. One bad row
    // makes the result false but does not keep the rows after it from loading.
    for (const Value &value : table)
        if (value.key == key)
            ok = readValue(registry, value, program) && ok;
    return ok;
}

// Rows with saved false are loaded but not written back, InstallDirV150 for example. As in
// loadKey, a failed row does not stop the rest, and the key stays open for the caller's own
// writes.
bool saveKey(QVRegistryExW &registry, const std::vector<Value> &table, const char16_t *key, prgclass &program)
{
    bool ok = registry.openKey(key, true);
    for (const Value &value : table)
        if (value.key == key && value.saved)
            ok = writeValue(registry, value, program) && ok;
    return ok;
}

} // namespace

// Within a key, rows are read and written in table order. Building the table reads no setting, but
// it does take the inserters' registry names as they are now; an inserter added later has no rows
// until the table is built again.
std::vector<Value> valueTable(prgclass &program)
{
    std::vector<Value> table = {
        {kProductKey, u"InstallDirV150", Kind::Text, Load::L, false,
         [](prgclass &p) -> void * { return &p.globalConfig.programFolder; }},
        {kEditorKey, u"ProgramRuns", Kind::Int, Load::W, true, [](prgclass &p) -> void * { return &p.vol->ProgramRuns; }},
        {kInterfaceKey, u"MainFormTop", Kind::Int, Load::W, true, ifaceField(&interfaceclass::MainFormTop)},
        {kInterfaceKey, u"MainFormLeft", Kind::Int, Load::W, true, ifaceField(&interfaceclass::MainFormLeft)},
        {kInterfaceKey, u"MainFormWidth", Kind::Int, Load::W, true, ifaceField(&interfaceclass::MainFormWidth)},
        {kInterfaceKey, u"MainFormHeight", Kind::Int, Load::W, true, ifaceField(&interfaceclass::MainFormHeight)},
        {kInterfaceKey, u"PrintPreviewFormPosition", Kind::Text, Load::W, true,
         ifaceField(&interfaceclass::PrintPreviewFormPosition)},
        {kInterfaceKey, u"EditorSearchDlgOptions", Kind::Text, Load::W, true,
         ifaceField(&interfaceclass::EditorSearchDlgOptions)},
        {kInterfaceKey, u"EditorOptionsFormPosition", Kind::Text, Load::W, true,
         ifaceField(&interfaceclass::EditorOptionsFormPosition)},
        {kInterfaceKey, u"HorzSplit1Position", Kind::Int, Load::W, true,
         ifaceField(&interfaceclass::HorzSplit1Position)},
    };
    // Each inserter's remembered position.
    PointerArrayManagerT<inserterclass> *inserters = program.vol ? program.vol->inserters : nullptr;
    const uint32_t inserterCount = inserters ? inserters->extent() : 0;
    for (uint32_t i = 0; i < inserterCount; ++i) {
        const inserterclass *inserter = inserters->at(i);
        // An empty slot gets no rows but still counts in i, so the index captured below matches
        // the slot.
        if (!inserter)
            continue;
        // A registryName of "Table" gives the values "TableTop", "TableLeft" and "TableWidth".
        const std::u16string base(inserter->registryName.view());
        // Captures the index, not the pointer, and looks the inserter up in p at each use. The
        // list must keep its order and entries for as long as the table is used.
        auto at = [i](prgclass &p) { return p.vol->inserters->at(i); };
        table.push_back({kInterfaceKey, base + u"Top", Kind::Int, Load::W, true,
                         [at](prgclass &p) -> void * { return &at(p)->top; }});
        table.push_back({kInterfaceKey, base + u"Left", Kind::Int, Load::W, true,
                         [at](prgclass &p) -> void * { return &at(p)->left; }});
        table.push_back({kInterfaceKey, base + u"Width", Kind::Int, Load::W, true,
                         [at](prgclass &p) -> void * { return &at(p)->width; }});
    }
    // Flags40 occurs under the interface, options and tools keys for fields of three different
    // objects, so a value is identified by key and name together. A name may also differ from its
    // member: QuickUpdateCheckLastMessage_liteV150 fills lastNotice. Renaming a value here cuts it
    // off from what is already stored.
    const std::vector<Value> rest = {
        {kInterfaceKey, u"DragDropWindowTop", Kind::Int, Load::W, true, ifaceField(&interfaceclass::DragDropWindowTop)},
        {kInterfaceKey, u"DragDropWindowLeft", Kind::Int, Load::W, true,
         ifaceField(&interfaceclass::DragDropWindowLeft)},
        {kInterfaceKey, u"OpenFromWebProgressFormPosition", Kind::Text, Load::W, true,
         ifaceField(&interfaceclass::OpenFromWebProgressFormPosition)},
        {kInterfaceKey, u"Flags40", Kind::Unsigned, Load::W, true, ifaceField(&interfaceclass::Flags40)},
        {kInterfaceKey, u"Flags2V45", Kind::Unsigned, Load::W, true, ifaceField(&interfaceclass::Flags2V45)},
        {kInterfaceKey, u"Flags3", Kind::Unsigned, Load::W, true, ifaceField(&interfaceclass::Flags3)},
        {kInterfaceKey, u"Flags4", Kind::Unsigned, Load::W, true, ifaceField(&interfaceclass::Flags4)},
        {kInterfaceKey, u"Flags5", Kind::Unsigned, Load::W, true, ifaceField(&interfaceclass::Flags5)},
        {kInterfaceKey, u"TipFlags", Kind::Unsigned, Load::W, true, ifaceField(&interfaceclass::TipFlags)},
        {kInterfaceKey, u"TipCurrentIndex", Kind::Int, Load::W, true, ifaceField(&interfaceclass::TipCurrentIndex)},
        {kInterfaceKey, u"TipFormPosition", Kind::Text, Load::W, true, ifaceField(&interfaceclass::TipFormPosition)},
        {kInterfaceKey, u"TextInserterFlags", Kind::Unsigned, Load::W, true,
         ifaceField(&interfaceclass::TextInserterFlags)},
        {kInterfaceKey, u"QuickUpdateCheckDays", Kind::Int, Load::W, false,
         ifaceField(&interfaceclass::QuickUpdateCheckDays)},
        {kInterfaceKey, u"QuickUpdateCheckLastDate_liteV150", Kind::Int, Load::W, true,
         ifaceField(&interfaceclass::QuickUpdateCheckLastDate)},
        {kInterfaceKey, u"QuickUpdateCheckLastMessage_liteV150", Kind::Text, Load::W, true,
         ifaceField(&interfaceclass::lastNotice)},
        {kInterfaceKey, u"RightMargin", Kind::Int, Load::W, true, configField(&prgconfigclass::RightMargin)},
        {kInterfaceKey, u"TabWidth", Kind::Int, Load::W, true, configField(&prgconfigclass::TabWidth)},
        {kInterfaceKey, u"IndentWidth", Kind::Int, Load::W, true, configField(&prgconfigclass::IndentWidth)},
        {kInterfaceKey, u"LastOpenFileFolder", Kind::Text, Load::N, true,
         ifaceField(&interfaceclass::LastOpenFileFolder)},
        {kInterfaceKey, u"LastSaveFileFolder", Kind::Text, Load::N, true,
         ifaceField(&interfaceclass::LastSaveFileFolder)},
        {kInterfaceKey, u"EditorBackgroundColor", Kind::Unsigned, Load::W, true,
         configField(&prgconfigclass::EditorBackgroundColor)},
        {kInterfaceKey, u"EditorSelectedLineBgColor", Kind::Unsigned, Load::W, true,
         configField(&prgconfigclass::EditorSelectedLineBgColor)},
        {kInterfaceKey, u"EditorFocusLineBgColor", Kind::Unsigned, Load::W, true,
         configField(&prgconfigclass::EditorFocusLineBgColor)},
        {kInterfaceKey, u"EditorFocusTime", Kind::Int, Load::W, true, configField(&prgconfigclass::EditorFocusTime)},
        {kInterfaceKey, u"EditorFontColor", Kind::Unsigned, Load::W, true,
         configField(&prgconfigclass::EditorFontColor)},
        {kInterfaceKey, u"EditorLineNumberColor", Kind::Unsigned, Load::W, true,
         configField(&prgconfigclass::EditorLineNumberColor)},
        {kInterfaceKey, u"ResultsWindowFontName", Kind::Text, Load::W, true,
         ifaceField(&interfaceclass::ResultsWindowFontName)},
        {kInterfaceKey, u"EditorMaxLineLengthToParse", Kind::Unsigned, Load::W, true,
         ifaceField(&interfaceclass::EditorMaxLineLengthToParse)},
        {kInterfaceKey, u"EditorPreciseScrollbarsMaxSize", Kind::Unsigned, Load::W, false,
         ifaceField(&interfaceclass::EditorPreciseScrollbarsMaxSize)},
        {kOptionsKey, u"Flags40", Kind::Unsigned, Load::W, true, configField(&prgconfigclass::Flags40)},
        {kOptionsKey, u"PrintFlags", Kind::Unsigned, Load::W, true, configField(&prgconfigclass::PrintFlags)},
        {kOptionsKey, u"DefaultFileExtension", Kind::Text, Load::W, true,
         configField(&prgconfigclass::DefaultFileExtension)},
        {kOptionsKey, u"NoExtensionFileTypeID", Kind::Text, Load::W, true,
         configField(&prgconfigclass::NoExtensionFileTypeID)},
    };
    table.insert(table.end(), rest.begin(), rest.end());
    for (uint32_t i = 0; i < inserterCount; ++i) {
        const inserterclass *inserter = inserters->at(i);
        if (!inserter)
            continue;
        // These paths are load-only. LoadConfiguration calls setDefaultInserterPaths again once
        // they have been read.
        table.push_back({kOptionsKey, std::u16string(inserter->registryName.view()) + u"ConfigFileV150", Kind::Text,
                         Load::E, false,
                         [i](prgclass &p) -> void * { return &p.vol->inserters->at(i)->configPath; }});
    }
    const std::vector<Value> tail = {
        {kOptionsKey, u"DocChangeAction", Kind::Int, Load::W, true, configField(&prgconfigclass::DocChangeAction)},
        {kOptionsKey, u"SaveFileFormat", Kind::Int, Load::W, true, configField(&prgconfigclass::SaveFileFormat)},
        {kToolsKey, u"Flags40", Kind::Unsigned, Load::W, true, toolsField(&toolsclass::Flags40)},
        {kToolsKey, u"DefaultDragAndDropTool", Kind::Int, Load::W, true,
         toolsField(&toolsclass::DefaultDragAndDropTool)},
        {kToolsKey, u"LastToolFile", Kind::Text, Load::N, true, toolsField(&toolsclass::LastToolFile)},
        {kToolsKey, u"LastValidateToolFile", Kind::Text, Load::N, true, toolsField(&toolsclass::LastValidateToolFile)},
    };
    table.insert(table.end(), tail.begin(), tail.end());
    return table;
}

} // namespace vandrel::settings

using namespace vandrel::settings;

// Returns false at once, with nothing changed, when a needed object is missing. Later failures
// only clear ok and loading runs on to the end, so false can also mean that the settings were
// partly loaded.
bool LoadConfiguration()
{
    if (!prgptr || !prgptr->vol || !prgptr->iface || !prgptr->config || !prgptr->tools ||
        !prgptr->globalConfig.registry)
        return false;
    prgclass &program = *prgptr;
    QVRegistryExW &registry = *program.globalConfig.registry;
    const std::vector<Value> table = valueTable(program);
    bool ok = true;
    registry.reset(true);
    registry.registry->setRootKey(HKEY_CURRENT_USER);

    // The product key: the program folder, the derived folders, the first-run marker.
    ok = loadKey(registry, table, kProductKey, program) && ok;
    // Must come before setDerivedFolders, which appends "/Documentation" and the like: a stored
    // "/opt/app/" would otherwise give "/opt/app//Documentation".
    removeTrailingSlash(program.globalConfig.programFolder);
    // An empty stored folder would leave the program without its engine and
    // data; the executable's folder stays.
    if (program.globalConfig.programFolder.isEmpty())
        program.globalConfig.programFolder = executableFolder();
    setDerivedFolders(program);
    // Needs the dataFolder that setDerivedFolders may just have changed.
    setDefaultInserterPaths(program.vol->inserters, program.globalConfig.dataFolder);
    // Starts as true, so this counts as a first run unless readBool changes it. The marker lies in
    // the product key, which loadKey has left open.
    bool firstRun = true;
    ok = registry.readBool(u"FirstTimeAfterInstallEditorV150", firstRun) != 0 && ok;
    registry.closeKey();

    ok = loadKey(registry, table, kEditorKey, program) && ok;
    registry.closeKey();

    interfaceclass &iface = *program.iface;
    prgconfigclass &config = *program.config;
    ok = loadKey(registry, table, kInterfaceKey, program) && ok;
    volatileclass &vol = *program.vol;
    // The array order is left, top, width, height, whereas the table lists top before left.
    vol.mainBounds[0] = iface.MainFormLeft;
    vol.mainBounds[1] = iface.MainFormTop;
    vol.mainBounds[2] = iface.MainFormWidth;
    vol.mainBounds[3] = iface.MainFormHeight;
    vol.boundsValid = 1;
    // Set after the load so that a stored value without this bit cannot clear it.
    iface.Flags2V45 |= 0x2000000;
    // QuickUpdateCheckDays is a load-only row, so a stored -5 is used as 0 here but stays -5 in
    // the store.
    if (iface.QuickUpdateCheckDays < 0)
        iface.QuickUpdateCheckDays = 0;
    // The editor font.
    StrStoreW fontName(defaultEditorFontName(program));
    // The font is one QFont in memory but three values in the store, so it has no table rows and
    // is read by hand while the interface key is still open. The variables start with the
    // defaults.
    int fontSize = 10;
    int fontStyle = 0;
    ok = registry.readString(u"EditorFontName", fontName, 1) != 0 && ok;
    ok = registry.readInteger(u"EditorFontSize", fontSize, 1) != 0 && ok;
    ok = registry.readInteger(u"EditorFontStyle", fontStyle, 1) != 0 && ok;
    config.EditorFont.setFamily(fontName.toQString());
    // QFont needs a point size above 0; for a stored 0 or -1 the font keeps the size it had.
    if (fontSize > 0)
        config.EditorFont.setPointSize(fontSize);
    setFontStyleBits(config.EditorFont, fontStyle);
    // Lower limit for the loaded value: 100 is raised to 256, while 256 and above stay.
    if (iface.EditorMaxLineLengthToParse < 256)
        iface.EditorMaxLineLengthToParse = 256;
    registry.closeKey();

    ok = loadKey(registry, table, kOptionsKey, program) && ok;
    // Repeated because the options key has just loaded the inserters' configPath fields.
    setDefaultInserterPaths(vol.inserters, program.globalConfig.dataFolder);
    registry.closeKey();

    ok = loadKey(registry, table, kToolsKey, program) && ok;
    registry.closeKey();

    // Runs only if everything so far succeeded. After a failed load the marker is not written, so
    // the next start can still count as the first run. The flag changes come after the interface
    // key was read, which would otherwise overwrite Flags3.
    if (firstRun && ok) {
        vol.flags |= RunFlag::FirstRunAfterInstall;
        iface.Flags3 &= ~0x2000u;
        // The product key was closed after its values were read, so it has to be opened again for
        // the write. The stored 0 makes the next load see firstRun as false.
        ok = registry.openKey(kProductKey, true) && ok;
        ok = registry.writeInteger(u"FirstTimeAfterInstallEditorV150", 0) != 0 && ok;
        registry.closeKey();
    }
    ok = registry.close() != 0 && ok;
    return ok;
}

// Uses the same precondition check as LoadConfiguration, and likewise carries on after a failed
// write, returning false at the end. The product key is left out, since its one table row is not
// marked saved.
bool SaveConfiguration()
{
    if (!prgptr || !prgptr->vol || !prgptr->iface || !prgptr->config || !prgptr->tools ||
        !prgptr->globalConfig.registry)
        return false;
    prgclass &program = *prgptr;
    QVRegistryExW &registry = *program.globalConfig.registry;
    const std::vector<Value> table = valueTable(program);
    bool ok = true;
    registry.reset(false);
    registry.registry->setRootKey(HKEY_CURRENT_USER);

    ok = saveKey(registry, table, kEditorKey, program) && ok;
    registry.closeKey();

    interfaceclass &iface = *program.iface;
    // An optional hook that reports a check state. A negative answer leaves Flags40 alone, 0
    // clears bit 0x80000 and a positive one sets it. This has to happen before the interface key
    // is saved, because that key holds this Flags40.
    if (openFromWebCredentialsChecked) {
        const int checked = openFromWebCredentialsChecked();
        if (checked >= 0)
            iface.Flags40 = checked ? (iface.Flags40 | 0x80000u) : (iface.Flags40 & ~0x80000u);
    }
    ok = saveKey(registry, table, kInterfaceKey, program) && ok;
    const QFont &font = program.config->EditorFont;
    ok = registry.writeString(u"EditorFontName", font.family()) != 0 && ok;
    // pointSize() is -1 for a font sized in pixels; LoadConfiguration skips such a value.
    ok = registry.writeInteger(u"EditorFontSize", font.pointSize()) != 0 && ok;
    ok = registry.writeInteger(u"EditorFontStyle", fontStyleBits(font)) != 0 && ok;
    registry.closeKey();

    ok = saveKey(registry, table, kOptionsKey, program) && ok;
    registry.closeKey();
    ok = saveKey(registry, table, kToolsKey, program) && ok;
    registry.closeKey();
    ok = registry.close() != 0 && ok;
    // Another optional hook, called after the registry is closed. It runs even if saving failed
    // earlier, and its own failure makes the result false.
    if (saveFileTypeTable)
        ok = saveFileTypeTable() && ok;
    return ok;
}

// A which of 1 deletes user names and passwords, 2 only the passwords, and other values delete
// nothing. Without a registry object ok stays false, so a requested message reports an error.
void DeleteOpenFromWebCredentials(QWidget *owner, int which, int flags)
{
    bool ok = false;
    if (prgptr && prgptr->globalConfig.registry) {
        QVRegistryExW &registry = *prgptr->globalConfig.registry;
        registry.reset(false);
        registry.registry->setRootKey(HKEY_CURRENT_USER);
        ok = true;
        if (which == 1)
            ok = registry.deleteKey(kWebUserNamesKey) != 0 && ok;
        if (which == 1 || which == 2)
            ok = registry.deleteKey(kWebPasswordsKey) != 0 && ok;
        registry.close();
        // The passwords themselves live in the Secret Service. With no service
        // nothing can have been stored there.
        if (which == 1 || which == 2) {
            // Tried even if deleting a key failed above; success here does not turn ok back to
            // true.
            const vandrel::SecretStatus status =
                vandrel::SecretStore().remove(QString::fromUtf16(vandrel::SecretNames::openFromWebPasswords));
            if (status == vandrel::SecretStatus::Denied || status == vandrel::SecretStatus::Failed)
                ok = false;
        }
    }
    // A message appears only for the full deletion, and only when the caller sets bit 0 of flags.
    // With which 2 even a failure stays silent, as the function returns nothing.
    if (which == 1 && (flags & 1)) {
        if (ok)
            vandrel::showTaskMessage(owner, u"The stored usernames and passwords have been deleted (the usernames from the settings store, the passwords "
                                     u"from the desktop's secret store).",
                                     u"Vandrel: Success", 0x10040, u"Success!", nullptr);
        else
            vandrel::showTaskMessage(owner, u"An error occurred deleting the stored usernames and passwords.",
                                     u"Vandrel: Error Occurred", 0x10010, u"Delete failed.", nullptr);
    }
}
