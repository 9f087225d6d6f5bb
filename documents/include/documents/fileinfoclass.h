// One open document: its text (an EditDocument), where it came from, how it
// is encoded, when it was last saved and what file type it is.
//
// Every position and length is in UTF-16 units. Saving is atomic (see
// AtomicSave.h); a failed save leaves the file and the document's saved
// state as they were and puts the reason in errorText.
#pragma once

#include "foundation/PointerArrayManagerT.h"
#include "foundation/StrStoreW.h"

#include <cstdint>

class EditDocument;
class msginfoclass;

class fileinfoclass {
public:
    StrStoreW copyPath;
    int loadedCodePage = -1;
    bool loadedUsePreamble = false;
    int isFile = 0;
    EditDocument *document = nullptr;
    int fileType = 0;
    uint32_t doctypeFlags = 0;
    uint32_t flags = 0;
    PointerArrayManagerT<fileinfoclass> *filearray = nullptr;
    int forcedFileType = 0;
    int sortOrder = 0;
    fileinfoclass *previousVersion = nullptr;
    fileinfoclass *nextVersion = nullptr;
    StrStoreW changeLabel;
    int resultsLineCount = -1;
    int codePage = -1;
    bool usePreamble = false;
    StrStoreW errorText;
    int resultHandle = -1;
    int64_t fileTime = 0; // nanoseconds since the epoch
    bool hasFileTime = false;
    uint32_t fileSizeHigh = 0;
    int lastSavedState = -1;
    StrStoreW path;
    int longLineState = -1;
    msginfoclass *selectedMessage = nullptr; // not owned

    // Line-break style used by save (the editor option SaveFileFormat:
    // 1 CR LF, 2 LF, 3 CR). Taken from the program's settings when they exist.
    static int saveFileFormat();

    explicit fileinfoclass(PointerArrayManagerT<fileinfoclass> *list);
    ~fileinfoclass();
    fileinfoclass(const fileinfoclass &) = delete;
    fileinfoclass &operator=(const fileinfoclass &) = delete;

    // Version chain for undoing and redoing a major change.
    int setPreviousVersion(fileinfoclass *old, StrStoreW *label);
    int setNextVersion(fileinfoclass *newer);

    StrStoreW &getName(StrStoreW &out, unsigned flags) const;

    bool canReload() const { return isFile == 1; }
    bool isWritable() const;
    bool canValidate() const { return fileType == 1 || fileType == 11 || fileType == 33 || resultHandle >= 0; }
    bool isUnicodeCodePage() const;

    int checkChangedOnDisk(unsigned flags);
    void setFileTime(const char16_t *filePath);
    int setSaved(bool saved);
    int checkSavedState();

    // Loading and saving.
    int loadFromFile(const char16_t *filePath);
    int reload();
    int save(const char16_t *filePath, int cp, bool preamble, int mode);
    int saveToOwnPath();
    void adoptCodePage();
    void setCodePage(int cp, bool force);
    static int getEngineLineBreakCode();
};

// Helpers over editor documents.
bool isDocumentBlank(const EditDocument *doc);
bool isXhtmlDoctype(const EditDocument *doc);
