// One table for the whole process from merged display attributes to a
// Scintilla style number, so that every view shares the same numbers.
#pragma once

#include "schemes/TLMDEditAttributes.h"

#include <QColor>
#include <QFont>
#include <map>
#include <tuple>
#include <vector>

namespace vandrel {

class SchemeLexer;

class StyleTable {
public:
    static StyleTable &instance();

    // Style 0 is "nothing set": the view's default font and colours.
    int lookup(const schemes::TLMDEditAttributes &attributes);
    int count() const { return static_cast<int>(styles_.size()); }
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
    using Key = std::tuple<bool, uint32_t, bool, uint32_t, int>;
    std::map<Key, int> numbers_;
    std::map<int, Style> styles_;
    std::vector<SchemeLexer *> lexers_;
    int next_ = 1;
    bool warned_ = false;
};

} // namespace vandrel
