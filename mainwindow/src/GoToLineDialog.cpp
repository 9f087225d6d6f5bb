/*
 * Builds the dialog's widgets, their shortcuts and their layout, all in the constructor. The
 * numbers are not judged here: the validator only keeps other characters out, so an entry may
 * still be empty, zero or beyond the last line when the dialog is accepted.
 */
#include "GoToLineDialog.h"

#include "mainwindow/GoToLine.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TGoToLineForm::TGoToLineForm(QWidget *owner, int lineCount) : QDialog(owner)
{
    setObjectName(QStringLiteral("GoToLineForm"));
    setWindowTitle(QStringLiteral("Go To Line"));
    // Shared by both edits and owned by the dialog. The pattern also matches empty text, so either
    // entry may be left blank.
    auto *digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    const std::u16string label = vandrel::mainwindow::goToLineLabel(lineCount);
    GoToLineLabel = new QLabel(QString::fromStdU16String(label), this);
    GoToLineLabel->setObjectName(QStringLiteral("GoToLineLabel"));
    GoToLineEdit = new QLineEdit(this);
    GoToLineEdit->setObjectName(QStringLiteral("GoToLineEdit"));
    GoToLineEdit->setValidator(digits);
    // The buddy is what gives the & in the label its effect: Alt+L moves the focus to this edit.
    GoToLineLabel->setBuddy(GoToLineEdit);
    auto *charLabel = new QLabel(QStringLiteral("Go to &char position:"), this);
    GoToCharEdit = new QLineEdit(this);
    GoToCharEdit->setObjectName(QStringLiteral("GoToCharEdit"));
    GoToCharEdit->setValidator(digits);
    charLabel->setBuddy(GoToCharEdit);

    // Made without a parent, since addLayout below hands it to the outer layout, which was built
    // on the dialog itself.
    auto *grid = new QGridLayout;
    grid->addWidget(GoToLineLabel, 0, 0);
    grid->addWidget(GoToLineEdit, 0, 1);
    grid->addWidget(charLabel, 1, 0);
    grid->addWidget(GoToCharEdit, 1, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    GoToLineEdit->setFocus();
}
