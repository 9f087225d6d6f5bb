/*
 * Edits markup by the offsets that TagScanner reports. Each function runs one scanner over the
 * input to its end, or until the answer is known, and builds a ToolOutput from it. The offsets
 * always refer to the input text, never to the growing output, so pieces are copied from the
 * input.
 */
#include "MarkupTools.h"

#include "TagScanner.h"
#include "Text.h"

namespace zntengine {

ToolOutput changeTagCase(std::u16string_view text, bool upper)
{
    ToolOutput out;
    out.text.assign(text);
    TagScanner scanner(text);
    MarkupToken t;
    while (scanner.next(t)) {
        if (t.kind != TokenKind::StartTag && t.kind != TokenKind::EndTag)
            continue;
        // Each character is replaced by exactly one, so an input offset is also the right offset
        // in out.text. A name already in the wanted case leaves changed false.
        for (size_t i = t.nameBegin; i < t.nameEnd; ++i) {
            const char16_t c = upper ? asciiUpper(text[i]) : asciiLower(text[i]);
            if (c != text[i]) {
                out.text[i] = c;
                out.changed = true;
            }
        }
    }
    return out;
}

ToolOutput quoteAttributeValues(std::u16string_view text)
{
    ToolOutput out;
    out.text.reserve(text.size() + text.size() / 16);
    // Input before this offset is already in the output. For <a b=c> the value is at 5 to 6: "<a
    // b=" is copied, then "c" in quotes, copied becomes 6, and the tail ">" follows after the
    // loop. This needs the attributes in document order.
    size_t copied = 0;
    TagScanner scanner(text);
    MarkupToken t;
    while (scanner.next(t)) {
        if (t.kind != TokenKind::StartTag)
            continue;
        for (const MarkupAttribute &a : t.attributes) {
            if (!a.hasValue || a.quote != 0 || a.valueEnd <= a.valueBegin)
                continue;
            const std::u16string_view value = text.substr(a.valueBegin, a.valueEnd - a.valueBegin);
            const char16_t quote = value.find(u'"') == std::u16string_view::npos ? u'"' : u'\'';
            if (quote == u'\'' && value.find(u'\'') != std::u16string_view::npos)
                continue; // holds both kinds of quote: no quoting can keep it as it is
            out.text.append(text.substr(copied, a.valueBegin - copied));
            out.text.push_back(quote);
            out.text.append(value);
            out.text.push_back(quote);
            copied = a.valueEnd;
            ++out.count;
        }
    }
    out.text.append(text.substr(copied));
    out.changed = out.count > 0;
    return out;
}

ToolOutput stripTags(std::u16string_view text)
{
    ToolOutput out;
    out.text.reserve(text.size());
    TagScanner scanner(text);
    MarkupToken t;
    while (scanner.next(t)) {
        switch (t.kind) {
        case TokenKind::StartTag:
        case TokenKind::EndTag:
        case TokenKind::Comment:
        case TokenKind::Declaration:
            out.changed = true;
            break;
        case TokenKind::CData: {
            // The section's text stays, its markers go.
            const size_t contentEnd = t.closed ? t.end - 3 : t.end;
            out.text.append(text.substr(t.begin + 9, contentEnd - (t.begin + 9)));
            out.changed = true;
            break;
        }
        default:
            out.text.append(text.substr(t.begin, t.end - t.begin));
            break;
        }
    }
    return out;
}

ToolOutput wrapInTemplate(std::u16string_view text)
{
    ToolOutput out;
    TagScanner scanner(text);
    MarkupToken t;
    while (scanner.next(t)) {
        // Only a real start tag counts; "<html>" inside a comment is not a StartTag token. The
        // text then goes back with changed still false.
        if (t.kind == TokenKind::StartTag &&
            equalsIgnoreCase(text.substr(t.nameBegin, t.nameEnd - t.nameBegin), "html")) {
            out.text.assign(text); // already a whole page
            return out;
        }
    }
    out.text = u"<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
               u"<title>Page title</title>\n</head>\n<body>\n";
    out.text.append(text);
    if (!text.empty() && text.back() != u'\n')
        out.text.push_back(u'\n');
    out.text += u"</body>\n</html>";
    out.changed = true;
    return out;
}

} // namespace zntengine
