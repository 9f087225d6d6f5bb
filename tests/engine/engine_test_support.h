// Shared by the engine tests: a program object whose program folder is a
// temporary folder, boxes captured instead of shown, fake engines copied in
// under the engine's file names, and a document held in memory.
#pragma once

#include "engine/EngineDocument.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class prgclass;

namespace enginetest {

struct Box {
    std::u16string text, title, instruction, expanded, footer;
    unsigned style = 0;
};

struct Status {
    std::u16string text;
    int flags = 0;
};

// Every box and status text shown since the last clear.
std::vector<Box> &boxes();
std::vector<Status> &statusTexts();

std::u16string u16(const std::string &text);

class ProgramFixture {
public:
    ProgramFixture();
    ~ProgramFixture();

    std::filesystem::path folder() const { return folder_; }
    // Copies a fake engine variant ("good", "old", "edge", "missing") into
    // the program folder under name.
    void installFake(const std::string &variant, const std::string &name = "zntvalidatorliteV150.so");
    // The fake's control functions (null when no fake is loaded).
    void *fakeSymbol(const char *name) const;
    std::string fakeLog() const;
    void clearFakeLog() const;
    void failFake(const char *entry, int id, int result) const;

private:
    std::unique_ptr<prgclass> program_;
    std::filesystem::path folder_;
};

// A document whose text lives in a vector of lines.
class MemoryDocument : public EngineDocument, public EngineEditorText {
public:
    std::vector<std::u16string> lines;
    std::u16string path;
    std::u16string webUrl;
    int type = 1;
    int page = 65001;
    std::unique_ptr<EngineWebOrigin> origin;
    int resultHandle = -1;
    int outputCodePage = -2;
    bool outputMark = false;
    bool undoCleared = false;
    int compoundDepth = 0;
    std::vector<std::u16string> appliedTools;

    ~MemoryDocument() override;

    // EngineEditorText
    int lineCount() const override { return int(lines.size()); }
    StrStoreW lineText(int index) const override;
    void clearLines() override { lines.clear(); }
    void appendLine(const char16_t *text) override { lines.emplace_back(text); }
    void beginCompoundEdit() override { ++compoundDepth; }
    void endCompoundEdit() override { --compoundDepth; }
    void clearUndoHistory() override { undoCleared = true; }
    void setCodePage(int codePage) override { page = codePage; }
    void setByteOrderMark(bool on) override { outputMark = on; }

    // EngineDocument
    EngineEditorText *editorText() override { return this; }
    StrStoreW displayName() const override;
    StrStoreW pathOrUrl() const override;
    StrStoreW localPath() const override;
    StrStoreW url() const override;
    int fileType() const override { return type; }
    int codePage() const override { return page; }
    const EngineWebOrigin *webOrigin() const override { return origin.get(); }
    void setResultHandle(int handle) override;
    void setOutputCodePage(int codePage) override { outputCodePage = codePage; }
    void setOutputByteOrderMark(bool on) override { outputMark = on; }
    bool applyToolOutput(int handle, const StrStoreW &toolName, int jobType) override;
};

} // namespace enginetest
