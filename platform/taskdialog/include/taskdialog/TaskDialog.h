// A task dialog on Qt Widgets: a bold instruction over the content, an
// expander that shows more text on demand, a check box, command buttons and a
// footer with a small icon. Every outside text is shown as plain text; only
// well-formed http(s) anchors become links when links are allowed.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QCloseEvent;
class QLabel;

namespace vandrel {

enum class TaskDialogIcon { None, Error, Question, Warning, Information };

// Identifiers of the standard buttons, numbered as the classic message box
// numbers them.
namespace TaskResult {
inline constexpr int Ok = 1;
inline constexpr int Cancel = 2;
inline constexpr int Retry = 4;
inline constexpr int Yes = 6;
inline constexpr int No = 7;
} // namespace TaskResult

// Footer icons, numbered as the task dialog numbers them.
namespace TaskFooterIcon {
inline constexpr int None = 0;
inline constexpr int Warning = 1;
inline constexpr int Error = 3;
inline constexpr int Information = 4;
} // namespace TaskFooterIcon

// The caption of a standard button ("OK", "Cancel", "&Retry", "&Yes", "&No").
QString standardButtonCaption(int id);

struct TaskDialogButton {
    int id = 0;
    QString caption; // may hold "&" before the mnemonic
};

struct TaskDialogPage {
    QString title;
    TaskDialogIcon icon = TaskDialogIcon::None;
    QString instruction;
    QString content;
    QString expandedText;
    QString collapseCaption = QStringLiteral("More..."); // the expander while the text is hidden
    QString expandCaption = QStringLiteral("Less...");   // the expander while it is shown
    QString verifyText;                                  // no check box when empty
    bool verifyChecked = false;
    QString footer;
    int footerIcon = TaskFooterIcon::None;
    std::vector<TaskDialogButton> customButtons; // shown first, in this order
    bool commandLinks = false;                   // custom buttons as command links
    std::vector<int> standardButtons; // TaskResult identifiers, shown after the custom buttons
    // -1: the first button is the default; otherwise the button with this id
    // (no default when no button has it).
    int defaultId = -1;
    bool escapeAllowed = false; // Escape and the close button end the dialog
    int escapeResult = TaskResult::Cancel;
    bool allowLinks = true;
};

class TaskDialog : public QDialog {
public:
    explicit TaskDialog(const TaskDialogPage &page, QWidget *parent = nullptr);

    // Called on every click on the check box with its new state.
    void setVerifyCallback(std::function<void(bool)> callback) { verifyCallback_ = std::move(callback); }

    bool isVerifyChecked() const;
    bool isExpanded() const { return expanded_; }

    // The parts, for drivers and tests; null when the page has no such part.
    QAbstractButton *button(int id) const;
    QAbstractButton *defaultButton() const;
    QCheckBox *verifyBox() const { return verifyBox_; }
    QAbstractButton *expander() const { return expander_; }
    QLabel *instructionLabel() const { return instructionLabel_; }
    QLabel *contentLabel() const { return contentLabel_; }
    QLabel *expandedLabel() const { return expandedLabel_; }
    QLabel *footerLabel() const { return footerLabel_; }
    const std::vector<QAbstractButton *> &buttonsInOrder() const { return buttons_; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setExpanded(bool expanded);

    TaskDialogPage page_;
    std::function<void(bool)> verifyCallback_;
    std::vector<QAbstractButton *> buttons_;
    std::vector<int> buttonIds_;
    QCheckBox *verifyBox_ = nullptr;
    QAbstractButton *expander_ = nullptr;
    QLabel *instructionLabel_ = nullptr;
    QLabel *contentLabel_ = nullptr;
    QLabel *expandedLabel_ = nullptr;
    QLabel *footerLabel_ = nullptr;
    bool expanded_ = false;
};

} // namespace vandrel
