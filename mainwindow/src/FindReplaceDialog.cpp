/*
 * Builds the find or replace dialog from the remembered options and runs the search in the editor
 * view from its own buttons. The constructor fills the controls, arguments() reads them back, and
 * remember() stores them before a search starts. A completed search closes the dialog through
 * finish(), while a failed one leaves it open for a correction. run() returns 0 when done, 1 when
 * nothing was found and 2 when cancelled. The options and the view are held by reference and must
 * outlive the dialog.
 */
#include "mainwindow/FindReplaceDialog.h"

#include "platform/EditView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vandrel::mainwindow {

namespace {

QString qs(const std::u16string &s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }
std::u16string u16(const QString &s) { return s.toStdU16String(); }

// Typed text is not inserted by the box itself, since remember() maintains the history. The first
// entry of a history becomes the initial text.
QComboBox *historyBox(const std::vector<std::u16string> &history, QWidget *owner)
{
    auto *box = new QComboBox(owner);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumContentsLength(30);
    for (const std::u16string &item : history)
        box->addItem(qs(item));
    return box;
}

// Returns just the second button: the two exclude each other within their group box, so its state
// tells that of the pair.
QRadioButton *pair(QGroupBox *group, const QString &first, const QString &second, bool secondChecked)
{
    auto *layout = new QVBoxLayout(group);
    auto *a = new QRadioButton(first, group);
    auto *b = new QRadioButton(second, group);
    layout->addWidget(a);
    layout->addWidget(b);
    (secondChecked ? b : a)->setChecked(true);
    return b;
}

} // namespace

FindReplaceDialog::FindReplaceDialog(QWidget *owner, const QString &caption, bool replace,
                                     editing::SearchDialogOptions &options, EditView &view)
    : QDialog(owner), options_(options), view_(view), replace_(replace)
{
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    auto *fields = new QFormLayout;
    searchBox = historyBox(options.searchHistory, this);
    // A selection on one line is what the user most likely looks for.
    const QString selected = view.selectedText();
    if (!selected.isEmpty() && !selected.contains(QLatin1Char('\n')) && !selected.contains(QLatin1Char('\r')))
        searchBox->setEditText(selected);
    fields->addRow(QStringLiteral("&Text to find:"), searchBox);
    // The replacement field and the two check boxes further down are made for a replace dialog
    // only, which is why arguments() and remember() test their pointers.
    if (replace) {
        replaceBox = historyBox(options.replaceHistory, this);
        fields->addRow(QStringLiteral("&Replace with:"), replaceBox);
    }
    layout->addLayout(fields);

    auto *optionsGroup = new QGroupBox(QStringLiteral("Options"), this);
    auto *optionsLayout = new QVBoxLayout(optionsGroup);
    caseBox = new QCheckBox(QStringLiteral("&Case sensitive"), optionsGroup);
    wordsBox = new QCheckBox(QStringLiteral("&Whole words only"), optionsGroup);
    regexBox = new QCheckBox(QStringLiteral("Regular e&xpressions"), optionsGroup);
    caseBox->setChecked(options.flags.caseSensitive);
    wordsBox->setChecked(options.flags.wholeWords);
    regexBox->setChecked(options.flags.regexp);
    for (QCheckBox *box : {caseBox, wordsBox, regexBox})
        optionsLayout->addWidget(box);
    if (replace) {
        substituteBox = new QCheckBox(QStringLiteral("Regular expression &substitution (\\0 to \\9)"), optionsGroup);
        confirmBox = new QCheckBox(QStringLiteral("&Prompt on replace"), optionsGroup);
        substituteBox->setChecked(options.flags.substitute);
        // The toggled signal comes only with a change, so the initial state has to be set by hand.
        substituteBox->setEnabled(options.flags.regexp);
        connect(regexBox, &QCheckBox::toggled, substituteBox, &QCheckBox::setEnabled);
        confirmBox->setChecked(options.confirmReplace);
        optionsLayout->addWidget(substituteBox);
        optionsLayout->addWidget(confirmBox);
    }
    auto *row = new QHBoxLayout;
    auto *direction = new QGroupBox(QStringLiteral("Direction"), this);
    backwardButton = pair(direction, QStringLiteral("For&ward"), QStringLiteral("&Backward"), options.backward);
    auto *scope = new QGroupBox(QStringLiteral("Scope"), this);
    // A remembered "selected only" is taken up just when there is a selection now; without one the
    // button cannot be chosen.
    selectedButton = pair(scope, QStringLiteral("&Global"), QStringLiteral("Selected te&xt only"),
                          options.selectedOnly && view.hasSelectedText());
    selectedButton->setEnabled(view.hasSelectedText());
    auto *origin = new QGroupBox(QStringLiteral("Origin"), this);
    // The second button means the opposite of fromCaret, hence the negation here and in
    // arguments().
    entireButton = pair(origin, QStringLiteral("From c&ursor"), QStringLiteral("&Entire scope"), !options.fromCaret);
    row->addWidget(direction);
    row->addWidget(scope);
    row->addWidget(origin);
    layout->addWidget(optionsGroup);
    layout->addLayout(row);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *go = buttons->addButton(replace ? QStringLiteral("&Replace") : QStringLiteral("&Find"),
                                         QDialogButtonBox::AcceptRole);
    go->setDefault(true);
    // The click leads to find() and not straight to accept(), so that a failed search can keep the
    // dialog open.
    connect(go, &QPushButton::clicked, this, [this] { find(); });
    if (replace) {
        QPushButton *all = buttons->addButton(QStringLiteral("Replace &All"), QDialogButtonBox::ActionRole);
        connect(all, &QPushButton::clicked, this, [this] { replaceAll(); });
    }
    QPushButton *cancel = buttons->addButton(QDialogButtonBox::Cancel);
    connect(cancel, &QPushButton::clicked, this, [this] { finish(2); });
    layout->addWidget(buttons);
}

int FindReplaceDialog::run()
{
    // Closing with Escape or the window's button bypasses finish(), so the cancelled result is set
    // in advance.
    result_ = 2;
    // A hook takes the place of the modal loop and gets the dialog to work on; reportFailure then
    // shows no message box either.
    if (execHook)
        execHook(*this);
    else
        exec();
    return result_;
}

SearchArguments FindReplaceDialog::arguments() const
{
    SearchArguments a;
    a.text = u16(searchBox->currentText());
    if (replaceBox)
        a.replacement = u16(replaceBox->currentText());
    a.flags.caseSensitive = caseBox->isChecked();
    a.flags.wholeWords = wordsBox->isChecked();
    a.flags.regexp = regexBox->isChecked();
    // A ticked but disabled box does not count: substitution needs regular expressions.
    a.flags.substitute = substituteBox && substituteBox->isChecked() && a.flags.regexp;
    a.confirm = confirmBox && confirmBox->isChecked();
    a.backward = backwardButton->isChecked();
    a.selectedOnly = selectedButton->isChecked();
    a.fromCaret = !entireButton->isChecked();
    return a;
}

void FindReplaceDialog::remember()
{
    const SearchArguments a = arguments();
    editing::SearchDialogOptions::remember(options_.searchHistory, a.text);
    if (replaceBox)
        editing::SearchDialogOptions::remember(options_.replaceHistory, a.replacement);
    options_.flags = a.flags;
    // Stores the tick itself instead of the masked value from arguments(), so it survives a
    // replace made with regular expressions off.
    if (substituteBox)
        options_.flags.substitute = substituteBox->isChecked();
    if (confirmBox)
        options_.confirmReplace = a.confirm;
    options_.backward = a.backward;
    options_.selectedOnly = a.selectedOnly;
    options_.fromCaret = a.fromCaret;
}

void FindReplaceDialog::finish(int result)
{
    // Set before the dialog closes, because run() reads it as soon as exec() returns.
    result_ = result;
    if (result == 2)
        reject();
    else
        accept();
}

// A bad expression or a search stopped by its limit: the user is told and
// the dialog stays open. True when there was a failure.
bool FindReplaceDialog::reportFailure(const std::u16string &error)
{
    if (error.empty())
        return false;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Vandrel: Search Failed"), qs(error), QMessageBox::Ok, this);
    // The message may quote the search pattern, and a "<" in it must not be read as markup.
    box.setTextFormat(Qt::PlainText);
    if (!execHook)
        box.exec();
    lastError = error;
    return true;
}

// An empty search text does nothing. In a replace dialog this handles one occurrence: find it,
// replace it, then select the next.
void FindReplaceDialog::find()
{
    if (searchBox->currentText().isEmpty())
        return;
    // Stored before searching, so the input is kept in the history even when the search fails.
    remember();
    const SearchArguments a = arguments();
    std::u16string error;
    ViewSearchResult found;
    if (replace_) {
        found = ViewSearch::findFirst(view_, a, error);
        if (found == ViewSearchResult::Found) {
            bool cancelled = false;
            SearchArguments one = a;
            // Limits the replacement to the match that findFirst has just selected, starting from
            // the beginning of that selection.
            one.selectedOnly = true;
            one.fromCaret = false;
            // The match just selected is replaced (after the question when asked for).
            count_ = ViewSearch::replaceAll(view_, one, error, cancelled);
            // A refused question or a negative count leaves the view at this match. The outcome of
            // findNext is not kept in found, so replacing the last occurrence still ends with 0
            // and not with "not found".
            if (!cancelled && count_ >= 0)
                ViewSearch::findNext(view_, a, error);
        }
    } else {
        found = ViewSearch::findFirst(view_, a, error);
    }
    if (reportFailure(error))
        return;
    if (replace_)
        options_.lastReplaceCount = count_;
    finish(found == ViewSearchResult::NotFound ? 1 : 0);
}

// Replaces over the whole chosen scope in one go. The result is 0 even if nothing matched; the
// number of replacements is left in lastReplaceCount.
void FindReplaceDialog::replaceAll()
{
    if (searchBox->currentText().isEmpty())
        return;
    remember();
    std::u16string error;
    bool cancelled = false;
    const int count = ViewSearch::replaceAll(view_, arguments(), error, cancelled);
    if (reportFailure(error))
        return;
    count_ = count;
    options_.lastReplaceCount = count;
    finish(0);
}

} // namespace vandrel::mainwindow
