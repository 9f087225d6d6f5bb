// Whether the texts of a laid-out window show whole: each label, button and
// group title gets at least the room it asks for (a wrapping one the height
// its width needs), lies within its ancestors' width, and a tab bar shows
// every tab without scrolling. Pages that are taller than their place may
// scroll; nothing may be cut at the side.
#pragma once

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QGroupBox>
#include <QLabel>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QWidget>

#include <string>
#include <vector>

namespace vandrel::test {

inline std::string describe(const QWidget *widget, const QString &text)
{
    QString name = widget->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(widget->metaObject()->className());
    return QStringLiteral("%1 \"%2\" (%3x%4)")
        .arg(name, text.left(60))
        .arg(widget->width())
        .arg(widget->height())
        .toStdString();
}

// The widget's width within each ancestor up to root.
inline bool withinAncestorsWidth(const QWidget *widget, const QWidget *root)
{
    for (const QWidget *above = widget->parentWidget(); above; above = above->parentWidget()) {
        const QRect mapped(widget->mapTo(above, QPoint(0, 0)), widget->size());
        if (mapped.left() < 0 || mapped.right() >= above->width())
            return false;
        if (above == root)
            break;
    }
    return true;
}

// One line for each text of root's shown widgets that does not show whole.
inline std::vector<std::string> textsCutOff(QWidget *root)
{
    std::vector<std::string> cut;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(root))
            continue;
        QString text;
        bool fits = true;
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            text = label->text();
            if (text.isEmpty())
                continue;
            fits = label->wordWrap() ? label->heightForWidth(label->width()) <= label->height()
                                     : label->sizeHint().width() <= label->width() &&
                                           label->sizeHint().height() <= label->height();
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            text = button->text();
            if (text.isEmpty())
                continue;
            fits = button->hasHeightForWidth() ? button->heightForWidth(button->width()) <= button->height()
                                               : button->sizeHint().width() <= button->width();
        } else if (auto *group = qobject_cast<QGroupBox *>(widget)) {
            text = group->title();
            QStyleOptionGroupBox option;
            option.initFrom(group);
            option.text = text;
            option.subControls = QStyle::SC_GroupBoxLabel;
            const QRect title =
                group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
            fits = group->fontMetrics().horizontalAdvance(QString(text).remove(QLatin1Char('&'))) <= title.width() &&
                   title.right() < group->width();
        } else if (auto *bar = qobject_cast<QTabBar *>(widget)) {
            for (int i = 0; i < bar->count(); ++i)
                text += bar->tabText(i) + QLatin1Char(' ');
            fits = bar->count() == 0 || bar->tabRect(bar->count() - 1).right() < bar->width();
            for (int i = 0; i < bar->count(); ++i)
                fits = fits && bar->fontMetrics().horizontalAdvance(QString(bar->tabText(i)).remove(QLatin1Char('&'))) <
                                   bar->tabRect(i).width(); // not elided
        } else {
            continue;
        }
        if (!fits || !withinAncestorsWidth(widget, root))
            cut.push_back(describe(widget, text));
    }
    return cut;
}

} // namespace vandrel::test
