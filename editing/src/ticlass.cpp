/*
 * Builds the texts shown for inserter items from their stored strings and turns backslash escapes
 * into the characters they name. The item's hint starts from the ampersand-doubled hint, and both
 * item functions return new strings without changing the item.
 */
#include "editing/ticlass.h"

bool ticlass::hasPerLineTexts() const
{
    return extra && (!extra->prependEachLine.isEmpty() || !extra->appendEachLine.isEmpty());
}

std::u16string ticlass::displayHint() const
{
    std::u16string out;
    for (char16_t c : hintText()) {
        out.push_back(c);
        // The hint R&D comes out as R&&D.
        if (c == u'&')
            out.push_back(u'&');
    }
    return out;
}

std::u16string inserterItemCaption(const ticlass &item)
{
    std::u16string out;
    if (!item.shiftPrepend().empty())
        out = u"\u2022 ";
    out.append(item.captionText());
    return out;
}

std::u16string inserterItemHint(const ticlass &item)
{
    std::u16string out = item.displayHint();
    if (!item.shiftPrepend().empty()) {
        // The space separates the note from a hint, so without one the text starts at the
        // parenthesis.
        if (!item.hintText().empty())
            out.push_back(u' ');
        out.append(u"(SHIFT prepends \"");
        out.append(item.shiftPrepend());
        out.append(u"\")");
    }
    return out;
}

std::u16string unescapeText(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        // A backslash at the very end has no partner and is kept.
        if (c != u'\\' || i + 1 == text.size()) {
            out.push_back(c);
            continue;
        }
        switch (text[i + 1]) {
        case u'\\': out.push_back(u'\\'); break;
        case u'b': out.push_back(u'\b'); break;
        case u'r': out.push_back(u'\r'); break;
        case u't': out.push_back(u'\t'); break;
        default:
            // An unknown escape keeps both characters.
            out.push_back(c);
            out.push_back(text[i + 1]);
            break;
        }
        // Skips the partner, so two backslashes and a t give one backslash and a t, not a tab.
        ++i;
    }
    return out;
}
