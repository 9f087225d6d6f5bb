// Insertion in the window, offscreen: the Tags menu and Repeat Last, the
// HTML inserter toolbar built from the shipped file (read ahead or not),
// its menus as they open, and an item click.
#include "../mainwindow/window_test_support.h"

#include "core/inserterclass.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "editing/InserterMenuModel.h"
#include "mainwindow/InserterPreload.h"
#include "mainwindow/TZNTQEForm.h"
#include "test_env.h"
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

// The program object as the window finds it after the settings are read.
void startProgram()
{
    vandrel::setMessageBoxHandler(&noBox);
    new prgclass(prgptr);
    vandrel::test::pointProgramFolderAtBuild();
    prgptr->globalConfig.dataFolder = StrStoreW(
        QString::fromStdString((std::filesystem::path(qgetenv("HOME").toStdString()) / "data").string())
            .toStdU16String()
            .c_str());
    TZNTQEForm::loadEngine = &vandrel::test::standInEngine;
}

inserterclass *htmlInserter()
{
    return prgptr->vol->inserters->at(0);
}

QString menuFixture()
{
    return QString::fromStdString(vandrel::test::fixture("editing/fixtures/inserters/menu.txt").string());
}

QToolBar *htmlToolbar(TZNTQEForm *form)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // a toolbar made again
    return form->findChild<QToolBar *>(QStringLiteral("TagInserterMenuSPX"));
}

// The buttons of a toolbar that open menus, by name.
std::map<QString, QToolButton *> menuButtons(QToolBar *toolbar)
{
    std::map<QString, QToolButton *> buttons;
    if (toolbar)
        for (QToolButton *button : toolbar->findChildren<QToolButton *>())
            if (button->menu())
                buttons[button->objectName()] = button;
    return buttons;
}

// A menu as the user sees it: captions, "-" for separators, submenus in
// brackets.
QString shown(const QMenu &menu)
{
    QStringList parts;
    for (QAction *action : menu.actions())
        parts << (action->isSeparator() ? QStringLiteral("-")
                  : action->menu()      ? action->text() + QLatin1Char('[') + shown(*action->menu()) + QLatin1Char(']')
                                        : action->text());
    return parts.join(QLatin1Char('|'));
}

// The same for the model of the inserter's menus.
QString shown(const vandrel::editing::InserterMenuNode &node)
{
    using Kind = vandrel::editing::InserterMenuNode::Kind;
    QStringList parts;
    for (const auto &child : node.children) {
        const QString caption = QString::fromStdU16String(child->caption);
        parts << (child->kind == Kind::Separator ? QStringLiteral("-")
                  : child->kind == Kind::Menu    ? caption + QLatin1Char('[') + shown(*child) + QLatin1Char(']')
                                                 : caption);
    }
    return parts.join(QLatin1Char('|'));
}

QString shownWhenOpened(QToolButton *button)
{
    QMenu *menu = button->menu();
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    const QString text = shown(*menu);
    menu->hide();
    return text;
}

class InsertionWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vandrel::test::startOffscreenApplication("editing_insertion_window_test"); }
    void SetUp() override
    {
        startProgram();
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

TEST_F(InsertionWindowTest, EachInserterMenuShowsTheFileItemsEveryTimeItOpens)
{
    const std::u16string path = menuFixture().toStdU16String();
    htmlInserter()->configPath = StrStoreW(path.c_str());
    form_->findChild<QAction *>(QStringLiteral("OptionsTagInserterReload"))->trigger();
    const auto buttons = menuButtons(htmlToolbar(form_));
    const auto model = vandrel::editing::buildInserterMenu(htmlInserter()->items);
    ASSERT_EQ(buttons.size(), model->children.size());
    for (const auto &top : model->children) {
        const QString name = QString::fromStdU16String(vandrel::editing::withoutMnemonics(top->caption));
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(buttons.count(name));
        QToolButton *button = buttons.at(name);
        const std::string expected = shown(*top).toStdString();
        EXPECT_EQ(shownWhenOpened(button).toStdString(), expected);
        EXPECT_EQ(shownWhenOpened(button).toStdString(), expected); // opened again: nothing added twice
    }
    // An item of a nested menu inserts its text.
    const QString text = shownWhenOpened(buttons.at(QStringLiteral("Text")));
    EXPECT_TRUE(text.contains(QStringLiteral("h1"))) << text.toStdString();
}

// Builds the window, with the HTML inserter's file read ahead from
// preloadPath or not, its path then being windowPath; gives the toolbar's
// menu buttons, each with its menu's items, and the inserter flags.
QStringList builtToolbar(const QString &preloadPath, const QString &windowPath, bool preload)
{
    startProgram();
    htmlInserter()->configPath = StrStoreW(preloadPath.toStdU16String().c_str());
    if (preload)
        vandrel::mainwindow::preloadInserterFiles();
    htmlInserter()->configPath = StrStoreW(windowPath.toStdU16String().c_str());
    auto *form = new TZNTQEForm();
    QStringList seen;
    for (const auto &[name, button] : menuButtons(htmlToolbar(form)))
        seen << name + QLatin1Char('=') + shownWhenOpened(button);
    seen << QStringLiteral("flags %1").arg(prgptr->iface->TextInserterFlags, 0, 16);
    vandrel::mainwindow::discardInserterPreload();
    vandrel::test::closeWindowAndProgram();
    return seen;
}

TEST(InserterPreloadTest, AToolbarBuiltFromAFileReadAheadIsTheOneBuiltWithout)
{
    vandrel::test::startOffscreenApplication("editing_insertion_window_test");
    const QString shipped = QString::fromStdString(
        (std::filesystem::path(qgetenv("HOME").toStdString()) / "data" / "taginsertercfg.txt").string());
    const QString missing = menuFixture() + QStringLiteral(".missing");
    struct Case {
        const char *what;
        QString preloadPath;
        QString windowPath;
    };
    const Case cases[] = {
        {"the file read ahead", menuFixture(), menuFixture()},
        {"the shipped file", shipped, shipped},
        {"the path changed after the read", menuFixture(), shipped},
        {"a missing file", missing, missing},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList without = builtToolbar(c.preloadPath, c.windowPath, false);
        EXPECT_EQ(builtToolbar(c.preloadPath, c.windowPath, true).join(u'\n').toStdString(),
                  without.join(u'\n').toStdString());
        EXPECT_GT(without.size(), std::string_view(c.what) == "a missing file" ? 0 : 1);
    }
}

} // namespace
