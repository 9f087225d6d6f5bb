// A forgiving scanner of HTML and XML markup: it splits a text into text runs,
// start and end tags (with their attributes), comments, declarations, CDATA
// sections and processing instructions (PHP blocks), by offsets into the
// text. It never fails: whatever does not form markup is text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zntengine {

enum class TokenKind { Text, StartTag, EndTag, Comment, Declaration, CData, ProcessingInstruction };

struct MarkupAttribute {
    size_t nameBegin = 0, nameEnd = 0;
    size_t valueBegin = 0, valueEnd = 0; // without the quotes
    char16_t quote = 0;                   // '"', '\'' or 0 for an unquoted value
    bool hasValue = false;
};

struct MarkupToken {
    TokenKind kind = TokenKind::Text;
    size_t begin = 0, end = 0;         // the whole token
    size_t nameBegin = 0, nameEnd = 0; // tag name
    bool selfClosing = false;
    bool closed = true; // false when the text ended before the token did
    std::vector<MarkupAttribute> attributes;
};

class TagScanner {
public:
    explicit TagScanner(std::u16string_view text) : s_(text) {}
    // The next token; false at the end of the text.
    bool next(MarkupToken &token);

private:
    void scanStartTag(MarkupToken &t);
    void scanEndTag(MarkupToken &t);
    size_t skipProcessingInstruction(size_t from) const; // from at "<?"; returns the offset after "?>"
    size_t findRawTextEnd(size_t from) const;

    std::u16string_view s_;
    size_t pos_ = 0;
    std::u16string_view rawTextElement_; // set after <script>, <style>, ...
    std::string_view rawLower_;
};

// Depth of element nesting as a browser would build it, roughly: void and
// self-closed elements add nothing, elements with optional end tags are
// closed by their usual successors. Stops counting at limit.
struct DepthReport {
    size_t maxDepth = 0;
    bool exceeded = false;
    size_t offset = 0; // of the start tag that went past the limit
    size_t mostAttributes = 0;    // the most attributes one start tag has
    size_t mostAttributesAt = 0;  // offset of that tag
};
DepthReport measureNestingDepth(std::u16string_view text, size_t limit);

// Replaces PHP blocks ("<?php ... ?>", "<?= ... ?>", and "<? ... ?>" when
// shortTags) by blanks, keeping line breaks so lines and columns stay put.
// Returns the number of blocks blanked.
size_t blankPhpBlocks(std::u16string &text, bool shortTags);

} // namespace zntengine
