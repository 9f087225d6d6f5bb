// A check box whose caption wraps to the width it is given, as a word-wrapped
// label does: the long captions of the options pages stay whole in a dialog
// of its opening size, at any scaling. The whole caption takes the click.
#pragma once

#include <QCheckBox>

class WrappingCheckBox : public QCheckBox {
public:
    explicit WrappingCheckBox(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    // The room for the caption in a check box of this width, and where the
    // caption's text lies in it.
    QRect captionRoom(int width) const;
    QRect captionRect(int width) const;
    int captionFlags() const;
    QSize indicatorSize() const;
    int lineHeight() const;
};
