// The small markup scanner behind Find Matching Tag, Insert Auto End Tag and
// end-tag completion: it walks the lines of a document forwards or
// backwards from a line and column, tag by tag, skipping comments and
// (backwards) quoted attribute values. It never changes the document.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vandrel::editing {

// The lines a scanner reads (texts without their line breaks).
class TagLineSource {
public:
    virtual ~TagLineSource() = default;
    virtual int lineCount() const = 0;
    virtual std::u16string line(int index) const = 0;
};

// Lines held in memory.
class VectorLineSource final : public TagLineSource {
public:
    explicit VectorLineSource(std::vector<std::u16string> lines) : lines_(std::move(lines)) {}
    // Splits text at CR LF, LF and CR.
    static VectorLineSource fromText(std::u16string_view text);
    int lineCount() const override { return int(lines_.size()); }
    std::u16string line(int index) const override { return lines_.at(std::size_t(index)); }

private:
    std::vector<std::u16string> lines_;
};

} // namespace vandrel::editing

class QVFindTagClass {
public:
    enum : uint32_t { LineLoaded = 0x1, EndTag = 0x2, EmptyElement = 0x4 };

    QVFindTagClass(const vandrel::editing::TagLineSource &document, int startColumn, int line);

    bool findPreviousTag();
    bool findNextTag();
    bool findEnclosingTagStart(bool stopAtGreaterThan);
    bool findTagEnd();

    const std::u16string &name() const { return name_; }
    uint32_t flags() const { return flags_; }
    bool isEndTag() const { return flags_ & EndTag; }
    bool isEmptyElement() const { return flags_ & EmptyElement; }
    int line() const { return line_; }
    int position() const { return pos_; }
    int nameStartColumn() const { return nameStart_; }
    int nameEndColumn() const { return nameEndColumn_; }
    int tagStartColumn() const { return tagStartColumn_; }
    int tagEndColumn() const { return tagEndColumn_; }
    // Where the next scan begins (used after an end tag is found).
    void setStartColumn(int column) { startColumn_ = column; }
    void setPosition(int column) { pos_ = column; }

    static bool isNameChar(char16_t c);

private:
    void loadStartLine();
    bool loadLine(int line);
    char16_t at(int column) const;
    // One step; false at the start or end of the document.
    bool stepBack();
    bool stepForward();
    void readNameAt(int column);

    const vandrel::editing::TagLineSource &document_;
    std::u16string text_;
    std::u16string name_;
    int pos_ = 0;
    int nameEnd_ = 0;
    int nameStart_ = 0;
    int startColumn_ = 0;
    int line_ = 0;
    int tagStartColumn_ = 0;
    uint32_t flags_ = 0;
    int tagEndColumn_ = 0;
    int nameEndColumn_ = 0;
    int readPosition_ = 0;
};
