// The tokenizer of the HTML standard's parsing algorithm: its states, its
// character references and its parse errors, over a UTF-16 text. Tokens carry
// their source offsets; the tree builder (HtmlTreeBuilder) drives it and
// switches its state where an element's content is text of a kind.
#pragma once

#include "HtmlParseErrors.h"
#include "HtmlTree.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace zntengine {

enum class HtmlTokenKind : uint8_t { Doctype, StartTag, EndTag, Comment, Characters, EndOfFile };

struct HtmlToken {
    HtmlTokenKind kind = HtmlTokenKind::EndOfFile;
    uint32_t begin = 0, end = 0; // the token's source (a run of characters for Characters)
    // Tags.
    std::u16string name; // in ASCII lower case
    HtmlTag tag = HtmlTag::Other;
    bool selfClosing = false;
    std::vector<HtmlAttribute> attributes;
    // Doctype.
    HtmlDoctype doctype;
    bool hasName = false, forceQuirks = false;
    // Comments and characters, references decoded. A run of characters is
    // either text as written (data[i] at offset begin + i) or one character
    // reference or line break standing alone.
    std::u16string data;
    bool verbatim = true; // Characters: data[i] is the character at begin + i
};

class HtmlTokenizer {
public:
    enum class State : uint8_t {
        Data, Rcdata, Rawtext, ScriptData, Plaintext, TagOpen, EndTagOpen, TagName, RcdataLessThan, RcdataEndTagOpen,
        RcdataEndTagName, RawtextLessThan, RawtextEndTagOpen, RawtextEndTagName, ScriptDataLessThan,
        ScriptDataEndTagOpen, ScriptDataEndTagName, ScriptDataEscapeStart, ScriptDataEscapeStartDash,
        ScriptDataEscaped, ScriptDataEscapedDash, ScriptDataEscapedDashDash, ScriptDataEscapedLessThan,
        ScriptDataEscapedEndTagOpen, ScriptDataEscapedEndTagName, ScriptDataDoubleEscapeStart,
        ScriptDataDoubleEscaped, ScriptDataDoubleEscapedDash, ScriptDataDoubleEscapedDashDash,
        ScriptDataDoubleEscapedLessThan, ScriptDataDoubleEscapeEnd, BeforeAttributeName, AttributeName,
        AfterAttributeName, BeforeAttributeValue, AttributeValueDoubleQuoted, AttributeValueSingleQuoted,
        AttributeValueUnquoted, AfterAttributeValueQuoted, SelfClosingStartTag, BogusComment, MarkupDeclarationOpen,
        CommentStart, CommentStartDash, Comment, CommentLessThan, CommentLessThanBang, CommentLessThanBangDash,
        CommentLessThanBangDashDash, CommentEndDash, CommentEnd, CommentEndBang, Doctype, BeforeDoctypeName,
        DoctypeName, AfterDoctypeName, AfterDoctypePublicKeyword, BeforeDoctypePublicIdentifier,
        DoctypePublicIdentifierDoubleQuoted, DoctypePublicIdentifierSingleQuoted, AfterDoctypePublicIdentifier,
        BetweenDoctypePublicAndSystemIdentifiers, AfterDoctypeSystemKeyword, BeforeDoctypeSystemIdentifier,
        DoctypeSystemIdentifierDoubleQuoted, DoctypeSystemIdentifierSingleQuoted, AfterDoctypeSystemIdentifier,
        BogusDoctype, CdataSection, CdataSectionBracket, CdataSectionEnd
    };

    HtmlTokenizer(std::u16string_view text, std::vector<HtmlParseError> &errors);

    // The next token; after the end of the text, EndOfFile tokens. The
    // token is the tokenizer's: it stays as it is until the next call (and
    // the caller may change it, take its attributes ...).
    HtmlToken &next();

    // The tree builder's switches.
    void setState(State state) { state_ = state; }
    // Whether "<![CDATA[" opens a CDATA section (the adjusted current node is
    // not an HTML element).
    void setCdataAllowed(bool allowed) { cdataAllowed_ = allowed; }
    // The start tag an end tag must match in RCDATA, RAWTEXT and script data
    // (the fragment parser's context element).
    void setLastStartTag(std::u16string_view name) { lastStartTag_ = name; }

private:
    static constexpr int kEof = -1;
    int peek() const;    // the next input character (CR LF and CR read as LF), or kEof
    void advance();      // past the character peek() gave
    size_t peekLength() const; // how many units that character takes (2 for CR LF)
    bool lookingAt(std::u16string_view ascii, bool ignoreCase) const;

    void error(HtmlError code, size_t at, size_t length = 1);
    void errorHere(HtmlError code) { error(code, pos_, 1); }

    // Characters are gathered into runs; a run goes out before any other
    // token and where its text stops being verbatim.
    void addCharacter(char16_t c, size_t at, size_t length); // one not as written (a reference, CR)
    void addVerbatim(size_t from, size_t to);                 // the text as written
    void flushCharacters();

    void startTag(HtmlTokenKind kind, size_t at);
    void startComment(size_t at);
    void startDoctype(size_t at);
    void doctypeAtEndOfText(); // eof-in-doctype: the doctype goes out in quirks mode, then the end
    void commentAtEndOfText();
    void endOfMarkup(); // the ">" that ends a tag, comment or doctype
    void scanTag();     // a tag from its name on, as far as it is plain
    void startAttribute(size_t at);
    void finishAttributeName();
    void emitCurrent(); // the tag, comment or doctype made; its end is pos_
    void finishTag();
    bool appropriateEndTag() const;
    // "</" and the temporary buffer from the offset at, gone out as text.
    void endTagAsText(size_t at);
    // A character reference whose "&" is at ampersand (pos_ is past it):
    // consumed, and its characters added to the attribute value or the text.
    void characterReference(size_t ampersand, bool inAttribute);
    void numericReference(size_t ampersand, bool inAttribute);
    void addReference(std::u16string_view characters, size_t ampersand, bool inAttribute);

    // One step of the state machine: at least one character, or one token.
    void step();
    // Text up to the next character the state has a rule for ("&" and "<"
    // where asked, CR and NUL always), at once.
    void dataRun(bool ampersand, bool lessThan);

    std::u16string_view s_;
    size_t pos_ = 0;
    State state_ = State::Data;
    std::vector<HtmlParseError> &errors_;
    bool cdataAllowed_ = false;
    std::u16string lastStartTag_;

    HtmlToken current_; // the tag, comment or doctype being made
    size_t markupBegin_ = 0; // the "<" it starts with
    HtmlAttribute *attribute_ = nullptr;
    bool attributeDropped_ = false; // the attribute being made repeats an earlier name
    bool anyDropped_ = false;       // an attribute of the tag did
    std::unordered_set<std::u16string> attributeNames_; // a tag's names, once it has many
    std::u16string temporary_;
    // Tokens ready to go out, in order (a run of characters and the tag
    // after it at most).
    static constexpr size_t kSlots = 3;
    HtmlToken slots_[kSlots];
    size_t head_ = 0, count_ = 0;
    // The run of characters being gathered.
    std::u16string run_;
    size_t runBegin_ = 0, runEnd_ = 0;
    bool runVerbatim_ = true;
    bool eof_ = false; // the EndOfFile token went out
};


// Whether a code point is a noncharacter (U+FDD0..U+FDEF, U+xFFFE, U+xFFFF).
inline bool isNoncharacter(uint32_t c)
{
    return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
}

} // namespace zntengine
