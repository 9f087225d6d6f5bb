// FileStoreW: a text as a list of lines, with a read cursor and the small
// tokenizer that the markup loader is built on. The file loader
// (foundation/FileLoader.h) fills it from a file.
#pragma once

#include "foundation/ErrorStoreW.h"
#include "foundation/IntStoreW.h"
#include "foundation/PointerArrayManagerT.h"
#include "foundation/StrStoreW.h"

#include <cstdint>
#include <string_view>

// A read position laid out like a location record: a third value (always
// -1 here), the 1-based line and the 1-based column of the next unread
// character (-1 or 0: the start of the line).
struct FileCursor {
    int32_t third = -1;
    int32_t line = -1;
    int32_t column = -1;
};

class FileStoreW : public PointerArrayManagerT<StrStoreW> {
public:
    StrStoreW *currentLine = nullptr; // the line last fetched with getLine (not owned)
    ErrorStoreW *errors = nullptr;    // made by the loader on first use
    IntStoreW info;                   // loaded length, last fetched line, open last line
    StrStoreW name;                   // file name of the last load
    StrStoreW wholeText;              // the whole loaded text
    StrStoreW scratch;                // work string of addText
    FileCursor cursor;
    int codePage = 0;
    int sniffMode = 0;

    FileStoreW();
    ~FileStoreW();
    FileStoreW(const FileStoreW &) = delete;
    FileStoreW &operator=(const FileStoreW &) = delete;

    // Back to the state after construction, with the cursor at line 1.
    void reset();
    // The error record, made when missing.
    ErrorStoreW &errorRecord();

    // ---- Filling and reading ----
    // Consumes text (freed, pointer nulled; null counts as empty). Flags:
    // 1 leave the last line open, 2 decode &amp; &lt; &gt;, 4 = 1 unless the
    // text ends in LF, 8 decode character references (cancels 2), 0x10 a
    // space between continued parts, 0x20 the last line counts as closed.
    void addText(StrStoreW *&text, int flags);
    StrStoreW *getLine(int index, FileCursor *location);
    // Joins the lines with LF (flags 2: CR LF); flags 8 appends to out;
    // returns out's buffer with flags 4, else null.
    const char16_t *getText(StrStoreW &out, int flags);

    // ---- Line operations ----
    int removeDuplicateLines();
    void sortLinesAscending();
    void sortLinesDescending();
    void sortLinesAscendingNoCase();
    void sortLinesDescendingNoCase();
    void trimLines();

    // ---- Content sniffers ----
    bool looksLikeHtml() const;
    bool looksLikeCss() const;
    static bool looksLikeCssText(const char16_t *line, bool &decided, int flags);
    bool looksLikeJavaScript() const;
    static int fileTypeFromContentType(const char16_t *contentType);

    // ---- Read cursor and tokenizer ----
    void setCursor(int line, int column);
    void moveCursorTo(const char16_t *position);
    bool skipWhiteSpace();
    char16_t peekChar() const;
    const char16_t *cursorText() const;
    bool atEnd() const;
    bool matchAtCursor(const char16_t *text, int flags);
    char16_t nextCharAfter(int flags) const;
    bool lineHasCharAhead(char16_t ch, int flags) const;
    bool lineHasStringAhead(const char16_t *text, int flags) const;
    bool readToCharInLine(StrStoreW *out, char16_t ch, int flags);
    // 1 found, 0 not found (out empty), -2 for a null string.
    int readThroughString(StrStoreW &out, const char16_t *text, int flags);
    int readUntilChar(FileStoreW *out, char16_t ch, int flags);
    int readUntilString(FileStoreW *out, const char16_t *text, int flags);
    // mode 0: names of letters, digits and "-"; mode 1: XML name characters.
    void readToken(StrStoreW &out, int mode);

    // Appends one line (taking ownership) without any cutting; the loader's
    // fast path, equal to addText with flags 0 for a text without breaks.
    void appendLine(StrStoreW *line);

private:
    StrStoreW *cursorLine() const;
    uint32_t cursorIndex() const;
    void placeCursor(int32_t line, uint32_t index);
    bool readUntilText(FileStoreW *out, std::u16string_view want, bool movePast, int textFlags);
};
