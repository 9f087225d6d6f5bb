#include "WrappingCheckBox.h"

#include <QFontMetrics>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include <algorithm>

namespace {

// A caption is never given less than this many average characters a line
// when the box is asked for its preferred size.
constexpr int kPreferredCharacters = 70;

} // namespace

WrappingCheckBox::WrappingCheckBox(const QString &text, QWidget *parent) : QCheckBox(text, parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize WrappingCheckBox::indicatorSize() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    return {style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this),
            style()->pixelMetric(QStyle::PM_IndicatorHeight, &option, this)};
}

int WrappingCheckBox::lineHeight() const
{
    return fontMetrics().height();
}

int WrappingCheckBox::captionFlags() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const bool underline = style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this);
    return Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | (underline ? Qt::TextShowMnemonic : Qt::TextHideMnemonic);
}

QRect WrappingCheckBox::captionRoom(int width) const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const int spacing = style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, this);
    const int left = indicatorSize().width() + spacing;
    const int top = std::max(0, (indicatorSize().height() - lineHeight()) / 2);
    return {left, top, std::max(1, width - left), 1 << 20};
}

QRect WrappingCheckBox::captionRect(int width) const
{
    return fontMetrics().boundingRect(captionRoom(width), captionFlags(), text());
}

int WrappingCheckBox::heightForWidth(int width) const
{
    const QRect caption = captionRect(width);
    return std::max(indicatorSize().height(), caption.bottom() + 1) + 2;
}

QSize WrappingCheckBox::sizeHint() const
{
    const int whole = captionRect(1 << 20).right() + 2;
    const int preferred = captionRoom(0).left() + fontMetrics().averageCharWidth() * kPreferredCharacters;
    const int width = std::min(whole, preferred);
    return {width, heightForWidth(width)};
}

QSize WrappingCheckBox::minimumSizeHint() const
{
    // The longest word on a line of its own.
    int word = 0;
    for (const QString &part : text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        word = std::max(word, fontMetrics().horizontalAdvance(QString(part).remove(QLatin1Char('&'))));
    // As a wrapping label: as narrow as its longest word, as low as one line
    // (the layout asks for the height its width needs).
    return {captionRoom(0).left() + word + 2, std::max(indicatorSize().height(), lineHeight()) + 2};
}

void WrappingCheckBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);

    QStyleOptionButton indicator = option;
    indicator.rect = QRect(QPoint(0, std::max(0, (lineHeight() - indicatorSize().height()) / 2)), indicatorSize());
    painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, indicator);

    // Drawn in the whole room: the tight rectangle of the measured text may
    // round a little narrower and wrap its last word away.
    const QRect room = captionRoom(width());
    style()->drawItemText(&painter, room, captionFlags(), option.palette, isEnabled(), text(), QPalette::WindowText);
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.rect = captionRect(width()).adjusted(-1, 0, 1, 0);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

bool WrappingCheckBox::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}
