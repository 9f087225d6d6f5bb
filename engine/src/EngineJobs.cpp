/*
 * Runs validations and tools as engine jobs and carries their results back. ValidateDocument and
 * RunToolOnDocument take the same course: get a job handle, fill it, run it, use the result
 * handle, then free what they still own. Input is either the editor's lines, sent by
 * feedDocumentToJob, or in file mode the path in prgptr->vol->validateFilePath, which must be set
 * beforehand. A successful validation records its path, and RevalidateLastDocument uses that for a
 * new file-mode run. ApplyJobOutput and the two read functions need a result handle that has not
 * been freed yet.
 */
#include "engine/EngineJobs.h"

#include "BusyCursor.h"
#include "engine/EngineBinding.h"
#include "engine/EngineCalls.h"
#include "engine/EngineHost.h"

#include "core/MessageSink.h"
#include "core/prgclass.h"
#include "core/prgconfigclass.h"
#include "core/toolsclass.h"
#include "core/volatileclass.h"

#include <charconv>

namespace {

void status(int flags, const char16_t *text)
{
    if (EngineHost::setStatusText)
        EngineHost::setStatusText(text, flags);
}

void *applicationWindow()
{
    return EngineHost::applicationWindow ? EngineHost::applicationWindow() : nullptr;
}

bool isUnicodeCodePage(int codePage)
{
    switch (codePage) {
    case 1200:
    case 1201:
    case 12000:
    case 12001:
    case 65000:
    case 65001:
        return true;
    default:
        return false;
    }
}

// The document's own line break, else the one the setting forces (LF, the
// platform's, when it forces none).
int lineBreakCode(const EngineDocument &document)
{
    if (const int own = document.lineBreakCode(); own >= 0)
        return own;
    // Missing program or configuration objects count as format 0 and so give LF.
    const int format = prgptr && prgptr->config ? prgptr->config->SaveFileFormat : 0;
    switch (format) {
    case 0:
    case 2:
        return 2; // LF
    case 3:
        return 1; // CR
    // Format 1 and unlisted numbers end up here.
    default:
        return 3; // CR LF
    }
}

// Sets each bit of a flag one at a time; false when any call failed.
bool setFlagBits(int job, ZNTFlagId flag, int on)
{
    bool ok = true;
    // Shifting the unsigned bit past position 31 gives 0, which ends the loop. A mask of 0x810
    // leads to two calls, with 0x10 and then 0x800. A failed call does not stop the remaining
    // bits.
    for (uint32_t bit = 1; bit != 0; bit <<= 1) {
        if ((flag.mask & bit) && EngineSetFlag(job, flag.id, bit, on) < 0)
            ok = false;
    }
    return ok;
}

// File mode: the engine reads the named file itself.
bool setFileInput(int job, const StrStoreW &file)
{
    bool ok = EngineSetStringW(job, ENGINE_JOB_STR_DOCUMENT_NAME, file.text()) >= 0;
    // The name is sent first, then the flags in this order. Unlike setFlagBits, the first failure
    // skips the rest.
    for (uint32_t bit : {0x10u, 0x800u, 0x2u}) {
        if (ok && EngineSetFlag(job, ENGINE_JOB_FLAGS_FILE_INPUT.id, bit, 1) < 0)
            ok = false;
    }
    return ok;
}

StrStoreW toolName(int type)
{
    if (pfnZNTGetString6W) {
        if (const char16_t *name = pfnZNTGetString6W(ENGINE_NAME_JOB_TYPE, type))
            return StrStoreW(name);
    }
    return StrStoreW();
}

StrStoreW numberText(int value)
{
    // The longest int, -2147483648, takes 11 characters, so 16 leaves room for the closing zero,
    // which to_chars does not write.
    char buffer[16];
    const auto done = std::to_chars(buffer, buffer + sizeof buffer, value);
    *done.ptr = 0;
    return StrStoreW(static_cast<const char *>(buffer));
}

int getFlagOrZero(int handle, ZNTFlagId flag)
{
    // A failed read is negative and becomes 0, so it cannot pass for a set flag.
    const int value = EngineGetFlag(handle, flag.id, flag.mask);
    return value > 0 ? value : 0;
}

} // namespace

void setJobProperties(const EngineDocument &document, int job)
{
    if (job < 0)
        return;
    SetJobCodePage(job, document.codePage());
    EngineSetFlag(job, ENGINE_JOB_FLAG_UNICODE.id, ENGINE_JOB_FLAG_UNICODE.mask,
                  isUnicodeCodePage(document.codePage()) ? 1 : 0);
    const EngineWebOrigin *origin = document.webOrigin();
    // The web values below are optional extras: they are sent without checking the result, so a
    // refused one neither shows a message nor fails the job.
    if (!origin || !pfnZNTSetStringW)
        return;
    if (!origin->charset.isEmpty())
        pfnZNTSetStringW(job, ENGINE_JOB_STR_CHARSET, origin->charset.text());
    if (!origin->contentType.isEmpty())
        pfnZNTSetStringW(job, ENGINE_JOB_STR_CONTENT_TYPE, origin->contentType.text());
    // Header lines share one id and go out one call at a time, in stored order.
    for (const StrStoreW &line : origin->headerLines)
        pfnZNTSetStringW(job, ENGINE_JOB_STR_HEADER_LINE, line.text());
}

void feedDocumentToJob(const EngineEditorText &text, int job, const EngineDocument *document)
{
    if (!pfnZNTSetInteger || !pfnZNTSetStringW)
        return;
    // The reset and the line-break code go ahead of the text. The lines that follow carry no
    // index, so the order of the calls alone places them.
    pfnZNTSetInteger(job, ENGINE_JOB_INT_TEXT_RESET, 0);
    if (document)
        pfnZNTSetInteger(job, ENGINE_JOB_INT_LINE_BREAKS, lineBreakCode(*document));
    const int count = text.lineCount();
    for (int i = 0; i < count; ++i) {
        const StrStoreW line = text.lineText(i);
        pfnZNTSetStringW(job, ENGINE_JOB_STR_TEXT_LINE, line.text());
    }
}

// Returns 0 on success, -7 without a document outside file mode, -1 without a job handle, -2 when
// the type or mode is refused, -6 when other setup fails and -3 when the run fails.
int ValidateDocument(EngineDocument *document, int mode, int flags)
{
    const bool fileMode = flags & ValidateFlag::FileMode;
    const bool quiet = flags & ValidateFlag::Quiet;
    if (!fileMode && !document)
        return -7;
    volatileclass *vol = prgptr ? prgptr->vol : nullptr;
    // The local copy keeps the status text, the job input and the recorded path the same, even if
    // the shared field changes during the run.
    const StrStoreW filePath = vol ? vol->validateFilePath : StrStoreW();
    // A file-mode job validates the named file, never a document.
    if (fileMode)
        document = nullptr;

    if (!quiet) {
        StrStoreW text(u"Validating ");
        text.append(document ? document->displayName().text() : filePath.text());
        text.append(u"...");
        status(EngineHost::StatusSuccess, text.text());
    }
    BusyCursor busy;

    const int job = EngineGetNewHandle(ENGINE_HANDLE_JOB);
    if (job < 0)
        return -1;
    if (document)
        setJobProperties(*document, job);

    int type = ENGINE_JOB_VALIDATE;
    if (document && document->fileType() == kFileTypeCss)
        type = ENGINE_JOB_VALIDATE_CSS;
    else if (document && document->fileType() == kFileTypeJavaScript)
        type = ENGINE_JOB_VALIDATE_JAVASCRIPT;

    // Kept apart from the general failure so that the cleanup can tell -2 from -6.
    bool typeFailed = EngineSetInteger(job, ENGINE_JOB_INT_TYPE, type) < 0;
    // A negative mode is not sent at all.
    if (!typeFailed && mode >= 0)
        typeFailed = EngineSetInteger(job, ENGINE_JOB_INT_VALIDATION_MODE, mode) < 0;

    bool failed = typeFailed;
    // Every later setup step tests this variable, so the first failure skips the rest and control
    // reaches the one cleanup block that frees the job.
    if (!failed && (flags & ValidateFlag::MainWindowCommand))
        failed = !setFlagBits(job, ENGINE_JOB_FLAG2_EDITOR_COMMAND, 1);
    if (!failed && (flags & ValidateFlag::ValidateAll))
        failed = !setFlagBits(job, ENGINE_JOB_FLAG_40000, 0);
    if (!failed)
        failed = !setFlagBits(job, ENGINE_JOB_FLAGS_EDITOR, 1);
    if (!failed) {
        if (fileMode) {
            failed = !setFileInput(job, filePath);
        } else {
            // The document cannot be null here, because a null one outside file mode returned -7
            // at the top. One without an editor sends no lines but still runs.
            if (EngineEditorText *text = document->editorText())
                feedDocumentToJob(*text, job, document);
            failed = !setFlagBits(job, ENGINE_JOB_FLAG_TEXT_INPUT, 1);
            if (!failed) {
                StrStoreW name = document->pathOrUrl();
                if (name.isEmpty())
                    name = StrStoreW(u"Not Available");
                failed = EngineSetStringW(job, ENGINE_JOB_STR_DOCUMENT_NAME, name.text()) < 0;
            }
        }
    }
    if (!failed && (flags & ValidateFlag::ManyDocuments))
        failed = !setFlagBits(job, ENGINE_JOB_FLAG_MANY_DOCUMENTS, 1);
    if (failed) {
        EngineFreeHandle(job, 0);
        return typeFailed ? -2 : -6;
    }

    // On success the result is a second handle beside the job, and each needs its own owner from
    // here on.
    const int result = EngineRunJob(applicationWindow(), engineConfigHandle(), job, 0);
    if (result < 0) {
        if (!quiet)
            status(EngineHost::StatusError, u"Validation failed.");
        EngineFreeHandle(job, 0);
        return -3;
    }

    // Recorded after the run succeeded, so a failed run keeps the earlier path. A document without
    // a local path keeps it too.
    if (prgptr && prgptr->tools) {
        if (fileMode)
            prgptr->tools->LastValidateToolFile = filePath;
        else if (StrStoreW path = document->localPath(); !path.isEmpty())
            prgptr->tools->LastValidateToolFile = path;
    }
    if (document) {
        // The document takes over the result handle here, so this function must not free it. The
        // job handle is freed in both cases.
        document->setResultHandle(result);
    } else {
        // No document keeps a file's result: the window shows it (unless
        // told to be quiet), then it is freed.
        if (!quiet && EngineHost::fileValidated)
            EngineHost::fileValidated(filePath.text(), result);
        EngineFreeHandle(result, 0);
    }
    EngineFreeHandle(job, 0);

    // Both this refresh and assignScheme come after the result handle was stored, so they can work
    // from the new result.
    if (!quiet && !(flags & ValidateFlag::NoCountStatus) && EngineHost::refreshMessageCountStatus)
        EngineHost::refreshMessageCountStatus();
    if (document)
        document->assignScheme();
    return 0;
}

// Returns 0 when done, 1 when the confirmation was not given, -1 without a job handle, -2 for a
// refused type, -3 for a failed run, -5 without a document, -6 for refused input and -7 when the
// result carries the error flag. Unlike ValidateDocument, it frees the result handle itself.
int RunToolOnDocument(EngineDocument *current, void *owner, int type, int flags)
{
    const bool quiet = flags & ToolFlag::Quiet;
    const bool fileMode = flags & ToolFlag::FileMode;
    const StrStoreW name = toolName(type);
    if (!quiet)
        status(EngineHost::StatusSuccess, u"Processing...");
    // A file-mode job works on the named file alone: it needs no current
    // document and takes none of its properties.
    if (fileMode)
        current = nullptr;
    else if (!current)
        return -5;

    // Tidying a document asks first, and only the answer 1 goes on. A missing dialog binding
    // counts as 0 and so stops the tool. No handle exists yet, so nothing needs freeing.
    if ((type == ENGINE_JOB_TIDY_DIALOG || type == ENGINE_JOB_TIDY) && !fileMode) {
        const int answer = pfnZNTDisplayMessage ? pfnZNTDisplayMessage(nullptr, ENGINE_DIALOG_TIDY_CONFIRM, 0) : 0;
        if (answer != 1) {
            if (!quiet)
                status(EngineHost::StatusError, u"Processing not done.");
            return 1;
        }
    }

    BusyCursor busy;
    const int job = EngineGetNewHandle(ENGINE_HANDLE_JOB);
    if (job < 0)
        return -1;
    if (EngineSetInteger(job, ENGINE_JOB_INT_TYPE, type) < 0) {
        EngineFreeHandle(job, 0);
        return -2;
    }
    volatileclass *vol = prgptr ? prgptr->vol : nullptr;
    const StrStoreW filePath = vol ? vol->validateFilePath : StrStoreW();
    bool failed = false;
    if (current) {
        setJobProperties(*current, job);
        if (EngineEditorText *text = current->editorText())
            feedDocumentToJob(*text, job, current);
        // A local path goes in as the document name. Without one the URL is sent under a different
        // id.
        if (StrStoreW path = current->localPath(); !path.isEmpty())
            failed = EngineSetStringW(job, ENGINE_JOB_STR_DOCUMENT_NAME, path.text()) < 0;
        else
            failed = EngineSetStringW(job, ENGINE_JOB_STR_DOCUMENT_URL, current->url().text()) < 0;
    } else {
        failed = !setFileInput(job, filePath);
    }
    if (failed) {
        EngineFreeHandle(job, 0);
        return -6;
    }

    const int result = EngineRunJob(owner ? owner : applicationWindow(), engineConfigHandle(), job, 0);
    if (result < 0) {
        if (!quiet)
            status(EngineHost::StatusError, u"Processing not done.");
        EngineFreeHandle(job, 0);
        return -3;
    }
    if (fileMode && type == ENGINE_JOB_CONVERT_FORMAT && prgptr && prgptr->tools)
        prgptr->tools->LastToolFile = filePath;

    // These flags are read before the output is touched: a result with no output or no change
    // leaves the editor's text alone.
    const bool noOutput = getFlagOrZero(result, ENGINE_RESULT_FLAG_NO_OUTPUT) != 0;
    const bool unchanged = getFlagOrZero(result, ENGINE_RESULT_FLAG_UNCHANGED) != 0;
    bool applied = false;
    if ((flags & ToolFlag::ApplyOutput) && current && !noOutput && !unchanged)
        applied = current->applyToolOutput(result, name, type);

    int code = 0;
    // The error flag does not undo output already applied. It changes the return code and keeps
    // clearResults from running.
    if (getFlagOrZero(result, ENGINE_RESULT_FLAG_ERROR))
        code = -7;
    // Output is applied only when there is a current document, so the pointer is valid here.
    if (applied && code != -7)
        current->clearResults(3);

    if (!quiet) {
        StrStoreW text(name);
        // The order of these tests decides the message: an error comes before "did not change
        // anything", which comes before the count of quoted values. A count of 1 takes the
        // singular, while 0 or 5 takes the plural.
        if (code == -7) {
            text.append(u" processing encountered an error.");
        } else if (unchanged) {
            text.append(u" did not change anything.");
        } else if (type == ENGINE_JOB_QUOTE_ATTRIBUTES) {
            const int count = pfnZNTGetInteger2EZ ? pfnZNTGetInteger2EZ(result, ENGINE_RESULT_INT_QUOTED_COUNT, 0) : 0;
            text = numberText(count);
            text.append(count == 1 ? u" attribute value quoted or changed." : u" attribute values quoted or changed.");
        } else {
            text.append(u" processing completed successfully.");
        }
        status(code == -7 ? EngineHost::StatusError : EngineHost::StatusSuccess, text.text());
    }
    // Output and flags have been read by now, so both handles can go.
    EngineFreeHandle(job, 0);
    EngineFreeHandle(result, 0);
    return code;
}

// The old lines go before the result is read, so false does not mean the text is unchanged: it is
// empty, or holds the lines up to the first missing one.
bool ApplyJobOutput(EngineEditorText *text, EngineDocument *owning, int result)
{
    if (!text)
        return false;
    text->clearLines();
    const int count = pfnZNTGetIntegerEZ ? pfnZNTGetIntegerEZ(result, ENGINE_RESULT_INT_OUTPUT_LINES) : -1;
    if (count < 0) {
        text->clearUndoHistory();
        return false;
    }
    const int codePage = pfnZNTGetIntegerEZ(result, ENGINE_RESULT_INT_OUTPUT_CODE_PAGE);
    // A negative code page leaves the encoding and the byte-order mark as they were. Otherwise the
    // code page goes to the owning document if there is one, else to the text, and the text gets
    // the mark either way.
    if (codePage >= 0) {
        const bool mark = pfnZNTGetIntegerEZ(result, ENGINE_RESULT_INT_OUTPUT_SIGNATURE) != 0;
        if (owning) {
            owning->setOutputCodePage(codePage);
            owning->setOutputByteOrderMark(mark);
        } else {
            text->setCodePage(codePage);
        }
        text->setByteOrderMark(mark);
    }
    bool complete = true;
    text->beginCompoundEdit();
    for (int i = 0; i < count; ++i) {
        const char16_t *line = pfnZNTGetString2W ? pfnZNTGetString2W(result, ENGINE_RESULT_STR_OUTPUT_LINE, i) : nullptr;
        if (!line) {
            complete = false;
            break;
        }
        text->appendLine(line);
    }
    // The missing-line case leaves the loop with break, not return, so the compound edit is closed
    // on that path too.
    text->endCompoundEdit();
    text->clearUndoHistory();
    return complete;
}

int RevalidateLastDocument()
{
    if (!prgptr || !prgptr->tools || !prgptr->vol || prgptr->tools->LastValidateToolFile.isEmpty()) {
        const char16_t *text = u"There is no previous document to validate. Please validate a document first.";
        const char16_t *caption = u"Vandrel: No Previous Document";
        const char16_t *instruction = u"Validate a document first.";
        if (EngineHost::mainWindowMessageBox)
            EngineHost::mainWindowMessageBox(text, caption, 2, instruction, nullptr);
        else
            vandrel::showTaskMessage(nullptr, text, caption, 0x40, instruction, nullptr);
        return 1;
    }
    // File mode takes its path from this shared field, so it has to be set before the call.
    prgptr->vol->validateFilePath = prgptr->tools->LastValidateToolFile;
    // The validation's code is dropped: 0 from this function means that a run was started, not
    // that it succeeded.
    ValidateDocument(nullptr, 0, ValidateFlag::FileMode);
    return 0;
}

bool OpenValidatorOptions(void *owner, int page)
{
    // The +1 here and the -1 below must stay paired, so nothing between them may return early.
    if (EngineHost::changeBusyDepth)
        EngineHost::changeBusyDepth(1);
    const int handle = engineConfigHandle();
    const bool accepted = pfnZNTOpenValidatorOptions && pfnZNTOpenValidatorOptions(owner, handle, page) == 1;
    if (EngineHost::changeBusyDepth)
        EngineHost::changeBusyDepth(-1);
    return accepted;
}

EngineResultCounts readResultCounts(int result)
{
    EngineResultCounts counts;
    // Without the binding or a valid handle the counts keep their default values.
    if (!pfnZNTGetIntegerEZ || result < 0)
        return counts;
    counts.errors = pfnZNTGetIntegerEZ(result, ENGINE_RESULT_INT_ERRORS);
    counts.warnings = pfnZNTGetIntegerEZ(result, ENGINE_RESULT_INT_WARNINGS);
    counts.messages = pfnZNTGetIntegerEZ(result, ENGINE_RESULT_INT_MESSAGES);
    counts.messageKind = pfnZNTGetIntegerEZ(result, ENGINE_RESULT_INT_MESSAGE_KIND);
    counts.comments = pfnZNTGetIntegerEZ(result, ENGINE_RESULT_INT_COMMENTS);
    return counts;
}

std::vector<EngineMessage> readEngineMessages(int result)
{
    std::vector<EngineMessage> messages;
    // These three bindings are required. The type-name binding is optional, and without it
    // typeName is not filled.
    if (!pfnZNTGetIntegerEZ || !pfnZNTGetInteger2EZ || !pfnZNTGetString2W || result < 0)
        return messages;
    const int count = pfnZNTGetIntegerEZ(result, ENGINE_RESULT_INT_MESSAGES);
    // Messages are numbered from 1, so a count of 3 reads 1, 2 and 3. A zero or negative count
    // gives an empty list.
    for (int index = 1; index <= count; ++index) {
        EngineMessage message;
        message.type = pfnZNTGetInteger2EZ(result, ENGINE_MSG_INT_TYPE, index);
        message.line = pfnZNTGetInteger2EZ(result, ENGINE_MSG_INT_LINE, index);
        message.character = pfnZNTGetInteger2EZ(result, ENGINE_MSG_INT_CHAR, index);
        message.length = pfnZNTGetInteger2EZ(result, ENGINE_MSG_INT_LENGTH, index);
        message.category = pfnZNTGetInteger2EZ(result, ENGINE_MSG_INT_CATEGORY, index);
        if (const char16_t *text = pfnZNTGetString2W(result, ENGINE_MSG_STR_TEXT, index))
            message.text = StrStoreW(text);
        if (pfnZNTGetString6W) {
            if (const char16_t *name = pfnZNTGetString6W(ENGINE_NAME_MESSAGE_TYPE, message.type))
                message.typeName = StrStoreW(name);
        }
        messages.push_back(std::move(message));
    }
    return messages;
}
