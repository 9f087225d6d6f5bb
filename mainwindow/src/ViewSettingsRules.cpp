/*
 * Looks up the special-symbol glyphs for an editor font, turns their text notation into characters
 * and gives the line-number padding, all without state.
 */
#include "mainwindow/ViewSettingsRules.h"

#include <QString>

namespace vandrel::mainwindow {

namespace {

// A row may name fewer than three fonts; the slots left over are empty.
struct GlyphRow {
    std::u16string_view fonts[3];
    SpecialSymbolGlyphs glyphs;
};

constexpr GlyphRow kGlyphRows[] = {
    {{u"Courier New", u"Lucida Console"}, {u"#9472", u"#9658", u"#8729"}},
    {{u"Consolas", u"Segoe UI", u"Verdana"}, {u"#8213", u"#$BB", u"#8729"}},
    {{u"Courier"}, {u"#$BB", u"#$BB", u"#$B7"}},
};
constexpr SpecialSymbolGlyphs kOtherFonts{u"#$BB", u"#$BB", u"#8729"};

// Compares whole names, ignoring case. The test on a keeps an empty font name from matching an
// unused slot.
bool sameName(std::u16string_view a, std::u16string_view b)
{
    return !a.empty() && QString::fromUtf16(a.data(), qsizetype(a.size()))
                                 .compare(QString::fromUtf16(b.data(), qsizetype(b.size())), Qt::CaseInsensitive) == 0;
}

} // namespace

SpecialSymbolGlyphs specialSymbolGlyphs(std::u16string_view fontName)
{
    for (const GlyphRow &row : kGlyphRows)
        for (std::u16string_view font : row.fonts)
            if (sameName(font, fontName))
                return row.glyphs;
    return kOtherFonts;
}

// Reads "#9472" as decimal 9472 and "#$BB" as hexadecimal 187. Malformed input gives 0.
char16_t glyphCharacter(std::u16string_view notation)
{
    if (notation.size() < 2 || notation[0] != u'#')
        return 0;
    const bool hex = notation[1] == u'$';
    const std::u16string_view digits = notation.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > 5)
        return 0;
    bool ok = false;
    // Five digits can still exceed one UTF-16 unit, so "#65536" is refused here.
    const uint value = QString::fromUtf16(digits.data(), qsizetype(digits.size())).toUInt(&ok, hex ? 16 : 10);
    return ok && value > 0 && value <= 0xFFFF ? char16_t(value) : 0;
}

LineNumberPadding lineNumberPadding(bool foldBarShown)
{
    return {4, foldBarShown ? 0 : 7};
}

} // namespace vandrel::mainwindow
