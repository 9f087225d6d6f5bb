// A forgiving scanner of HTML and XML markup: it splits a text into text runs,
// start and end tags (with their attributes), comments, declarations, CDATA
// sections and processing instructions (PHP blocks), by offsets into the
// text. It never fails: whatever does not form markup is text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zntengine {

struct HtmlElementInfo;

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
// closed by their usual successors. Inside svg and math it is the depth tidy
// builds there: every element that is not self-closed nests in the one
// before until its end tag, with no implied ends. Stops counting at limit.
struct DepthReport {
    size_t maxDepth = 0;
    bool exceeded = false;
    size_t offset = 0; // of the start tag that went past the limit
    size_t mostAttributes = 0;    // the most attributes one start tag has
    size_t mostAttributesAt = 0;  // offset of that tag
    // Tidy compares each attribute of a tag with every other one, and reads
    // an attribute name again for each of its characters: the sums of the
    // squares of the start tags' attribute counts and of their names'
    // lengths, with the longest name and its tag.
    uint64_t attributeSquares = 0;
    uint64_t attributeNameSquares = 0;
    size_t longestAttributeName = 0;
    size_t longestAttributeNameAt = 0;
    size_t droppedAttributes = 0; // repeated attributes the HTML parser left out of the tree
    // Tidy's time on a start tag grows with the number of elements open
    // around it: their sum over the start tags, and the first tag as deep as
    // the deepest.
    uint64_t nestingWork = 0;
    size_t deepestAt = 0;
    void noteStartTag(size_t attributes) { attributeSquares += uint64_t(attributes) * attributes; }
    void noteAttributeName(size_t length, size_t tagAt)
    {
        attributeNameSquares += uint64_t(length) * length;
        if (length > longestAttributeName) {
            longestAttributeName = length;
            longestAttributeNameAt = tagAt;
        }
    }
};
DepthReport measureNestingDepth(std::u16string_view text, size_t limit);
// The same, counting past the limit only inside svg and math: for a page
// whose depth elsewhere the caller measured on its own tree.
DepthReport measureForeignNestingDepth(std::u16string_view text, size_t limit);
// Whether the text may hold an svg or math element (some "<svg" or "<math"
// in any case): where it cannot, the foreign measure has nothing to count.
bool mayHoldForeignContent(std::u16string_view text);

// The same measure taken token by token, for a pass over the text's tokens
// that does more with them.
class NestingDepthMeter {
public:
    // foreignOnly: the limit holds inside svg and math only.
    NestingDepthMeter(std::u16string_view text, size_t limit, bool foreignOnly = false);
    // Takes the text's next token; false once the depth went past the limit
    // (the report says where; later tokens are not counted). element is the
    // tag's entry in the element table when the caller has found it already.
    bool add(const MarkupToken &t, const HtmlElementInfo *element = nullptr);
    const DepthReport &report() const { return report_; }

private:
    uint32_t idOf(std::u16string_view name);
    void popTo(size_t size);
    bool push(uint32_t id, size_t at); // opens an element; false past the limit

    // A start tag that closes an open element of its group, looking no
    // further down than its scope.
    struct Rule {
        static constexpr size_t kMost = 4;
        uint32_t group[kMost], scope[kMost];
        uint8_t groupSize = 0, scopeSize = 0;
    };
    static constexpr size_t kNoForeign = SIZE_MAX;

    std::u16string_view text_;
    size_t limit_;
    bool foreignOnly_;
    DepthReport report_;
    // Names are numbered, so that every tag costs one look-up and no copy:
    // the elements of the table by their place in it, any other name (in
    // lower case) as it is first met.
    std::unordered_map<std::u16string, uint32_t> otherNames_;
    std::u16string lowered_;
    std::vector<Rule> rules_;
    std::vector<uint8_t> ruleOf_;           // by name: its rule's index plus one, 0 for none
    std::vector<uint8_t> closesParagraph_;  // by name: 1 when its start tag ends an open <p>
    uint32_t paragraph_ = 0;
    uint32_t svg_ = 0, math_ = 0;
    std::vector<uint32_t> stack_;           // the open elements
    size_t foreignAt_ = kNoForeign;         // index in stack_ of the outermost open svg or math
    std::vector<size_t> openCount_;         // by name: how many are open
};

// Replaces PHP blocks ("<?php ... ?>", "<?= ... ?>", and "<? ... ?>" when
// shortTags) by blanks, keeping line breaks so lines and columns stay put.
// Returns the number of blocks blanked.
size_t blankPhpBlocks(std::u16string &text, bool shortTags);

} // namespace zntengine
