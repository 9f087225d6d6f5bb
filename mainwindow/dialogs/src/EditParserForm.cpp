/*
 * Builds a small form and copies values between its fields and a file-type entry that belongs to
 * the caller. The constructor only lays out empty fields; loading fills them from the entry, and
 * accepting writes them back before the dialog closes. The entry pointer therefore has to be set
 * before loading and stay valid until the dialog is accepted. Apart from the entry, the only
 * lasting state is a static width, which the resize handler records and the next constructor
 * reads.
 */
#include "dialogs/EditParserForm.h"

#include "core/ui/WindowHelpers.h"
#include "schemes/parserclass.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

using vandrel::schemes::parserclass;

TEditParserForm::TEditParserForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("EditParserForm"));
    setWindowTitle(QStringLiteral("Edit Parser"));
    auto *group = new QGroupBox(QStringLiteral("Parser Options"), this);
    group->setObjectName(QStringLiteral("ParserOptionsGroupBox"));
    FileExtEdit = new QLineEdit(group);
    FileExtEdit->setObjectName(QStringLiteral("FileExtEdit"));
    DelimitersEdit = new QLineEdit(group);
    DelimitersEdit->setObjectName(QStringLiteral("DelimitersEdit"));
    EnableParserCheckBox = new QCheckBox(QStringLiteral("&Enable syntax highlighting"), group);
    EnableParserCheckBox->setObjectName(QStringLiteral("EnableParserCheckBox"));
    LiveSpellCheckBox = new QCheckBox(QStringLiteral("&Live-spelling"), group);
    LiveSpellCheckBox->setObjectName(QStringLiteral("LiveSpellCheckBox"));
    // Though hidden, this box is still loaded and stored with the others, so the entry's
    // live-spelling bit passes through OK unchanged.
    LiveSpellCheckBox->setVisible(false);
    auto *extensionsLabel = new QLabel(QStringLiteral("&File extensions:"), group);
    extensionsLabel->setBuddy(FileExtEdit);
    auto *delimitersLabel = new QLabel(QStringLiteral("&Delimiters:"), group);
    delimitersLabel->setBuddy(DelimitersEdit);
    auto *grid = new QGridLayout(group);
    grid->addWidget(extensionsLabel, 0, 0);
    grid->addWidget(FileExtEdit, 0, 1);
    grid->addWidget(delimitersLabel, 1, 0);
    grid->addWidget(DelimitersEdit, 1, 1);
    grid->addWidget(EnableParserCheckBox, 2, 1);
    grid->setColumnStretch(1, 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKBtn"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelBtn"));
    // accept is virtual, so connecting to the base class's slot still runs the override below,
    // which stores the fields.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    FileExtEdit->setFocus();

    SetVistaFonts(this);
    setMinimumWidth(400);
    // Measured after the fonts are set, because the size hint depends on them; taken earlier, the
    // fixed height could cut off the fields.
    const int height = sizeHint().height();
    setFixedHeight(height);
    // With no remembered width the dialog opens at 542 or its hint, whichever is larger: a hint of
    // 480 gives 542, one of 600 gives 600.
    resize(rememberedWidth > 0 ? rememberedWidth : std::max(542, sizeHint().width()), height);
}

// Without an entry the fields stay empty and the title stays as the constructor set it.
void TEditParserForm::LoadParserEntry()
{
    if (!parserEntry)
        return;
    setWindowTitle(QStringLiteral("Edit Options for ") + parserEntry->description + QStringLiteral(" Documents"));
    FileExtEdit->setText(parserEntry->extensions);
    DelimitersEdit->setText(parserEntry->delimiters);
    EnableParserCheckBox->setChecked(parserEntry->flags & parserclass::Highlighting);
    LiveSpellCheckBox->setChecked(parserEntry->flags & parserclass::LiveSpelling);
}

void TEditParserForm::accept()
{
    if (parserEntry) {
        parserEntry->extensions = FileExtEdit->text();
        parserEntry->delimiters = DelimitersEdit->text();
        // Sets or clears just the given bit, so the entry's other flags keep their values.
        const auto follow = [this](QCheckBox *box, uint32_t bit) {
            if (box->isChecked())
                parserEntry->flags |= bit;
            else
                parserEntry->flags &= ~bit;
        };
        follow(EnableParserCheckBox, parserclass::Highlighting);
        follow(LiveSpellCheckBox, parserclass::LiveSpelling);
    }
    QDialog::accept();
}

void TEditParserForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Sizes that arrive before the dialog is visible, such as the constructor's own resize, are
    // not recorded as the user's width.
    if (isVisible())
        rememberedWidth = event->size().width();
}
