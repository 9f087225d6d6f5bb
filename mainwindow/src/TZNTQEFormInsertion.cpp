// The window's side of text insertion: the commands of the command table
// that belong to it, the inserter toolbars on idle passes, and the tips.
#include "mainwindow/TZNTQEForm.h"

#include "InserterToolbars.h"
#include "InsertionCommands.h"
#include "StoreSetting.h"
#include "TipsWindow.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "mainwindow/TipTable.h"

#include <QAction>

using namespace vandrel::mainwindow;

namespace {

// The tips live as long as the program.
const std::vector<std::u16string> &programTips()
{
    static const std::vector<std::u16string> tips =
        loadTips(prgptr ? prgptr->globalConfig.programFolder.toQString() : QString());
    return tips;
}

} // namespace

void TZNTQEForm::installInsertionCommands()
{
    insertion_ = new InsertionCommands(*this);
    insertion_->install();
    // Every visible inserter is built now; the layout is restored as a whole
    // afterwards.
    insertion_->inserters().updateInserters(0x23);
    insertion_->inserters().updateViewChecks();
    actions_.showStartupTips = [this] { ShowStartupTips(this, programTips(), 0); };
}

void TZNTQEForm::updateInserters()
{
    if (insertion_)
        insertion_->inserters().updateInserters(0x2);
}

void TZNTQEForm::SearchFindMatchingTagClick(QObject *)
{
    insertion_->SearchFindMatchingTagClick();
}

void TZNTQEForm::ViewInserterClick(QObject *sender)
{
    insertion_->inserters().viewInserterClick(sender ? sender->objectName() : QString());
    if (prgptr && prgptr->iface)
        storeSetting(&prgptr->iface->TextInserterFlags);
}

void TZNTQEForm::OptionsInserterClick(QObject *sender)
{
    insertion_->inserters().optionsInserterClick(sender ? sender->objectName() : QString());
}

void TZNTQEForm::HelpStartupTipsClick(QObject *)
{
    ShowStartupTips(this, programTips(), 0x3);
}
