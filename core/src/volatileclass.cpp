/*
 * Sets up and tears down the run-time state: the temporary folder, the owned object lists, the OS
 * version and the command queue. The constructor creates the lists before createInserters fills
 * one of them, and the destructor deletes them before it unloads the engine module. In between,
 * requestQuit replaces whatever is queued with a single quit command.
 */
#include "core/volatileclass.h"

#include "core/MessageSink.h"
#include "core/TaskBoxModel.h"

#include "foundation/Memory.h"

#include <QFileInfo>
#include <QSysInfo>

namespace {

OsVersion readOsVersion()
{
    OsVersion version;
    const QString kernel = QSysInfo::kernelVersion();
    const auto parts = QStringView(kernel).split(QLatin1Char('.'));
    if (!parts.isEmpty())
        version.major = parts[0].toInt();
    // The minor part can carry a suffix, and toInt gives 0 for text that is not wholly a number.
    // Only the leading digits are converted: "6.8-rc1" splits into "6" and "8-rc1", which gives 6
    // and 8.
    if (parts.size() > 1) {
        QStringView minor = parts[1];
        qsizetype digits = 0;
        while (digits < minor.size() && minor[digits].isDigit())
            ++digits;
        version.minor = minor.left(digits).toInt();
    }
    return version;
}

} // namespace

StrStoreW systemTempFolder()
{
    QString folder = qEnvironmentVariable("TMPDIR");
    if (folder.isEmpty())
        folder = QStringLiteral("/tmp");
    // Stops at one character so that the root folder "/" survives, while "/var/tmp//" becomes
    // "/var/tmp".
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return StrStoreW(folder);
}

volatileclass::volatileclass() : commandQueue(-1)
{
    tempFolder = systemTempFolder();
    // A missing folder is only reported; construction goes on and tempFolder keeps the path.
    if (!QFileInfo(tempFolder.toQString()).isDir()) {
        StrStoreW instruction(u"The temporary folder \"");
        instruction.append(tempFolder.text());
        instruction.append(u"\" does not exist.");
        vandrel::showTaskMessage(nullptr, u"This may cause miscellaneous problems and should be fixed.",
                                 u"Vandrel: Temporary Folder Does Not Exist", vandrel::taskbox::StyleError,
                                 instruction.text(), nullptr);
    }
    tabinfoarray = new PointerArrayManagerT<tabinfoclass>(true);
    filearray = new PointerArrayManagerT<fileinfoclass>(true);
    parsers = new PointerArrayManagerT<parserclass>(true);
    inserters = new PointerArrayManagerT<inserterclass>(true);
    createInserters(*inserters);
    osVersion = readOsVersion();
}

volatileclass::~volatileclass()
{
    delete tabinfoarray;
    tabinfoarray = nullptr;
    delete filearray;
    filearray = nullptr;
    delete parsers;
    parsers = nullptr;
    delete inserters;
    inserters = nullptr;
    delete msgWindowTitle;
    msgWindowTitle = nullptr;
    delete flashLines;
    flashLines = nullptr;
    // Unloading needs both the handle and the function; if either is null the handle is only
    // cleared.
    if (engineModule && unloadEngine)
        unloadEngine(engineModule);
    engineModule = nullptr;
}

void volatileclass::requestQuit()
{
    // Pending lines are dropped first so that none of them runs before the quit.
    commandQueue.deleteAll();
    commandQueue.addStringEx2(u"-Quit", StringArrayStoreW::WideText, nullptr, 0x20 | 0x40);
    flags |= RunFlag::EngineNotLoaded;
}

void volatileclass::freeClosedProgressForms()
{
    deferredProgressForms.deleteAll();
}

void volatileclass::deleteAllDocuments()
{
    if (!filearray)
        return;
    // The manager object stays. Its slot array is released too, and pointer and capacity are reset
    // together so that neither still describes the freed block.
    filearray->deleteAll();
    qvFree(filearray->slotArray);
    filearray->slotArray = nullptr;
    filearray->capacity = 0;
}

// Returns string literals, which the caller must not free; an unknown kind gives an empty text,
// not null.
const char16_t *notValidatedText(int kind)
{
    switch (kind) {
    case 1: return u"You must first validate the document (F6 or click here) to see the messages.";
    case 2: return u"You must first validate the document (F6 or click here) to extract the links.";
    case 3: return u"You must first validate the document (F6 or click here) to see the structure.";
    default: return u"";
    }
}
