/*
 * Gives the engine's jobs access to a document: its text line by line through Text, and its names,
 * code page and results through fileinfoclass. Apart from applyToolOutput, the methods mostly
 * forward to doc_ and answer with a neutral value when it is null. applyToolOutput writes a job's
 * output into a new version of the document and then either puts that version in the old one's
 * place or drops it, and doc_ follows the outcome.
 */
#include "documents/FileInfoEngineDocument.h"

#include "documents/DocumentHost.h"
#include "documents/fileinfoclass.h"
#include "engine/EngineJobs.h"
#include "platform/EditDocument.h"

// An editor document's text, line by line.
class FileInfoEngineDocument::Text final : public EngineEditorText {
public:
    explicit Text(EditDocument *doc) : doc_(doc) {}
    int lineCount() const override { return doc_ ? doc_->lineCount() : 0; }
    StrStoreW lineText(int index) const override {
        const std::u16string line = doc_ ? doc_->lineText(index) : std::u16string();
        StrStoreW out;
        out.setStringAndStringLength(line.c_str(), static_cast<int>(line.size()));
        return out;
    }
    void clearLines() override {
        pending_.clear();
        // The count restarts so that the next appended line gets no break in front of it.
        lines_ = 0;
        if (doc_)
            doc_->replaceAll(u"");
    }
    void appendLine(const char16_t *text) override {
        // The break goes before each line except the first, so lines a and b give a, break, b with
        // no break at the end.
        if (lines_++ > 0)
            pending_ += doc_ ? doc_->lineBreak() : std::u16string(u"\n");
        pending_ += text ? text : u"";
        // Outside a compound edit nothing would flush later, so the line goes in at once.
        if (depth_ == 0)
            flush();
    }
    void beginCompoundEdit() override {
        // Edits can nest; only the outermost one opens an undo action.
        if (depth_++ == 0 && doc_)
            doc_->beginUndoAction();
    }
    void endCompoundEdit() override {
        // An end without a begin is ignored. The gathered lines go in before the undo action
        // closes, so that they belong to the same undo step.
        if (depth_ > 0 && --depth_ == 0) {
            flush();
            if (doc_)
                doc_->endUndoAction();
        }
    }
    void clearUndoHistory() override {
        if (doc_)
            doc_->emptyUndoHistory();
    }
    void setCodePage(int codePage) override {
        if (doc_)
            doc_->codePage = codePage;
    }
    void setByteOrderMark(bool on) override {
        if (doc_)
            doc_->preamble = on;
    }

private:
    // Lines gathered in one edit go in at once.
    void flush() {
        if (doc_ && !pending_.empty())
            doc_->insertText(doc_->length(), pending_);
        pending_.clear();
    }
    EditDocument *doc_;
    std::u16string pending_;
    int lines_ = 0;
    int depth_ = 0;
};

FileInfoEngineDocument::FileInfoEngineDocument(fileinfoclass *document) : doc_(document) {}

FileInfoEngineDocument::~FileInfoEngineDocument() { delete text_; }

EngineEditorText *FileInfoEngineDocument::editorText() {
    if (!doc_ || !doc_->document)
        return nullptr;
    // Each call replaces the earlier Text, so a pointer from a previous call is no longer valid.
    delete text_;
    text_ = new Text(doc_->document);
    return text_;
}

StrStoreW FileInfoEngineDocument::displayName() const {
    StrStoreW out;
    if (doc_)
        doc_->getName(out, 1);
    return out;
}

StrStoreW FileInfoEngineDocument::pathOrUrl() const {
    StrStoreW out;
    // 0x40A is 0x400, 0x8 and 0x2: the path, replaced by the web name where there is one, and
    // empty rather than [Untitled] for a document without a path.
    if (doc_)
        doc_->getName(out, 0x40A);
    return out;
}

StrStoreW FileInfoEngineDocument::localPath() const {
    return doc_ && doc_->isFile == 1 ? StrStoreW(doc_->path) : StrStoreW();
}

StrStoreW FileInfoEngineDocument::url() const { return doc_ && doc_->isWebDocument() ? doc_->webUrl() : StrStoreW(); }

const EngineWebOrigin *FileInfoEngineDocument::webOrigin() const {
    if (!doc_ || !doc_->webOrigin || !fileinfoclass::webAccess.engineOrigin)
        return nullptr;
    return fileinfoclass::webAccess.engineOrigin(doc_->webOrigin);
}

int FileInfoEngineDocument::fileType() const { return doc_ ? doc_->getFileType(0) : 7; }

int FileInfoEngineDocument::codePage() const { return doc_ ? doc_->codePage : -1; }

int FileInfoEngineDocument::lineBreakCode() const { return doc_ ? doc_->getEngineLineBreakCode() : -1; }

void FileInfoEngineDocument::setResultHandle(int resultHandle) {
    if (doc_)
        doc_->setResultHandle(resultHandle, 0);
}

void FileInfoEngineDocument::assignScheme() {
    if (doc_)
        doc_->assignScheme();
}

void FileInfoEngineDocument::setOutputCodePage(int codePage) {
    if (doc_)
        doc_->setCodePage(codePage, true);
}

void FileInfoEngineDocument::setOutputByteOrderMark(bool on) {
    if (!doc_)
        return;
    // Both fields are set, as setCodePage with force does for the code page, so the output's mark
    // also counts as the loaded one.
    doc_->usePreamble = on;
    doc_->loadedUsePreamble = on;
}

bool FileInfoEngineDocument::applyToolOutput(int resultHandle, const StrStoreW &toolName, int jobType) {
    fileinfoclass *old = doc_;
    if (!old || !old->document)
        return false;
    auto *newer = new fileinfoclass(nullptr);
    const bool keepsView = jobType == 1 || jobType == 2 || jobType == 4 || jobType == 11;
    // Both values contain 0x2 and 0x4, so the new version takes no result handle and belongs to no
    // list yet.
    newer->copyFrom(old, keepsView ? 7 : 15);
    // The output's code page and mark go to the new version.
    doc_ = newer;
    if (newer->codePage >= 0) {
        // copyFrom carries over the fields of fileinfoclass but not the editor document's own page
        // and mark, so they are set here before the output arrives.
        newer->document->codePage = newer->codePage;
        newer->document->preamble = newer->usePreamble;
    }
    Text text(newer->document);
    if (!ApplyJobOutput(&text, this, resultHandle)) {
        // Output that did not come whole never replaces the text.
        doc_ = old;
        // Nothing has been linked to the new version yet, so deleting it leaves the old one in its
        // list slot.
        delete newer;
        return false;
    }
    newer->setSaved(false);
    StrStoreW label(toolName);
    // From here the new version owns the old one, and the tool's name labels the step between
    // them.
    newer->setPreviousVersion(old, &label);
    if (jobType == 12 || jobType == 13)
        newer->flags |= fileinfoclass::DetectAgain;
    // The list is read from the new version because setPreviousVersion has just moved it there.
    // The old version still fills the slot until setPointer replaces it, and must not be freed by
    // the list, as the new version now owns it.
    if (PointerArrayManagerT<fileinfoclass> *list = newer->filearray) {
        const int index = list->indexOf(old);
        if (index >= 0)
            list->setPointer(newer, static_cast<unsigned>(index), false, 1);
    }
    if (DocumentHost::documentReplaced)
        DocumentHost::documentReplaced(old, newer);
    newer->assignScheme();
    return true;
}

void FileInfoEngineDocument::clearResults(int flags) {
    if (doc_)
        doc_->clearResults(static_cast<unsigned>(flags));
}
