#include "mainwindow/DocumentTabStrip.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QToolButton>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>

using vandrel::mainwindow::TabBox;

DocumentTabStrip::DocumentTabStrip(QWidget *parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMouseTracking(true);
    auto makeButton = [this](Qt::ArrowType arrow, bool forward) {
        auto *button = new QToolButton(this);
        button->setArrowType(arrow);
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->hide();
        connect(button, &QToolButton::clicked, this, [this, forward] { scrollBy(forward); });
        return button;
    };
    back_ = makeButton(Qt::LeftArrow, false);
    forward_ = makeButton(Qt::RightArrow, true);
    measureAll();
}

DocumentTabStrip::~DocumentTabStrip() = default;

// ---- tabs ----

int DocumentTabStrip::addTab(const QString &text)
{
    Tab tab;
    tab.text = text;
    tab.size = measure(tab);
    tabs_.push_back(std::move(tab));
    const int index = count() - 1;
    relayout();
    if (count() == 1)
        setCurrentIndex(index);
    return index;
}

void DocumentTabStrip::removeTab(int index)
{
    if (!valid(index))
        return;
    tabs_.erase(tabs_.begin() + index);
    hover_ = -1;
    relayout();
    if (index == current_) {
        current_ = -1;
        int next = shownNeighbour(index, 1);
        if (next < 0)
            next = shownNeighbour(index - 1, -1);
        if (next >= 0)
            setCurrentIndex(next);
        else
            emit currentChanged(-1);
    } else if (index < current_) {
        --current_;
        showCurrent();
        emit currentChanged(current_);
    }
}

void DocumentTabStrip::setCurrentIndex(int index)
{
    if (!valid(index) || index == current_)
        return;
    current_ = index;
    showCurrent();
    update();
    emit currentChanged(index);
}

QString DocumentTabStrip::tabText(int index) const
{
    return valid(index) ? tabs_[std::size_t(index)].text : QString();
}

void DocumentTabStrip::setTabText(int index, const QString &text)
{
    if (!valid(index) || tabs_[std::size_t(index)].text == text)
        return;
    Tab &tab = tabs_[std::size_t(index)];
    tab.text = text;
    tab.size = measure(tab);
    relayout();
}

QString DocumentTabStrip::tabToolTip(int index) const
{
    return valid(index) ? tabs_[std::size_t(index)].toolTip : QString();
}

void DocumentTabStrip::setTabToolTip(int index, const QString &tip)
{
    if (valid(index))
        tabs_[std::size_t(index)].toolTip = tip;
}

QIcon DocumentTabStrip::tabIcon(int index) const
{
    return valid(index) ? tabs_[std::size_t(index)].icon : QIcon();
}

void DocumentTabStrip::setTabIcon(int index, const QIcon &icon)
{
    if (!valid(index))
        return;
    Tab &tab = tabs_[std::size_t(index)];
    if (tab.icon.isNull() && icon.isNull())
        return;
    tab.icon = icon;
    tab.size = measure(tab);
    relayout();
}

QVariant DocumentTabStrip::tabData(int index) const
{
    return valid(index) ? tabs_[std::size_t(index)].data : QVariant();
}

void DocumentTabStrip::setTabData(int index, const QVariant &data)
{
    if (valid(index))
        tabs_[std::size_t(index)].data = data;
}

bool DocumentTabStrip::isTabVisible(int index) const
{
    return valid(index) && tabs_[std::size_t(index)].visible;
}

void DocumentTabStrip::setTabVisible(int index, bool visible)
{
    if (!valid(index) || tabs_[std::size_t(index)].visible == visible)
        return;
    tabs_[std::size_t(index)].visible = visible;
    relayout();
    if (!visible && index == current_) {
        int next = shownNeighbour(index + 1, 1);
        if (next < 0)
            next = shownNeighbour(index - 1, -1);
        if (next >= 0)
            setCurrentIndex(next);
    }
}

int DocumentTabStrip::shownNeighbour(int from, int step) const
{
    for (int i = from; valid(i); i += step)
        if (tabs_[std::size_t(i)].visible)
            return i;
    return -1;
}

// ---- geometry ----

QRect DocumentTabStrip::tabRect(int index) const
{
    if (!valid(index) || std::size_t(index) >= rows_.boxes.size())
        return {};
    const TabBox &box = rows_.boxes[std::size_t(index)];
    if (!box.shown())
        return {};
    return QRect(box.x - (multiLine_ ? 0 : offset_), box.y, box.width, box.height);
}

int DocumentTabStrip::tabAt(const QPoint &position) const
{
    if (!tabArea().contains(position))
        return -1;
    for (int i = 0; i < count(); ++i)
        if (tabRect(i).contains(position))
            return i;
    return -1;
}

QRect DocumentTabStrip::tabArea() const
{
    return QRect(0, 0, width() - (scrolls() ? 2 * scrollButtonWidth() : 0), height());
}

void DocumentTabStrip::setMultiLine(bool on)
{
    if (on == multiLine_)
        return;
    multiLine_ = on;
    offset_ = 0;
    relayout();
    showCurrent();
}

QSize DocumentTabStrip::sizeHint() const
{
    return QSize(std::max(rows_.contentWidth, 2 * scrollButtonWidth()), heightForWidth(width()));
}

QSize DocumentTabStrip::minimumSizeHint() const
{
    return QSize(2 * scrollButtonWidth(), rowHeight());
}

bool DocumentTabStrip::hasHeightForWidth() const
{
    return true;
}

int DocumentTabStrip::heightForWidth(int width) const
{
    if (!multiLine_)
        return rowHeight();
    return vandrel::mainwindow::layoutTabRows(widths(), rowHeight(), width, true).height;
}

QSize DocumentTabStrip::measure(const Tab &tab) const
{
    // As QTabBar measures a tab: the caption, the icon and the style's
    // spacing, grown by the style to the tab's shape.
    QStyleOptionTab option;
    option.initFrom(this);
    option.shape = QTabBar::RoundedNorth;
    option.documentMode = true;
    option.text = tab.text;
    option.icon = tab.icon;
    const int iconSide = style()->pixelMetric(QStyle::PM_TabBarIconSize, nullptr, this);
    option.iconSize = QSize(iconSide, iconSide);
    const QSize icon = tab.icon.isNull() ? QSize(0, 0) : option.iconSize;
    const int padding = tab.icon.isNull() ? 0 : 4;
    const int horizontal = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &option, this);
    const int vertical = style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &option, this);
    const QFontMetrics metrics = fontMetrics();
    const QSize text = metrics.size(Qt::TextShowMnemonic, tab.text);
    // As tall as a tab with an icon whether or not this one has one: a tab
    // that gets the modified mark at the first keystroke keeps its height,
    // and the strip and the text under it stay where they are.
    const QSize content(text.width() + icon.width() + horizontal + padding,
                        std::max(metrics.height(), iconSide) + vertical);
    return style()->sizeFromContents(QStyle::CT_TabBarTab, &option, content, this);
}

void DocumentTabStrip::measureAll()
{
    Tab sample;
    sample.text = QStringLiteral("X");
    emptyRowHeight_ = measure(sample).height();
    for (Tab &tab : tabs_)
        tab.size = measure(tab);
    relayout();
}

int DocumentTabStrip::rowHeight() const
{
    int height = emptyRowHeight_;
    for (const Tab &tab : tabs_)
        if (tab.visible)
            height = std::max(height, tab.size.height());
    return height;
}

std::vector<int> DocumentTabStrip::widths() const
{
    std::vector<int> out;
    out.reserve(tabs_.size());
    for (const Tab &tab : tabs_)
        out.push_back(tab.visible ? tab.size.width() : -1);
    return out;
}

int DocumentTabStrip::scrollButtonWidth() const
{
    return style()->pixelMetric(QStyle::PM_TabBarScrollButtonWidth, nullptr, this);
}

bool DocumentTabStrip::scrolls() const
{
    return !multiLine_ && rows_.contentWidth > width();
}

void DocumentTabStrip::relayout()
{
    const int heightBefore = rows_.height;
    rows_ = vandrel::mainwindow::layoutTabRows(widths(), rowHeight(), width(), multiLine_);
    const bool buttons = scrolls();
    const int view = tabArea().width();
    offset_ = buttons ? vandrel::mainwindow::clampScrollOffset(offset_, view, rows_.contentWidth) : 0;
    if (buttons) {
        const int side = scrollButtonWidth();
        back_->setGeometry(width() - 2 * side, 0, side, rows_.height);
        forward_->setGeometry(width() - side, 0, side, rows_.height);
        back_->setEnabled(offset_ > 0);
        forward_->setEnabled(offset_ < rows_.contentWidth - view);
    }
    back_->setVisible(buttons);
    forward_->setVisible(buttons);
    if (rows_.height != heightBefore)
        updateGeometry();
    update();
}

void DocumentTabStrip::showCurrent()
{
    if (multiLine_ || !valid(current_) || !scrolls())
        return;
    const TabBox &box = rows_.boxes[std::size_t(current_)];
    if (!box.shown())
        return;
    offset_ = vandrel::mainwindow::scrollToShow(offset_, box.x, box.right(), tabArea().width(), rows_.contentWidth);
    relayout();
}

void DocumentTabStrip::scrollBy(bool forward)
{
    offset_ = vandrel::mainwindow::scrollStep(rows_.boxes, offset_, tabArea().width(), rows_.contentWidth, forward);
    relayout();
}

// ---- painting ----

void DocumentTabStrip::styleOption(QStyleOptionTab *option, int index) const
{
    // What QTabBar tells the style of a tab, with its row's neighbours as
    // the tabs beside it.
    const Tab &tab = tabs_[std::size_t(index)];
    const TabBox &box = rows_.boxes[std::size_t(index)];
    option->initFrom(this);
    option->state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    option->rect = tabRect(index);
    option->row = box.row;
    option->tabIndex = index;
    option->shape = QTabBar::RoundedNorth;
    option->documentMode = true;
    option->text = tab.text;
    option->icon = tab.icon;
    const int iconSide = style()->pixelMetric(QStyle::PM_TabBarIconSize, nullptr, this);
    option->iconSize = QSize(iconSide, iconSide);
    if (index == current_)
        option->state |= QStyle::State_Selected;
    if (isActiveWindow())
        option->state |= QStyle::State_Active;
    if (index == hover_)
        option->state |= QStyle::State_MouseOver;
    const auto inRow = [this, &box](int i) {
        return valid(i) && rows_.boxes[std::size_t(i)].shown() && rows_.boxes[std::size_t(i)].row == box.row;
    };
    const int before = shownNeighbour(index - 1, -1);
    const int after = shownNeighbour(index + 1, 1);
    const bool first = !inRow(before);
    const bool last = !inRow(after);
    option->position = first && last ? QStyleOptionTab::OnlyOneTab
                       : first       ? QStyleOptionTab::Beginning
                       : last        ? QStyleOptionTab::End
                                     : QStyleOptionTab::Middle;
    option->selectedPosition = inRow(before) && before == current_ ? QStyleOptionTab::PreviousIsSelected
                               : inRow(after) && after == current_ ? QStyleOptionTab::NextIsSelected
                                                                   : QStyleOptionTab::NotAdjacent;
}

void DocumentTabStrip::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    // Each row stands on its own base line, as a one-row strip does.
    QStyleOptionTab overlapOption;
    overlapOption.shape = QTabBar::RoundedNorth;
    const int overlap = style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, &overlapOption, this);
    const int row = rowHeight();
    for (int r = 0; r < rows_.rows; ++r) {
        QStyleOptionTabBarBase base;
        base.initFrom(this);
        base.shape = QTabBar::RoundedNorth;
        base.documentMode = true;
        base.rect = QRect(0, (r + 1) * row - overlap, width(), overlap);
        for (int i = 0; i < count(); ++i)
            if (rows_.boxes[std::size_t(i)].row == r) {
                base.tabBarRect |= tabRect(i);
                if (i == current_)
                    base.selectedTabRect = tabRect(i);
            }
        painter.drawPrimitive(QStyle::PE_FrameTabBarBase, base);
    }
    // A tab paints within its own row: the style draws the current tab open
    // towards what lies below it, which on an upper row is the next row.
    const QRect area = tabArea();
    const auto paintTab = [&](int i) {
        QStyleOptionTab option;
        styleOption(&option, i);
        if (option.rect.right() < 0 || option.rect.left() > width())
            return;
        painter.setClipRect(area.intersected(QRect(0, option.rect.top(), width(), row)));
        painter.drawControl(QStyle::CE_TabBarTab, option);
    };
    for (int i = 0; i < count(); ++i)
        if (i != current_ && rows_.boxes[std::size_t(i)].shown())
            paintTab(i);
    // The current tab last, over its neighbours.
    if (valid(current_) && rows_.boxes[std::size_t(current_)].shown())
        paintTab(current_);
}

// ---- events ----

bool DocumentTabStrip::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int index = tabAt(help->pos());
        if (index >= 0 && !tabToolTip(index).isEmpty()) {
            QToolTip::showText(help->globalPos(), tabToolTip(index), this, tabRect(index));
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

void DocumentTabStrip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
    showCurrent();
}

void DocumentTabStrip::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const int index = tabAt(event->position().toPoint());
    if (index >= 0)
        setCurrentIndex(index);
    event->accept();
}

void DocumentTabStrip::mouseMoveEvent(QMouseEvent *event)
{
    setHover(tabAt(event->position().toPoint()));
    QWidget::mouseMoveEvent(event);
}

void DocumentTabStrip::leaveEvent(QEvent *event)
{
    setHover(-1);
    QWidget::leaveEvent(event);
}

void DocumentTabStrip::setHover(int index)
{
    if (index == hover_)
        return;
    hover_ = index;
    update();
}

void DocumentTabStrip::wheelEvent(QWheelEvent *event)
{
    // A notch of the wheel makes the tab before or after the current one
    // current, as on a QTabBar.
    const QPoint angle = event->angleDelta();
    wheelDelta_ += std::abs(angle.y()) >= std::abs(angle.x()) ? angle.y() : angle.x();
    if (std::abs(wheelDelta_) < QWheelEvent::DefaultDeltasPerStep) {
        event->accept();
        return;
    }
    const int step = wheelDelta_ > 0 ? -1 : 1;
    wheelDelta_ = 0;
    const int next = shownNeighbour(current_ + step, step);
    if (next >= 0)
        setCurrentIndex(next);
    event->accept();
}

void DocumentTabStrip::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
        measureAll();
        updateGeometry();
        break;
    case QEvent::ActivationChange: update(); break;
    default: break;
    }
}
