// Paints each tab of a strip in its document's tab colour (the results of
// its last validation, when the option colours tabs by result).
#pragma once

#include <QProxyStyle>

class TabStripStyle final : public QProxyStyle {
public:
    TabStripStyle() = default;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override;
};
