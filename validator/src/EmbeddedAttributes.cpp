// The CSS and JavaScript that sit in attributes of a page: the declarations
// of "style" attributes and the code of event attributes ("onclick").
#include "Checks.h"

#include "TagScanner.h"

namespace zntengine {

void checkEmbeddedAttributes(const Source &source, const HtmlCheckOptions &options, Result &result)
{
    if (!options.checkStyleSheets && !options.checkScripts)
        return;
    const std::u16string &text = source.text();
    const std::u16string_view view(text);
    TagScanner scanner(text);
    MarkupToken t;
    while (scanner.next(t)) {
        if (t.kind != TokenKind::StartTag)
            continue;
        for (const MarkupAttribute &a : t.attributes) {
            if (!a.hasValue || a.valueEnd <= a.valueBegin)
                continue;
            const std::u16string_view name = view.substr(a.nameBegin, a.nameEnd - a.nameBegin);
            const std::u16string_view value = view.substr(a.valueBegin, a.valueEnd - a.valueBegin);
            if (value.find(u"<?") != std::u16string_view::npos)
                continue; // PHP writes part of it: only the page it makes can be checked
            if (options.checkStyleSheets && equalsIgnoreCase(name, "style")) {
                checkCssDeclarations(source, a.valueBegin, a.valueEnd, result);
                continue;
            }
            bool handler = options.checkScripts && name.size() > 2 && startsWithIgnoreCase(name, "on");
            for (size_t k = 2; handler && k < name.size(); ++k)
                handler = isAsciiAlpha(name[k]);
            if (handler)
                checkJavaScriptHandler(source, a.valueBegin, a.valueEnd, result);
        }
    }
}

} // namespace zntengine
