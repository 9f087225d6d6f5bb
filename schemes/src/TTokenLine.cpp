#include "schemes/TTokenLine.h"

#include "schemes/ParserErrors.h"

namespace vandrel::schemes {

void TTokenLine::AddItem(int token, const TLMDEditAttributes &attributes, int start, int count)
{
    if (!attributes.CustomAttributes) {
        AddColours(token, attributes.BackgroundColor, attributes.TextColor, attributes.FontStyle,
                   attributes.AttributesSet, start, count);
        return;
    }
    if (count_ > 0) {
        TTokenLineItem &last = items_[count_ - 1];
        // Equal kinds merge only when they are drawn alike too.
        if (last.Token == token && last.Start + last.Count == start && RuntimeAttributes(last) == attributes) {
            last.Count += count;
            return;
        }
    }
    // Each table is kept once (merged tables are fresh copies: they are
    // compared by their entries). A line holds the few tables its schemes
    // give; past the most an item can name, further ones are not kept.
    size_t found = 0;
    while (found < custom_.size() && custom_[found] != attributes.CustomAttributes
           && *custom_[found] != *attributes.CustomAttributes)
        ++found;
    if (found == custom_.size() && custom_.size() < kMostCustom)
        custom_.push_back(attributes.CustomAttributes);
    TTokenLineItem &item = next();
    item.Token = token;
    item.Start = start;
    item.Count = count;
    item.BackgroundColor = attributes.BackgroundColor;
    item.TextColor = attributes.TextColor;
    item.FontStyle = attributes.FontStyle;
    item.AttributesSet = attributes.AttributesSet;
    item.Custom = found < custom_.size() ? static_cast<uint16_t>(found + 1) : 0;
}

void TTokenLine::grow()
{
    items_.emplace_back();
    items_.resize(items_.capacity());
    room_ = items_.size();
}

void TTokenLine::addGrown(const TTokenLineItem &item)
{
    grow();
    items_[count_++] = item;
}

int TTokenLine::GetTokenIdx(int column) const
{
    if (count_ == 0)
        throw ELMDEditParserError(QStringLiteral("This line does not have any tokens"));
    const int base = items_.front().Start;
    int found = 0;
    for (int i = 0; i < static_cast<int>(count_); ++i)
        if (items_[static_cast<size_t>(i)].Start - base <= column)
            found = i;
    return found;
}

int TTokenLine::GetTokens(int start, int count, std::vector<TTokenLineItem> &out) const
{
    const int n = static_cast<int>(count_);
    if (start < 0 || start >= n)
        throw ELMDEditParserError(
            QStringLiteral("Bad index for token: %1. Valid range: [%2, %3]").arg(start).arg(0).arg(n - 1));
    int copied = 0;
    for (int i = start; i < n && copied < count; ++i, ++copied)
        out.push_back(items_[static_cast<size_t>(i)]);
    return copied;
}

} // namespace vandrel::schemes
