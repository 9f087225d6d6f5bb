// The narrow view of a document that the scheme parser reads: lines, their
// UTF-16 starts and lengths (line breaks excluded) and their characters.
#pragma once

#include <string>
#include <vector>

namespace vandrel::schemes {

class ParserTextSource {
public:
    virtual ~ParserTextSource() = default;
    // Lines as the editor counts them: an empty last line after a trailing
    // line break counts.
    virtual int lineCount() const = 0;
    // Document index (UTF-16 units) of the line's first character.
    virtual int lineStart(int line) const = 0;
    // Length of the line without its line break.
    virtual int lineLength(int line) const = 0;
    // The line's characters; valid until the next call on this source.
    virtual const char16_t *lineChars(int line) = 0;
    // The line's start, length and characters together, for sources where
    // each question has its own cost; the characters are valid as above.
    virtual const char16_t *lineText(int line, int *start, int *length)
    {
        *start = lineStart(line);
        *length = lineLength(line);
        return lineChars(line);
    }
    // Every character of the document, line breaks included.
    virtual int totalCount() const = 0;
};

// A document held in memory, for tests, tools and documents without a view.
class U16TextSource : public ParserTextSource {
public:
    U16TextSource() { setText(u""); }
    explicit U16TextSource(std::u16string text) { setText(std::move(text)); }

    void setText(std::u16string text);
    const std::u16string &text() const { return text_; }
    // Edits; each returns the first changed line and whether the change
    // stayed within that one line (no line break added or removed).
    int insert(int position, const std::u16string &what, bool *withinLine = nullptr);
    int remove(int position, int count, bool *withinLine = nullptr);
    int lineFromPosition(int position) const;

    int lineCount() const override { return static_cast<int>(starts_.size()); }
    int lineStart(int line) const override { return starts_[line]; }
    int lineLength(int line) const override { return lengths_[line]; }
    const char16_t *lineChars(int line) override { return text_.data() + starts_[line]; }
    // in one call, as the editor's source answers it
    const char16_t *lineText(int line, int *start, int *length) override
    {
        *start = starts_[line];
        *length = lengths_[line];
        return text_.data() + *start;
    }
    int totalCount() const override { return static_cast<int>(text_.size()); }

private:
    void index();
    std::u16string text_;
    std::vector<int> starts_;
    std::vector<int> lengths_;
};

} // namespace vandrel::schemes
