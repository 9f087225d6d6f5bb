// The window's boxes as the user meets them, offscreen with the real task
// dialogs: a box is the active window above what it blocks (the start-up tips
// and one-time hints stay above the main window only, never above a box), the
// tips take the focus, Escape cancels the "Save document now?" question, and
// the button that has the focus in the welcome dialog shows it.
#include "mainwindow/TZNTQEForm.h"

#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "core/ui/TaskMessageBox.h"
#include "dialogs/WelcomeDialog.h"
#include "documents/fileinfoclass.h"
#include "platform/EditDocument.h"
#include "platform/EditView.h"
#include "box_recorder.h"
#include "modal_driver.h"
#include "window_test_support.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCommandLinkButton>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

namespace {

using vandrel::test::whenModal;

QWidget *shownTipWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("QVTipForm") && widget->isVisible())
            return widget;
    return nullptr;
}

// The window is the application's active window within a second. (A window
// above another counts as active in QWindow's sense while the one beneath
// it is: QTest::qWaitForWindowActive would not wait.)
bool becomesActive(QWidget *window)
{
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 1000);
}

// Escape pressed in a modal box; a box that stays up fails the test and is
// closed so that the test goes on.
void pressEscape(QWidget *box)
{
    QTest::keyClick(box, Qt::Key_Escape);
    QTimer::singleShot(300, [box = QPointer<QWidget>(box)] {
        if (box && box->isVisible()) {
            ADD_FAILURE() << "Escape left " << box->windowTitle().toStdString() << " open";
            static_cast<QDialog *>(box.data())->done(vandrel::taskbox::Cancel);
        }
    });
}

class ModalBoxesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vandrel::test::startOffscreenApplication("modal_boxes_window_test"); }
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        form = vandrel::test::startReadyWindow();
        // The real boxes, as the program shows them.
        vandrel::installTaskMessageBox();
        form->resize(900, 600);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    }
    void TearDown() override
    {
        if (QWidget *tips = shownTipWindow())
            tips->close();
        vandrel::test::closeWindowAndProgram();
    }
    fileinfoclass *openChanged()
    {
        const QString path =
            vandrel::test::writeTestFile(temp.filePath(QStringLiteral("page.html")), "<p>saved</p>\n");
        EXPECT_EQ(vandrel::test::openInWindow(form, path), 0);
        fileinfoclass *document = form->getCurrentFileInfo();
        document->document->insertText(0, u"typed ");
        return document;
    }

    TZNTQEForm *form = nullptr;
    QTemporaryDir temp;
};

} // namespace

TEST_F(ModalBoxesTest, TheStartupTipsTakeTheFocusAndABoxOpensAboveThem)
{
    // As at start-up: the tips come from the command queue.
    prgptr->iface->TipFlags |= 0x2 | 0x80;
    prgptr->vol->queueCommand(StrStoreW(u"-ShowStartupTips"), 2);
    form->scheduler().ApplicationEvents1Idle();
    QWidget *tips = shownTipWindow();
    ASSERT_NE(tips, nullptr);
    ASSERT_TRUE(becomesActive(tips));
    EXPECT_EQ(QApplication::focusWidget(), tips->findChild<QPushButton *>(QStringLiteral("OKBtn")));
    // Above the main window only: a window kept above all others would hide
    // the boxes.
    EXPECT_FALSE(tips->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(tips->windowHandle()->transientParent(), form->windowHandle());

    // View Log with no log file: its hint replaces the tips, then the box.
    QString boxTitle;
    bool boxActive = false;
    QWidget *hintDuringBox = nullptr;
    whenModal([&](QWidget *box) {
        boxTitle = box->windowTitle();
        boxActive = becomesActive(box);
        hintDuringBox = shownTipWindow();
        EXPECT_EQ(box->windowHandle()->transientParent(), form->windowHandle());
        pressEscape(box);
    });
    form->findChild<QAction *>(QStringLiteral("OptionsLoggingView"))->trigger();
    EXPECT_EQ(boxTitle, QStringLiteral("Vandrel: No Log File On Disk"));
    EXPECT_TRUE(boxActive) << "the box is not the active window";
    ASSERT_NE(hintDuringBox, nullptr);
    EXPECT_FALSE(hintDuringBox->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(hintDuringBox->windowHandle()->transientParent(), form->windowHandle());

    // With the box answered, the hint's OK works.
    QWidget *hint = shownTipWindow();
    ASSERT_NE(hint, nullptr);
    QTest::mouseClick(hint->findChild<QPushButton *>(QStringLiteral("OKBtn")), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shownTipWindow(), nullptr);
}

TEST_F(ModalBoxesTest, EnterInTheStartupTipsClosesThemAndLeavesTheDocumentAlone)
{
    const QString path = vandrel::test::writeTestFile(temp.filePath(QStringLiteral("a.html")), "<p>a</p>\n");
    ASSERT_EQ(vandrel::test::openInWindow(form, path), 0);
    fileinfoclass *document = form->getCurrentFileInfo();
    form->ActiveEditView->setFocus();
    prgptr->iface->TipFlags |= 0x2;
    prgptr->vol->queueCommand(StrStoreW(u"-ShowStartupTips"), 2);
    form->scheduler().ApplicationEvents1Idle();
    QWidget *tips = shownTipWindow();
    ASSERT_NE(tips, nullptr);
    ASSERT_TRUE(becomesActive(tips));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(tips->isVisible());
    EXPECT_EQ(document->document->text(), u"<p>a</p>\n");
    EXPECT_FALSE(document->document->isModified());
}

TEST_F(ModalBoxesTest, EscapeCancelsTheSaveDocumentNowQuestion)
{
    struct Case {
        const char *what;
        std::function<void(fileinfoclass *)> command;
    };
    const Case cases[] = {
        {"before an outside program reads it",
         [this](fileinfoclass *document) { form->PromptSaveBefore(nullptr, document, u" before validating"); }},
        {"before viewing it", [this](fileinfoclass *) { form->ViewExternalBtnClick(nullptr); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fileinfoclass *document = openChanged();
        QString title;
        whenModal([&](QWidget *box) {
            title = box->windowTitle();
            pressEscape(box);
        });
        c.command(document);
        EXPECT_EQ(title, QStringLiteral("Vandrel: Save Document Now?"));
        // Cancelled: not saved, and no box came after it.
        EXPECT_TRUE(document->document->isModified());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        form->CloseFileTab(form->getCurrentTabControl(), document, 0x2);
    }
}

TEST_F(ModalBoxesTest, TheWelcomeDialogShowsWhichChoiceHasTheFocus)
{
    QImage focused, unfocused;
    QString focusedText;
    whenModal([&](QWidget *box) {
        ASSERT_TRUE(becomesActive(box));
        const QList<QCommandLinkButton *> links = box->findChildren<QCommandLinkButton *>();
        ASSERT_GE(links.size(), 2);
        QWidget *first = links.front();
        EXPECT_EQ(QApplication::focusWidget(), first);
        focusedText = links.front()->text();
        focused = first->grab().toImage();
        links.back()->setFocus();
        unfocused = first->grab().toImage();
        pressEscape(box);
    });
    WelcomeActions actions;
    ShowWelcomeDialog(form, actions);
    EXPECT_EQ(focusedText, QStringLiteral("&Continue using Vandrel Lite"));
    ASSERT_FALSE(focused.isNull());
    EXPECT_NE(focused, unfocused) << "the focus does not show";
}
