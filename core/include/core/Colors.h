// Colours are kept as the settings store them, 0x00BBGGRR; this is the one
// place that turns them into QColor and back.
#pragma once

#include <QColor>

#include <cstdint>

namespace vandrel {

inline QColor colorFromBgr(uint32_t bgr)
{
    return QColor(int(bgr & 0xff), int((bgr >> 8) & 0xff), int((bgr >> 16) & 0xff));
}

inline uint32_t bgrFromColor(const QColor &color)
{
    return uint32_t(color.red()) | (uint32_t(color.green()) << 8) | (uint32_t(color.blue()) << 16);
}

} // namespace vandrel
