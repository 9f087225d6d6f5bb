/*
 * Lets the user edit a list that is stored as one string, with one entry per line. editList()
 * drives it: setListText() splits the string into lines, exec() runs the window, and listText()
 * joins the lines again. The mode given to the constructor decides how the string is split and
 * joined, and which title and help text appear. An empty list is written as "(none)" on the way
 * out and read as empty on the way in.
 */
#include "web/TQVListEditorForm.h"

#include "core/MessageSink.h"
#include "core/TaskBoxModel.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using vandrel::web::ListMode;

TQVListEditorForm::TQVListEditorForm(QWidget *owner, ListMode listMode) : QDialog(owner), mode(listMode)
{
    setObjectName(QStringLiteral("QVListEditorForm"));
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("Memo1"));
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto *clear = new QPushButton(QStringLiteral("Clear"), this);
    auto *help = new QPushButton(QStringLiteral("Help"), this);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto *row = new QHBoxLayout;
    row->addWidget(clear);
    row->addWidget(help);
    row->addStretch(1);
    row->addWidget(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(memo_, 1);
    layout->addLayout(row);
    connect(clear, &QPushButton::clicked, this, [this] { ClearButtonClick(); });
    connect(help, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(520, 320);
}

// Replaces whatever the window still holds, which matters because the same window is reused and
// may contain lines from a cancelled edit.
void TQVListEditorForm::setListText(const QString &text)
{
    setWindowTitle(mode == ListMode::Plain ? QStringLiteral("Enter one string per line")
                                           : QStringLiteral("Enter one name=value per line; do not URL encode"));
    memo_->setPlainText(vandrel::web::listEditorLines(text, mode).join(u'\n'));
}

QString TQVListEditorForm::listText() const
{
    const QString text = vandrel::web::collectListEditorLines(memo_->toPlainText().split(u'\n'), mode);
    return text.isEmpty() ? QStringLiteral("(none)") : text;
}

void TQVListEditorForm::ClearButtonClick()
{
    // Clears only the lines on screen; Cancel still leaves the caller's text as it was.
    if (vandrel::showTaskMessage(this, u"", u"Vandrel: Clear?", vandrel::taskbox::StyleYesNoQuestion,
                                 u"Are you sure you want to delete all the lines?",
                                 nullptr) == vandrel::taskbox::Yes)
        memo_->clear();
}

void TQVListEditorForm::HelpButtonClick()
{
    if (mode == ListMode::Plain) {
        const std::u16string text = u"The lines will be combined and separated with a '" +
                                    std::u16string(1, vandrel::web::listSeparator(mode)) +
                                    u"' character when you press the OK button to exit the editor.";
        vandrel::showTaskMessage(this, text.c_str(), u"Editor Help", vandrel::taskbox::StyleInformation,
                                 u"Enter one value per line.", nullptr);
        return;
    }
    vandrel::showTaskMessage(this,
                             u"Do not use URL encoding here; it will be encoded automatically when you press the OK "
                             u"button to exit the editor.\n\nYou can use these escape sequences:\n\n\\\\ - backslash "
                             u"character\n\\b - backspace\n\\f - form feed\n\\\\n - newline\n\\r - carriage return\n"
                             u"\\t - tab",
                             u"Editor Help", vandrel::taskbox::StyleInformation, u"Enter one name=value per line.",
                             nullptr);
}

// Returns true only when the user pressed OK and the list differs; text is left alone otherwise.
// The window is created when slot is null, stored there and parented to that call's owner, so
// later calls reuse it.
bool editList(QWidget *owner, TQVListEditorForm *&slot, QString &text)
{
    if (!slot)
        slot = new TQVListEditorForm(owner, ListMode::NameValue);
    const QString given = text == QLatin1String("(none)") ? QString() : text;
    slot->setListText(given);
    if (slot->exec() != QDialog::Accepted)
        return false;
    const QString result = slot->listText();
    // Both sides use an empty string for "(none)", so opening an empty list and pressing OK counts
    // as no change: given is empty, result is "(none)", compared is empty, and the function
    // returns false.
    const QString compared = result == QLatin1String("(none)") ? QString() : result;
    if (compared == given)
        return false;
    text = result;
    return true;
}
