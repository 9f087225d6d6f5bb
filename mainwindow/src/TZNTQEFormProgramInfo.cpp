// Help > Copy Program Info to Clipboard: the report for support requests.
#include "mainwindow/TZNTQEForm.h"

#include "mainwindow/ProgramInfoReport.h"

#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "engine/EngineBinding.h"
#include "foundation/TextOperations.h"
#include "netinfo/ConnectionType.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>
#include <QSysInfo>

#include <cmath>

using namespace vandrel::mainwindow;

namespace {

// A null pointer becomes an empty string, since building a std::u16string from null is undefined.
// Engine results can therefore be passed in directly.
std::u16string text(const char16_t *value)
{
    return value ? std::u16string(value) : std::u16string();
}

std::u16string text(const StrStoreW &value)
{
    return std::u16string(value.view());
}

std::u16string text(const QString &value)
{
    return value.toStdU16String();
}

} // namespace

// Collects the values into a ProgramInfo and leaves the layout to buildProgramInfoReport. A source
// that is unavailable, such as an unbound engine function or a missing screen, just leaves its
// field as ProgramInfo initialised it, so a report is still produced.
std::u16string TZNTQEForm::programInfoReport()
{
    ProgramInfo info;
    if (pfnZNTGetString3W)
        info.engineVersion = text(pfnZNTGetString3W(17000));
    int config = prgptr->vol->configHandle;
    // With no configuration open yet, one is loaded so that its version can be reported. An
    // exception puts the handle back to -1, which skips the version below instead of losing the
    // whole report.
    if (config < 0 && pfnZNTGetStringW) {
        try {
            config = loadDLLConfig();
        } catch (...) {
            config = -1;
        }
    }
    if (config >= 0 && pfnZNTGetStringW)
        info.configurationVersion = text(pfnZNTGetStringW(config, 7001));
    StrStoreW date;
    StrStoreW time;
    info.date = text(formatDate(date, nullptr, nullptr));
    info.time = text(formatTime(time, nullptr, nullptr));
    info.taskDialogVersion = u"15.06";
#ifdef VANDREL_HUNSPELL_VERSION
    info.spellCheckerVersion = text(QStringLiteral(VANDREL_HUNSPELL_VERSION));
#endif
    info.connectionType = vandrel::connectionType(prgptr->globalConfig.programFolder.toQString());
    info.computerName = text(QSysInfo::machineHostName());
    info.osName = text(QSysInfo::prettyProductName());
    // primaryScreen returns null when there is no screen. The density is rounded to the nearest
    // integer, so 95.6 is reported as 96.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        info.pixelsPerInch = int(std::lround(screen->logicalDotsPerInch()));
    info.dataFolder = text(prgptr->globalConfig.dataFolder);
    info.documentationFolder = text(prgptr->vol->documentationFolder);
    info.programFolder = text(prgptr->globalConfig.programFolder);
    info.tempFolder = text(prgptr->vol->tempFolder);
    // The folder is reported with a closing slash: "/tmp" becomes "/tmp/", and an empty value
    // becomes "/". The empty test must come first because back() is undefined on an empty string.
    if (info.tempFolder.empty() || info.tempFolder.back() != u'/')
        info.tempFolder.push_back(u'/');
    if (prgptr->vol->msgWindowTitle)
        info.messageWindowName = text(*prgptr->vol->msgWindowTitle);
    return buildProgramInfoReport(info);
}

void TZNTQEForm::CopyProgramInfoToClipboardClick(QObject *)
{
    QGuiApplication::clipboard()->setText(QString::fromStdU16String(programInfoReport()));
    ShowMessageBox(u"Program information that may be helpful with troubleshooting has been copied to the clipboard."
                   u"\n\nYou can now paste this information into emails or messages that you send to Orvane LLC.",
                   u"Vandrel: Information Copied", nullptr, u"Program information has been copied.", 0x2);
}
