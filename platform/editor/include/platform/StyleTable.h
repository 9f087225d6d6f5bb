// One table for the whole process from merged display attributes to a
// Scintilla style number, so that every view shares the same numbers.
#pragma once

#include "schemes/TLMDEditAttributes.h"

#include <QColor>
#include <QFont>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace vandrel {

class SchemeLexer;

class StyleTable {
public:
    static StyleTable &instance();

    // Style 0 is "nothing set": the view's default font and colours.
    int lookup(const schemes::TLMDEditAttributes &attributes);
    int count() const { return static_cast<int>(styles_.size()); }
    // A second number that looks exactly like `style` (the twin of a twin is
    // the style itself), so that one look can be written in alternating runs;
    // `style` itself when the table is full.
    int twin(int style);
    bool isAllocated(int style) const;

    struct Style {
        bool hasPaper = false;
        QColor paper;
        bool hasColor = false;
        QColor color;
        int fontStyle = 0;
    };
    const Style *style(int number) const;

    void addLexer(SchemeLexer *lexer);
    void removeLexer(SchemeLexer *lexer);

    // 0x00BBGGRR, system colours and None/Default to a colour; false when the
    // view's own default applies.
    static bool toColor(uint32_t value, bool background, QColor &out);

private:
    int convert(const schemes::TLMDEditAttributes &attributes);
    int allocate(const Style &look);
    using Key = std::tuple<bool, uint32_t, bool, uint32_t, int>;
    // attributes as the parser gives them: background, text, set bits and font bits
    struct RawKey {
        uint32_t background, text, bits;
        bool operator==(const RawKey &o) const { return background == o.background && text == o.text && bits == o.bits; }
    };
    struct RawHash {
        size_t operator()(const RawKey &k) const
        {
            uint64_t h = (static_cast<uint64_t>(k.background) << 32 | k.text) * 0x9E3779B97F4A7C15ull;
            return static_cast<size_t>(h ^ (h >> 29) ^ k.bits);
        }
    };
    std::unordered_map<RawKey, int, RawHash> raw_;
    std::map<Key, int> numbers_;
    std::map<int, Style> styles_;
    std::map<int, int> twins_;
    std::vector<SchemeLexer *> lexers_;
    int next_ = 1;
    bool warned_ = false;
};

} // namespace vandrel
