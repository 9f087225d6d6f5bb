/*
 * Turns the colours and font style of a token's attributes into style numbers shared by the
 * registered lexers. lookup answers from a cache keyed by the raw attributes; otherwise convert
 * resolves the colours, searches for an equal look and has allocate hand out a new number.
 * allocate and twin draw on the same counter, next_, which may not pass 255, Scintilla's last
 * style number. Style 0 stands for a look that sets nothing.
 */
#include "platform/StyleTable.h"

#include "platform/SchemeLexer.h"

#include <QGuiApplication>
#include <QPalette>
#include <algorithm>
#include <cstdio>

namespace vandrel {

using schemes::TLMDEditAttributes;

StyleTable &StyleTable::instance()
{
    static StyleTable table;
    return table;
}

// Returns false with out untouched when the value gives no colour of its own; convert then leaves
// that part of the look unset.
bool StyleTable::toColor(uint32_t value, bool background, QColor &out)
{
    if (value == TLMDEditAttributes::ColorNone || value == TLMDEditAttributes::ColorDefault)
        return false;
    if ((value & 0xFF000000u) == TLMDEditAttributes::SystemColorBase) {
        const QPalette pal = QGuiApplication::palette();
        switch (value & 0xFFu) {
        case 5: out = pal.color(QPalette::Base); return true;
        case 8: out = pal.color(QPalette::Text); return true;
        case 13: out = pal.color(QPalette::Highlight); return true;
        case 14: out = pal.color(QPalette::HighlightedText); return true;
        case 15: out = pal.color(QPalette::Button); return true;
        case 17: out = pal.color(QPalette::Disabled, QPalette::Text); return true;
        case 18: out = pal.color(QPalette::ButtonText); return true;
        case 23: out = pal.color(QPalette::ToolTipText); return true;
        case 24: out = pal.color(QPalette::ToolTipBase); return true;
        default: return false; // the view's own colours
        }
    }
    (void)background;
    // The lowest byte is red and the third is blue: 0x00FF8000 gives red 0, green 128, blue 255.
    out = QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF), static_cast<int>((value >> 16) & 0xFF));
    return true;
}

int StyleTable::lookup(const TLMDEditAttributes &a)
{
    // The same attributes come back for most tokens: answer them without
    // converting colours again.
    const uint8_t set = a.AttributesSet;
    const RawKey raw{(set & TLMDEditAttributes::SetBackground) ? a.BackgroundColor : 0u,
                     (set & TLMDEditAttributes::SetText) ? a.TextColor : 0u,
                     static_cast<uint32_t>(set & 7u) | ((set & TLMDEditAttributes::SetFontStyle) ? a.FontStyle << 8u : 0u)};
    if (auto it = raw_.find(raw); it != raw_.end())
        return it->second;
    const int number = convert(a);
    // System colours follow the palette and a full table falls back to near
    // styles: those answers are worked out each time.
    const bool system = (raw.background & 0xFF000000u) == TLMDEditAttributes::SystemColorBase
                     || (raw.text & 0xFF000000u) == TLMDEditAttributes::SystemColorBase;
    // The call that hands out 255 raises next_ to 256 and so is not cached; later ones find the
    // number through numbers_.
    if (!system && next_ <= 255)
        raw_.emplace(raw, number);
    return number;
}

int StyleTable::convert(const TLMDEditAttributes &a)
{
    Style s;
    if (a.AttributesSet & TLMDEditAttributes::SetBackground)
        s.hasPaper = toColor(a.BackgroundColor, true, s.paper);
    if (a.AttributesSet & TLMDEditAttributes::SetText)
        s.hasColor = toColor(a.TextColor, false, s.color);
    if (a.AttributesSet & TLMDEditAttributes::SetFontStyle)
        s.fontStyle = a.FontStyle & (TLMDEditAttributes::Bold | TLMDEditAttributes::Italic | TLMDEditAttributes::Underline);
    if (!s.hasPaper && !s.hasColor && !s.fontStyle)
        return 0;
    Key key{s.hasPaper, s.hasPaper ? s.paper.rgb() : 0u, s.hasColor, s.hasColor ? s.color.rgb() : 0u, s.fontStyle};
    auto it = numbers_.find(key);
    if (it != numbers_.end())
        return it->second;
    if (next_ > 255) {
        // full: the closest style without a background
        if (!warned_) {
            warned_ = true;
            std::fputs("vandrel: more than 248 distinct token styles; reusing the closest\n", stderr);
        }
        // A near match has the same text colour, or likewise none; its font style may differ.
        for (const auto &[k, n] : numbers_)
            if (!std::get<0>(k) && std::get<2>(k) == s.hasColor && std::get<3>(k) == std::get<3>(key))
                return n;
        return 0;
    }
    const int number = allocate(s);
    numbers_[key] = number;
    return number;
}

// Callers first check that next_ is at most 255, as nothing here stops the count. After 31 comes
// 40.
int StyleTable::allocate(const Style &look)
{
    int number = next_++;
    if (next_ == 32)
        next_ = 40; // 32-39 are Scintilla's own
    // Stored before the lexers are told, so that style(number) already finds the look while
    // applyStyle runs.
    styles_[number] = look;
    for (SchemeLexer *l : lexers_)
        l->applyStyle(number);
    return number;
}

// Gives a second number with the same look, made on first request and recorded both ways, so
// twin(twin(n)) is n again. With a full table or an unknown number the style itself comes back, so
// a caller cannot count on a different one.
int StyleTable::twin(int style)
{
    if (auto it = twins_.find(style); it != twins_.end())
        return it->second;
    if (next_ > 255 || (style != 0 && !styles_.count(style)))
        return style;
    // style 0 sets nothing: its twin sets nothing either
    const Style look = style == 0 ? Style{} : styles_[style];
    // The twin is not entered in numbers_, so convert does not answer with it.
    const int number = allocate(look);
    twins_[style] = number;
    twins_[number] = style;
    return number;
}

bool StyleTable::isAllocated(int style) const { return style == 0 || styles_.count(style) != 0; }

const StyleTable::Style *StyleTable::style(int number) const
{
    auto it = styles_.find(number);
    return it == styles_.end() ? nullptr : &it->second;
}

// allocate calls through these plain pointers, so a lexer has to be removed before it is
// destroyed.
void StyleTable::addLexer(SchemeLexer *lexer) { lexers_.push_back(lexer); }
void StyleTable::removeLexer(SchemeLexer *lexer) { lexers_.erase(std::remove(lexers_.begin(), lexers_.end(), lexer), lexers_.end()); }

} // namespace vandrel
