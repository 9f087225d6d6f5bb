// The HTML parser's errors in the words the user reads: one row per error,
// each a text with the names it is about filled in.
#include "HtmlConformance.h"
#include "Text.h"

#include <algorithm>
#include <iterator>

namespace zntengine {
namespace {

// In a message text: {name} and {other} are the error's names as tags
// ("<p>"), {/name} as an end tag ("</p>"), {source} the text the error is
// about as written, {token} the tag at the error's place as written.
struct ParseMessage {
    // Only rowsInOrder reads this: lookups go by the row's position, and the code is kept in the
    // row so that the position can be checked against it.
    HtmlError code;
    // A null text ends in one of two ways in reportHtmlParseErrors: either its switch builds the
    // message itself, or the error is dropped there without a message.
    const char16_t *text; // null: reported elsewhere, in other words
};

// The error's numeric value is the index of its row, so a lookup needs no search, and a new error
// needs its row at the same place as its enumerator. {rawname} is filled with the same text as
// {source}. A placeholder that fill does not know would reach the user as written, braces
// included.
constexpr ParseMessage kParseMessages[] = {
    {HtmlError::AbruptClosingOfEmptyComment, u"\"{source}\" is not a proper comment: write \"<!-- -->\"."},
    {HtmlError::AbruptDoctypePublicIdentifier, u"Malformed doctype: write <!DOCTYPE html>."},
    {HtmlError::AbruptDoctypeSystemIdentifier, u"Malformed doctype: write <!DOCTYPE html>."},
    {HtmlError::AbsenceOfDigitsInNumericCharacterReference,
     u"\"{source}\" is not followed by digits: write \"&amp;\" for an \"&\"."},
    {HtmlError::CdataInHtmlContent, u"A CDATA section is allowed only inside SVG or MathML content."},
    {HtmlError::CharacterReferenceOutsideUnicodeRange, u"The character reference \"{source}\" stands for no Unicode "
                                                       u"character."},
    {HtmlError::ControlCharacterReference, nullptr}, // worded below by the character
    {HtmlError::DuplicateAttribute, u"Duplicate attribute \"{rawname}\" on {other}."},
    {HtmlError::EndTagWithAttributes, u"An end tag has attributes: they are ignored."},
    {HtmlError::EndTagWithTrailingSolidus, u"An end tag ends in \"/>\": write \">\"."},
    {HtmlError::EofBeforeTagName, u"The document ends with \"{source}\": write \"&lt;\" for a \"<\" in text."},
    {HtmlError::EofInCdata, u"The document ends inside a CDATA section: close it with \"]]>\"."},
    {HtmlError::EofInComment, u"The document ends inside a comment: close it with \"-->\"."},
    {HtmlError::EofInDoctype, u"The document ends inside the doctype: write <!DOCTYPE html>."},
    {HtmlError::EofInScriptHtmlCommentLikeText,
     u"The document ends inside a script that opened \"<!--\": close the script."},
    {HtmlError::EofInTag, u"The document ends inside a tag: close it with \">\"."},
    {HtmlError::IncorrectlyClosedComment, u"A comment ends in \"--!>\": end it with \"-->\"."},
    {HtmlError::IncorrectlyOpenedComment,
     u"\"<!\" starts neither a comment nor the doctype: write a comment as \"<!-- ... -->\"."},
    {HtmlError::InvalidCharacterSequenceAfterDoctypeName, u"Malformed doctype: write <!DOCTYPE html>."},
    {HtmlError::InvalidFirstCharacterOfTagName, nullptr}, // worded below by the character
    {HtmlError::MissingAttributeValue, u"An attribute has \"=\" but no value: give it a value or leave the \"=\" "
                                       u"out."},
    {HtmlError::MissingDoctypeName, u"Malformed doctype: write <!DOCTYPE html>."},
    {HtmlError::MissingDoctypePublicIdentifier, u"Malformed doctype: write <!DOCTYPE html>."},
    {HtmlError::MissingDoctypeSystemIdentifier, u"Malformed doctype: write <!DOCTYPE html>."},
    {HtmlError::MissingEndTagName, u"\"</>\" is no end tag: leave it out, or write \"&lt;/>\" for text."},
    {HtmlError::MissingQuoteBeforeDoctypePublicIdentifier, u"Malformed doctype: write <!DOCTYPE html>."},
    {HtmlError::MissingQuoteBeforeDoctypeSystemIdentifier, u"Malformed doctype: write <!DOCTYPE html>."},
    {HtmlError::MissingSemicolonAfterCharacterReference,
     u"The character reference \"{source}\" does not end in \";\" (or an \"&\" here should be written "
     u"\"&amp;\")."},
    {HtmlError::MissingWhitespaceAfterDoctypePublicKeyword, u"Malformed doctype: write <!DOCTYPE html>."},
    {HtmlError::MissingWhitespaceAfterDoctypeSystemKeyword, u"Malformed doctype: write <!DOCTYPE html>."},
    {HtmlError::MissingWhitespaceBeforeDoctypeName, u"Malformed doctype: write <!DOCTYPE html>."},
    {HtmlError::MissingWhitespaceBetweenAttributes, u"No space between attributes."},
    {HtmlError::MissingWhitespaceBetweenDoctypePublicAndSystemIdentifiers,
     u"Malformed doctype: write <!DOCTYPE html>."},
    {HtmlError::NestedComment, u"\"<!--\" inside a comment: comments cannot be nested."},
    {HtmlError::NoncharacterCharacterReference, u"The character reference \"{source}\" stands for a "
                                                u"noncharacter."},
    {HtmlError::NullCharacterReference, u"The character reference \"{source}\" stands for a NUL character."},
    {HtmlError::SurrogateCharacterReference, u"The character reference \"{source}\" stands for a lone "
                                             u"surrogate."},
    {HtmlError::UnexpectedCharacterAfterDoctypeSystemIdentifier, u"Malformed doctype: write <!DOCTYPE html>."},
    {HtmlError::UnexpectedCharacterInAttributeName,
     u"\"{source}\" in an attribute name: a quote is missing before it, or a \">\"."},
    {HtmlError::UnexpectedCharacterInUnquotedAttributeValue,
     u"\"{source}\" in an attribute value without quotes: put the value in quotes."},
    {HtmlError::UnexpectedEqualsSignBeforeAttributeName, u"\"=\" where an attribute name was expected."},
    {HtmlError::UnexpectedNullCharacter, nullptr}, // the text's NUL characters are reported on their own
    {HtmlError::UnexpectedQuestionMarkInsteadOfTagName,
     u"\"<?\" starts a processing instruction, which HTML does not have (an XML declaration has no place in an "
     u"HTML document)."},
    {HtmlError::UnexpectedSolidusInTag, u"A \"/\" inside a tag: it belongs only at its end, as \"/>\"."},
    {HtmlError::UnknownNamedCharacterReference,
     u"\"{source}\" is no character reference: write \"&amp;\" for an \"&\"."},
    {HtmlError::NonVoidHtmlElementStartTagWithTrailingSolidus,
     u"Self-closing syntax (\"/>\") on {name}, which is not a void element: the slash is ignored and the element "
     u"stays open."},
    {HtmlError::MissingDoctype, u"No doctype before the first tag: start the document with <!DOCTYPE html>."},
    {HtmlError::BadDoctype, nullptr}, // the doctype check words it by the mode the doctype gives
    {HtmlError::UnexpectedDoctype, u"Stray doctype: a document has one, before anything else."},
    {HtmlError::StrayStartTag, u"Stray start tag {name}: it is not allowed here and is left out."},
    {HtmlError::StrayEndTag, u"Stray end tag {/name}: no such element is open."},
    {HtmlError::SecondHtml, u"Stray start tag <html>: the document has one already."},
    {HtmlError::SecondBody, u"Start tag <body> while the body is already open."},
    {HtmlError::HeadAfterBody, u"Element {name} after the end of the head: put it inside <head>."},
    {HtmlError::EndTagWithOpenElements, nullptr},     // worded below by the tag that closes
    {HtmlError::StartTagClosesOpenElements, nullptr}, // worded below by the tag that closes
    {HtmlError::UnclosedElement, u"Element {name} is never closed."},
    {HtmlError::EofWithOpenElements, u"The document ends while {other} is still open."},
    {HtmlError::HeadingInHeading, u"Heading {name} inside heading {other}: close the first heading first."},
    {HtmlError::HeadingEndTagMismatch, u"End tag {/name} closes the heading {other}: write {/other}."},
    {HtmlError::NestedElement, u"Start tag {name} while another {name} is still open: close the first one before."},
    {HtmlError::MisnestedEndTag, nullptr}, // worded below by what is open
    {HtmlError::NestedForm, u"A <form> inside another <form>: forms cannot be nested."},
    {HtmlError::EndTagWithoutParagraph, u"End tag </p> while no <p> is open (an empty paragraph is made)."},
    {HtmlError::BrEndTag, u"End tag </br>: a line break is written <br>."},
    {HtmlError::ImageStartTag, u"The element <image> is obsolete: use <img> instead."},
    {HtmlError::TextInTable, u"Text is not allowed in {name} here."},
    {HtmlError::ElementInTable, u"Element {name} is not allowed as a child of {other} here."},
    {HtmlError::CellOutsideRow, u"Cell {name} outside a table row: put it in a <tr>."},
    {HtmlError::ContentAfterBody, u"Content after the end of the body: move it inside <body>."},
    {HtmlError::TextInFrameset, u"Text is not allowed in <frameset>."},
    {HtmlError::TextNotAllowed, u"Text is not allowed in {name} in the head."},
    {HtmlError::NotInHeadNoscript, u"Element {name} is not allowed in <noscript> in the head."},
    {HtmlError::HtmlInForeignContent, u"HTML element {name} inside {other}: it ends the SVG or MathML content."},
    {HtmlError::ForeignEndTagMismatch, u"End tag {/name} while {other} is open."},
    {HtmlError::SelectInSelect, u"Start tag <select> inside another <select>: it closes the first one."},
    {HtmlError::InputInSelect, u"Element <input> inside <select>: it closes the select."},
    {HtmlError::OptionNotClosed, u"Start tag {name} while elements inside the previous option are still open."},
    {HtmlError::RubyChildMisplaced, nullptr}, // the content model check reports where it stands
};
// Runs at compile time, for the assertion below it. A row that is out of place has a code that
// differs from its index, so a swap or a row left out in the middle stops the build instead of
// giving errors each other's words.
constexpr bool rowsInOrder()
{
    for (size_t i = 0; i < std::size(kParseMessages); ++i)
        if (size_t(kParseMessages[i].code) != i)
            return false;
    // The loop sees only the rows that exist, so rows missing at the very end would pass it.
    // Comparing the number of rows with Count catches those.
    return std::size(kParseMessages) == size_t(HtmlError::Count);
}
static_assert(rowsInOrder(), "one row per error, in the order of HtmlError");

// The name goes in unchanged, so an empty one would give "<>". Messages that use {other} therefore
// count on the error having that second name.
std::u16string tagOf(std::u16string_view name)
{
    return concat({u"<", name, u">"});
}

// reportHtmlParseErrors also compares this result, less its last character, with a tag in the
// text. The ">" must stay the one last character for that to work.
std::u16string endTagOf(std::u16string_view name)
{
    return concat({u"</", name, u">"});
}

// The tag at offset at as written, up to its ">" ("<td>", "</tr>").
std::u16string_view writtenTag(std::u16string_view text, size_t at)
{
    // An empty result means that no tag stands at this place, for instance because the error was
    // moved to the last character of the text. The caller tests for it and then names no tag.
    if (at >= text.size() || text[at] != u'<')
        return {};
    // Starting after the "<" keeps the loop from stopping on it at once. The "/" of an end tag is
    // stepped over here for the same reason, since a "/" further on ends the name.
    size_t end = at + 1;
    if (end < text.size() && text[end] == u'/')
        ++end;
    // Stops before the ">" and before attributes: both "<td>" and "<td class=x>" give "<td". A
    // caller that shows the tag has to add the ">" itself.
    while (end < text.size() && !isSpace(text[end]) && text[end] != u'>' && text[end] != u'/' && text[end] != u'<')
        ++end;
    return text.substr(at, end - at);
}

// Eats the pattern from the front and appends to out. What is filled in is not scanned again, so a
// "{name}" that happens to stand in the page's own text comes out as it is.
std::u16string fill(std::u16string_view pattern, const HtmlParseError &e, std::u16string_view text)
{
    // substr throws when begin lies past the end of the text, so the caller moves such errors back
    // before it calls this. A range that reaches too far is cut at the end of the text, and an
    // empty one gives an empty source.
    const std::u16string_view source = text.substr(e.begin, e.end - e.begin);
    std::u16string out;
    // An estimate that saves most regrowth, not a limit: brackets around names, or a name used
    // twice as in the NestedElement text, can need more, and the string then grows by itself.
    out.reserve(pattern.size() + source.size() + e.name.size() + e.other.size());
    // Plain text up to each "{" is copied at once: a page may have a
    // hundred thousand of these messages.
    while (!pattern.empty()) {
        const size_t brace = pattern.find(u'{');
        // Without a further brace, brace is npos and this copies all that is left, so the loop can
        // end right after it.
        out += pattern.substr(0, brace);
        if (brace == std::u16string_view::npos)
            break;
        // Puts the brace at the front of the pattern, where take expects a placeholder to begin.
        pattern.remove_prefix(brace);
        // Removes the key only when it matches, so the chain below uses up at most one placeholder
        // per round. The keys include their closing brace, so none of them is the beginning of
        // another and the order of the tests does not matter.
        auto take = [&](std::u16string_view key) {
            if (!pattern.starts_with(key))
                return false;
            pattern.remove_prefix(key.size());
            return true;
        };
        if (take(u"{name}"))
            out += tagOf(e.name);
        else if (take(u"{/name}"))
            out += endTagOf(e.name);
        else if (take(u"{other}"))
            out += tagOf(e.other);
        else if (take(u"{/other}"))
            out += endTagOf(e.other);
        else if (take(u"{source}") || take(u"{rawname}"))
            out += source;
        else {
            // A brace that starts no known placeholder is plain text. Taking just this one
            // character keeps the loop moving: "{x}" gives "{" here and "x}" in the next round.
            out.push_back(u'{');
            pattern.remove_prefix(1);
        }
    }
    return out;
}

// Takes the reference as written and reads its number again, because the words depend on the
// value. "&#13;" gives 1, then 13, a carriage return; "&#x8D;" gives 8, then 8 * 16 + 13 = 141,
// which lies in the C1 range.
std::u16string controlReferenceMessage(std::u16string_view reference)
{
    // What the number stands for.
    uint32_t value = 0;
    // Skips the "&#". The bounds tests here and in the loop let a shorter text through with the
    // value 0, which gets the general wording.
    size_t p = 2;
    const bool hex = p < reference.size() && (reference[p] == u'x' || reference[p] == u'X');
    if (hex)
        ++p;
    // Ends at the first character that is no digit of the base, which is the ";" or, where that
    // was left out, whatever follows.
    for (; p < reference.size(); ++p) {
        const char16_t c = asciiLower(reference[p]);
        if (isAsciiDigit(c))
            value = value * (hex ? 16 : 10) + uint32_t(c - u'0');
        else if (hex && c >= u'a' && c <= u'f')
            value = value * 16 + uint32_t(c - u'a' + 10);
        else
            break;
        // Capped after each digit at one past the last Unicode code point. The next step can then
        // reach at most 0x110000 * 16 + 15, which fits 32 bits; without the cap a long run of
        // digits could wrap round to a small number and pick the wrong words.
        value = std::min<uint32_t>(value, 0x110000);
    }
    const char16_t *what = value == 13                      ? u"a carriage return"
                           : (value >= 0x80 && value <= 0x9F) ? u"a C1 control character (a windows-1252 number was "
                                                                u"probably meant)"
                                                              : u"a control character";
    return concat({u"The character reference \"", reference, u"\" stands for ", what, u"."});
}

} // namespace

// Takes the errors in the order given. For each, the switch does one of three things: it skips the
// error with continue, builds a message from the text around it, or leaves the message empty so
// that the table's wording is used after the switch.
void reportHtmlParseErrors(const std::vector<HtmlParseError> &errors, std::u16string_view text, bool xmlSyntax,
                           bool needsDoctype, ConformanceReport &report)
{
    for (const HtmlParseError &found : errors) {
        // An error at the end of the text stands on its last character.
        HtmlParseError e = found;
        // Changes the copy, as the caller's list is const. In a text of 10 characters an error at
        // 10 becomes the empty range from 9 to 9. Moving end along with begin keeps the
        // subtractions below from running over an old end.
        if (e.begin >= text.size() && !text.empty())
            e.begin = e.end = uint32_t(text.size() - 1);
        // An empty range still has to mark something, so it counts as one character.
        const size_t length = std::max<size_t>(1, e.end - e.begin);
        std::u16string message;
        switch (e.code) {
        case HtmlError::MissingDoctype:
            // The continue goes on with the next error of the loop, so nothing is reported when
            // the caller needs no doctype or the text is read as XML.
            if (!needsDoctype || xmlSyntax)
                continue;
            // This text has no placeholders and can go to the report without fill. One character
            // is marked, whatever range the error has.
            report.add(1, e.begin, 1, kParseMessages[size_t(e.code)].text);
            continue;
        case HtmlError::CdataInHtmlContent:
        case HtmlError::UnexpectedQuestionMarkInsteadOfTagName:
        case HtmlError::NonVoidHtmlElementStartTagWithTrailingSolidus:
            // Otherwise the break leaves the message empty, and the table's text is used.
            if (xmlSyntax)
                continue; // XML has these
            break;
        case HtmlError::ControlCharacterReference:
            message = controlReferenceMessage(text.substr(e.begin, e.end - e.begin));
            break;
        case HtmlError::InvalidFirstCharacterOfTagName: {
            // "<" (or "</") followed by what cannot start a tag name.
            const size_t after = e.end > e.begin ? e.end - 1 : e.begin;
            // The offending character is the last one of the error's range. For "<3" that is the
            // "3", and the text before it, "<", is quoted as what came first. White space, which
            // would be hard to see between quotes, is named in words instead, and so is a place
            // past the end of the text.
            const std::u16string_view what = after < text.size() && !isSpace(text[after])
                                                 ? text.substr(after, 1)
                                                 : std::u16string_view(u"a space");
            // Tells a real character from the words "a space", which are longer than one and get
            // no quotes.
            const bool quoted = what.size() == 1;
            message = concat({u"\"", text.substr(e.begin, after - e.begin), u"\" followed by ", quoted ? u"\"" : u"",
                              what, quoted ? u"\"" : u"", u" starts no tag: write \"&lt;\" for a \"<\" in text."});
            break;
        }
        case HtmlError::EndTagWithOpenElements:
        case HtmlError::StartTagClosesOpenElements: {
            // Closed by its own end tag, or implied by another tag.
            const std::u16string_view tag = writtenTag(text, e.begin);
            const std::u16string own = endTagOf(e.name);
            // writtenTag gives no ">", so the one in own is cut off before comparing, and lower
            // case lets "</P>" match the name "p". When "<div" stands there instead, the message
            // reads "End tag </p> implied by <div> while ...", its ">" coming from the text that
            // follows the tag.
            message = asciiLower(tag) == own.substr(0, own.size() - 1) || tag.empty()
                          ? concat({u"End tag ", own, u" while ", tagOf(e.other), u" was still open."})
                          : concat({u"End tag ", own, u" implied by ", tag, u"> while ", tagOf(e.other),
                                    u" was still open."});
            break;
        }
        case HtmlError::MisnestedEndTag:
            // An empty second name means there is no open element to blame, so the message speaks
            // only of the end tag.
            message = e.other.empty()
                          ? concat({u"End tag ", endTagOf(e.name), u" for an element that was closed already."})
                          : concat({u"End tag ", endTagOf(e.name), u" while ", tagOf(e.other),
                                    u" inside it is still open: close elements in the order they were opened."});
            break;
        default:
            break;
        }
        // The codes that the switch worded have a message by now. A null row that gets here is
        // dropped silently, so a new row with a null text needs either a case above or another
        // check that reports it.
        if (message.empty()) {
            const char16_t *pattern = kParseMessages[size_t(e.code)].text;
            if (!pattern)
                continue;
            message = fill(pattern, e, text);
        }
        // The place is the moved one from the copy, not the one first found. The message is local
        // to this round, so moving it away leaves nothing behind for the next error.
        report.add(1, e.begin, length, std::move(message));
    }
}

} // namespace zntengine
