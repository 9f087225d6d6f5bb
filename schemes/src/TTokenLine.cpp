#include "schemes/TTokenLine.h"

#include "schemes/ParserErrors.h"

namespace vandrel::schemes {

void TTokenLine::AddItem(TTokenLineItem item)
{
    if (count_ > 0) {
        TTokenLineItem &last = items_[count_ - 1];
        // Equal kinds merge only when they are drawn alike too.
        if (last.Token == item.Token && last.Start + last.Count == item.Start
            && last.RuntimeAttributes == item.RuntimeAttributes) {
            last.Count += item.Count;
            return;
        }
    }
    if (item.RuntimeAttributes.CustomAttributes)
        custom_ = true;
    next() = std::move(item);
}

void TTokenLine::addCustom(int token, const TLMDEditAttributes &attributes, bool owns, int start, int count)
{
    TTokenLineItem item;
    item.Token = token;
    item.RuntimeAttributes = attributes;
    item.OwnsCustomAttrs = owns;
    item.Start = start;
    item.Count = count;
    AddItem(std::move(item));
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
