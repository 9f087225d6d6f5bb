// The style-sheet checker: comments, strings, brackets and blocks must be
// closed; rule sets hold "property: value" declarations; properties not in
// the engine's table are reported.
#include "Checks.h"

#include "Lookups.h"

namespace zntengine {
namespace {

enum class Block { Rules, Declarations };

struct Opened {
    Block block;
    size_t offset;
};

class CssChecker {
public:
    CssChecker(const Source &source, size_t begin, size_t end, Result &result)
        : source_(source), s_(source.text()), begin_(begin), end_(end), result_(result)
    {
    }

    void run()
    {
        std::vector<Opened> stack;
        size_t i = begin_;
        while (i < end_) {
            const Block context = stack.empty() ? Block::Rules : stack.back().block;
            size_t statementStart = 0;
            char16_t stop = 0;
            i = readStatement(i, statementStart, stop);
            const std::u16string_view statement = trimmed(statementStart, i);
            if (stop == u'{') {
                if (context == Block::Rules && statement.empty())
                    report(1, i, 1, u"A rule set has no selector before '{'.");
                stack.push_back(Opened{blockOf(statement, context), i});
                ++i;
            } else if (stop == u';' || stop == u'}') {
                if (context == Block::Declarations)
                    checkDeclaration(statementStart, i);
                else if (!statement.empty() && !(statement[0] == u'@' && stop == u';'))
                    report(1, firstNonSpace(statementStart, i), 1,
                           stop == u';' ? u"A declaration or selector stands outside of any rule set."
                                        : u"A selector has no declaration block.");
                if (stop == u'}') {
                    if (stack.empty())
                        report(1, i, 1, u"Unexpected '}': no block is open here.");
                    else
                        stack.pop_back();
                }
                ++i;
            } else if (!statement.empty() && !isHtmlCommentMarker(statement)) {
                // The text ended inside a statement.
                if (context == Block::Declarations)
                    checkDeclaration(statementStart, i);
                else
                    report(1, firstNonSpace(statementStart, i), 1, u"A selector has no declaration block.");
            }
        }
        for (const Opened &o : stack)
            report(1, o.offset, 1, u"The block opened here is not closed: '}' is missing.");
    }

private:
    static bool isHtmlCommentMarker(std::u16string_view s) { return s == u"<!--" || s == u"-->"; }

    // Reads up to the next ';', '{' or '}' outside strings, comments and
    // brackets; returns its offset (end_ when none) and the stop character.
    size_t readStatement(size_t i, size_t &start, char16_t &stop)
    {
        start = i;
        int parens = 0;
        size_t parenOpen = 0;
        stop = 0;
        while (i < end_) {
            const char16_t c = s_[i];
            if (c == u'/' && i + 1 < end_ && s_[i + 1] == u'*') {
                const size_t close = s_.find(u"*/", i + 2);
                if (close == std::u16string::npos || close + 2 > end_) {
                    report(1, i, 2, u"The comment is not closed: '*/' is missing.");
                    return end_;
                }
                i = close + 2;
                continue;
            }
            if (c == u'"' || c == u'\'') {
                i = skipString(i);
                continue;
            }
            if (c == u'(') {
                if (parens++ == 0)
                    parenOpen = i;
            } else if (c == u')') {
                if (parens == 0)
                    report(1, i, 1, u"Unexpected ')'.");
                else
                    --parens;
            } else if (c == u';' || c == u'{' || c == u'}') {
                if (parens > 0 && c == u';')
                    ; // inside url(...) or similar
                else {
                    if (parens > 0)
                        report(1, parenOpen, 1, u"The '(' opened here is not closed.");
                    stop = c;
                    return i;
                }
            }
            ++i;
        }
        if (parens > 0)
            report(1, parenOpen, 1, u"The '(' opened here is not closed.");
        return end_;
    }

    size_t skipString(size_t i)
    {
        const char16_t quote = s_[i];
        size_t p = i + 1;
        while (p < end_) {
            if (s_[p] == u'\\') {
                p += 2;
                continue;
            }
            if (s_[p] == quote)
                return p + 1;
            if (s_[p] == u'\n') {
                report(1, i, 1, u"The string is not closed before the end of the line.");
                return p;
            }
            ++p;
        }
        report(1, i, 1, u"The string is not closed.");
        return end_;
    }

    Block blockOf(std::u16string_view prelude, Block context) const
    {
        if (prelude.empty() || prelude[0] != u'@')
            return Block::Declarations;
        size_t n = 1;
        while (n < prelude.size() && (isAsciiAlpha(prelude[n]) || prelude[n] == u'-'))
            ++n;
        const std::u16string name = asciiLower(prelude.substr(1, n - 1));
        for (std::u16string_view rules : {u"media", u"supports", u"document", u"-moz-document", u"layer",
                                          u"container", u"scope", u"starting-style"})
            if (name == rules)
                return Block::Rules;
        if (name.ends_with(u"keyframes"))
            return Block::Rules;
        (void)context;
        return Block::Declarations;
    }

    void checkDeclaration(size_t from, size_t to)
    {
        // Comments inside a declaration were skipped by the reader; find the
        // colon outside strings, brackets and comments.
        size_t i = firstNonSpace(from, to);
        if (i >= to)
            return;
        if (s_.compare(i, 4, u"<!--") == 0 || s_.compare(i, 3, u"-->") == 0)
            return;
        size_t nameEnd = i;
        while (nameEnd < to && !isSpace(s_[nameEnd]) && s_[nameEnd] != u':' &&
               !(s_[nameEnd] == u'/' && nameEnd + 1 < to && s_[nameEnd + 1] == u'*'))
            ++nameEnd;
        size_t colon = nameEnd;
        while (colon < to && isSpace(s_[colon]))
            ++colon;
        const std::u16string name = s_.substr(i, nameEnd - i);
        if (colon >= to || s_[colon] != u':') {
            report(1, i, int32_t(nameEnd - i), u"Expected ':' after the property name \"" + name + u"\".");
            return;
        }
        if (firstNonSpace(colon + 1, to) >= to) {
            report(1, i, int32_t(nameEnd - i), u"The property \"" + name + u"\" has no value.");
            return;
        }
        if (!isKnownCssProperty(name))
            report(2, i, int32_t(nameEnd - i), u"Unknown property \"" + name + u"\".");
    }

    size_t firstNonSpace(size_t from, size_t to) const
    {
        while (from < to) {
            if (isSpace(s_[from])) {
                ++from;
            } else if (s_[from] == u'/' && from + 1 < to && s_[from + 1] == u'*') {
                const size_t close = s_.find(u"*/", from + 2);
                from = close == std::u16string::npos ? to : std::min(close + 2, to);
            } else {
                break;
            }
        }
        return from;
    }

    std::u16string_view trimmed(size_t from, size_t to) const
    {
        from = firstNonSpace(from, to);
        while (to > from && isSpace(s_[to - 1]))
            --to;
        return std::u16string_view(s_).substr(from, to - from);
    }

    void report(int32_t type, size_t offset, int32_t length, std::u16string text)
    {
        const int32_t line = source_.lineOf(offset);
        result_.add(type, line, source_.characterOf(offset), length, std::move(text));
    }

    const Source &source_;
    const std::u16string &s_;
    size_t begin_, end_;
    Result &result_;
};

} // namespace

void checkCss(const Source &source, size_t begin, size_t end, Result &result)
{
    CssChecker(source, begin, std::min(end, source.text().size()), result).run();
}

} // namespace zntengine
