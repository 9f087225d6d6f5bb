// The spell-check dialog: the word not found with its line, suggestions,
// and Ignore, Ignore All, Add, Change, Change All and Cancel. It walks one
// spelling check from the first word to the last; every change goes into
// the document through the check's edit handler.
#pragma once

#include "editing/SpellCheckSession.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vandrel::mainwindow {

class SpellCheckDialog : public QDialog {
public:
    SpellCheckDialog(QWidget *owner, editing::SpellCheckSession &session);

    // Tests answer in place of the user: the hook is called instead of
    // exec() and presses the buttons.
    static inline std::function<void(SpellCheckDialog &)> execHook;
    // Runs the check to its end or its cancel; false when nothing was left
    // to ask about from the start.
    void run();
    bool finished() const { return finished_; }
    // Called with each word asked about (the window selects it in the view).
    std::function<void(const editing::WordSpan &)> showWord;

    QLineEdit *notFound = nullptr;   // the word not in the dictionary
    QLineEdit *wordEdit = nullptr;   // what it becomes
    QListWidget *suggestions = nullptr;
    QLabel *context = nullptr;
    QPushButton *addButton = nullptr;

    // The buttons.
    void ignore();
    void ignoreAll();
    void add();
    void change();
    void changeAll();
    void cancel();

private:
    void advance();
    void showCurrent();

    editing::SpellCheckSession &session_;
    bool finished_ = false;
};

} // namespace vandrel::mainwindow
