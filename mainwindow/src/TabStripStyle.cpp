#include "TabStripStyle.h"

#include "mainwindow/tabinfoclass.h"

#include "documents/fileinfoclass.h"

#include <QPainter>
#include <QStyleOptionTab>
#include <QTabBar>

void TabStripStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                const QWidget *widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    if (element != CE_TabBarTabShape)
        return;
    const auto *strip = qobject_cast<const QTabBar *>(widget);
    if (!strip)
        return;
    for (int i = 0; i < strip->count(); ++i) {
        if (strip->tabRect(i) != option->rect)
            continue;
        const fileinfoclass *document = getFileInfoOfTab(strip, i);
        if (!document)
            return;
        const uint32_t bgr = document->getTabColor();
        if (bgr == fileinfoclass::kButtonFace)
            return;
        QColor colour(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
        colour.setAlpha(150);
        painter->fillRect(option->rect.adjusted(2, 2, -2, 0), colour);
        return;
    }
}
