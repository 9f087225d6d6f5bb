#include "startup/CommandLine.h"

#include "core/Settings.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "foundation/QVRegistryExW.h"
#include "foundation/TextOperations.h"

namespace vandrel::startup {

StrStoreW joinArguments(const QStringList &arguments)
{
    QString line;
    for (const QString &argument : arguments) {
        if (!line.isEmpty())
            line.append(QLatin1Char(' '));
        if (argument.contains(QLatin1Char(' ')) || argument.contains(QLatin1Char('\t')))
            line.append(QLatin1Char('"') + argument + QLatin1Char('"'));
        else
            line.append(argument);
    }
    return StrStoreW(line);
}

} // namespace vandrel::startup

namespace {

bool containsNoCase(const StrStoreW &text, const char16_t *part)
{
    return text.toQString().contains(QString::fromUtf16(part), Qt::CaseInsensitive);
}

} // namespace

void PreparseCommandLine()
{
    if (!prgptr || !prgptr->vol)
        return;
    volatileclass &vol = *prgptr->vol;
    StrStoreW &line = vol.commandLine;
    if (line.isEmpty())
        return;

    bool quiet = false;
    bool minimised = false;
    if (containsNoCase(line, u"-")) {
        if (containsWord(line.text(), u"-quietstart")) {
            line.removeSwitch(u"-quietstart", 0);
            quiet = true;
        }
        if (containsWord(line.text(), u"-minimize")) {
            line.removeSwitch(u"-minimize", 0);
            minimised = true;
        }
    }

    static const char16_t *const leading[] = {u"inifile", u"msgwindow", u""};
    for (;;) {
        StrStoreW name;
        StrStoreW value;
        if (!line.takeSwitch(name, value, leading, 1))
            break;
        if (name.isEqualNoCase(StrStoreW(u"msgwindow"))) {
            if (!vol.msgWindowTitle)
                vol.msgWindowTitle = new StrStoreW();
            *vol.msgWindowTitle = value;
        }
    }

    if (!quiet && containsNoCase(line, u"-b")) {
        static const char16_t *const words[] = {u"-b",  u"-b0", u"-b1", u"-b2", u"-b3", u"-b4",
                                                u"-b5", u"-b6", u"-b7", u"-b8", u"-b9"};
        for (const char16_t *word : words)
            if (containsWord(line.text(), word)) {
                quiet = true;
                break;
            }
    }
    if (quiet)
        vol.flags |= RunFlag::QuietStart;
    if (minimised)
        vol.flags |= RunFlag::StartMinimised;
    line.trim();
    if (!line.isEmpty())
        vol.hasCommandLine = 1;
}

void ReadEarlyInterfaceFlags()
{
    if (!prgptr || !prgptr->iface)
        return;
    QVRegistryExW *registry = prgptr->globalConfig.registry;
    registry->reset(true);
    registry->registry->setRootKey(HKEY_CURRENT_USER);
    if (registry->openKey(vandrel::settings::kInterfaceKey, true)) {
        interfaceclass &iface = *prgptr->iface;
        if (registry->valueExists(u"Flags2V45")) {
            unsigned value = iface.Flags2V45;
            registry->readUnsigned(u"Flags2V45", value, 1);
            iface.Flags2V45 = value;
        }
        if (registry->valueExists(u"Flags5")) {
            unsigned value = iface.Flags5;
            registry->readUnsigned(u"Flags5", value, 1);
            iface.Flags5 = value;
        }
    }
    registry->close();
}
