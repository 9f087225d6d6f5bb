#include "ToolbarStyle.h"

#include <QLinearGradient>
#include <QMainWindow>
#include <QPainter>
#include <QStyleOptionToolBar>
#include <QToolBar>

// Fusion draws a top toolbar's lines in half-transparent colours with a
// one-pixel pen. The raster engine hands such a line to its thread pool one
// pixel per span, in pieces of a few pixels each, and waits for every piece:
// the first paint of the window waited milliseconds on that (more on a busy
// machine). The same pixels filled as one rectangle per line take one span
// each and stay on this thread. Only where each logical pixel is one device
// pixel: a scaled painter draws a one-pixel pen thinner than a filled rectangle.
void ToolbarStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                               const QWidget *widget) const
{
    const auto *toolbar = qstyleoption_cast<const QStyleOptionToolBar *>(option);
    const bool fusion = baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
    if (element != CE_ToolBar || !toolbar || !fusion || toolbar->toolBarArea != Qt::TopToolBarArea ||
        !(option->state & State_Horizontal) || !widget || !qobject_cast<const QMainWindow *>(widget->parentWidget()) ||
        painter->deviceTransform().type() > QTransform::TxTranslate || painter->device()->devicePixelRatio() != 1) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const QRect &rect = option->rect;
    const QColor window = option->palette.window().color();
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, window.lighter(104));
    gradient.setColorAt(1, window);
    painter->fillRect(rect, gradient);

    const QColor light(255, 255, 255, 90);
    const QColor shadow(0, 0, 0, 60);
    const auto row = [&](int y, const QColor &colour) {
        painter->fillRect(QRect(rect.left(), y, rect.width(), 1), colour);
    };
    if (toolbar->positionOfLine == QStyleOptionToolBar::End ||
        toolbar->positionOfLine == QStyleOptionToolBar::OnlyOne) {
        // The last row of toolbars ends in a light line under a dark one.
        row(rect.bottom(), light);
        row(rect.bottom() - 1, shadow);
    } else {
        row(rect.bottom(), shadow);
    }
    row(rect.top(), light);
}

void useToolbarStyle(QToolBar *toolbar)
{
    QWidget *window = toolbar ? toolbar->window() : nullptr;
    if (!window)
        return;
    auto *style = window->findChild<QStyle *>(QStringLiteral("ToolbarStyle"), Qt::FindDirectChildrenOnly);
    if (!style) {
        style = new ToolbarStyle();
        style->setObjectName(QStringLiteral("ToolbarStyle"));
        style->setParent(window);
    }
    toolbar->setStyle(style);
}
