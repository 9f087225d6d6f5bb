// The parse errors of the HTML parser: those of the tokenizer, named as the
// HTML standard names them, and those of tree construction, which the
// standard leaves unnamed. HtmlParseErrors.cpp gives each its message.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zntengine {

// The single list behind both the enum and the array of names. Each entry hands X an identifier
// and a text; the enum takes the first, the array the second, so position and text cannot drift
// apart. AbruptDoctypeSystemIdentifier is third, so its value is 2 and its text is at index 2. To
// add an error, add one entry here, in the right group. X supplies its own separator, so no commas
// stand between entries. Each line but the last must end in its backslash, and comments inside
// must be of the block kind, because a line comment would swallow the joined lines after it.
#define ZNT_HTML_PARSE_ERRORS(X)                                                                                      \
    /* The tokenizer's. */                                                                                            \
    X(AbruptClosingOfEmptyComment, "abrupt-closing-of-empty-comment")                                                 \
    X(AbruptDoctypePublicIdentifier, "abrupt-doctype-public-identifier")                                              \
    X(AbruptDoctypeSystemIdentifier, "abrupt-doctype-system-identifier")                                              \
    X(AbsenceOfDigitsInNumericCharacterReference, "absence-of-digits-in-numeric-character-reference")                 \
    X(CdataInHtmlContent, "cdata-in-html-content")                                                                    \
    X(CharacterReferenceOutsideUnicodeRange, "character-reference-outside-unicode-range")                             \
    X(ControlCharacterReference, "control-character-reference")                                                       \
    X(DuplicateAttribute, "duplicate-attribute")                                                                      \
    X(EndTagWithAttributes, "end-tag-with-attributes")                                                                \
    X(EndTagWithTrailingSolidus, "end-tag-with-trailing-solidus")                                                     \
    X(EofBeforeTagName, "eof-before-tag-name")                                                                        \
    X(EofInCdata, "eof-in-cdata")                                                                                     \
    X(EofInComment, "eof-in-comment")                                                                                 \
    X(EofInDoctype, "eof-in-doctype")                                                                                 \
    X(EofInScriptHtmlCommentLikeText, "eof-in-script-html-comment-like-text")                                         \
    X(EofInTag, "eof-in-tag")                                                                                         \
    X(IncorrectlyClosedComment, "incorrectly-closed-comment")                                                         \
    X(IncorrectlyOpenedComment, "incorrectly-opened-comment")                                                         \
    X(InvalidCharacterSequenceAfterDoctypeName, "invalid-character-sequence-after-doctype-name")                      \
    X(InvalidFirstCharacterOfTagName, "invalid-first-character-of-tag-name")                                          \
    X(MissingAttributeValue, "missing-attribute-value")                                                               \
    X(MissingDoctypeName, "missing-doctype-name")                                                                     \
    X(MissingDoctypePublicIdentifier, "missing-doctype-public-identifier")                                            \
    X(MissingDoctypeSystemIdentifier, "missing-doctype-system-identifier")                                            \
    X(MissingEndTagName, "missing-end-tag-name")                                                                      \
    X(MissingQuoteBeforeDoctypePublicIdentifier, "missing-quote-before-doctype-public-identifier")                    \
    X(MissingQuoteBeforeDoctypeSystemIdentifier, "missing-quote-before-doctype-system-identifier")                    \
    X(MissingSemicolonAfterCharacterReference, "missing-semicolon-after-character-reference")                         \
    X(MissingWhitespaceAfterDoctypePublicKeyword, "missing-whitespace-after-doctype-public-keyword")                  \
    X(MissingWhitespaceAfterDoctypeSystemKeyword, "missing-whitespace-after-doctype-system-keyword")                  \
    X(MissingWhitespaceBeforeDoctypeName, "missing-whitespace-before-doctype-name")                                   \
    X(MissingWhitespaceBetweenAttributes, "missing-whitespace-between-attributes")                                    \
    X(MissingWhitespaceBetweenDoctypePublicAndSystemIdentifiers,                                                      \
      "missing-whitespace-between-doctype-public-and-system-identifiers")                                             \
    X(NestedComment, "nested-comment")                                                                                \
    X(NoncharacterCharacterReference, "noncharacter-character-reference")                                             \
    X(NullCharacterReference, "null-character-reference")                                                             \
    X(SurrogateCharacterReference, "surrogate-character-reference")                                                   \
    X(UnexpectedCharacterAfterDoctypeSystemIdentifier, "unexpected-character-after-doctype-system-identifier")        \
    X(UnexpectedCharacterInAttributeName, "unexpected-character-in-attribute-name")                                   \
    X(UnexpectedCharacterInUnquotedAttributeValue, "unexpected-character-in-unquoted-attribute-value")                \
    X(UnexpectedEqualsSignBeforeAttributeName, "unexpected-equals-sign-before-attribute-name")                        \
    X(UnexpectedNullCharacter, "unexpected-null-character")                                                           \
    X(UnexpectedQuestionMarkInsteadOfTagName, "unexpected-question-mark-instead-of-tag-name")                         \
    X(UnexpectedSolidusInTag, "unexpected-solidus-in-tag")                                                            \
    X(UnknownNamedCharacterReference, "unknown-named-character-reference")                                            \
    /* Tree construction's. */                                                                                        \
    X(NonVoidHtmlElementStartTagWithTrailingSolidus, "non-void-html-element-start-tag-with-trailing-solidus")         \
    X(MissingDoctype, "missing-doctype")                                                                              \
    X(BadDoctype, "bad-doctype")                                                                                      \
    X(UnexpectedDoctype, "unexpected-doctype")                                                                        \
    X(StrayStartTag, "stray-start-tag")                                                                               \
    X(StrayEndTag, "stray-end-tag")                                                                                   \
    X(SecondHtml, "second-html")                                                                                      \
    X(SecondBody, "second-body")                                                                                      \
    X(HeadAfterBody, "head-after-body")                                                                               \
    X(EndTagWithOpenElements, "end-tag-with-open-elements")                                                           \
    X(StartTagClosesOpenElements, "start-tag-closes-open-elements")                                                   \
    X(UnclosedElement, "unclosed-element")                                                                            \
    X(EofWithOpenElements, "eof-with-open-elements")                                                                  \
    X(HeadingInHeading, "heading-in-heading")                                                                         \
    X(HeadingEndTagMismatch, "heading-end-tag-mismatch")                                                              \
    X(NestedElement, "nested-element")                                                                                \
    X(MisnestedEndTag, "misnested-end-tag")                                                                           \
    X(NestedForm, "nested-form")                                                                                      \
    X(EndTagWithoutParagraph, "end-tag-without-paragraph")                                                            \
    X(BrEndTag, "br-end-tag")                                                                                         \
    X(ImageStartTag, "image-start-tag")                                                                               \
    X(TextInTable, "text-in-table")                                                                                   \
    X(ElementInTable, "element-in-table")                                                                             \
    X(CellOutsideRow, "cell-outside-row")                                                                             \
    X(ContentAfterBody, "content-after-body")                                                                         \
    X(TextInFrameset, "text-in-frameset")                                                                             \
    X(TextNotAllowed, "text-not-allowed")                                                                             \
    X(NotInHeadNoscript, "not-in-head-noscript")                                                                      \
    X(HtmlInForeignContent, "html-in-foreign-content")                                                                \
    X(ForeignEndTagMismatch, "foreign-end-tag-mismatch")                                                              \
    X(SelectInSelect, "select-in-select")                                                                             \
    X(InputInSelect, "input-in-select")                                                                               \
    X(OptionNotClosed, "option-not-closed")                                                                           \
    X(RubyChildMisplaced, "ruby-child-misplaced")

// Values follow the list's order from 0, so inserting an entry shifts every later one; a number
// kept elsewhere holds only for the same list. Each entry brings its own comma, which is why Count
// can follow directly. Count is the number of errors and not an error itself: htmlErrorName uses
// it as its bound and returns an empty view for it. The underlying type has room for values up to
// 255, Count included, and a longer list would not compile.
enum class HtmlError : uint8_t {
#define ZNT_HTML_ERROR_ENUM(name, text) name,
    ZNT_HTML_PARSE_ERRORS(ZNT_HTML_ERROR_ENUM)
#undef ZNT_HTML_ERROR_ENUM
        Count
};

// The standard's name of a tokenizer error; a name of the same form for the
// others.
std::string_view htmlErrorName(HtmlError error);
// Decided by position alone: true for everything before
// NonVoidHtmlElementStartTagWithTrailingSolidus. UnknownNamedCharacterReference, the last of the
// first group, gives true. The trailing-solidus error gives false although the HTML standard names
// it too, because tree construction raises it. A new tokenizer error must therefore be listed
// before that entry and a new tree error after it. Putting another entry first in the second group
// would make this function count it as the tokenizer's unless the comparison is changed with it.
bool isTokenizerError(HtmlError error);

// One error as plain data, with no message text: the code says what happened, the range says
// where, and the two names fill in what a message may need. It owns its strings, so it stays valid
// after the text or the tree it was made from is gone. The order of the fields is part of its use,
// since brace initialization goes by it: a code alone gives the range 0 to 0 and two empty names.
struct HtmlParseError {
    // The one field without a default. Whoever makes an error must set it, because an object
    // declared without an initializer would hold an indeterminate code here, and htmlErrorName and
    // isTokenizerError both go by this value.
    HtmlError code;
    // Offsets with the end exclusive, so the length is end - begin: 10 and 14 cover the four
    // positions 10 to 13. ConformanceReport::add takes an offset and a length, so the range has to
    // be converted for it. A single point has length 0, and code that needs something to mark must
    // widen it. Being 32 bits wide, the offsets can only describe a text shorter than 4 GiB units.
    uint32_t begin = 0, end = 0; // what it is about in the source (end == begin: one point)
    // The tag or element it is about, and a second one: for an element that
    // a tag closes early, the element and the one still open inside it.
    std::u16string name;
    // Empty when the error concerns one element only, so test it before building a sentence with
    // two names. The order of the pair carries meaning: if </div> closes a <div> while a <span>
    // inside it is still open, the div belongs in name and the span here. Swapping them would
    // blame the wrong element.
    std::u16string other;
};

} // namespace zntengine
