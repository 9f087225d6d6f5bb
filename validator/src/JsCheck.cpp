// The script checker. Scripts are compiled, never run, by the parser of the
// companion library (JsBridge.h), which reports the first syntax error.
// Should that library be missing, a scanner stands in: brackets must pair
// up, and strings, template literals, comments and regular-expression
// literals must be closed (a regular expression is told from a division by
// the token before the "/", as far as a scanner without a parser can).
#include "Checks.h"

#include "AttributeText.h"
#include "Companion.h"
#include "JsBridge.h"

#include <dlfcn.h>

namespace zntengine {
namespace {

// The parser library, loaded once and never unloaded: its compiler can be
// started only once in a process.
const ZntJsFunctions *parser()
{
    // The lambda runs once, at the first call, and its result is kept even when it is null: a
    // library that failed to load is not tried again, and later checks go straight to the scanner.
    static const ZntJsFunctions *functions = []() -> const ZntJsFunctions * {
        auto entry = reinterpret_cast<ZntJsEntry>(companionEntry(kJsLibraryName, kJsEntryName, RTLD_NODELETE));
        const ZntJsFunctions *table = entry ? entry() : nullptr;
        // A table of another version may have a different layout, so it is treated like a missing
        // library.
        return table && table->version == kJsVersion ? table : nullptr;
    }();
    return functions;
}

// Runs the parser over the text; false when it could not run.
bool parse(const Source &source, const MappedText &script, int32_t goal, size_t fallbackOffset, Result &result)
{
    const ZntJsFunctions *js = parser();
    // False sends the caller to JsChecker. Both "no error" and "one error reported" return true,
    // so a script is never reported on by the parser and the scanner together.
    if (!js)
        return false;
    ZntJsProblem problem{};
    const int32_t status = js->check(script.code.data(), script.code.size(), goal, &problem);
    if (status < 0)
        return false;
    if (status == 0)
        return true;
    // Line and column in the script text to an offset in it.
    size_t at = 0;
    for (int32_t line = 1; line < problem.line && at < script.code.size(); ++at)
        if (script.code[at] == u'\n')
            ++line;
    // The column counts code points: a surrogate pair is one.
    for (int32_t column = 0; column < problem.column && at < script.code.size(); ++column) {
        const bool pair = at + 1 < script.code.size() && script.code[at] >= 0xD800 && script.code[at] <= 0xDBFF &&
                          script.code[at + 1] >= 0xDC00 && script.code[at + 1] <= 0xDFFF;
        at += pair ? 2 : 1;
    }
    // An error at the very end of the script has no character of its own: it is placed one past
    // the last mapped character, or at fallbackOffset when the script text is empty.
    const size_t offset = at < script.origin.size() ? script.origin[at]
                          : script.origin.empty()   ? fallbackOffset
                                                    : script.origin.back() + 1;
    const int32_t line = source.lineOf(offset);
    const int32_t character = source.characterOf(offset);
    // character counts from 1, tokenLengthAt takes an index from 0. At least one character is
    // marked, even where no token is found.
    const int32_t length = std::max(1, tokenLengthAt(source.line(line), size_t(character - 1)));
    result.add(1, line, character, length, std::u16string(problem.message));
    return true;
}

// A bracket still waiting for its closer. For "${" c holds "{", so that a plain "}" pairs with it,
// and offset points at the "$".
struct Opener {
    char16_t c;
    size_t offset;
    bool templateSubstitution; // "${" of a template literal
};

// Everything from 0x80 up counts as part of a word, surrogates included: the scanner only needs to
// know where a word ends, not whether it is a valid name.
bool isIdentifierChar(char16_t c)
{
    return isAsciiAlpha(c) || isAsciiDigit(c) || c == u'_' || c == u'$' || c >= 0x80;
}

// Scans the source range in one pass, with stack_ holding the open brackets and regexAllowed_
// telling what a "/" would mean next. Unlike the parser it goes on after a problem and can report
// several.
class JsChecker {
public:
    JsChecker(const Source &source, size_t begin, size_t end, Result &result)
        : source_(source), s_(source.text()), end_(end), i_(begin), result_(result)
    {
    }

    void run()
    {
        while (i_ < end_) {
            const char16_t c = s_[i_];
            if (isSpace(c)) {
                ++i_;
                continue;
            }
            if (c == u'/' && i_ + 1 < end_ && s_[i_ + 1] == u'/') {
                skipLine();
                continue;
            }
            if (c == u'/' && i_ + 1 < end_ && s_[i_ + 1] == u'*') {
                const size_t close = s_.find(u"*/", i_ + 2);
                if (close == std::u16string::npos || close + 2 > end_) {
                    report(i_, 2, u"The comment is not closed: '*/' is missing.");
                    i_ = end_;
                } else {
                    i_ = close + 2;
                }
                continue;
            }
            if (c == u'<' && s_.compare(i_, 4, u"<!--") == 0) {
                skipLine(); // the HTML comment opener counts as a line comment in scripts
                continue;
            }
            if (c == u'"' || c == u'\'') {
                skipString();
                regexAllowed_ = false;
                continue;
            }
            if (c == u'`') {
                ++i_;
                scanTemplate(i_ - 1);
                continue;
            }
            if (c == u'/') {
                // In "a / b" the word a has cleared the flag, so the "/" is a division and an
                // operand follows; in "x = /b/" the "=" has set it.
                if (regexAllowed_)
                    skipRegex();
                else {
                    ++i_;
                    regexAllowed_ = true;
                }
                continue;
            }
            if (c == u'(' || c == u'[' || c == u'{') {
                stack_.push_back(Opener{c, i_, false});
                ++i_;
                regexAllowed_ = true;
                continue;
            }
            if (c == u')' || c == u']' || c == u'}') {
                close(c);
                continue;
            }
            if (isIdentifierChar(c)) {
                const size_t start = i_;
                while (i_ < end_ && isIdentifierChar(s_[i_]))
                    ++i_;
                const std::u16string_view word = std::u16string_view(s_).substr(start, i_ - start);
                // A number or a name is a value, so "total / 2" divides, while "return /x/" starts
                // a regular expression.
                regexAllowed_ = isAsciiDigit(word[0]) ? false : isKeywordBeforeExpression(word);
                continue;
            }
            // Operators and other punctuation: an expression may follow.
            regexAllowed_ = c != u'.';
            ++i_;
        }
        // What is left on the stack never met its closer; the outermost opener is reported first.
        for (const Opener &o : stack_)
            report(o.offset, o.templateSubstitution ? 2 : 1,
                   o.templateSubstitution ? std::u16string(u"The template substitution '${' opened here is not closed.")
                                          : notClosed(o.c));
    }

private:
    static bool isKeywordBeforeExpression(std::u16string_view w)
    {
        for (std::u16string_view k : {u"return", u"typeof", u"instanceof", u"in", u"of", u"new", u"delete",
                                      u"void", u"throw", u"case", u"do", u"else", u"yield", u"await"})
            if (w == k)
                return true;
        return false;
    }

    static std::u16string notClosed(char16_t c)
    {
        const char16_t opener[2] = {c, 0};
        return concat({u"The '", opener, u"' opened here is not closed."});
    }

    static char16_t partner(char16_t closer)
    {
        // Anything but ")" and "]" is taken for "}", so only closers may be passed in.
        return closer == u')' ? u'(' : closer == u']' ? u'[' : u'{';
    }

    void close(char16_t c)
    {
        const char16_t open = partner(c);
        if (stack_.empty()) {
            const char16_t closer[2] = {c, 0};
            report(i_, 1, concat({u"Unexpected '", closer, u"': nothing is open here."}));
            ++i_;
            regexAllowed_ = c == u'}';
            return;
        }
        if (stack_.back().c != open) {
            // Find the opener this closer belongs to; everything above it is
            // left unclosed. Without one the closer is a stray.
            size_t k = stack_.size();
            // With "(" and "[" open, a ")" takes k from 2 to 1: the "[" at index 1 is reported and
            // dropped, and the "(" is then closed as usual.
            while (k > 0 && stack_[k - 1].c != open)
                --k;
            if (k == 0) {
                const Opener &top = stack_.back();
                const char16_t closer[2] = {c, 0};
                const char16_t opener[2] = {top.c, 0};
                report(i_, 1,
                       concat({u"'", closer, u"' does not match the '", top.templateSubstitution ? u"${" : opener,
                               u"' opened on line ", number(source_.lineOf(top.offset)), u"."}));
                // The stack stays as it was, so in "( ] )" only the "]" is reported and the ")"
                // still finds its "(".
                ++i_;
                return;
            }
            for (size_t j = k; j < stack_.size(); ++j)
                report(stack_[j].offset, 1, notClosed(stack_[j].c));
            stack_.resize(k);
        }
        // Both values are read before pop_back() removes the entry.
        const bool resumeTemplate = stack_.back().templateSubstitution;
        const size_t templateStart = stack_.back().offset;
        stack_.pop_back();
        ++i_;
        // After ")" or "]" a value has ended and a "/" divides; a "}" is taken for the end of a
        // block, after which a regular expression may start.
        regexAllowed_ = c == u'}';
        // This "}" ended a "${", so what follows is template text again, not code.
        if (resumeTemplate)
            scanTemplate(templateStart);
    }

    void skipLine()
    {
        while (i_ < end_ && s_[i_] != u'\n')
            ++i_;
    }

    void skipString()
    {
        const size_t start = i_;
        const char16_t quote = s_[i_++];
        while (i_ < end_) {
            const char16_t c = s_[i_];
            if (c == u'\\') {
                // Skipping two characters passes over an escaped quote, and also over an escaped
                // line break, which continues the string on the next line. It can carry i_ past
                // end_, hence the clamp below.
                i_ += 2;
                continue;
            }
            if (c == quote) {
                ++i_;
                return;
            }
            // i_ stays on the line break, so scanning resumes with the next line and one missing
            // quote does not swallow the rest of the script.
            if (c == u'\n')
                break;
            ++i_;
        }
        report(start, 1, u"The string is not closed before the end of the line.");
        i_ = std::min(i_, end_);
    }

    // Scans template text from i_ up to the closing "`" or a "${".
    void scanTemplate(size_t start)
    {
        while (i_ < end_) {
            const char16_t c = s_[i_];
            if (c == u'\\') {
                i_ += 2;
                continue;
            }
            if (c == u'`') {
                ++i_;
                regexAllowed_ = false;
                return;
            }
            if (c == u'$' && i_ + 1 < end_ && s_[i_ + 1] == u'{') {
                // The code inside "${" is left to run(); close() comes back here at the matching
                // "}". Since the stack keeps the nesting, templates within substitutions work too.
                stack_.push_back(Opener{u'{', i_, true});
                i_ += 2;
                regexAllowed_ = true;
                return;
            }
            ++i_;
        }
        report(start, 1, u"The template literal is not closed: '`' is missing.");
        i_ = end_;
    }

    void skipRegex()
    {
        const size_t start = i_++;
        // Inside "[...]" a "/" is an ordinary character: "/[/]/" ends at its third slash.
        bool inClass = false;
        while (i_ < end_) {
            const char16_t c = s_[i_];
            if (c == u'\\') {
                i_ += 2;
                continue;
            }
            if (c == u'\n')
                break;
            if (c == u'[')
                inClass = true;
            else if (c == u']')
                inClass = false;
            else if (c == u'/' && !inClass) {
                ++i_;
                while (i_ < end_ && isIdentifierChar(s_[i_]))
                    ++i_; // flags
                regexAllowed_ = false;
                return;
            }
            ++i_;
        }
        report(start, 1, u"The regular expression is not closed before the end of the line.");
        i_ = std::min(i_, end_);
        regexAllowed_ = false;
    }

    void report(size_t offset, int32_t length, std::u16string text)
    {
        // The scanner reads the document itself, so its offsets need no mapping as the parser's
        // do.
        result_.add(1, source_.lineOf(offset), source_.characterOf(offset), length, std::move(text));
    }

    const Source &source_;
    const std::u16string &s_;
    size_t end_;
    size_t i_;
    Result &result_;
    std::vector<Opener> stack_;
    // True at the start, as a script may begin with a regular expression.
    bool regexAllowed_ = true;
};

} // namespace

void checkJavaScript(const Source &source, size_t begin, size_t end, Result &result, ZntJsGoal goal)
{
    // An end beyond the text is cut to its length; an empty range has nothing to check and gives
    // no message.
    end = std::min(end, source.text().size());
    if (begin >= end)
        return;
    if (!parse(source, plainText(source.text(), begin, end), goal, begin, result))
        JsChecker(source, begin, end, result).run();
}

void checkJavaScriptHandler(const Source &source, size_t begin, size_t end, Result &result)
{
    end = std::min(end, source.text().size());
    if (begin >= end)
        return;
    if (!parse(source, attributeText(source.text(), begin, end), ZNT_JS_HANDLER, begin, result))
        JsChecker(source, begin, end, result).run();
}

} // namespace zntengine
