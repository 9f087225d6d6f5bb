// Style sheets in the body: their rules belong inside @scope, which keeps
// them to the part of the page the <style> stands in.
#include "HtmlConformance.h"
#include "Text.h"

#include <vector>

namespace zntengine {

void checkStyleInBody(std::u16string_view text, size_t begin, size_t end, ConformanceReport &report)
{
    // The blocks open at each point: true for an @scope block (everything in
    // it is fine), false for any other.
    std::vector<bool> blocks;
    bool inScope = false;
    size_t preludeBegin = std::u16string_view::npos; // of the rule or at-rule being read
    for (size_t p = begin; p < end; ++p) {
        const char16_t c = text[p];
        if (c == u'/' && p + 1 < end && text[p + 1] == u'*') {
            const size_t close = text.substr(0, end).find(u"*/", p + 2);
            p = close == std::u16string_view::npos ? end : close + 1;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            for (++p; p < end && text[p] != c && text[p] != u'\n'; ++p)
                if (text[p] == u'\\')
                    ++p;
            continue;
        }
        if (isSpace(c))
            continue;
        if (c == u'{') {
            const bool scope = preludeBegin != std::u16string_view::npos &&
                               startsWithIgnoreCase(text.substr(preludeBegin, p - preludeBegin), "@scope");
            if (!inScope && preludeBegin != std::u16string_view::npos && text[preludeBegin] != u'@') {
                size_t last = p;
                while (last > preludeBegin && isSpace(text[last - 1]))
                    --last;
                report.add(1, preludeBegin, last - preludeBegin,
                           u"Style rule \"" + std::u16string(text.substr(preludeBegin, last - preludeBegin)) +
                               u"\" in a <style> in the body is not inside an @scope rule: put the rules of a "
                               u"style sheet in the body inside \"@scope { ... }\", or the style sheet in the head.");
                blocks.push_back(false);
                // The declarations of a rule hold no rules: skip to its end.
                int depth = 1;
                for (++p; p < end && depth > 0; ++p)
                    depth += text[p] == u'{' ? 1 : text[p] == u'}' ? -1 : 0;
                --p;
                blocks.pop_back();
            } else {
                blocks.push_back(scope);
                inScope = inScope || scope;
            }
            preludeBegin = std::u16string_view::npos;
            continue;
        }
        if (c == u'}') {
            if (!blocks.empty()) {
                blocks.pop_back();
                inScope = false;
                for (bool b : blocks)
                    inScope = inScope || b;
            }
            preludeBegin = std::u16string_view::npos;
            continue;
        }
        if (c == u';') {
            preludeBegin = std::u16string_view::npos; // an at-rule without a block (@import ...)
            continue;
        }
        if (preludeBegin == std::u16string_view::npos)
            preludeBegin = p;
    }
}

} // namespace zntengine
