// The strip of document tabs above an editor view. Its tabs sit on one row
// that scrolls sideways with two arrow buttons, or, multi-line, wrap onto as
// many rows as the strip's width needs, the strip growing in height (rows in
// the order of the tabs: TabRowLayout.h). It offers the part of QTabBar's
// interface the window uses: captions, hints, icons, data, hidden tabs, the
// current tab with currentChanged, tabRect and tabAt; tabs are painted by the
// widget's style as a QTabBar's are.
//
// A left click makes the tab under the pointer current; other buttons, the
// pop-up menu request and dropped files go on to the owners (the window).
#pragma once

#include "mainwindow/TabRowLayout.h"

#include <QIcon>
#include <QSize>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <vector>

class QStyleOptionTab;
class QToolButton;

class DocumentTabStrip : public QWidget {
    Q_OBJECT
public:
    explicit DocumentTabStrip(QWidget *parent = nullptr);
    ~DocumentTabStrip() override;

    int count() const { return int(tabs_.size()); }
    int currentIndex() const { return current_; }
    // Adds a tab at the end; the first tab of a strip becomes current.
    int addTab(const QString &text);
    // Removes a tab. When it was current, the tab that takes its place (or
    // the one before it, for the last) becomes current; a tab before the
    // current one moves the current index down by one. Both tell
    // currentChanged.
    void removeTab(int index);

    QString tabText(int index) const;
    void setTabText(int index, const QString &text);
    QString tabToolTip(int index) const;
    void setTabToolTip(int index, const QString &tip);
    QIcon tabIcon(int index) const;
    void setTabIcon(int index, const QIcon &icon);
    QVariant tabData(int index) const;
    void setTabData(int index, const QVariant &data);
    bool isTabVisible(int index) const;
    // A hidden tab takes no room; hiding the current tab makes the next
    // shown tab current.
    void setTabVisible(int index, bool visible);

    // Where a tab shows, in the strip's coordinates (scrolled on one row);
    // empty for a hidden tab or a wrong index.
    QRect tabRect(int index) const;
    // The tab at a point of the strip, -1 for none.
    int tabAt(const QPoint &position) const;

    bool isMultiLine() const { return multiLine_; }
    void setMultiLine(bool on);
    int rowCount() const { return rows_.rows; }
    // The part of the strip where tabs show: on one row, left of the scroll
    // buttons while they show.
    QRect tabArea() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

public slots:
    void setCurrentIndex(int index);

signals:
    void currentChanged(int index);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Tab {
        QString text;
        QString toolTip;
        QIcon icon;
        QVariant data;
        bool visible = true;
        QSize size; // what the caption and icon need, measured by the style
    };

    bool valid(int index) const { return index >= 0 && index < count(); }
    void styleOption(QStyleOptionTab *option, int index) const;
    QSize measure(const Tab &tab) const;
    void measureAll();
    int rowHeight() const;
    std::vector<int> widths() const;
    int scrollButtonWidth() const;
    bool scrolls() const;
    void relayout();
    void showCurrent();
    void scrollBy(bool forward);
    int shownNeighbour(int from, int step) const;
    void setHover(int index);

    std::vector<Tab> tabs_;
    int current_ = -1;
    int hover_ = -1;
    bool multiLine_ = false;
    int offset_ = 0; // one row: the content's x at the strip's left edge
    int emptyRowHeight_ = 0;
    int wheelDelta_ = 0;
    vandrel::mainwindow::TabRows rows_;
    QToolButton *back_ = nullptr;
    QToolButton *forward_ = nullptr;
};
