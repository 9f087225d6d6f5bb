/*
 * Keeps the full text apart from the shown one, so that each change of text or width cuts the
 * original anew and a wider label can show more again.
 */
#include "ElidedLabel.h"

#include <QFontMetrics>

namespace vandrel::mainwindow {

ElidedLabel::ElidedLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setFullText(const QString &text)
{
    full_ = text;
    elide();
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Width 0 lets the layout shrink the label below its text.
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::elide()
{
    // Without a width yet, the text is left practically uncut until resizeEvent cuts it.
    const int room = width() > 0 ? width() : 0x3FFFFF;
    QLabel::setText(fontMetrics().elidedText(full_, Qt::ElideRight, room));
}

} // namespace vandrel::mainwindow
