// A long search operation in the window (Replace All, a backward search):
// its bound with the window's time limit, and after a moment a progress box
// with Cancel. Meanwhile the window keeps painting; the user's input goes
// to the box alone, and nothing reaches the window before the box shows.
#pragma once

#include "editing/SearchBound.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;

namespace vandrel::mainwindow {

class SearchProgress {
public:
    SearchProgress(QWidget *owner, const QString &label);
    ~SearchProgress();
    SearchProgress(const SearchProgress &) = delete;
    SearchProgress &operator=(const SearchProgress &) = delete;

    editing::SearchBound &bound() { return bound_; }
    // Whether other events ran meanwhile (the document may have changed).
    bool eventsRan() const { return eventsRan_; }
    // Closes the box (before the questions of a prompted replace).
    void finish();

private:
    bool poll(double done);

    QPointer<QWidget> owner_;
    QString label_;
    editing::SearchBound bound_;
    QPointer<QProgressDialog> box_;
    QElapsedTimer started_;
    bool eventsRan_ = false;
};

} // namespace vandrel::mainwindow
