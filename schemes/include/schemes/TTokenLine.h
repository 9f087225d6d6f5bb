// The tokens of one parsed line, handed to the editor.
#pragma once

#include "schemes/TLMDEditAttributes.h"

#include <cstddef>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

namespace vandrel::schemes {

struct TTokenLineItem {
    int Token = -1; // token id
    int Start = 0;  // document index
    int Count = 0;
    // How the token is drawn (see TLMDEditAttributes); a custom table, rare,
    // is kept by the line (TTokenLine::RuntimeAttributes gives all of it).
    uint32_t BackgroundColor = 0;
    uint32_t TextColor = 0;
    uint8_t FontStyle = 0;
    uint8_t AttributesSet = 0;
    uint16_t Custom = 0; // 1 + the index of the line's custom table, 0: none
};
// Lines hold many of these: a line's worth stays in the first-level cache.
static_assert(sizeof(TTokenLineItem) <= 24);
// The style and the custom table follow one another: AddColours compares
// them at once.
static_assert(offsetof(TTokenLineItem, AttributesSet) == offsetof(TTokenLineItem, FontStyle) + 1
              && offsetof(TTokenLineItem, Custom) == offsetof(TTokenLineItem, FontStyle) + 2
              && sizeof(TTokenLineItem::Custom) == 2);

class TTokenLine {
public:
    int LineStart = -1; // document index of the line's start when it was parsed

    TTokenLine() = default;
    TTokenLine(const TTokenLine &) = default;
    TTokenLine &operator=(const TTokenLine &) = default;
    // A line moved from is left without tokens and without room, as its
    // items went with the move.
    TTokenLine(TTokenLine &&other) noexcept
        : LineStart(other.LineStart), items_(std::move(other.items_)),
          count_(std::exchange(other.count_, 0)), room_(std::exchange(other.room_, 0)),
          custom_(std::move(other.custom_))
    {
    }
    TTokenLine &operator=(TTokenLine &&other) noexcept
    {
        LineStart = other.LineStart;
        items_ = std::move(other.items_);
        count_ = std::exchange(other.count_, 0);
        room_ = std::exchange(other.room_, 0);
        custom_ = std::move(other.custom_);
        other.items_.clear();
        return *this;
    }

    int TokenCount() const { return static_cast<int>(count_); }
    const TTokenLineItem &item(int i) const { return items_[static_cast<size_t>(i)]; }
    std::span<const TTokenLineItem> items() const { return {items_.data(), count_}; }
    // Index of the token holding the column (counted from the start of the
    // first token); raises ELMDEditParserError on a line without tokens.
    int GetTokenIdx(int column) const;
    // Copies up to count tokens from index start; raises on a bad start.
    int GetTokens(int start, int count, std::vector<TTokenLineItem> &out) const;
    // All the attributes an item of this line is drawn with.
    TLMDEditAttributes RuntimeAttributes(const TTokenLineItem &item) const
    {
        TLMDEditAttributes a;
        // an item of another line, or of this one before it was cleared,
        // may name a table this line does not have
        if (item.Custom && item.Custom <= custom_.size())
            a.CustomAttributes = custom_[item.Custom - 1u];
        a.BackgroundColor = item.BackgroundColor;
        a.TextColor = item.TextColor;
        a.FontStyle = item.FontStyle;
        a.AttributesSet = item.AttributesSet;
        return a;
    }

    // Appends a token; a token equal in kind and attributes to the last one
    // only lengthens it.
    void AddItem(int token, const TLMDEditAttributes &attributes, int start, int count);
    // The same for a token whose attributes are the base's with the
    // overlay's on top (see mergeAttributes), built in place.
    // Called for every token of every line, so the common case (no custom
    // tables) is worked out here, in a few words.
    void AddMerged(int token, const TLMDEditAttributes &base, const TLMDEditAttributes &overlay, int start, int count)
    {
        if (base.CustomAttributes || overlay.CustomAttributes) {
            AddItem(token, mergeAttributes(base, overlay), start, count);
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
            AddItem(token, attributes, start, count);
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
            // the style and no custom table compared at once
            const unsigned char style[4] = {font, set, 0, 0};
            if (last.Token == token && last.Start + last.Count == start
                && std::memcmp(&last.FontStyle, style, sizeof style) == 0 && last.BackgroundColor == background
                && last.TextColor == text) {
                last.Count += count;
                return;
            }
        }
        // the room runs out a few times a line at most: growing it is kept
        // out of the way, so that adding an item saves no registers
        if (count_ == room_) [[unlikely]] {
            addGrown({token, start, count, background, text, font, set, 0});
            return;
        }
        TTokenLineItem &item = items_[count_++];
        item.Token = token;
        item.Start = start;
        item.Count = count;
        item.BackgroundColor = background;
        item.TextColor = text;
        item.FontStyle = font;
        item.AttributesSet = set;
        item.Custom = 0;
    }
    // Moves the tokens with their line, which starts delta units further on.
    void Shift(int delta)
    {
        LineStart += delta;
        for (size_t i = 0; i < count_; ++i)
            items_[i].Start += delta;
    }
    // The items' room is kept and written over by the next tokens: clearing
    // a line walks none of them.
    void Clear()
    {
        custom_.clear();
        count_ = 0;
    }

private:
    // Room for one more item: a kept one, or a new one.
    TTokenLineItem &next()
    {
        if (count_ == room_)
            grow();
        return items_[count_++];
    }
    void grow();
    // AddColours' new item when the room has run out.
    [[gnu::noinline]] void addGrown(const TTokenLineItem &item);
    std::vector<TTokenLineItem> items_; // the first count_ are the line's
    size_t count_ = 0;
    size_t room_ = 0; // items_.size(), kept at hand
    static constexpr size_t kMostCustom = 0xFFFF;
    // The custom tables of the line's items, by their Custom - 1.
    std::vector<std::shared_ptr<const CustomAttributeTable>> custom_;
};

} // namespace vandrel::schemes
