// The find and replace dialogs: the search text with its history, the
// replacement with its history, case, whole words, regular expressions
// with substitution, confirmation, direction, scope and origin. The dialog
// runs the search on its view and reports 0 (it ran), 1 (not found) or 2
// (cancelled), and the number of replacements.
#pragma once

#include "editing/SearchDialogOptions.h"
#include "mainwindow/ViewSearch.h"

#include <QDialog>
#include <functional>

class EditView;
class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

namespace vandrel::mainwindow {

class FindReplaceDialog : public QDialog {
public:
    FindReplaceDialog(QWidget *owner, const QString &caption, bool replace, editing::SearchDialogOptions &options,
                      EditView &view);

    // Tests answer in place of the user: the hook gets the dialog and
    // returns as exec() would after pressing its buttons.
    static inline std::function<int(FindReplaceDialog &)> execHook;
    // Shows the dialog (or runs the hook); the result is 0, 1 or 2.
    int run();

    int result() const { return result_; }
    int replaceCount() const { return count_; }
    SearchArguments arguments() const;

    // The dialog's parts, for tests and the hook.
    QComboBox *searchBox = nullptr;
    QComboBox *replaceBox = nullptr;
    QCheckBox *caseBox = nullptr;
    QCheckBox *wordsBox = nullptr;
    QCheckBox *regexBox = nullptr;
    QCheckBox *substituteBox = nullptr;
    QCheckBox *confirmBox = nullptr;
    QRadioButton *backwardButton = nullptr;
    QRadioButton *selectedButton = nullptr;
    QRadioButton *entireButton = nullptr;
    // The buttons' work: Find (or Replace) and Replace All.
    void find();
    void replaceAll();
    // The last failure shown (a bad expression, a stopped search).
    std::u16string lastError;

private:
    void remember();
    void finish(int result);
    bool reportFailure(const std::u16string &error);

    editing::SearchDialogOptions &options_;
    EditView &view_;
    bool replace_;
    int result_ = 2;
    int count_ = -1;
};

} // namespace vandrel::mainwindow
