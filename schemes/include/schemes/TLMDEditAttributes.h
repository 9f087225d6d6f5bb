// Display attributes of a token: colours 0x00BBGGRR, font style bits and
// which of them are set. Unset parts come from the surrounding scheme.
#pragma once

#include <QMap>
#include <QString>
#include <cstdint>
#include <memory>

namespace vandrel::schemes {

using CustomAttributeTable = QMap<QString, QString>;

struct TLMDEditAttributes {
    // AttributesSet bits
    static constexpr uint8_t SetBackground = 1;
    static constexpr uint8_t SetText = 2;
    static constexpr uint8_t SetFontStyle = 4;
    static constexpr uint8_t SetCustom = 8;
    // FontStyle bits
    static constexpr uint8_t Bold = 1;
    static constexpr uint8_t Italic = 2;
    static constexpr uint8_t Underline = 4;
    static constexpr uint8_t Strikeout = 8;
    // Special colour values
    static constexpr uint32_t ColorNone = 0x1FFFFFFF;
    static constexpr uint32_t ColorDefault = 0x20000000;
    static constexpr uint32_t SystemColorBase = 0xFF000000;

    std::shared_ptr<const CustomAttributeTable> CustomAttributes;
    uint32_t BackgroundColor = 0;
    uint32_t TextColor = 0;
    uint8_t FontStyle = 0;
    uint8_t AttributesSet = 0;

    bool operator==(const TLMDEditAttributes &o) const
    {
        if (AttributesSet != o.AttributesSet || FontStyle != o.FontStyle || BackgroundColor != o.BackgroundColor
            || TextColor != o.TextColor)
            return false;
        if (CustomAttributes == o.CustomAttributes)
            return true;
        if (!CustomAttributes || !o.CustomAttributes)
            return false;
        return *CustomAttributes == *o.CustomAttributes;
    }
    bool operator!=(const TLMDEditAttributes &o) const { return !(*this == o); }
};

// The overlay's background and text colour replace the base's where set, its
// font style is or-ed in, custom tables merge with the overlay winning.
// ownsResult tells whether the result's table is a fresh copy.
TLMDEditAttributes mergeAttributes(const TLMDEditAttributes &base, const TLMDEditAttributes &overlay,
                                   bool *ownsResult = nullptr);

} // namespace vandrel::schemes
