/*
 * Builds a modal-style dialog from a page description and ends it through done() with the id of
 * the pressed button or the page's escape result. The constructor lays out the main area, the
 * button row and the footer from top to bottom, then settles default button and focus. Buttons and
 * their ids go into two parallel vectors, which the lookups read later. The expander, the expanded
 * text and the check box are made only when the page has text for them, so the methods that use
 * them test for them first.
 */
#include "taskdialog/TaskDialog.h"

#include "LinkText.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QShowEvent>
#include <QCommandLinkButton>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace vandrel {

namespace {

constexpr int kTextWidth = 380;

QStyle::StandardPixmap pixmapFor(TaskDialogIcon icon)
{
    switch (icon) {
    case TaskDialogIcon::Error: return QStyle::SP_MessageBoxCritical;
    case TaskDialogIcon::Question: return QStyle::SP_MessageBoxQuestion;
    case TaskDialogIcon::Warning: return QStyle::SP_MessageBoxWarning;
    case TaskDialogIcon::Information: return QStyle::SP_MessageBoxInformation;
    case TaskDialogIcon::None: break;
    }
    // Reached for None, which has no picture; the constructor makes no icon label for that kind.
    return QStyle::SP_CustomBase;
}

QLabel *iconLabel(QStyle *style, TaskDialogIcon icon, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(style->standardIcon(pixmapFor(icon)).pixmap(size, size));
    label->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    return label;
}

QLabel *textLabel(const QString &text, bool allowLinks, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setWordWrap(true);
    // A wrapping label can shrink to a narrow column; the minimum keeps each text at least 380
    // pixels wide.
    label->setMinimumWidth(kTextWidth);
    detail::setLabelText(label, text, allowLinks);
    return label;
}

// Takes a plain int, so any value outside the three known kinds becomes None, and the constructor
// then leaves the footer icon out.
TaskDialogIcon footerIconKind(int footerIcon)
{
    switch (footerIcon) {
    case TaskFooterIcon::Warning: return TaskDialogIcon::Warning;
    case TaskFooterIcon::Error: return TaskDialogIcon::Error;
    case TaskFooterIcon::Information: return TaskDialogIcon::Information;
    default: return TaskDialogIcon::None;
    }
}

// A command link that shows when it has the focus: the desktop's style draws
// no focus on command links at all, so the choice Enter would take could not
// be seen.
class CommandLink : public QCommandLinkButton {
public:
    using QCommandLinkButton::QCommandLinkButton;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The button paints itself first, so that the focus frame lies on top of it.
        QCommandLinkButton::paintEvent(event);
        if (!hasFocus())
            return;
        QStylePainter painter(this);
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // Some styles draw the focus frame only when the keyboard-change state is set as well.
        focus.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
        // Moves each edge in by 2 pixels: a link of 200 by 40 gets a frame of 196 by 36.
        focus.rect = rect().adjusted(2, 2, -2, -2);
        focus.backgroundColor = palette().color(QPalette::Button);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
};

} // namespace

// The ampersand marks the shortcut letter, so Alt+R presses Retry. An empty string means the id is
// not a standard one, and showPlainMessageBox skips such an id.
QString standardButtonCaption(int id)
{
    switch (id) {
    case TaskResult::Ok: return QStringLiteral("OK");
    case TaskResult::Cancel: return QStringLiteral("Cancel");
    case TaskResult::Retry: return QStringLiteral("&Retry");
    case TaskResult::Yes: return QStringLiteral("&Yes");
    case TaskResult::No: return QStringLiteral("&No");
    default: return QString();
    }
}

TaskDialog::TaskDialog(const TaskDialogPage &page, QWidget *parent)
    : QDialog(parent), page_(page)
{
    // CustomizeWindowHint turns off the default title bar controls, so the close button is there
    // only when the flag below adds it.
    Qt::WindowFlags windowFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (page_.escapeAllowed)
        windowFlags |= Qt::WindowCloseButtonHint;
    setWindowFlags(windowFlags);
    setWindowTitle(page_.title);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The dialog can't be made smaller than the layout's minimum size, so its contents are not cut
    // off.
    outer->setSizeConstraint(QLayout::SetMinimumSize);

    // The main area: icon, instruction, content, expanded text, command links.
    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("taskDialogBody"));
    body->setBackgroundRole(QPalette::Base);
    body->setAutoFillBackground(true);
    auto *bodyGrid = new QGridLayout(body);
    bodyGrid->setContentsMargins(12, 12, 12, 12);
    bodyGrid->setHorizontalSpacing(12);
    bodyGrid->setVerticalSpacing(8);
    int row = 0;
    // The icon spans the rows of instruction and content in column 0; the texts and links go into
    // column 1.
    if (page_.icon != TaskDialogIcon::None)
        bodyGrid->addWidget(iconLabel(style(), page_.icon, 32, body), 0, 0, 2, 1, Qt::AlignTop);

    instructionLabel_ = textLabel(page_.instruction, false, body);
    QFont instructionFont = instructionLabel_->font();
    instructionFont.setBold(true);
    // Scales the label's own font, so the instruction follows the desktop's setting: 10 points
    // become 12.5.
    instructionFont.setPointSizeF(instructionFont.pointSizeF() * 1.25);
    instructionLabel_->setFont(instructionFont);
    // A hidden label takes no space, but its row number is still used up: the content is in row 1
    // even without an instruction.
    instructionLabel_->setVisible(!page_.instruction.isEmpty());
    bodyGrid->addWidget(instructionLabel_, row++, 1);

    contentLabel_ = textLabel(page_.content, page_.allowLinks, body);
    contentLabel_->setVisible(!page_.content.isEmpty());
    bodyGrid->addWidget(contentLabel_, row++, 1);

    if (!page_.expandedText.isEmpty()) {
        expandedLabel_ = textLabel(page_.expandedText, page_.allowLinks, body);
        expandedLabel_->setVisible(false);
        bodyGrid->addWidget(expandedLabel_, row++, 1);
    }

    // Fills both vectors together, because button() relies on equal indexes. The id is captured by
    // value, since the click comes long after this call has returned.
    auto addButton = [this](QAbstractButton *button, int id) {
        buttons_.push_back(button);
        buttonIds_.push_back(id);
        connect(button, &QAbstractButton::clicked, this, [this, id] { done(id); });
    };

    if (page_.commandLinks && !page_.customButtons.empty()) {
        auto *links = new QVBoxLayout();
        links->setSpacing(2);
        for (const TaskDialogButton &custom : page_.customButtons) {
            auto *link = new CommandLink(custom.caption, body);
            links->addWidget(link);
            addButton(link, custom.id);
        }
        bodyGrid->addLayout(links, row++, 1);
    }
    bodyGrid->setColumnStretch(1, 1);
    outer->addWidget(body);

    // The button row: expander and check box on the left, buttons on the right.
    auto *bottom = new QGridLayout();
    bottom->setContentsMargins(12, 10, 12, 10);
    bottom->setHorizontalSpacing(6);
    if (expandedLabel_) {
        auto *expander = new QToolButton(this);
        expander->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        expander->setArrowType(Qt::DownArrow);
        expander->setAutoRaise(true);
        expander->setText(page_.collapseCaption);
        connect(expander, &QToolButton::clicked, this, [this] { setExpanded(!expanded_); });
        expander_ = expander;
        bottom->addWidget(expander, 0, 0, Qt::AlignLeft);
    }
    auto *buttonRow = new QHBoxLayout();
    buttonRow->setSpacing(6);
    buttonRow->addStretch(1);
    // Command links were already made from the custom buttons in the main area. In both cases the
    // custom buttons enter buttons_ before the standard ones.
    if (!page_.commandLinks) {
        for (const TaskDialogButton &custom : page_.customButtons) {
            auto *push = new QPushButton(custom.caption, this);
            buttonRow->addWidget(push);
            addButton(push, custom.id);
        }
    }
    for (int id : page_.standardButtons) {
        auto *push = new QPushButton(standardButtonCaption(id), this);
        buttonRow->addWidget(push);
        addButton(push, id);
    }
    bottom->addLayout(buttonRow, 0, 1);
    bottom->setColumnStretch(1, 1);
    if (!page_.verifyText.isEmpty()) {
        verifyBox_ = new QCheckBox(page_.verifyText, this);
        verifyBox_->setChecked(page_.verifyChecked);
        // clicked fires for the user's action but not for setChecked, so the initial state is not
        // reported. The callback is looked up at the click and may be set after construction.
        connect(verifyBox_, &QCheckBox::clicked, this, [this](bool checked) {
            if (verifyCallback_)
                verifyCallback_(checked);
        });
        bottom->addWidget(verifyBox_, 1, 0, 1, 2, Qt::AlignLeft);
    }
    outer->addLayout(bottom);

    if (!page_.footer.isEmpty()) {
        auto *line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        outer->addWidget(line);
        auto *footerRow = new QHBoxLayout();
        footerRow->setContentsMargins(12, 8, 12, 10);
        footerRow->setSpacing(8);
        const TaskDialogIcon footerKind = footerIconKind(page_.footerIcon);
        if (footerKind != TaskDialogIcon::None)
            footerRow->addWidget(iconLabel(style(), footerKind, 16, this), 0, Qt::AlignTop);
        footerLabel_ = textLabel(page_.footer, page_.allowLinks, this);
        footerRow->addWidget(footerLabel_, 1);
        outer->addLayout(footerRow);
    }

    // Only the chosen button is the default; Enter never picks another one.
    QAbstractButton *chosen = nullptr;
    // -1 asks for the first button, a custom one if the page has any. Any other id that matches no
    // button leaves chosen null, and then there is neither a default nor an explicit focus.
    if (page_.defaultId == -1) {
        if (!buttons_.empty())
            chosen = buttons_.front();
    } else {
        chosen = button(page_.defaultId);
    }
    for (QAbstractButton *b : buttons_) {
        // QCommandLinkButton derives from QPushButton, so the cast takes in command links too.
        // Without setAutoDefault(false), a push button in a dialog becomes the default when it
        // gets the focus.
        if (auto *push = qobject_cast<QPushButton *>(b)) {
            push->setAutoDefault(false);
            push->setDefault(b == chosen);
        }
    }
    if (chosen)
        chosen->setFocus();
}

bool TaskDialog::isVerifyChecked() const
{
    return verifyBox_ && verifyBox_->isChecked();
}

// Where two buttons share an id, the one added first is found.
QAbstractButton *TaskDialog::button(int id) const
{
    for (std::size_t i = 0; i < buttonIds_.size(); ++i)
        if (buttonIds_[i] == id)
            return buttons_[i];
    return nullptr;
}

QAbstractButton *TaskDialog::defaultButton() const
{
    for (QAbstractButton *b : buttons_)
        if (auto *push = qobject_cast<QPushButton *>(b); push && push->isDefault())
            return b;
    return nullptr;
}

void TaskDialog::setExpanded(bool expanded)
{
    // Both exist only when the page has expanded text; otherwise the call changes nothing,
    // expanded_ included.
    if (!expandedLabel_ || !expander_)
        return;
    expanded_ = expanded;
    expandedLabel_->setVisible(expanded);
    // collapseCaption labels the folded state and expandCaption the unfolded one, matching the
    // text the constructor starts with.
    expander_->setText(expanded ? page_.expandCaption : page_.collapseCaption);
    if (auto *tool = qobject_cast<QToolButton *>(expander_))
        tool->setArrowType(expanded ? Qt::UpArrow : Qt::DownArrow);
    // Fits the window to its new contents; without it the dialog would keep its tall size after
    // folding.
    adjustSize();
}

// QDialog sends the Escape key here. Without escapeAllowed nothing is done and the dialog stays
// open; with it, the page's own result replaces QDialog's usual Rejected.
void TaskDialog::reject()
{
    if (page_.escapeAllowed)
        done(page_.escapeResult);
}

void TaskDialog::showEvent(QShowEvent *event)
{
    // A box is answered with the keyboard as often as with the mouse: the
    // button that has the focus shows its frame from the start, not only
    // after Tab was pressed.
    setAttribute(Qt::WA_KeyboardFocusChange);
    QDialog::showEvent(event);
}

void TaskDialog::closeEvent(QCloseEvent *event)
{
    if (!page_.escapeAllowed) {
        event->ignore();
        return;
    }
    // The base class calls reject() for a visible dialog, so the close button gives the same
    // escapeResult as the Escape key.
    QDialog::closeEvent(event);
}

} // namespace vandrel
