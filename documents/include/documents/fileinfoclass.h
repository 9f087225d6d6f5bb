// One open document: its text (an EditDocument), where it came from, how it
// is encoded, when it was last saved, what file type it is, the validation
// result that belongs to it with the messages read from that result, and the
// older and newer versions kept for undoing and redoing a major change.
//
// Every position and length is in UTF-16 units. Saving is atomic (see
// AtomicSave.h); a failed save leaves the file and the document's saved
// state as they were and puts the reason in errorText.
#pragma once

#include "core/ForeignParts.h"
#include "documents/DocumentMessages.h"
#include "foundation/PointerArrayManagerT.h"
#include "foundation/StrStoreW.h"

#include <QMetaObject>
#include <QString>

#include <cstdint>
#include <string>

class EditDocument;
namespace vandrel::schemes {
class TLMDEditParser;
}
class ResultsSink;
struct EngineWebOrigin;

// What the documents need of a web request record; the web layer fills it.
struct WebOriginAccess {
    StrStoreW (*url)(const fileinfoextraclass *) = nullptr;
    // The redirect target when the request was redirected, else empty.
    StrStoreW (*location)(const fileinfoextraclass *) = nullptr;
    int (*codePage)(const fileinfoextraclass *, int def) = nullptr;
    const EngineWebOrigin *(*engineOrigin)(const fileinfoextraclass *) = nullptr;
    // Fetches the record's URL again and waits for the transfer to end; the
    // received file's name goes into receivedFile (empty when none was made).
    // 0 when the document arrived whole (the record then holds the new reply),
    // negative when the fetch failed (it has told the user why).
    int (*refetch)(fileinfoextraclass *, std::u16string &receivedFile) = nullptr;
};
namespace vandrel::schemes {
class parserclass;
}

class fileinfoclass {
public:
    StrStoreW copyPath;
    int loadedCodePage = -1;
    bool loadedUsePreamble = false;
    int isFile = 0;
    EditDocument *document = nullptr;
    // Where the messages are shown: the results window's list when the
    // main window has installed one (DocumentHost::resultsList).
    ResultsSink *resultsList = nullptr;
    int fileType = 0;
    uint32_t doctypeFlags = 0;
    uint32_t flags = 0;
    // The messages of the current result with counters [total, errors,
    // warnings] and whether they match the result.
    MessageList messages;
    PointerArrayManagerT<fileinfoclass> *filearray = nullptr;
    int forcedFileType = 0;
    int sortOrder = 0;
    fileinfoclass *previousVersion = nullptr;
    fileinfoclass *nextVersion = nullptr;
    StrStoreW changeLabel;
    int resultsLineCount = -1;
    int codePage = -1;
    bool usePreamble = false;
    msginfoclass *selectedMessage = nullptr; // not owned
    StrStoreW errorText;
    int resultHandle = -1;
    int64_t fileTime = 0; // nanoseconds since the epoch
    bool hasFileTime = false;
    uint32_t fileSizeHigh = 0;
    // The state of the file when it was last loaded or saved; a file whose
    // time, size, device or inode differ has changed on disk.
    struct FileStamp {
        int64_t time = 0;
        uint64_t size = 0;
        uint64_t device = 0;
        uint64_t inode = 0;
        bool operator==(const FileStamp &) const = default;
    };
    FileStamp fileStamp;
    int lastSavedState = -1;
    StrStoreW path;
    int longLineState = -1;
    uint32_t tabColor = kButtonFace;
    // The request record of a document opened from the web (owned).
    fileinfoextraclass *webOrigin = nullptr;

    // Bits of flags.
    static constexpr uint32_t ReplaceableBlank = 0x1;
    static constexpr uint32_t DetectAgain = 0x10;
    static constexpr uint32_t ValidatedSinceJump = 0x20;
    // The tab colour when nothing else decides (0x00BBGGRR).
    static constexpr uint32_t kButtonFace = 0xF0F0F0;

    // Line-break style used by save (the editor option SaveFileFormat:
    // 0 each document keeps its own, 1 CR LF, 2 LF, 3 CR). Taken from the
    // program's settings when they exist, else 0.
    static int saveFileFormat();

    explicit fileinfoclass(PointerArrayManagerT<fileinfoclass> *list);
    ~fileinfoclass();
    fileinfoclass(const fileinfoclass &) = delete;
    fileinfoclass &operator=(const fileinfoclass &) = delete;

    // Takes over src's properties (not its text, but its line break): -2 for
    // a null src, else 0.
    // Flag 0x2 clears the own results; without it the result handle moves
    // over from src. Flag 0x4: no list slot (filearray null).
    int copyFrom(fileinfoclass *src, unsigned flags);

    // Version chain for undoing and redoing a major change.
    int setPreviousVersion(fileinfoclass *old, StrStoreW *label);
    int setNextVersion(fileinfoclass *newer);
    // Undo and Redo Last Major Change: the older (newer) version takes the
    // current one's slot in its list and keeps the current one as its newer
    // (older) version; its scheme is assigned again. Returns the version
    // that is current now, null when there is none to go to (nothing
    // changes). The caller points the tabs and views at it.
    static fileinfoclass *undoLastMajorChange(fileinfoclass *current);
    static fileinfoclass *redoLastMajorChange(fileinfoclass *current);
    // Deletes the older and newer versions of every document of the list.
    static void deleteSavedVersions(PointerArrayManagerT<fileinfoclass> *list);

    // Names (see the flag bits in the source): 1 file name, 2 path or
    // "[Untitled]", 10 URL or path, 16 tab caption, 0x800 folder.
    StrStoreW &getName(StrStoreW &out, unsigned flags) const;
    // Flag 1: the file name in double quotes; otherwise empty.
    StrStoreW &getQuotedName(StrStoreW &out, unsigned flags) const;
    // The description of the code page (flag 0x4 the loaded one): 0x1 as
    // " [description]", 0x2 appended, 0x8 ending in ".".
    StrStoreW &appendCodePageName(StrStoreW &out, unsigned flags) const;

    bool canReload() const { return isFile == 1 || !webUrl().isEmpty(); }
    bool isWritable() const;
    // HTML, CSS, JavaScript and PHP, or a document that has a result.
    bool canValidate() const {
        return fileType == 1 || fileType == 11 || fileType == 13 || fileType == 33 || resultHandle >= 0;
    }
    bool isWebDocument() const { return isFile == 0 && !webUrl().isEmpty(); }
    // Deletes the current request record and takes *record over (the
    // caller's pointer becomes null); unless flag 0x2 the code page follows
    // the received charset.
    void setWebOrigin(fileinfoextraclass **record, unsigned flags);
    // The request record's URL; empty without one.
    StrStoreW webUrl() const;
    // What the web layer tells of a request record (installed with the
    // first record it makes).
    static inline WebOriginAccess webAccess{};
    bool isUnicodeCodePage() const;
    // Counts of the current result: 1 errors, 2 warnings, 8 messages, 4096
    // errors plus warnings (-1 without a result); 0x8000 the first sort order.
    int getInteger(int what) const;
    // 1 the DOCTYPE flags (re-examined), 3 whether a result exists, 4 -1.
    int getInfo(int what);
    uint32_t getTabColor() const;
    // Whether a line is longer than the parse limit (cached); the longest
    // length and its 1-based line when measured now.
    bool hasLineTooLong(bool *computed, int *maxLength, int *maxLine);

    int checkChangedOnDisk(unsigned flags);
    void setFileTime(const char16_t *filePath);
    // Reads and keeps the file's stamp; false (nothing changes) when the
    // file cannot be examined.
    bool recordStamp(const char16_t *filePath);
    int setSaved(bool saved);
    int checkSavedState();
    void updateTab(int flags);

    // Loading and saving.
    int loadFromFile(const char16_t *filePath);
    // 1 reloaded from the local file, 2 from the web, 0 nothing to reload
    // from, -1 the local load failed, -2 the web reload failed. A failure
    // leaves the text, its state and its results as they were; otherwise
    // the results are cleared.
    int reload();
    int save(const char16_t *filePath, int cp, bool preamble, int mode);
    int saveToOwnPath();
    void adoptCodePage();
    void setCodePage(int cp, bool force);
    // The engine's code (2 LF, 1 CR, 3 CR LF) of the break the document's
    // next save writes.
    int getEngineLineBreakCode() const;

    // File type and schemes. assignScheme decides fileType (from the file
    // name, the configured type for names without a known extension, the
    // forced type, else the text) and gives the editor document the schemes
    // and word separators of that type. Called when a document is opened or
    // made, after Save As, when a result is stored, after a tool rewrote the
    // text or a major change was undone or redone, and after the options.
    // WhenAsked decides the type and the colours but leaves the loading of
    // the syntax scheme (tens of milliseconds) to loadPendingScheme: a blank
    // document the window makes as it comes up shows no text to colour yet.
    enum class SchemeLoading { Now, WhenAsked };
    void assignScheme(SchemeLoading loading = SchemeLoading::Now);
    // The syntax scheme an assignScheme left for later ("" when none): it
    // may be loaded on another thread (ParserDocument::loadElsewhere).
    const QString &pendingSyntaxScheme() const { return pendingSyntaxScheme_; }
    // Gives the document the scheme left for later, from a parser that
    // loaded it elsewhere, or loaded here without one; false when none was
    // left (the parser is then not used).
    bool loadPendingScheme(vandrel::schemes::TLMDEditParser *loaded = nullptr);
    // 0x1 assigns first when fileType is 0, 0x2 when it is 7; an unknown type
    // gives the forced one when set.
    int getFileType(unsigned flags);
    // 0x1: the parser's line-length limit from the settings.
    void applyMaxParseLength(unsigned flags);
    // Takes src's colour and syntax scheme names and word separators.
    void copySchemeNames(const fileinfoclass &src);

    // Results and messages.
    int setResultHandle(int handle, unsigned flags);
    // 0x1 clear (0x8: the handle was taken over, not freed), 0x2 refresh
    // (0x10: not while the list shows another document).
    int clearResults(unsigned flags);
    // 0x8 reads the messages (3 already loaded, 4 no result, 0 read); 0x40
    // re-examines the DOCTYPE.
    int loadMessages(unsigned flags);
    int setMessageMarks();
    int applyLineMarks();
    int setLineMark(int lineIndex, int kind);
    int getLineMarkType(int lineIndex) const;
    void clearLineMarks(unsigned flags);
    // 1-based line of marker "mark" + number; -1 when there is none.
    int getMarkLine(int markNumber, unsigned flags);
    void updateMessageLines();
    // -1 no list, 2 already shown, 1 no result (notice), 0 filled.
    int fillMessageList(ResultsSink *list, unsigned flags);
    void showResultsOrNotice(ResultsSink *list);
    int refreshResults(unsigned flags);
    // Flag 0x1: a click on the column's header changes the order. Returns
    // the order.
    int sortMessageList(ResultsSink *list, int column, unsigned flags);
    void goToMessage(msginfoclass *message, unsigned flags);
    void showMessageDetail(msginfoclass *message);
    // The detail pane's text for a message: its text, "---", and with the
    // option "show all" the other messages of its line.
    std::u16string messageDetailText(const msginfoclass *message) const;
    void autoJumpToFirstProblem(void *sender, unsigned flags);
    // Flag 0x1 required, 0x2 nothing, 0x8 only the selected message: the
    // text goes to the clipboard. Always 0.
    int exportMessages(unsigned flags);
    // What exportMessages puts on the clipboard (empty when nothing).
    std::u16string exportText(unsigned flags);
    // The main window's entry to a document's results (null: the current
    // one): nothing while shutting down; when the results window is shown,
    // refreshResults with the flag bits 0x1, 0x2, 0x4 and 0x20, then, with
    // the option to jump to the first problem, the jump once per validation.
    static int refreshDocumentResults(fileinfoclass *doc, unsigned flags, unsigned jumpFlags);
    // Over every document: 0 assignScheme, 0x2 the line marks again.
    static void updateAllDocuments(PointerArrayManagerT<fileinfoclass> *list, unsigned flags);

    // How results are read; the engine's by default.
    static ResultReader *resultReader();
    static void setResultReader(ResultReader *reader);

private:
    QMetaObject::Connection statusChanged_;
    QString pendingSyntaxScheme_;
};

namespace documents {
// The tab caption of a web document, from its URL.
std::u16string webDisplayName(std::u16string_view url);
// getName's web steps: flag 0x10 the display name, else the URL (0x20: the
// redirect target when there is one). False when the record gives no text.
bool webName(const fileinfoclass &doc, std::u16string &out, unsigned flags);
// The file type of a file name (flag 0x2: a URL, without query and
// fragment): 7 for an empty name or an extension no entry lists, 10 for a
// name without an extension, else the first entry's type (given in entry).
int getFileTypeFromName(const StrStoreW &name, const vandrel::schemes::parserclass **entry, unsigned flags);
// 1 HTML, 11 CSS, 13 JavaScript from the first 25 lines; -1 none.
int sniffFileTypeFromText(const fileinfoclass *doc);
// The extension Save As gives a name without one: "css" when the first line
// of the text that tells says CSS, else the default extension of new
// documents.
std::u16string saveAsExtension(const fileinfoclass *doc);
} // namespace documents

// Helpers over documents, tabs and editor documents.
fileinfoclass *findFileInfoByDocument(PointerArrayManagerT<fileinfoclass> *list, const EditDocument *doc,
                                      unsigned flags);
bool areAllDocumentsUnmodified(PointerArrayManagerT<fileinfoclass> *list);
bool isDocumentBlank(const EditDocument *doc);
bool isXhtmlDoctype(const EditDocument *doc);
