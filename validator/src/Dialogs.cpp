#include "Dialogs.h"

#include "Companion.h"
#include "Engine.h"
#include "UiBridge.h"
#include "validator/ZntValidatorApi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <string>

namespace zntengine {
namespace {

// Windows need a running widget application; a headless caller gets the
// "nothing shown" answer without the widget toolkit ever being loaded.
bool canShowWindows()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && app->inherits("QApplication");
}

// The program folder: the engine's own (the program loads it from there),
// else the running program's.
QString programFolder()
{
    const std::string own = ownFolder();
    return own.empty() ? QCoreApplication::applicationDirPath() : QString::fromStdString(own);
}

// The companion library with the windows, loaded on first use.
const ZntUiFunctions *uiFunctions()
{
    static const ZntUiFunctions *functions = []() -> const ZntUiFunctions * {
        auto entry = reinterpret_cast<ZntUiEntry>(companionEntry(kUiLibraryName, kUiEntryName));
        const ZntUiFunctions *table = entry ? entry() : nullptr;
        return table && table->version == kUiVersion ? table : nullptr;
    }();
    return functions;
}

// Local files handed to the system opener: regular files only, never one a
// user could run (execute bit) and never a desktop launcher.
bool isSafeLocalFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile() || info.isSymLink() || info.isExecutable())
        return false;
    return !path.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive);
}

int32_t openChecked(const QString &target, bool localFile)
{
    if (!canShowWindows())
        return 0;
    const ZntUiFunctions *ui = uiFunctions();
    if (!ui)
        return -1;
    return ui->openUrl(reinterpret_cast<const char16_t *>(target.utf16()), int32_t(target.size()), localFile ? 1 : 0) ==
                   1
               ? 1
               : -1;
}

// The options window edits the configuration through its handle, looked up
// at each call: the program may free it while the window is open.
Object *configurationOf(void *context)
{
    return findConfiguration(int32_t(reinterpret_cast<intptr_t>(context)));
}

uint32_t settingFlag(void *context, int32_t id)
{
    const Object *config = configurationOf(context);
    return config ? config->flagWord(id) : 0;
}

void setSettingFlag(void *context, int32_t id, uint32_t word)
{
    if (Object *config = configurationOf(context))
        config->flags[id] = word & 0x7FFFFFFFu;
}

int32_t settingInteger(void *context, int32_t id)
{
    const Object *config = configurationOf(context);
    return config ? config->intValue(id, 0) : 0;
}

void setSettingInteger(void *context, int32_t id, int32_t value)
{
    if (Object *config = configurationOf(context))
        config->ints[id] = value;
}

const char16_t *settingString(void *context, int32_t id)
{
    const Object *config = configurationOf(context);
    const std::u16string *value = config ? configurationString(*config, id) : nullptr;
    return value ? value->c_str() : nullptr;
}

void setSettingString(void *context, int32_t id, const char16_t *text)
{
    if (Object *config = configurationOf(context))
        config->strings[id] = text ? std::u16string(text) : std::u16string();
}

} // namespace

int32_t displayMessage(void *owner, int32_t dialogId, int32_t flags)
{
    if (!canShowWindows())
        return 0;
    const ZntUiFunctions *ui = uiFunctions();
    return ui ? ui->showMessage(owner, dialogId, flags) : -1;
}

int32_t displayHelp(void *, int32_t action, const std::u16string &target, int32_t flags)
{
    const QString text = QString::fromUtf16(target.data(), qsizetype(target.size()));
    if (action == 35001) {
        if (flags & 16)
            return isSafeLocalFile(text) ? openChecked(text, true) : -1;
        const QUrl url(text, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
            return -1;
        return openChecked(url.toString(QUrl::FullyEncoded), false);
    }
    if (action == 35002) {
        // Help topics are plain file names inside Documentation/.
        if (text.isEmpty() || text.contains(QLatin1Char('/')) || text.startsWith(QLatin1Char('.')))
            return -1;
        const QString path = programFolder() + QLatin1String("/Documentation/") + text;
        // A missing page is reported by the opener, like any file it cannot open.
        return isSafeLocalFile(path) || !QFileInfo::exists(path) ? openChecked(path, true) : -1;
    }
    return -1;
}

int32_t openValidatorOptions(void *owner, int32_t config, int32_t page)
{
    if (!canShowWindows())
        return 0;
    const ZntUiFunctions *ui = uiFunctions();
    if (!ui)
        return -1;
    const ZntUiSettings settings{reinterpret_cast<void *>(intptr_t(config)), settingFlag, setSettingFlag,
                                 settingInteger, setSettingInteger, settingString, setSettingString};
    return ui->openOptions(owner, &settings, page);
}

} // namespace zntengine
