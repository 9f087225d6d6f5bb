/*
 * Leads the user through the errors of a spell-check session, one word at a time. run looks for
 * the first error before opening the window, and each button's action changes the session and then
 * calls advance, which shows the next error or closes the dialog. The session holds the text and
 * the position, while the dialog only displays them. finished_ records that the check ended by
 * itself or through Cancel.
 */
#include "mainwindow/SpellCheckDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace vandrel::mainwindow {

namespace {

QString qs(const std::u16string &s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }

} // namespace

SpellCheckDialog::SpellCheckDialog(QWidget *owner, editing::SpellCheckSession &session)
    : QDialog(owner), session_(session)
{
    setWindowTitle(QStringLiteral("Vandrel: Spell Check"));
    setObjectName(QStringLiteral("SpellCheckDialog"));
    auto *grid = new QGridLayout(this);
    auto *notFoundLabel = new QLabel(QStringLiteral("Not in dictionary:"), this);
    notFound = new QLineEdit(this);
    notFound->setReadOnly(true);
    context = new QLabel(this);
    context->setTextFormat(Qt::PlainText);
    context->setWordWrap(true);
    context->setFrameShape(QFrame::StyledPanel);
    context->setMinimumWidth(360);
    wordEdit = new QLineEdit(this);
    suggestions = new QListWidget(this);
    grid->addWidget(notFoundLabel, 0, 0, 1, 2);
    auto *found = new QVBoxLayout;
    found->addWidget(notFound);
    found->addWidget(context);
    grid->addLayout(found, 1, 0);
    auto *changeTo = new QLabel(QStringLiteral("Change &to:"), this);
    changeTo->setBuddy(wordEdit);
    auto *suggested = new QLabel(QStringLiteral("&Suggestions:"), this);
    suggested->setBuddy(suggestions);
    grid->addWidget(changeTo, 2, 0);
    grid->addWidget(wordEdit, 3, 0);
    grid->addWidget(suggested, 4, 0);
    grid->addWidget(suggestions, 5, 0);
    auto *buttons = new QVBoxLayout;
    struct Button {
        const char *caption;
        void (SpellCheckDialog::*action)();
    };
    const Button list[] = {
        {"&Ignore", &SpellCheckDialog::ignore},         {"I&gnore All", &SpellCheckDialog::ignoreAll},
        {"&Add", &SpellCheckDialog::add},               {"&Change", &SpellCheckDialog::change},
        {"Change A&ll", &SpellCheckDialog::changeAll}, {"Cancel", &SpellCheckDialog::cancel},
    };
    for (const Button &b : list) {
        auto *button = new QPushButton(QString::fromLatin1(b.caption), this);
        // Buttons in a dialog are auto-default, so Enter in the edit field would otherwise press
        // one of them.
        button->setAutoDefault(false);
        // Copied because the table is local to the constructor, while the connection lasts as long
        // as the button.
        const auto action = b.action;
        connect(button, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
        buttons->addWidget(button);
        if (b.action == &SpellCheckDialog::add)
            addButton = button;
    }
    buttons->addStretch();
    grid->addLayout(buttons, 1, 1, 5, 1);
    // Choosing a suggestion fills the edit field, so change and changeAll need to read that field
    // alone.
    connect(suggestions, &QListWidget::currentTextChanged, wordEdit, &QLineEdit::setText);
    connect(suggestions, &QListWidget::itemDoubleClicked, this, [this] { change(); });
}

// Opens no window when the text has no error, because advance has then already set finished_.
void SpellCheckDialog::run()
{
    advance();
    if (finished_)
        return;
    if (execHook)
        execHook(*this);
    else
        exec();
    // Closing the window by Escape or its frame passes by cancel(), so the session is cancelled
    // here.
    if (!finished_)
        session_.cancel();
}

void SpellCheckDialog::advance()
{
    if (session_.nextError()) {
        showCurrent();
        return;
    }
    finished_ = true;
    accept();
}

void SpellCheckDialog::showCurrent()
{
    const std::u16string &text = session_.text();
    const editing::WordSpan word = session_.current();
    // The word's line, shortened around the word.
    size_t from = text.find_last_of(u"\r\n", static_cast<size_t>(word.start));
    from = from == std::u16string::npos ? 0 : from + 1;
    size_t to = text.find_first_of(u"\r\n", static_cast<size_t>(word.end()));
    to = to == std::u16string::npos ? text.size() : to;
    // At most 60 characters are kept on each side. For a word from 100 to 105 in a line from 10 to
    // 300, the excerpt runs from 40 to 165. The test against 60 avoids a negative start.
    from = std::max<size_t>(from, word.start > 60 ? static_cast<size_t>(word.start) - 60 : 0);
    to = std::min<size_t>(to, static_cast<size_t>(word.end()) + 60);
    context->setText(qs(text.substr(from, to - from)).simplified());
    if (showWord)
        showWord(word);
    const QString current = qs(session_.currentWord());
    // Clearing the list can empty the edit field through the connection, so the word is written
    // into the field only afterwards.
    suggestions->clear();
    notFound->setText(current);
    wordEdit->setText(current);
    for (const std::u16string &s : session_.checker().suggest(session_.currentWord()))
        suggestions->addItem(qs(s));
    // Selecting the first suggestion also puts it into the edit field. Without suggestions the
    // word itself stays there for editing.
    if (suggestions->count() > 0)
        suggestions->setCurrentRow(0);
}

void SpellCheckDialog::ignore()
{
    session_.ignore();
    advance();
}

void SpellCheckDialog::ignoreAll()
{
    session_.ignoreAll();
    advance();
}

// A failed add is reported, but the check still moves on to the next error.
void SpellCheckDialog::add()
{
    if (!session_.add()) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Vandrel: Personal Dictionary"),
                        qs(session_.checker().error()), QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        // With a hook in place nothing would answer a modal box, so it is not opened.
        if (!execHook)
            box.exec();
    }
    advance();
}

void SpellCheckDialog::change()
{
    session_.change(wordEdit->text().toStdU16String());
    advance();
}

void SpellCheckDialog::changeAll()
{
    session_.changeAll(wordEdit->text().toStdU16String());
    advance();
}

void SpellCheckDialog::cancel()
{
    session_.cancel();
    // Set before the window closes, so run does not cancel the session a second time.
    finished_ = true;
    reject();
}

} // namespace vandrel::mainwindow
