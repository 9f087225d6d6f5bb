// The tokens of one parsed line, handed to the editor.
#pragma once

#include "schemes/TLMDEditAttributes.h"

#include <vector>

namespace vandrel::schemes {

struct TTokenLineItem {
    int Token = -1;                 // token id
    TLMDEditAttributes RuntimeAttributes;
    bool OwnsCustomAttrs = false;
    int Start = 0;                  // document index
    int Count = 0;
};

class TTokenLine {
public:
    int Line = -1;

    int TokenCount() const { return static_cast<int>(items_.size()); }
    const TTokenLineItem &item(int i) const { return items_[i]; }
    const std::vector<TTokenLineItem> &items() const { return items_; }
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
    void AddMerged(int token, const TLMDEditAttributes &base, const TLMDEditAttributes &overlay, int start, int count);
    // The same for a token drawn with the given attributes.
    void AddPlain(int token, const TLMDEditAttributes &attributes, int start, int count);
    void Clear() { items_.clear(); Line = -1; }

private:
    void addPlain(int token, uint32_t background, uint32_t text, uint8_t font, uint8_t set, int start, int count);
    std::vector<TTokenLineItem> items_;
};

} // namespace vandrel::schemes
