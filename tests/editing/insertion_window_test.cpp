// Insertion in the window, offscreen: the Tags menu and Repeat Last, the
// HTML inserter toolbar built from the shipped file, and an item click.
#include "../mainwindow/window_test_support.h"

#include "core/inserterclass.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "mainwindow/TZNTQEForm.h"
#include "platform/EditDocument.h"
#include "platform/EditView.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QToolBar>
#include <QRegularExpression>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

int noBox(void *, const char16_t *, const char16_t *, unsigned, const char16_t *, QVTDInfo *) { return 1; }

class InsertionWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vandrel::test::startOffscreenApplication("editing_insertion_window_test"); }
    void SetUp() override
    {
        vandrel::setMessageBoxHandler(&noBox);
        new prgclass(prgptr);
        vandrel::test::pointProgramFolderAtBuild();
        prgptr->globalConfig.dataFolder = StrStoreW(
            QString::fromStdString((std::filesystem::path(qgetenv("HOME").toStdString()) / "data").string())
                .toStdU16String()
                .c_str());
        TZNTQEForm::loadEngine = &vandrel::test::standInEngine;
        form_ = new TZNTQEForm();
    }
    void TearDown() override { vandrel::test::closeWindowAndProgram(); }
    TZNTQEForm *form_ = nullptr;
};

TEST_F(InsertionWindowTest, RepeatLastWithNothingRecordedSaysSo)
{
    QAction *repeat = form_->findChild<QAction *>(QStringLiteral("TagsRepeatLast"));
    ASSERT_NE(repeat, nullptr);
    EXPECT_EQ(repeat->shortcut(), QKeySequence(Qt::Key_F4));
    repeat->trigger();
    EXPECT_EQ(form_->statusText(), QStringLiteral("The repeat last text insertion command is not currently available."));
    EXPECT_NE(form_->findChild<QMenu *>(QStringLiteral("TagsMenu")), nullptr);
}

TEST_F(InsertionWindowTest, TheHtmlInserterToolbarIsBuiltFromItsFile)
{
    auto *toolbar = form_->findChild<QToolBar *>(QStringLiteral("TagInserterMenuSPX"));
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->windowTitle(), QStringLiteral("HTML Inserter"));
    // Each button's caption as the toolbar shows it: "&&" is a "&", a lone
    // "&" would underline the next character.
    QStringList buttons;
    for (QToolButton *button : toolbar->findChildren<QToolButton *>())
        if (button->menu()) {
            QString shown = button->text();
            shown.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&'));
            buttons << shown.replace(QLatin1Char('\x01'), QLatin1Char('&'));
            EXPECT_FALSE(button->text().contains(QRegularExpression(QStringLiteral("(^|[^&])&([^&]|$)"))))
                << button->text().toStdString();
        }
    EXPECT_TRUE(buttons.contains(QStringLiteral("Structure")));
    EXPECT_TRUE(buttons.contains(QStringLiteral("Links & Media")));
    EXPECT_TRUE(buttons.contains(QStringLiteral("Inserter")));
    // Only the HTML inserter shows by default.
    EXPECT_EQ(form_->findChild<QToolBar *>(QStringLiteral("CSSInserterMenuSPX")), nullptr);
    // View > Inserters > CSS builds and shows the CSS toolbar.
    form_->findChild<QAction *>(QStringLiteral("ViewCSSInserter"))->trigger();
    auto *css = form_->findChild<QToolBar *>(QStringLiteral("CSSInserterMenuSPX"));
    ASSERT_NE(css, nullptr);
    EXPECT_TRUE(prgptr->iface->TextInserterFlags & 0x2);
}

} // namespace
