/*
 * Wraps calls through the engine's function pointers so that a missing pointer counts as a failed
 * call. A wrapper substitutes -1 for it, and a negative result leads to ReportEngineFailure while
 * the caller still receives a negative number to test. ReportEngineFailure turns failure bits into
 * one message, shown by the main window when that is active and by a task message otherwise.
 * SetJobCodePage stands apart, since it drops a failure silently.
 */
#include "engine/EngineCalls.h"

#include "engine/EngineBinding.h"
#include "engine/EngineHost.h"

#include "core/MessageSink.h"
#include "core/QVTDInfo.h"

#include <QFileInfo>

namespace {

// Ties a failure bit to its message. The text may be null in the configuration-file row alone,
// because ReportEngineFailure builds that one at run time.
struct FailureText {
    uint32_t bit;
    const char16_t *text;
    const char16_t *caption;
};

// One row per failure bit, in increasing order.
constexpr FailureText kFailureTexts[] = {
    {ENGINE_FAILURE_CONFIG_FILE, nullptr, u"Vandrel: Error Opening Configuration File"},
    {ENGINE_FAILURE_GET_NEW_HANDLE, u"ZNTGetNewHandle() or GetNewHandle() failed.", u"Vandrel: ZNTGetNewHandle() Failed"},
    {ENGINE_FAILURE_SET_INTEGER, u"ZNTSetInteger() failed.", u"Vandrel: ZNTSetInteger() Failed"},
    {ENGINE_FAILURE_RUN_JOB, u"ZNTRunJob() failed.", u"Vandrel: ZNTRunJob() Failed"},
    {ENGINE_FAILURE_FREE_HANDLE, u"ZNTFreeHandle() failed.", u"Vandrel: ZNTFreeHandle() Failed"},
    {ENGINE_FAILURE_SET_STRING, u"ZNTSetStringW() failed.", u"Vandrel: ZNTSetStringW() Failed"},
    {ENGINE_FAILURE_GET_FLAG, u"ZNTGetFlag() failed.", u"Vandrel: ZNTGetFlag() Failed"},
    {ENGINE_FAILURE_SET_FLAG, u"ZNTSetFlag() failed.", u"Vandrel: ZNTSetFlag() Failed"},
};

StrStoreW configFileText()
{
    // Without a handle, a binding or a name, nothing is put between the quotes and the rest of the
    // message still appears.
    StrStoreW text(u"There was an error opening the configuration file \"");
    const int handle = engineConfigHandle();
    if (handle >= 0 && pfnZNTGetStringW) {
        if (const char16_t *name = pfnZNTGetStringW(handle, ENGINE_CFG_STR_FILE_NAME))
            text.append(name);
    }
    text.append(u"\". The configuration could not be loaded.\n\nIf Vandrel was trying to load the default "
                u"configuration file (for example, at startup) then it may have tried to load an incorrect or "
                u"missing configuration file.\n\nReinstalling this application may restore the configuration file.");
    return text;
}

// Hands the result back unchanged so a wrapper can return it directly. The job handle matters for
// a failed run, where the report reads the job's error text.
int reportNegative(int result, uint32_t bit, int jobHandle = -1)
{
    if (result < 0)
        ReportEngineFailure(bit, jobHandle);
    return result;
}

} // namespace

const char16_t *engineSupportFormAddress()
{
    return u"https://www.orvane.com/support/contact.php";
}

// Each matching row overwrites the text and caption, so the last matching row wins:
// ENGINE_FAILURE_RUN_JOB together with ENGINE_FAILURE_SET_STRING shows the ZNTSetStringW()
// message. The return value is 0 on every path.
int ReportEngineFailure(uint32_t bits, int jobHandle)
{
    StrStoreW text;
    StrStoreW caption;
    for (const FailureText &row : kFailureTexts) {
        if (!(bits & row.bit))
            continue;
        text = row.bit == ENGINE_FAILURE_CONFIG_FILE ? configFileText() : StrStoreW(row.text);
        caption = StrStoreW(row.caption);
        // The error text is read through the job handle, so a caller has to free the job after the
        // report, not before.
        if (row.bit == ENGINE_FAILURE_RUN_JOB && jobHandle >= 0 && pfnZNTGetStringW) {
            const char16_t *error = pfnZNTGetStringW(jobHandle, ENGINE_JOB_STR_ERROR_TEXT);
            if (error && *error) {
                text.append(u"\n\n");
                text.append(error);
            }
        }
    }
    // Zero bits, or bits without a row, show nothing.
    if (text.isEmpty())
        return 0;

    QVTDInfo info;
    StrStoreW footer(u"Please <a href=\"");
    footer.append(engineSupportFormAddress());
    footer.append(u"\">contact Orvane LLC</a> if you believe that you've found a bug or need assistance.");
    info.setFooterInfo(footer.text(), 2);

    if (EngineHost::mainWindowIsActive && EngineHost::mainWindowMessageBox && EngineHost::mainWindowIsActive()) {
        EngineHost::mainWindowMessageBox(text.text(), caption.text(), 1, nullptr, &info);
        return 0;
    }
    void *owner = EngineHost::activeWindow ? EngineHost::activeWindow() : nullptr;
    // The cast holds just when the activeWindow hook returns a pointer that started out as a
    // QWidget pointer.
    info.ownerWindow = static_cast<QWidget *>(owner);
    vandrel::showTaskMessage(owner, text.text(), caption.text(), 0x10010, u"Function failure.", &info);
    return 0;
}

int EngineFreeHandle(int handle, int zero)
{
    // A negative handle means nothing to free, so cleanup code may pass one without testing it.
    if (handle < 0)
        return 0;
    const int result = pfnZNTFreeHandle ? pfnZNTFreeHandle(handle, zero) : -1;
    return reportNegative(result, ENGINE_FAILURE_FREE_HANDLE);
}

int EngineGetFlag(int handle, int id, uint32_t mask)
{
    const int result = pfnZNTGetFlag ? pfnZNTGetFlag(handle, id, mask) : -1;
    return reportNegative(result, ENGINE_FAILURE_GET_FLAG);
}

int EngineGetNewHandle(int kinds)
{
    int result = -1;
    // Kinds without the job bit leave the result at -1 and end in the failure report.
    if (kinds & ENGINE_HANDLE_JOB)
        result = pfnZNTGetNewHandle ? pfnZNTGetNewHandle(ENGINE_HANDLE_JOB) : -1;
    if (result < 0) {
        ReportEngineFailure(ENGINE_FAILURE_GET_NEW_HANDLE, -1);
        return -1;
    }
    return result;
}

int EngineRunJob(void *owner, int configHandle, int jobHandle, int zero)
{
    const int result = pfnZNTRunJob ? pfnZNTRunJob(owner, configHandle, jobHandle, zero) : -1;
    // These two outcomes go back without a message, ahead of the negative test.
    if (result == ENGINE_RUN_CANCELLED || result == ENGINE_RUN_NOTHING_TO_DO)
        return result;
    return reportNegative(result, ENGINE_FAILURE_RUN_JOB, jobHandle);
}

int EngineSetInteger(int handle, int id, int value)
{
    const int result = pfnZNTSetInteger ? pfnZNTSetInteger(handle, id, value) : -1;
    return reportNegative(result, ENGINE_FAILURE_SET_INTEGER);
}

int EngineSetStringW(int handle, int id, const char16_t *text)
{
    // Null becomes an empty string, so the engine gets a valid pointer.
    const int result = pfnZNTSetStringW ? pfnZNTSetStringW(handle, id, text ? text : u"") : -1;
    return reportNegative(result, ENGINE_FAILURE_SET_STRING);
}

int EngineSetFlag(int handle, int id, uint32_t mask, int on)
{
    const int result = pfnZNTSetFlag ? pfnZNTSetFlag(handle, id, mask, on) : -1;
    return reportNegative(result, ENGINE_FAILURE_SET_FLAG);
}

void SetJobCodePage(int jobHandle, int codePage)
{
    // All negative numbers become -1: -5 is sent as -1, while 65001 goes through unchanged.
    if (jobHandle >= 0 && pfnZNTSetInteger)
        pfnZNTSetInteger(jobHandle, ENGINE_JOB_INT_CODE_PAGE, codePage < 0 ? -1 : codePage);
}

bool CheckLogFileExists(const char16_t *path)
{
    // A null or empty path is treated like a missing file: the message appears and the result is
    // false.
    if (path && *path && QFileInfo::exists(QString::fromUtf16(path)))
        return true;
    const char16_t *text = u"There is currently no log file on disk.";
    const char16_t *caption = u"Vandrel: No Log File On Disk";
    const char16_t *instruction = u"No log file.";
    if (EngineHost::mainWindowMessageBox)
        EngineHost::mainWindowMessageBox(text, caption, 2, instruction, nullptr);
    else
        vandrel::showTaskMessage(nullptr, text, caption, 0x40, instruction, nullptr);
    return false;
}
