/*
 * Tints a document's tab by laying a half-transparent colour over the shape the base style has
 * drawn. Qt draws the tab's label as a separate element after the shape, so the text comes out on
 * top of the tint.
 */
#include "TabStripStyle.h"

#include "mainwindow/DocumentTabStrip.h"
#include "mainwindow/tabinfoclass.h"

#include "documents/fileinfoclass.h"

#include <QPainter>
#include <QStyleOptionTab>

void TabStripStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                const QWidget *widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    if (element != CE_TabBarTabShape)
        return;
    const auto *strip = qobject_cast<const DocumentTabStrip *>(widget);
    const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(option);
    if (!strip || !tab)
        return;
    const fileinfoclass *document = getFileInfoOfTab(strip, tab->tabIndex);
    if (!document)
        return;
    const uint32_t bgr = document->getTabColor();
    // The button face colour stands for no tint, so the tab keeps its normal look.
    if (bgr == fileinfoclass::kButtonFace)
        return;
    // The lowest byte is red and the third is blue: 0x0000FF paints red, 0xFF0000 blue.
    QColor colour(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
    colour.setAlpha(150);
    painter->fillRect(option->rect.adjusted(2, 2, -2, 0), colour);
}
