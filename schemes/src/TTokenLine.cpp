#include "schemes/TTokenLine.h"

#include "schemes/ParserErrors.h"

namespace vandrel::schemes {

void TTokenLine::AddItem(TTokenLineItem item)
{
    if (!items_.empty()) {
        TTokenLineItem &last = items_.back();
        // Equal kinds merge only when they are drawn alike too.
        if (last.Token == item.Token && last.Start + last.Count == item.Start
            && last.RuntimeAttributes == item.RuntimeAttributes) {
            last.Count += item.Count;
            return;
        }
    }
    items_.push_back(std::move(item));
}

void TTokenLine::AddMerged(int token, const TLMDEditAttributes &base, const TLMDEditAttributes &overlay, int start,
                           int count)
{
    if (base.CustomAttributes || overlay.CustomAttributes) {
        TTokenLineItem item;
        item.Token = token;
        item.RuntimeAttributes = mergeAttributes(base, overlay, &item.OwnsCustomAttrs);
        item.Start = start;
        item.Count = count;
        AddItem(std::move(item));
        return;
    }
    // Without custom tables the merge is a few words, worked out without
    // building an item first.
    const uint8_t set = overlay.AttributesSet;
    addPlain(token, (set & TLMDEditAttributes::SetBackground) ? overlay.BackgroundColor : base.BackgroundColor,
             (set & TLMDEditAttributes::SetText) ? overlay.TextColor : base.TextColor,
             (set & TLMDEditAttributes::SetFontStyle) ? (base.FontStyle | overlay.FontStyle) : base.FontStyle,
             base.AttributesSet | set, start, count);
}

void TTokenLine::AddPlain(int token, const TLMDEditAttributes &attributes, int start, int count)
{
    if (attributes.CustomAttributes) {
        TTokenLineItem item;
        item.Token = token;
        item.RuntimeAttributes = attributes;
        item.Start = start;
        item.Count = count;
        AddItem(std::move(item));
        return;
    }
    addPlain(token, attributes.BackgroundColor, attributes.TextColor, attributes.FontStyle, attributes.AttributesSet,
             start, count);
}

void TTokenLine::addPlain(int token, uint32_t background, uint32_t text, uint8_t font, uint8_t set, int start,
                          int count)
{
    if (!items_.empty()) {
        TTokenLineItem &last = items_.back();
        const TLMDEditAttributes &a = last.RuntimeAttributes;
        if (last.Token == token && last.Start + last.Count == start && !a.CustomAttributes && a.AttributesSet == set
            && a.FontStyle == font && a.BackgroundColor == background && a.TextColor == text) {
            last.Count += count;
            return;
        }
    }
    TTokenLineItem &item = items_.emplace_back();
    item.Token = token;
    item.RuntimeAttributes.BackgroundColor = background;
    item.RuntimeAttributes.TextColor = text;
    item.RuntimeAttributes.FontStyle = font;
    item.RuntimeAttributes.AttributesSet = set;
    item.Start = start;
    item.Count = count;
}

int TTokenLine::GetTokenIdx(int column) const
{
    if (items_.empty())
        throw ELMDEditParserError(QStringLiteral("This line does not have any tokens"));
    const int base = items_.front().Start;
    int found = 0;
    for (int i = 0; i < static_cast<int>(items_.size()); ++i)
        if (items_[static_cast<size_t>(i)].Start - base <= column)
            found = i;
    return found;
}

int TTokenLine::GetTokens(int start, int count, std::vector<TTokenLineItem> &out) const
{
    const int n = static_cast<int>(items_.size());
    if (start < 0 || start >= n)
        throw ELMDEditParserError(
            QStringLiteral("Bad index for token: %1. Valid range: [%2, %3]").arg(start).arg(0).arg(n - 1));
    int copied = 0;
    for (int i = start; i < n && copied < count; ++i, ++copied)
        out.push_back(items_[static_cast<size_t>(i)]);
    return copied;
}

} // namespace vandrel::schemes
