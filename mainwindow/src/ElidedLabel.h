// The status bar's message item: plain text (an "&" shows as itself), cut
// with an ellipsis at its end when it does not fit.
#pragma once

#include <QLabel>

namespace vandrel::mainwindow {

class ElidedLabel final : public QLabel {
public:
    explicit ElidedLabel(QWidget *parent = nullptr);
    void setFullText(const QString &text);
    const QString &fullText() const { return full_; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();
    QString full_;
};

} // namespace vandrel::mainwindow
