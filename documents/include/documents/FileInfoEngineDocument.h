// A document as the validator engine's jobs see it: its text, names, file
// type and code page; the result of a validation is stored in it, and a
// tool's output becomes a new version of it (the old one kept for Undo Last
// Major Change).
#pragma once

#include "engine/EngineDocument.h"

class fileinfoclass;

class FileInfoEngineDocument final : public EngineDocument {
public:
    explicit FileInfoEngineDocument(fileinfoclass *document);
    ~FileInfoEngineDocument() override;

    // The document now: after a tool's output was applied, the new version.
    fileinfoclass *document() const { return doc_; }

    EngineEditorText *editorText() override;
    StrStoreW displayName() const override;
    StrStoreW pathOrUrl() const override;
    StrStoreW localPath() const override;
    StrStoreW url() const override;
    const EngineWebOrigin *webOrigin() const override;
    int fileType() const override;
    int codePage() const override;
    int lineBreakCode() const override;
    void setResultHandle(int resultHandle) override;
    void assignScheme() override;
    void setOutputCodePage(int codePage) override;
    void setOutputByteOrderMark(bool on) override;
    // A new document object copies this one, takes the output (marked
    // changed), keeps this one as its previous version labelled with the
    // tool's name and takes its place in the list and the tabs. Output that
    // did not come whole is not applied: the document stays as it was.
    bool applyToolOutput(int resultHandle, const StrStoreW &toolName, int jobType) override;
    void clearResults(int flags) override;

private:
    fileinfoclass *doc_;
    class Text;
    Text *text_ = nullptr;
};
