// The document tab strips in the window with thirty documents open: on
// several rows (multi-line tabs, the default) every tab shows whole between
// the toolbars and the editor; on one row the strip scrolls. In both the mouse
// selects, closes and opens the pop-up menu on any tab, hints and the "**" of
// a changed document show, files dropped on the strip open, and the current
// tab looks current. The View menu's toggle changes every strip at once, and
// the next start keeps the choice.
#include "mainwindow/TZNTQEForm.h"

#include "box_recorder.h"
#include "command_driver.h"
#include "window_test_support.h"

#include "core/MessageSink.h"
#include "core/TaskBoxModel.h"
#include "core/Settings.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "documents/fileinfoclass.h"
#include "mainwindow/CommandTable.h"
#include "mainwindow/DocumentTabStrip.h"
#include "mainwindow/tabinfoclass.h"
#include "platform/EditDocument.h"
#include "platform/EditView.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHelpEvent>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>

#include <set>

namespace {

using vandrel::test::settle;

int answerOk(void *, const char16_t *, const char16_t *, unsigned, const char16_t *, QVTDInfo *)
{
    return vandrel::taskbox::Ok;
}

class TabStripWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vandrel::test::startOffscreenApplication("tab_strip_window_test"); }
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        startWindow();
    }
    void TearDown() override { vandrel::test::closeWindowAndProgram(); }

    // A start as the program makes it: the settings read from the store.
    void startWindow()
    {
        vandrel::setMessageBoxHandler(&answerOk);
        new prgclass(prgptr);
        vandrel::test::pointProgramFolderAtBuild();
        ASSERT_TRUE(LoadConfiguration());
        TZNTQEForm::loadEngine = &vandrel::test::standInEngine;
        form = new TZNTQEForm();
        form->scheduler().ApplicationEvents1Idle();
        prgptr->vol->ready = 1;
        form->resize(1000, 700);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    }
    QString writeFile(const QString &name)
    {
        const QString path = temp.filePath(name);
        return vandrel::test::writeTestFile(path, "<p>" + name.toUtf8() + "</p>\n");
    }
    // Thirty documents of names short and long, the last one current.
    void openThirty()
    {
        for (int i = 1; i <= 30; ++i) {
            const QString name = i % 3 == 0   ? QStringLiteral("chapter-%1-with-a-longer-name.html").arg(i)
                                 : i % 3 == 1 ? QStringLiteral("page%1.html").arg(i)
                                              : QStringLiteral("style-%1.css").arg(i);
            ASSERT_EQ(vandrel::test::openInWindow(form, writeFile(name)), 0) << name.toStdString();
        }
        settle(10);
    }
    DocumentTabStrip *strip(int n = 1) const
    {
        return form->findChild<DocumentTabStrip *>(n == 1 ? QStringLiteral("LMDTabControl1")
                                                          : QStringLiteral("LMDTabControl2"));
    }
    static bool scrollButtonsShow(const DocumentTabStrip *tabs)
    {
        for (const QToolButton *button : tabs->findChildren<QToolButton *>())
            if (button->isVisible())
                return true;
        return false;
    }
    // The rows the strip shows: the distinct tops of its tabs.
    static int rowsShown(const DocumentTabStrip *tabs)
    {
        std::set<int> tops;
        for (int i = 0; i < tabs->count(); ++i)
            tops.insert(tabs->tabRect(i).top());
        return int(tops.size());
    }
    // Where the editor under the strip begins, in the window.
    int editorTop(int n = 1) const
    {
        const EditView *view = n == 1 ? form->LMDEdit1 : form->LMDEdit2;
        return view->mapTo(form, QPoint(0, 0)).y();
    }
    int stripBottom(int n = 1) const { return strip(n)->mapTo(form, QPoint(0, strip(n)->height())).y(); }
    void setMultiLine(bool on)
    {
        if (on)
            prgptr->iface->Flags5 |= 0x4000;
        else
            prgptr->iface->Flags5 &= ~0x4000u;
        form->UpdateInterface(0x100000);
        settle(10);
    }
    // A tab that shows whole and is not current: the last such tab (on
    // several rows the last tab; on one row the one by the scroll buttons),
    // or the first.
    int tabShownWhole(bool last) const
    {
        const DocumentTabStrip *tabs = strip();
        for (int k = 0; k < tabs->count(); ++k) {
            const int i = last ? tabs->count() - 1 - k : k;
            if (i != tabs->currentIndex() && tabs->tabArea().contains(tabs->tabRect(i)))
                return i;
        }
        return -1;
    }
    QString pathOf(int index) const
    {
        const fileinfoclass *document = getFileInfoOfTab(strip(), index);
        return document ? QString::fromStdU16String(std::u16string(document->path.view())) : QString();
    }

    TZNTQEForm *form = nullptr;
    QTemporaryDir temp;
};

TEST_F(TabStripWindowTest, ThirtyDocumentsWrapOntoRowsBetweenTheToolbarsAndTheEditor)
{
    openThirty();
    DocumentTabStrip *tabs = strip();
    ASSERT_TRUE(tabs->isMultiLine()) << "multi-line tabs are on by default";
    ASSERT_EQ(tabs->count(), 30);
    const int rows = rowsShown(tabs);
    EXPECT_GE(rows, 3);
    EXPECT_EQ(tabs->rowCount(), rows);
    EXPECT_FALSE(scrollButtonsShow(tabs));
    // Rows read in the order of the tabs: each tab follows the one before it
    // on its row, or starts the next row at the left edge.
    for (int i = 0; i < tabs->count(); ++i) {
        const QRect tab = tabs->tabRect(i);
        EXPECT_TRUE(tabs->rect().contains(tab)) << i << " is cut";
        if (i == 0)
            continue;
        const QRect before = tabs->tabRect(i - 1);
        EXPECT_TRUE((tab.top() == before.top() && tab.left() == before.right() + 1) ||
                    (tab.top() == before.bottom() + 1 && tab.left() == 0))
            << i << " is out of order";
    }
    EXPECT_EQ(tabs->height(), rows * tabs->tabRect(0).height());
    EXPECT_GE(editorTop(), stripBottom());
    EXPECT_LE(editorTop(), stripBottom() + 2);

    // The current tab on the top row stays on its row: the tab under it
    // looks the same as when the current tab is far away.
    const auto picture = [tabs](int index) { return tabs->grab(tabs->tabRect(index)).toImage(); };
    ASSERT_EQ(form->selectTabWithIndex(tabs, 1, nullptr, 0), 0);
    const int below = tabs->tabAt(QPoint(tabs->tabRect(1).center().x(), tabs->tabRect(1).bottom() + 8));
    ASSERT_GT(below, 1);
    const QImage underCurrent = picture(below);
    ASSERT_EQ(form->selectTabWithIndex(tabs, tabs->count() - 1, nullptr, 0), 0);
    EXPECT_TRUE(picture(below) == underCurrent);

    // Documents closed until the rest fit on one row: the strip is one row
    // high and the editor moves up to it.
    const int editorBefore = editorTop();
    while (tabs->count() > 4)
        ASSERT_EQ(form->CloseFileTab(tabs, getFileInfoOfTab(tabs, 0), 0x1), 0);
    settle(10);
    EXPECT_EQ(rowsShown(tabs), 1);
    EXPECT_EQ(tabs->height(), tabs->tabRect(0).height());
    EXPECT_LT(editorTop(), editorBefore);
    EXPECT_GE(editorTop(), stripBottom());
}

TEST_F(TabStripWindowTest, TheMouseHintsChangedCaptionsAndDropsWorkOnEveryRowAndOnOneRow)
{
    openThirty();
    for (const bool multiLine : {true, false}) {
        SCOPED_TRACE(multiLine ? "several rows" : "one row");
        setMultiLine(multiLine);
        DocumentTabStrip *tabs = strip();
        ASSERT_EQ(tabs->isMultiLine(), multiLine);
        EXPECT_EQ(scrollButtonsShow(tabs), !multiLine);
        ASSERT_TRUE(tabs->tabArea().contains(tabs->tabRect(tabs->currentIndex()))) << "the current tab shows";

        // A left click selects the tab: its document shows in the editor.
        int target = tabShownWhole(true);
        ASSERT_GE(target, 0);
        if (multiLine) {
            EXPECT_GT(tabs->tabRect(target).top(), tabs->tabRect(0).top()) << "a tab of a lower row";
        }
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(target).center());
        EXPECT_EQ(tabs->currentIndex(), target);
        EXPECT_EQ(form->getCurrentFileInfo(), getFileInfoOfTab(tabs, target));
        EXPECT_EQ(form->LMDEdit1->editDocument(), getFileInfoOfTab(tabs, target)->document);
        EXPECT_TRUE(form->windowTitle().contains(QFileInfo(pathOf(target)).fileName()));

        // The current tab looks other than its neighbours.
        {
            const QImage shot = tabs->grab().toImage();
            const int other = target > 0 ? target - 1 : target + 1;
            const auto paper = [&](int index) {
                const QRect tab = tabs->tabRect(index);
                return shot.pixelColor(tab.left() + 4, tab.center().y());
            };
            EXPECT_NE(paper(target), paper(other));
        }

        // The hint of a tab is its document's path.
        {
            const QPoint at = tabs->tabRect(target).center();
            QHelpEvent help(QEvent::ToolTip, at, tabs->mapToGlobal(at));
            QApplication::sendEvent(tabs, &help);
            EXPECT_TRUE(QToolTip::isVisible());
            EXPECT_EQ(QToolTip::text(), pathOf(target));
            QToolTip::hideText();
        }

        // A changed document's caption ends in "**", and the tabs after it
        // make room. The tab, with its changed mark, keeps its height: on one
        // row the editor under the strip does not move at the first keystroke.
        {
            fileinfoclass *document = getFileInfoOfTab(tabs, target);
            const QRect tab = tabs->tabRect(target);
            const QRect editor = form->LMDEdit1->geometry();
            document->document->insertText(0, u"x");
            settle(5);
            EXPECT_TRUE(tabs->tabText(target).endsWith(QStringLiteral("**")));
            EXPECT_GT(tabs->tabRect(target).width(), tab.width());
            EXPECT_EQ(tabs->tabRect(target).height(), tab.height());
            if (!multiLine) {
                EXPECT_EQ(form->LMDEdit1->geometry(), editor);
            }
            for (int i = 1; i < tabs->count(); ++i)
                EXPECT_FALSE(tabs->tabRect(i).intersects(tabs->tabRect(i - 1))) << i;
            document->document->setModified(false);
            form->UpdateTab(tabs, document);
            EXPECT_FALSE(tabs->tabText(target).endsWith(QStringLiteral("**")));
        }

        // A right click first makes the tab under the pointer current, then
        // shows the editor's pop-up menu.
        {
            const int clicked = tabShownWhole(false);
            ASSERT_GE(clicked, 0);
            const QPoint at = tabs->tabRect(clicked).center();
            QString shown;
            QTimer::singleShot(20, [&] {
                if (auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                    shown = popup->objectName();
                    popup->close();
                }
            });
            QContextMenuEvent request(QContextMenuEvent::Mouse, at, tabs->mapToGlobal(at));
            QApplication::sendEvent(tabs, &request);
            settle(30);
            EXPECT_EQ(shown, QStringLiteral("EditorPopupMenu"));
            EXPECT_EQ(tabs->currentIndex(), clicked);
        }

        // A middle click closes the tab's document.
        {
            target = tabShownWhole(true);
            const QString closed = pathOf(target);
            const int count = tabs->count();
            QTest::mouseClick(tabs, Qt::MiddleButton, {}, tabs->tabRect(target).center());
            settle(5);
            EXPECT_EQ(tabs->count(), count - 1);
            for (int i = 0; i < tabs->count(); ++i)
                EXPECT_NE(pathOf(i), closed);
        }

        // A file dropped on a tab opens in a tab of its own.
        {
            const QString dropped = writeFile(multiLine ? QStringLiteral("dropped-a.html")
                                                        : QStringLiteral("dropped-b.html"));
            const QPoint at = tabs->tabRect(tabShownWhole(true)).center();
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(dropped)});
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(tabs, &enter);
            ASSERT_TRUE(enter.isAccepted()) << "the window takes files dropped on the strip";
            QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(tabs, &drop);
            settle(5);
            EXPECT_EQ(pathOf(tabs->currentIndex()), dropped);
            EXPECT_TRUE(tabs->tabArea().contains(tabs->tabRect(tabs->currentIndex())));
        }
    }
}

TEST_F(TabStripWindowTest, TheViewMenuTurnsEveryStripToOneRowAndTheNextStartKeepsIt)
{
    openThirty();
    prgptr->iface->Flags40 |= 0x8000; // split view: both strips show
    form->ApplyViewSettings(0);
    settle(10);
    for (int n : {1, 2}) {
        ASSERT_TRUE(strip(n)->isVisible());
        EXPECT_GT(rowsShown(strip(n)), 1) << n;
    }
    const int editorBefore = editorTop(1);

    QAction *toggle = form->commands().action("ViewMultiLineTabs");
    ASSERT_NE(toggle, nullptr);
    toggle->trigger();
    settle(10);
    EXPECT_EQ(prgptr->iface->Flags5 & 0x4000, 0u);
    for (int n : {1, 2}) {
        SCOPED_TRACE(n);
        DocumentTabStrip *tabs = strip(n);
        EXPECT_FALSE(tabs->isMultiLine());
        EXPECT_EQ(rowsShown(tabs), 1);
        EXPECT_EQ(tabs->height(), tabs->tabRect(0).height());
        EXPECT_TRUE(scrollButtonsShow(tabs));
        EXPECT_GE(editorTop(n), stripBottom(n));
    }
    EXPECT_LT(editorTop(1), editorBefore);

    // On one row the current tab is scrolled into view, at either end.
    DocumentTabStrip *tabs = strip(1);
    for (int index : {tabs->count() - 1, 0, tabs->count() - 1}) {
        ASSERT_EQ(form->selectTabWithIndex(tabs, index, nullptr, 0), 0);
        EXPECT_TRUE(tabs->tabArea().contains(tabs->tabRect(index))) << index;
    }
    // Its scroll buttons step back through the tabs.
    QToolButton *back = nullptr;
    for (QToolButton *button : tabs->findChildren<QToolButton *>())
        if (button->arrowType() == Qt::LeftArrow)
            back = button;
    ASSERT_NE(back, nullptr);
    const int before = tabs->tabRect(0).left();
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_GT(tabs->tabRect(0).left(), before);

    // The next start shows one row, and the menu turns the rows on again.
    vandrel::test::closeWindowAndProgram();
    startWindow();
    openThirty();
    EXPECT_EQ(prgptr->iface->Flags5 & 0x4000, 0u);
    EXPECT_FALSE(strip(1)->isMultiLine());
    EXPECT_EQ(rowsShown(strip(1)), 1);
    form->commands().action("ViewMultiLineTabs")->trigger();
    settle(10);
    EXPECT_TRUE(strip(1)->isMultiLine());
    EXPECT_GT(rowsShown(strip(1)), 1);
}


// First and last document buttons of the window's own, when it has them,
// are enabled while a tab shown whole lies before (after) the current one.
TEST_F(TabStripWindowTest, FirstAndLastButtonsFollowTheTabsShownWhole)
{
    auto *first = new QAction(QStringLiteral("First"), form);
    first->setObjectName(QStringLiteral("FirstTabBtn"));
    auto *last = new QAction(QStringLiteral("Last"), form);
    last->setObjectName(QStringLiteral("LastTabBtn"));
    openThirty();
    DocumentTabStrip *tabs = strip();
    struct Case {
        bool multiLine;
        int index; // -1: the last tab; -2: the first tab shown whole
        bool firstOn;
        bool lastOn;
    };
    const Case cases[] = {
        {true, 0, false, true},
        {true, 15, true, true},
        {true, -1, true, false},
        // On one row the tabs scrolled out of sight do not count.
        {false, -1, true, false},
        {false, -2, false, true},
        {false, 0, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "multi-line " << c.multiLine << ", tab " << c.index);
        setMultiLine(c.multiLine);
        const int index = c.index == -1 ? tabs->count() - 1 : c.index == -2 ? tabShownWhole(false) : c.index;
        ASSERT_GT(index, c.index == -2 ? 0 : -1) << "the strip shows every tab";
        first->setEnabled(!c.firstOn);
        last->setEnabled(!c.lastOn);
        ASSERT_EQ(form->selectTabWithIndex(tabs, index, nullptr, 0), 0);
        EXPECT_EQ(first->isEnabled(), c.firstOn);
        EXPECT_EQ(last->isEnabled(), c.lastOn);
    }
    // One document: neither.
    while (tabs->count() > 1)
        ASSERT_EQ(form->CloseFileTab(tabs, getFileInfoOfTab(tabs, 0), 0x1), 0);
    first->setEnabled(true);
    last->setEnabled(true);
    form->UpdateFirstLastButtons(tabs);
    EXPECT_FALSE(first->isEnabled());
    EXPECT_FALSE(last->isEnabled());
}

} // namespace
