// The main window's toolbars as the application style paints them, with the
// Fusion style's lines along a top toolbar filled as rectangles one pixel
// high.
#pragma once

#include <QProxyStyle>

class QToolBar;

class ToolbarStyle final : public QProxyStyle {
public:
    ToolbarStyle() = default;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override;
};

// The toolbar paints itself with the one ToolbarStyle of its window (made
// with the first toolbar); its buttons keep the application style.
void useToolbarStyle(QToolBar *toolbar);
