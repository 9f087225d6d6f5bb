// The printer of the main window: QScintilla's printer with the program's
// footer ("Page 1 of 3 - title") and the three print options. A view is
// printed through a print-only copy of its text and styles, so that the
// options never touch the view on screen. It prints on white, in the text
// colours of the view's styles.
#pragma once

#include "mainwindow/PrintRules.h"

#include <Qsci/qsciprinter.h>

#include <QString>
#include <QStringList>

class QPainter;
class QWidget;

namespace vandrel::mainwindow {

class EditorPrinter : public QsciPrinter {
public:
    EditorPrinter();

    void setTitle(const QString &title) { title_ = title; }
    QString title() const { return title_; }
    void setOptions(const PrintOptions &options) { options_ = options; }
    PrintOptions options() const { return options_; }

    // Prints an editor view or a plain-text pane on this printer (or with a
    // painter already open on it). The number of pages, 0 when there was
    // nothing to print, -1 when the printer could not be opened.
    int printView(QWidget *view);
    int printView(QWidget *view, QPainter &painter);

    // The footers drawn by the last print, in order.
    QStringList footersDrawn() const { return footers_; }

    // The page settings as one text, and back: false (nothing changed) for a
    // text that cannot be read.
    QString settingsText() const;
    bool applySettingsText(const QString &text);
    // Letter or the locale's paper, half-inch margins.
    void applyDefaultSettings();

protected:
    void formatPage(QPainter &painter, bool drawing, QRect &area, int pagenr) override;

private:
    QString title_;
    PrintOptions options_;
    int pageCount_ = 0;
    bool counting_ = false;
    QStringList footers_;
};

} // namespace vandrel::mainwindow
