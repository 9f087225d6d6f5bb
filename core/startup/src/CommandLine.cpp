#include "startup/CommandLine.h"

#include "core/Settings.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "foundation/QVRegistryExW.h"
#include "foundation/TextOperations.h"

#include <QDir>

namespace vandrel::startup {

namespace {

bool isSwitchWithValue(const QString &argument)
{
    return argument.compare(QLatin1String("-msgwindow"), Qt::CaseInsensitive) == 0 ||
           argument.compare(QLatin1String("-inifile"), Qt::CaseInsensitive) == 0;
}

// The command line is one string that the command processor splits again
// with StrStoreW::getFirstToken (white space separates tokens; a double
// quote opens a part in which a blank, and only a blank, does not end the
// token; the second double quote ends it; the quotes are then removed). So a
// name is written:
// - as it stands when it holds no white space and no double quote;
// - in double quotes when its only white space is blanks and it holds no
//   double quote;
// - else (a double quote, a tab, a line break or other white space, which
//   no quoting carries) as a "file:" URL of its absolute path in which "%",
//   the double quote and every white-space character are percent-encoded as
//   UTF-8. The processor turns a "file:" URL back into a path
//   (StrStoreW::fileUrlToPath decodes the escapes), so the name arrives as
//   it was given; the hand-over leaves such a token as it is.
// Addresses ("http:", "https:", "file:") are written as they stand.
QString commandLineToken(const QString &argument)
{
    for (const char *scheme : {"http:", "https:", "file:"})
        if (argument.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
            return argument.contains(QLatin1Char(' ')) ? QLatin1Char('"') + argument + QLatin1Char('"') : argument;
    bool blank = false;
    bool unquotable = false;
    for (QChar c : argument) {
        if (c == u' ')
            blank = true;
        else if (c == u'"' || c.isSpace())
            unquotable = true;
    }
    if (unquotable) {
        QString url = QStringLiteral("file://");
        for (QChar c : QDir::current().absoluteFilePath(argument)) {
            if (c == u'%' || c == u'"' || c.isSpace()) {
                for (const char byte : QString(c).toUtf8())
                    url += QStringLiteral("%%1").arg(uint(uchar(byte)), 2, 16, QLatin1Char('0')).toUpper();
            } else {
                url += c;
            }
        }
        return url;
    }
    if (blank)
        return QLatin1Char('"') + argument + QLatin1Char('"');
    return argument;
}

} // namespace

StrStoreW joinArguments(const QStringList &arguments)
{
    QString line;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (!line.isEmpty())
            line.append(QLatin1Char(' '));
        // A switch's value (a caption, a settings file) is read by the
        // switch itself, in quotes when it holds a blank.
        if (i > 0 && isSwitchWithValue(arguments[i - 1]))
            line.append(argument.contains(QLatin1Char(' ')) ? QLatin1Char('"') + argument + QLatin1Char('"')
                                                             : argument);
        else
            line.append(commandLineToken(argument));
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
