/*
 * Copies configuration values between the maps of an Object and registry values under one key per
 * client. A single table drives both directions: readSettings passes each row it finds through
 * load, which checks it, and writeSettings turns each row into a registry value with storedForm or
 * deletes it. Both find their key through string 7091, so the client name has to be in the
 * configuration before either is called. The day of the last update check travels beside the table
 * and can also be written alone.
 */
#include "Settings.h"

#include "Engine.h"

#include "platform/Registry.h"

#include <QString>

namespace zntengine {
namespace {

// Flags and Integer are read from REG_DWORD values, the other three from REG_SZ. Text, Port and
// Path share one map and differ only in the checks that load makes.
enum class Kind { Flags, Integer, Text, Port, Path };

// The kind picks the map of the configuration (flags, ints or strings), id is the key in that map,
// and name is the value's name in the registry. A changed name leaves what was stored under the
// old one unread.
struct StoredSetting {
    Kind kind;
    int32_t id;
    const char16_t *name;
};

// Every configuration value the engine keeps between runs. The proxy
// password (7007) is never stored here: the program keeps it in the keyring.
constexpr StoredSetting kStoredSettings[] = {
    {Kind::Flags, 1001, u"ViewerFlags"},
    {Kind::Flags, 1003, u"DropFlags"},
    {Kind::Flags, 1004, u"OfflineFlags"},
    {Kind::Flags, 1006, u"LogFlags"},
    {Kind::Flags, 1021, u"AccessibilityFlags"},
    {Kind::Flags, 1022, u"CssFlags"},
    {Kind::Flags, 1029, u"TidyFlags"},
    {Kind::Flags, 1030, u"NsgmlsFlags"},
    {Kind::Flags, 1031, u"PhpFlags"},
    {Kind::Flags, 1032, u"JavaScriptFlags"},
    {Kind::Flags, 1037, u"JSLintFlags"},
    {Kind::Integer, 4003, u"ProxyMode"},
    {Kind::Text, 7002, u"ProxyHost"},
    {Kind::Port, 7003, u"ProxyPort"},
    {Kind::Text, 7006, u"ProxyUser"},
    {Kind::Path, 7008, u"LogFile"},
    {Kind::Text, 7013, u"TimeFormat"},
    {Kind::Text, 7014, u"DateFormat"},
};

// The pictures that earlier versions offered as the time and date defaults
// (and wrote back when the options window was confirmed). No formatter of
// the editor reads their letters ("nn", "AM/PM", "mmmm"): found in the store,
// they give way to the current defaults.
bool isFormerDefaultPicture(int32_t id, const QString &text)
{
    return (id == 7013 && text == QStringLiteral("h:nn AM/PM")) ||
           (id == 7014 && text == QStringLiteral("mmmm d, yyyy"));
}

// Kept out of the table because the day is passed separately and is not held in the Object.
constexpr const char16_t kLastUpdateDayName[] = u"LastUpdateCheckDay";
// Ends in a backslash because settingsKey appends the client name directly.
constexpr const char16_t kKeyPrefix[] = u"Software\\Orvane\\Vandrel Lite v6\\Validator\\";
constexpr size_t kMaxClientName = 64;
constexpr int kMaxText = 1024;
// Bounds every row of kind Integer, not just one id: a second Integer row would get the same limit
// of 255.
constexpr uint32_t kMaxProxyMode = 0xFF;

QString qs(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

std::u16string u16s(const QString &text)
{
    return std::u16string(reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size()));
}

// Refuses control characters, tabs and line breaks included, and texts of more than 1024 UTF-16
// units. An empty text passes.
bool isPlainText(const QString &text)
{
    if (text.size() > kMaxText)
        return false;
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

// An empty text passes as "no port given". The limit of five digits comes before toInt, so the
// number is at most 99999 and cannot overflow; "0" and "65536" are refused.
bool isPort(const QString &text)
{
    if (text.isEmpty())
        return true;
    if (text.size() > 5)
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    const int port = text.toInt();
    return port >= 1 && port <= 65535;
}

// Applies one stored value when it is of the right type and range.
void load(Object &config, const StoredSetting &setting, const vandrel::RegistryValue &value)
{
    switch (setting.kind) {
    case Kind::Flags:
        // Bit 31 is dropped here and again in storedForm: 0x80000005 is taken as 5.
        if (const auto word = value.type == REG_DWORD ? value.toNumber32() : std::nullopt)
            config.flags[setting.id] = *word & 0x7FFFFFFFu;
        return;
    case Kind::Integer:
        // A larger number is ignored, not clamped: 256 leaves the configuration as it was.
        if (const auto number = value.type == REG_DWORD ? value.toNumber32() : std::nullopt; number && *number <= kMaxProxyMode)
            config.ints[setting.id] = int32_t(*number);
        return;
    case Kind::Text:
    case Kind::Port:
    case Kind::Path: {
        if (value.type != REG_SZ)
            return;
        const QString text = value.toText();
        // A path must be absolute or empty. Any text refused here leaves the configuration's own
        // value in place.
        if (!isPlainText(text) || (setting.kind == Kind::Port && !isPort(text)) ||
            (setting.kind == Kind::Path && !text.isEmpty() && !text.startsWith(QLatin1Char('/'))) ||
            isFormerDefaultPicture(setting.id, text))
            return;
        config.strings[setting.id] = u16s(text);
        return;
    }
    }
}

// An empty result means that the configuration holds no such value, which writeSettings answers by
// deleting the stored one. Texts are not checked here but when load reads them back.
std::optional<vandrel::RegistryValue> storedForm(const Object &config, const StoredSetting &setting)
{
    switch (setting.kind) {
    case Kind::Flags:
        if (auto it = config.flags.find(setting.id); it != config.flags.end())
            return vandrel::RegistryValue::fromNumber32(it->second & 0x7FFFFFFFu);
        return std::nullopt;
    case Kind::Integer:
        if (auto it = config.ints.find(setting.id); it != config.ints.end())
            return vandrel::RegistryValue::fromNumber32(uint32_t(it->second));
        return std::nullopt;
    case Kind::Text:
    case Kind::Port:
    case Kind::Path:
        if (const std::u16string *text = config.string(setting.id))
            return vandrel::RegistryValue::fromText(qs(*text));
        return std::nullopt;
    }
    return std::nullopt;
}

// Empty when no client name is set or settingsKey refuses it; the callers turn that into -1.
std::u16string keyOf(const Object &config)
{
    const std::u16string *client = config.string(7091);
    return client ? settingsKey(*client) : std::u16string();
}

} // namespace

std::u16string settingsKey(std::u16string_view clientName)
{
    if (clientName.empty() || clientName.size() > kMaxClientName)
        return {};
    // A backslash is not in the accepted set, so a client name stays a single step below the
    // prefix and cannot reach another key.
    for (const char16_t c : clientName) {
        const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                        c == u' ' || c == u'-' || c == u'_' || c == u'.';
        if (!ok)
            return {};
    }
    // A name made of dots and blanks alone, such as "..", passes the loop above but is refused
    // here.
    if (clientName.find_first_not_of(u". ") == std::u16string_view::npos)
        return {};
    return std::u16string(kKeyPrefix) + std::u16string(clientName);
}

int32_t readSettings(Object &config, std::optional<int32_t> &lastUpdateDay)
{
    const std::u16string key = keyOf(config);
    if (key.empty())
        return -1;
    vandrel::Registry registry;
    registry.setRootKey(HKEY_CURRENT_USER);
    const auto opened = registry.openKeyReadOnly(qs(key));
    if (opened == vandrel::Registry::Result::Missing)
        return 0; // nothing stored yet
    if (opened != vandrel::Registry::Result::Ok)
        return -1;
    vandrel::RegistryValue value;
    // A value that cannot be read is skipped and does not change the result, so one missing row
    // does not stop the others from loading.
    for (const StoredSetting &setting : kStoredSettings)
        if (registry.readValue(qs(setting.name), value) == vandrel::Registry::Result::Ok)
            load(config, setting, value);
    // A day above INT32_MAX would turn negative in the cast, so it is ignored and lastUpdateDay
    // keeps what the caller put in.
    if (registry.readValue(qs(kLastUpdateDayName), value) == vandrel::Registry::Result::Ok && value.type == REG_DWORD)
        if (const auto day = value.toNumber32(); day && *day <= uint32_t(INT32_MAX))
            lastUpdateDay = int32_t(*day);
    return 0;
}

int32_t writeSettings(const Object &config, std::optional<int32_t> lastUpdateDay)
{
    const std::u16string key = keyOf(config);
    if (key.empty())
        return -1;
    vandrel::Registry registry;
    registry.setRootKey(HKEY_CURRENT_USER);
    if (registry.openKey(qs(key), true) != vandrel::Registry::Result::Ok)
        return -1;
    // Collects failures without stopping. The registry call stands to the left of "&& ok" in each
    // line below, so it still runs after an earlier failure; with ok first, the remaining values
    // would be left unwritten.
    bool ok = true;
    for (const StoredSetting &setting : kStoredSettings) {
        const QString name = qs(setting.name);
        if (const auto value = storedForm(config, setting))
            ok = registry.writeValue(name, *value) == vandrel::Registry::Result::Ok && ok;
        else
            ok = registry.deleteValue(name) != vandrel::Registry::Result::Failed && ok;
    }
    // Without a day, or with a negative one, the stored day stays as it is; unlike the table's
    // values it is not deleted.
    if (lastUpdateDay && *lastUpdateDay >= 0)
        ok = registry.writeValue(qs(kLastUpdateDayName), vandrel::RegistryValue::fromNumber32(uint32_t(*lastUpdateDay))) ==
                 vandrel::Registry::Result::Ok &&
             ok;
    return ok ? 0 : -1;
}

// Takes a finished key instead of an Object, so the day can be stored without the configuration at
// hand. The key is one that settingsKey made; an empty one, its answer to an unusable name, is
// refused.
int32_t writeLastUpdateDay(const std::u16string &key, int32_t day)
{
    if (key.empty() || day < 0)
        return -1;
    vandrel::Registry registry;
    registry.setRootKey(HKEY_CURRENT_USER);
    if (registry.openKey(qs(key), true) != vandrel::Registry::Result::Ok)
        return -1;
    return registry.writeValue(qs(kLastUpdateDayName), vandrel::RegistryValue::fromNumber32(uint32_t(day))) ==
                   vandrel::Registry::Result::Ok
               ? 0
               : -1;
}

} // namespace zntengine
