// The tokenizer's parse errors, each named as the HTML standard names it and
// found where it begins; character references decoded in text and in
// attribute values as the standard decodes them.
#include "html_tree_dump.h"

#include "HtmlParser.h"
#include "Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zntengine;

namespace {

// An input and the full list of tokenizer errors it must give. Offsets count UTF-16 units from 0,
// so in <a b="1" b="2"> the second b, the ninth unit after the "<", is at 9. An empty list is a
// real expectation: the input must give no tokenizer error.
struct ErrorCase {
    std::u16string input;
    std::vector<std::pair<std::string, uint32_t>> errors; // the tokenizer's, with the offset each begins at
};

// Used only in the failure message. Each entry gets a leading blank, as in " eof-in-tag@4", so the
// result can follow "got:" or "expected:" directly.
std::string describe(const std::vector<std::pair<std::string, uint32_t>> &errors)
{
    std::string out;
    for (const auto &[name, at] : errors)
        out += " " + name + "@" + std::to_string(at);
    // An empty list is spelled out, or a failure for a case that expects no errors would end in
    // nothing after "expected:".
    return out.empty() ? " (none)" : out;
}

// Runs the whole parser rather than the tokenizer alone, because what the tokenizer does can
// depend on the tree: "<![CDATA[" is an error in HTML content but opens a real section inside
// <svg>.
TEST(HtmlTokenizer, EachParseErrorIsNamedWhereItBegins)
{
    // Most end-of-input errors sit at the input's length, as in "<a b" at 4, but
    // eof-before-tag-name points back at the "<", so "x <" gives 2. The input with a NUL passes
    // its length, since a u16string built from the bare literal would stop at the NUL. In
    // "<script><!--<script></script>x" the end tag closes only the inner script, so the text runs
    // on to the end at 30. <title> decodes "&amp" and reports the missing semicolon at 13, while
    // <style> decodes nothing and reports nothing.
    const std::vector<ErrorCase> cases = {
        // A "<" that starts no tag: the filed examples.
        {u"a < b", {{"invalid-first-character-of-tag-name", 2}}},
        {u"a <% b %>", {{"invalid-first-character-of-tag-name", 2}}},
        {u"</ x>", {{"invalid-first-character-of-tag-name", 0}}},
        {u"</>", {{"missing-end-tag-name", 0}}},
        {u"x <", {{"eof-before-tag-name", 2}}},
        {u"x </", {{"eof-before-tag-name", 2}}},
        {u"<?xml version=\"1.0\"?>", {{"unexpected-question-mark-instead-of-tag-name", 0}}},
        // Comments.
        {u"<!x>", {{"incorrectly-opened-comment", 0}}},
        {u"<!-->", {{"abrupt-closing-of-empty-comment", 0}}},
        {u"<!--->", {{"abrupt-closing-of-empty-comment", 0}}},
        {u"<!-- a --!>", {{"incorrectly-closed-comment", 7}}},
        {u"<!-- <!-- -->", {{"nested-comment", 5}}},
        {u"<!-- a", {{"eof-in-comment", 6}}},
        {u"<!-- a -- b -->", {}},
        {u"<![CDATA[x]]>", {{"cdata-in-html-content", 0}}},
        {u"<svg><![CDATA[x", {{"eof-in-cdata", 15}}},
        // Tags and attributes.
        {u"<a b=\"1\" b=\"2\">", {{"duplicate-attribute", 9}}},
        {u"<a b=\"1\"c=\"2\">", {{"missing-whitespace-between-attributes", 8}}},
        {u"<a b=>", {{"missing-attribute-value", 5}}},
        {u"<a b=c\"d>", {{"unexpected-character-in-unquoted-attribute-value", 6}}},
        {u"<a \"b>", {{"unexpected-character-in-attribute-name", 3}}},
        {u"<a =b>", {{"unexpected-equals-sign-before-attribute-name", 3}}},
        {u"<a / b>", {{"unexpected-solidus-in-tag", 4}}},
        {u"</a b>", {{"end-tag-with-attributes", 0}}},
        {u"</a/>", {{"end-tag-with-trailing-solidus", 0}}},
        {u"<a b", {{"eof-in-tag", 4}}},
        {u"<a b='1'", {{"eof-in-tag", 8}}},
        {std::u16string(u"a\0b", 3), {{"unexpected-null-character", 1}}},
        // Character references.
        {u"&amp x", {{"missing-semicolon-after-character-reference", 0}}},
        {u"&notin x", {{"missing-semicolon-after-character-reference", 0}}},
        {u"x &bogus; y", {{"unknown-named-character-reference", 2}}},
        {u"x &bogus y", {}},
        {u"&#;", {{"absence-of-digits-in-numeric-character-reference", 0}}},
        {u"&#x;", {{"absence-of-digits-in-numeric-character-reference", 0}}},
        {u"&#0;", {{"null-character-reference", 0}}},
        {u"&#x110000;", {{"character-reference-outside-unicode-range", 0}}},
        {u"&#xD800;", {{"surrogate-character-reference", 0}}},
        {u"&#xFFFE;", {{"noncharacter-character-reference", 0}}},
        {u"&#128;", {{"control-character-reference", 0}}},
        {u"&#13;", {{"control-character-reference", 0}}},
        {u"&#65", {{"missing-semicolon-after-character-reference", 0}}},
        {u"<a title='&#65'>", {{"missing-semicolon-after-character-reference", 10}}},
        // The doctype.
        {u"<!DOCTYPE>", {{"missing-doctype-name", 9}}},
        {u"<!DOCTYPEhtml>", {{"missing-whitespace-before-doctype-name", 9}}},
        {u"<!DOCTYPE html PUBLIC>", {{"missing-doctype-public-identifier", 21}}},
        {u"<!DOCTYPE html PUBLIC\"x\">", {{"missing-whitespace-after-doctype-public-keyword", 21}}},
        {u"<!DOCTYPE html SYSTEM>", {{"missing-doctype-system-identifier", 21}}},
        {u"<!DOCTYPE html SYSTEM'x'>", {{"missing-whitespace-after-doctype-system-keyword", 21}}},
        {u"<!DOCTYPE html bogus>", {{"invalid-character-sequence-after-doctype-name", 15}}},
        {u"<!DOCTYPE html PUBLIC \"x\"\"y\">",
         {{"missing-whitespace-between-doctype-public-and-system-identifiers", 25}}},
        {u"<!DOCTYPE html PUBLIC x>", {{"missing-quote-before-doctype-public-identifier", 22}}},
        {u"<!DOCTYPE html SYSTEM x>", {{"missing-quote-before-doctype-system-identifier", 22}}},
        {u"<!DOCTYPE html PUBLIC \"x\" y>", {{"missing-quote-before-doctype-system-identifier", 26}}},
        {u"<!DOCTYPE html SYSTEM \"x\" y>", {{"unexpected-character-after-doctype-system-identifier", 26}}},
        {u"<!DOCTYPE html PUBLIC \"x>", {{"abrupt-doctype-public-identifier", 24}}},
        {u"<!DOCTYPE html SYSTEM 'x>", {{"abrupt-doctype-system-identifier", 24}}},
        {u"<!DOCTYPE html", {{"eof-in-doctype", 14}}},
        // Script data.
        {u"<script><!--", {{"eof-in-script-html-comment-like-text", 12}}},
        {u"<script><!--<script></script>x", {{"eof-in-script-html-comment-like-text", 30}}},
        {u"<script>if (a < b && c > d) {}</script>", {}},
        {u"<title>a < b &amp c</title>", {{"missing-semicolon-after-character-reference", 13}}},
        {u"<style>a < b &amp c</style>", {}},
    };
    for (const ErrorCase &c : cases) {
        const HtmlParse parse = parseHtml(c.input);
        std::vector<std::pair<std::string, uint32_t>> found;
        // The parse also carries errors that are not the tokenizer's; they are dropped here so
        // that a case need not list them.
        for (const HtmlParseError &e : parse.errors)
            if (isTokenizerError(e.code))
                found.emplace_back(std::string(htmlErrorName(e.code)), e.begin);
        // Compares whole vectors, so an extra, missing or repeated error fails the case as surely
        // as a wrong name or offset. EXPECT lets the remaining cases run after a failure.
        EXPECT_EQ(found, c.errors) << toUtf8(c.input) << "\ngot:" << describe(found)
                                   << "\nexpected:" << describe(c.errors);
    }
}

// Checks the decoded result only, not the errors that many of these inputs also raise. Text and
// attribute values need separate cases because a name without ";" is treated differently in the
// two.
TEST(HtmlTokenizer, CharacterReferencesAreDecodedAsTheStandardReadsThem)
{
    // The start of the input alone chooses how a case runs, so a text case must not begin with
    // "<p".
    struct Case {
        std::u16string input;   // in a <p>; an attribute's value where it starts with "<p"
        std::u16string decoded; // the paragraph's text, or the title attribute's value
    };
    // In text "&notit;" becomes the sign for "not" plus "it;", but in a title "&notit" is kept.
    // The long title case shows the rest of that rule: "&amp;" and "&notin;" are decoded, while
    // "&ampx" and "&amp=" stay as written because a letter or "=" follows a name that has no
    // semicolon.
    const std::vector<Case> cases = {
        {u"&amp;&lt;&gt;&quot;", u"&<>\""},
        {u"&amp", u"&"},                // a legacy name without ";"
        {u"&notit;", u"\u00ACit;"},     // the longest name that is a prefix: "not"
        {u"&notin;", u"\u2209"},
        {u"&nosuch; &", u"&nosuch; &"}, // no such name: as written
        {u"&#65;&#x42;&#X43", u"ABC"},
        {u"&#128;&#x9F;", u"\u20AC\u0178"}, // C1 numbers read as windows-1252
        {u"&#0;&#xD800;&#x110000;", u"\uFFFD\uFFFD\uFFFD"},
        {u"&#x1F600;", u"\U0001F600"},
        {u"&NotNestedGreaterGreater;", u"\u2AA2\u0338"}, // two code points
        {u"<p title='&amp;&ampx&amp=&notin;'>", u"&&ampx&amp=\u2209"},
        {u"<p title='&notit'>", u"&notit"}, // in a value, a name followed by a letter stays as written
    };
    for (const Case &c : cases) {
        const bool attribute = c.input.starts_with(u"<p");
        // The added <p> is left open; the end of the input closes it, so nothing follows the
        // reference under test. That matters for "&amp" and "&#X43", which must end without a
        // semicolon.
        const std::u16string text = attribute ? c.input : u"<p>" + c.input;
        const HtmlParse parse = parseHtml(text);
        std::u16string got;
        // Looks at the nodes by index instead of walking down from the root, so the html and body
        // elements the parser adds around the paragraph need no handling.
        for (uint32_t n = 0; n < parse.tree.size(); ++n) {
            if (!parse.tree.isHtml(n, HtmlTag::P))
                continue;
            // When the attribute or the text is missing, got stays empty, and the comparison fails
            // because every case expects some text.
            if (attribute) {
                if (const HtmlAttribute *a = parse.tree.attribute(n, u"title"))
                    got = a->value;
            } else if (parse.tree.firstChild(n) != HtmlTree::kNone) {
                // Reads the first child only, so the decoded characters must have been joined into
                // one text node; text split over two nodes would come out short.
                got = parse.tree.data(parse.tree.firstChild(n));
            }
        }
        // Both sides are turned into UTF-8 so that a failure prints readable text rather than a
        // list of UTF-16 units.
        EXPECT_EQ(toUtf8(got), toUtf8(c.decoded)) << toUtf8(c.input);
    }
}

} // namespace
