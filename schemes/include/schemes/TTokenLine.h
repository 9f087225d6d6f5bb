// The tokens of one parsed line, handed to the editor.
#pragma once

#include "schemes/TLMDEditAttributes.h"

#include <span>
#include <vector>

namespace vandrel::schemes {

struct TTokenLineItem {
    int Token = -1;                 // token id
    int Start = 0;                  // document index
    int Count = 0;
    bool OwnsCustomAttrs = false;
    TLMDEditAttributes RuntimeAttributes;
};
// Lines hold many of these: kept to three quarters of a cache line.
static_assert(sizeof(TTokenLineItem) <= 48);

class TTokenLine {
public:
    int Line = -1;
    int LineStart = -1; // document index of the line's start when it was parsed

    int TokenCount() const { return static_cast<int>(count_); }
    const TTokenLineItem &item(int i) const { return items_[static_cast<size_t>(i)]; }
    std::span<const TTokenLineItem> items() const { return {items_.data(), count_}; }
    // Index of the token holding the column (counted from the start of the
    // first token); raises ELMDEditParserError on a line without tokens.
    int GetTokenIdx(int column) const;
    // Copies up to count tokens from index start; raises on a bad start.
    int GetTokens(int start, int count, std::vector<TTokenLineItem> &out) const;

    // Appends a token; a token equal in kind and attributes to the last one
    // only lengthens it.
    void AddItem(TTokenLineItem item);
    // The same for a token whose attributes are the base's with the
    // overlay's on top (see mergeAttributes), built in place.
    // Called for every token of every line, so the common case (no custom
    // tables) is worked out here, in a few words.
    void AddMerged(int token, const TLMDEditAttributes &base, const TLMDEditAttributes &overlay, int start, int count)
    {
        if (base.CustomAttributes || overlay.CustomAttributes) {
            bool owns = false;
            const TLMDEditAttributes merged = mergeAttributes(base, overlay, &owns);
            addCustom(token, merged, owns, start, count);
            return;
        }
        const uint8_t set = overlay.AttributesSet;
        AddColours(token, (set & TLMDEditAttributes::SetBackground) ? overlay.BackgroundColor : base.BackgroundColor,
                   (set & TLMDEditAttributes::SetText) ? overlay.TextColor : base.TextColor,
                   (set & TLMDEditAttributes::SetFontStyle) ? (base.FontStyle | overlay.FontStyle) : base.FontStyle,
                   base.AttributesSet | set, start, count);
    }
    // The same for a token drawn with the given attributes.
    void AddPlain(int token, const TLMDEditAttributes &attributes, int start, int count)
    {
        if (attributes.CustomAttributes)
            addCustom(token, attributes, false, start, count);
        else
            AddColours(token, attributes.BackgroundColor, attributes.TextColor, attributes.FontStyle,
                       attributes.AttributesSet, start, count);
    }
    // The same for a token drawn with these colours and style, without a
    // custom table.
    void AddColours(int token, uint32_t background, uint32_t text, uint8_t font, uint8_t set, int start, int count)
    {
        if (count_ > 0) {
            TTokenLineItem &last = items_[count_ - 1];
            const TLMDEditAttributes &a = last.RuntimeAttributes;
            if (last.Token == token && last.Start + last.Count == start && !a.CustomAttributes
                && a.AttributesSet == set && a.FontStyle == font && a.BackgroundColor == background
                && a.TextColor == text) {
                last.Count += count;
                return;
            }
        }
        // The item is written without being read: no kept item holds a
        // table (see Clear), and reading one line's worth of items that
        // have not been touched for a while costs more than writing them.
        TTokenLineItem &item = next();
        item.Token = token;
        item.OwnsCustomAttrs = false;
        item.RuntimeAttributes.BackgroundColor = background;
        item.RuntimeAttributes.TextColor = text;
        item.RuntimeAttributes.FontStyle = font;
        item.RuntimeAttributes.AttributesSet = set;
        item.Start = start;
        item.Count = count;
    }
    // Moves the tokens with their line, which starts delta units further on.
    void Shift(int delta)
    {
        LineStart += delta;
        for (size_t i = 0; i < count_; ++i)
            items_[i].Start += delta;
    }
    // The items' room is kept and written over by the next tokens: clearing
    // a line walks none of them, but where some held a custom table (rare),
    // the tables go.
    void Clear()
    {
        if (custom_) {
            for (TTokenLineItem &item : items_)
                item.RuntimeAttributes.CustomAttributes.reset();
            custom_ = false;
        }
        count_ = 0;
        Line = -1;
    }

private:
    void addCustom(int token, const TLMDEditAttributes &attributes, bool owns, int start, int count);
    // Room for one more item: a kept one, or a new one.
    TTokenLineItem &next()
    {
        if (count_ == items_.size())
            items_.emplace_back();
        return items_[count_++];
    }
    std::vector<TTokenLineItem> items_; // the first count_ are the line's
    size_t count_ = 0;
    bool custom_ = false; // some item has held a custom table since the last Clear
};

} // namespace vandrel::schemes
