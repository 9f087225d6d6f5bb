// What the engine jobs need of a document and of its editor text. The
// document object implements these; jobs see nothing else of it.
#pragma once

#include "foundation/StrStoreW.h"

#include <vector>

// The text of an editor document, line by line, without line ends.
class EngineEditorText {
public:
    virtual ~EngineEditorText() = default;
    virtual int lineCount() const = 0;
    virtual StrStoreW lineText(int index) const = 0;

    // Used when a tool's output replaces the text.
    virtual void clearLines() = 0;
    virtual void appendLine(const char16_t *text) = 0;
    virtual void beginCompoundEdit() = 0;
    virtual void endCompoundEdit() = 0;
    virtual void clearUndoHistory() = 0;
    virtual void setCodePage(int codePage) = 0;
    virtual void setByteOrderMark(bool on) = 0;
};

// What a document received from the web arrived with.
struct EngineWebOrigin {
    StrStoreW charset;             // empty when none was received
    StrStoreW contentType;         // the Content-Type value, empty when none
    std::vector<StrStoreW> headerLines;
};

class EngineDocument {
public:
    virtual ~EngineDocument() = default;

    virtual EngineEditorText *editorText() = 0;
    // The name shown to the user (status texts).
    virtual StrStoreW displayName() const = 0;
    // The full path, or the final URL of a web document; empty when unsaved.
    virtual StrStoreW pathOrUrl() const = 0;
    // The full path of the document's local file; empty when it has none.
    virtual StrStoreW localPath() const = 0;
    // The URL of a web document; empty otherwise.
    virtual StrStoreW url() const = 0;
    virtual int fileType() const = 0;
    virtual int codePage() const = 0;
    // The engine's code of the document's line break (2 LF, 1 CR, 3 CR LF);
    // -1 leaves it to the SaveFileFormat setting.
    virtual int lineBreakCode() const { return -1; }
    // Null unless the document came from the web.
    virtual const EngineWebOrigin *webOrigin() const { return nullptr; }

    // Takes a validation's result handle; the previous one is freed.
    virtual void setResultHandle(int resultHandle) = 0;
    // Assigns the scheme again (a result can change the file type).
    virtual void assignScheme() {}
    // Forces the code page and sets both byte-order-mark fields (a tool's
    // output).
    virtual void setOutputCodePage(int codePage) = 0;
    virtual void setOutputByteOrderMark(bool on) = 0;
    // Makes the tool's output a new version of the document (the old one kept
    // for undo under toolName); false when nothing was applied. The result
    // handle stays the caller's.
    virtual bool applyToolOutput(int resultHandle, const StrStoreW &toolName, int jobType) = 0;
    // Clears the results of the version made by applyToolOutput.
    virtual void clearResults(int /*flags*/) {}
};

// File types the job type depends on.
inline constexpr int kFileTypeCss = 11;
inline constexpr int kFileTypeJavaScript = 13;
