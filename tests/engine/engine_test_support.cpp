/*
 * Swaps the program's message box and status text outlets for recorders, gives each fixture its
 * own program folder, and implements the in-memory document that jobs run on. Boxes and status
 * texts land in two process-wide lists that tests read back. The order matters: build the fixture,
 * install a fake engine into its folder, then call loadDLL(); after that the fake's controls are
 * found by name in the loaded module.
 */
#include "engine_test_support.h"

#include "engine/EngineBinding.h"
#include "engine/EngineCalls.h"
#include "engine/EngineHost.h"
#include "engine/EngineJobs.h"

#include "core/MessageSink.h"
#include "core/QVTDInfo.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "test_env.h"

#include <QString>
#include <QtGlobal>
#include <dlfcn.h>
#include <stdexcept>

namespace enginetest {

namespace {

std::u16string copy(const StrStoreW *text)
{
    return text ? std::u16string(text->view()) : std::u16string();
}

// Null strings are stored as empty ones, so tests can compare fields directly. The 1 at the end
// goes back as the box's result.
int captureBox(void *, const char16_t *content, const char16_t *title, unsigned style, const char16_t *instruction,
               QVTDInfo *info)
{
    Box box;
    box.text = content ? content : u"";
    box.title = title ? title : u"";
    box.instruction = instruction ? instruction : u"";
    box.style = style;
    if (info) {
        box.expanded = copy(info->expandedText);
        box.footer = copy(info->footer);
    }
    boxes().push_back(box);
    return 1;
}

void captureStatus(const char16_t *text, int flags)
{
    statusTexts().push_back({text ? text : u"", flags});
}

} // namespace

std::vector<Box> &boxes()
{
    static std::vector<Box> list;
    return list;
}

std::vector<Status> &statusTexts()
{
    static std::vector<Status> list;
    return list;
}

std::u16string u16(const std::string &text)
{
    return QString::fromStdString(text).toStdU16String();
}

ProgramFixture::ProgramFixture()
{
    // The lists outlive the fixture, so what an earlier test recorded has to go before the new
    // handlers start adding to them.
    boxes().clear();
    statusTexts().clear();
    vandrel::setMessageBoxHandler(captureBox);
    EngineHost::setStatusText = captureStatus;
    program_ = std::make_unique<prgclass>(prgptr);
    // A folder of its own each time: a library loaded earlier from another
    // path can never stand in for this one.
    static int serial = 0;
    // Gives program-1, program-2 and so on within one test process.
    folder_ = std::filesystem::path(qgetenv("HOME").toStdString()) / ("program-" + std::to_string(++serial));
    std::filesystem::create_directories(folder_);
    prgptr->globalConfig.programFolder = StrStoreW(folder_.string().c_str());
}

ProgramFixture::~ProgramFixture()
{
    // Unload first: the module handle hangs off prgptr->vol, which fakeSymbol() also reads, so the
    // program object must still exist here.
    unloadDLL();
    program_.reset();
    prgptr = nullptr;
    EngineHost::setStatusText = nullptr;
    vandrel::setMessageBoxHandler(nullptr);
}

void ProgramFixture::installFake(const std::string &variant, const std::string &name)
{
    const std::filesystem::path source = std::filesystem::path(ENGINE_FAKE_DIR) / ("fake_engine_" + variant + ".so");
    std::filesystem::copy_file(source, folder_ / name, std::filesystem::copy_options::overwrite_existing);
}

void *ProgramFixture::fakeSymbol(const char *name) const
{
    // Looking in the module the program itself loaded makes the controls act on the same globals
    // as the program's engine calls.
    void *module = prgptr && prgptr->vol ? prgptr->vol->engineModule : nullptr;
    return module ? ::dlsym(module, name) : nullptr;
}

std::string ProgramFixture::fakeLog() const
{
    // The fake returns a pointer into its live log; turning it into a std::string keeps the text
    // valid after further calls.
    auto log = reinterpret_cast<const char *(*)()>(fakeSymbol("FakeEngineLog"));
    return log ? log() : std::string();
}

void ProgramFixture::clearFakeLog() const
{
    if (auto clear = reinterpret_cast<void (*)()>(fakeSymbol("FakeEngineClearLog")))
        clear();
}

void ProgramFixture::failFake(const char *entry, int id, int result) const
{
    if (auto fail = reinterpret_cast<void (*)(const char *, int, int)>(fakeSymbol("FakeEngineFail")))
        fail(entry, id, result);
}

MemoryDocument::~MemoryDocument()
{
    EngineFreeHandle(resultHandle, 0);
}

StrStoreW MemoryDocument::lineText(int index) const
{
    return StrStoreW(lines[size_t(index)].c_str());
}

StrStoreW MemoryDocument::displayName() const
{
    return StrStoreW(path.empty() ? u"[Untitled]" : path.c_str());
}

StrStoreW MemoryDocument::pathOrUrl() const
{
    return StrStoreW(path.empty() ? webUrl.c_str() : path.c_str());
}

StrStoreW MemoryDocument::localPath() const
{
    return StrStoreW(path.c_str());
}

StrStoreW MemoryDocument::url() const
{
    return StrStoreW(webUrl.c_str());
}

void MemoryDocument::setResultHandle(int handle)
{
    // A document owns one result at a time, so the previous one is freed before the new handle
    // replaces it.
    EngineFreeHandle(resultHandle, 0);
    resultHandle = handle;
}

bool MemoryDocument::applyToolOutput(int handle, const StrStoreW &toolName, int)
{
    // Recorded before the output is applied, so the list shows the call even when applying fails.
    // The document passes itself twice because it is also its own editor text.
    appliedTools.emplace_back(toolName.view());
    return ApplyJobOutput(this, this, handle);
}

} // namespace enginetest
