// The task dialog widget, driven offscreen: which parts show, which button is
// the default, when Escape and the close button work, the expander, the check
// box, and that outside text is never read as markup.
#include "test_env.h"

#include "taskdialog/PlainMessageBox.h"
#include "taskdialog/TaskDialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCommandLinkButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using namespace vandrel;

namespace {

// Runs action on the next modal dialog once it is shown.
void whenModal(std::function<void(QWidget *)> action)
{
    // A zero timer fires from the event loop, and that loop runs inside the blocking exec() of the
    // dialog. Call whenModal before exec(), as a call after it would come too late. The lambda
    // holds a copy of action, which therefore outlives this function.
    QTimer::singleShot(0, [action] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            // No modal dialog is up yet, so the same action is queued again for the next turn of
            // the event loop.
            whenModal(action);
            return;
        }
        action(modal);
    });
}

// A page with every optional part filled in. Tests change or clear single fields of their copy, so
// a difference in the dialog comes from that field.
TaskDialogPage fullPage()
{
    TaskDialogPage page;
    page.title = QStringLiteral("Title");
    page.icon = TaskDialogIcon::Warning;
    page.instruction = QStringLiteral("Instruction");
    page.content = QStringLiteral("Content");
    page.expandedText = QStringLiteral("Expanded");
    page.verifyText = QStringLiteral("Do not ask again");
    page.footer = QStringLiteral("Footer");
    page.footerIcon = TaskFooterIcon::Information;
    // The ampersand marks the shortcut letter and remains part of text(), which is why the
    // expected captions below contain it.
    page.customButtons = {{100, QStringLiteral("&First")}, {101, QStringLiteral("&Second")}};
    page.standardButtons = {TaskResult::Yes, TaskResult::No};
    return page;
}

} // namespace

class TaskDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init() { env_ = std::make_unique<vandrel::test::FreshEnvironment>(); }
    void cleanup() { env_.reset(); }

    void buttonsInOrderWithIds()
    {
        TaskDialog dialog(fullPage());
        const auto &buttons = dialog.buttonsInOrder();
        // Two custom buttons come first, then the two standard ones. The cast gives both sides of
        // QCOMPARE the same type.
        QCOMPARE(buttons.size(), std::size_t(4));
        QCOMPARE(buttons[0]->text(), QStringLiteral("&First"));
        QCOMPARE(buttons[1]->text(), QStringLiteral("&Second"));
        QCOMPARE(buttons[2]->text(), QStringLiteral("&Yes"));
        QCOMPARE(buttons[3]->text(), QStringLiteral("&No"));
        QCOMPARE(dialog.button(101), buttons[1]);
        // No button of the page has the id 1, and the lookup answers with null instead of failing.
        QVERIFY(dialog.button(1) == nullptr);
        // Armed before exec(), which blocks until the click. The static_cast holds because this
        // dialog is the modal one at that moment.
        whenModal([](QWidget *w) { static_cast<TaskDialog *>(w)->button(101)->click(); });
        QCOMPARE(dialog.exec(), 101);
    }

    void defaultButton_data()
    {
        QTest::addColumn<int>("defaultId");
        QTest::addColumn<QString>("expected");
        // Here -1 means that no default was asked for, and the first button takes the role. The
        // last row differs: 0 is a given id that matches no button, and then there is no default
        // at all.
        QTest::newRow("none given: the first") << -1 << QStringLiteral("&First");
        QTest::newRow("a custom id") << 101 << QStringLiteral("&Second");
        QTest::newRow("a standard id") << int(TaskResult::No) << QStringLiteral("&No");
        QTest::newRow("an id of no button") << 0 << QString();
    }
    void defaultButton()
    {
        QFETCH(int, defaultId);
        QFETCH(QString, expected);
        TaskDialogPage page = fullPage();
        page.defaultId = defaultId;
        TaskDialog dialog(page);
        QAbstractButton *chosen = dialog.defaultButton();
        // A missing default button turns into an empty string, which equals the expected value of
        // the last row.
        QCOMPARE(chosen ? chosen->text() : QString(), expected);
    }

    void escapeAndClose_data()
    {
        QTest::addColumn<bool>("allowed");
        QTest::newRow("allowed") << true;
        QTest::newRow("refused") << false;
    }
    void escapeAndClose()
    {
        QFETCH(bool, allowed);
        TaskDialogPage page = fullPage();
        page.escapeAllowed = allowed;
        TaskDialog dialog(page);
        // show() returns at once, unlike exec(), so the test can send keys and look at the dialog
        // between the steps.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(dialog.isVisible(), !allowed);
        // An accepted Escape has already closed the dialog with Cancel as its result, so the steps
        // for a refused one do not apply.
        if (allowed) {
            QCOMPARE(dialog.result(), int(TaskResult::Cancel));
            return;
        }
        // close() returns false when the widget turns the close event down. With both ways out
        // refused, a button still has to end the dialog, as the click on No shows.
        QVERIFY(!dialog.close());
        QVERIFY(dialog.isVisible());
        dialog.button(TaskResult::No)->click();
        QCOMPARE(dialog.result(), int(TaskResult::No));
    }

    void expanderShowsAndHides()
    {
        TaskDialogPage page = fullPage();
        // collapseCaption is the text shown while the details are hidden, and expandCaption the
        // one shown while they are open.
        page.collapseCaption = QStringLiteral("Show details");
        page.expandCaption = QStringLiteral("Hide details");
        TaskDialog dialog(page);
        dialog.show();
        QVERIFY(dialog.expander());
        // isVisible() is also false for a child of a hidden window, so these checks mean something
        // only after show().
        QVERIFY(!dialog.expandedLabel()->isVisible());
        QCOMPARE(dialog.expander()->text(), QStringLiteral("Show details"));
        dialog.expander()->click();
        QVERIFY(dialog.expandedLabel()->isVisible());
        QCOMPARE(dialog.expander()->text(), QStringLiteral("Hide details"));
        dialog.expander()->click();
        QVERIFY(!dialog.expandedLabel()->isVisible());

        // An empty expandedText leaves nothing to unfold, and the second dialog is built without
        // an expander.
        page.expandedText.clear();
        TaskDialog without(page);
        QVERIFY(without.expander() == nullptr);
    }

    void verifyBoxReportsEveryClick()
    {
        TaskDialogPage page = fullPage();
        // Starting from a checked box, the first click reports false and the second true, which is
        // the sequence compared below.
        page.verifyChecked = true;
        TaskDialog dialog(page);
        QVERIFY(dialog.isVerifyChecked());
        std::vector<bool> seen;
        dialog.setVerifyCallback([&seen](bool checked) { seen.push_back(checked); });
        dialog.verifyBox()->click();
        dialog.verifyBox()->click();
        // The extra parentheses keep the comma inside the braces from splitting the macro
        // argument.
        QCOMPARE(seen, (std::vector<bool>{false, true}));
        page.verifyText.clear();
        QVERIFY(TaskDialog(page).verifyBox() == nullptr);
    }

    void commandLinks()
    {
        TaskDialogPage page = fullPage();
        page.commandLinks = true;
        TaskDialog dialog(page);
        // commandLinks changes the custom buttons alone; the standard Yes stays an ordinary
        // button.
        QVERIFY(qobject_cast<QCommandLinkButton *>(dialog.button(100)));
        QVERIFY(!qobject_cast<QCommandLinkButton *>(dialog.button(TaskResult::Yes)));
    }

    void outsideTextIsPlain()
    {
        TaskDialogPage page = fullPage();
        // The one anchor here has a javascript target, so nothing qualifies as a link and the
        // whole text stays plain, tags included.
        page.content = QStringLiteral("<b>not bold</b> <img src=x> <a href=\"javascript:x\">y</a>");
        page.instruction = QStringLiteral("<i>plain</i>");
        TaskDialog dialog(page);
        QCOMPARE(dialog.contentLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(dialog.contentLabel()->text(), page.content);
        QCOMPARE(dialog.instructionLabel()->textFormat(), Qt::PlainText);
    }

    void onlyWellFormedWebAnchorsBecomeLinks()
    {
        TaskDialogPage page = fullPage();
        // One good web anchor switches the label to rich text. Everything around it must then be
        // escaped: the b tags appear as visible characters, and the & in the address is written as
        // &amp; inside the href.
        page.content = QStringLiteral("Get it <b>now</b> at <a href=\"https://example.org/x?a=1&b=2\">the site</a>.");
        {
            TaskDialog dialog(page);
            QLabel *label = dialog.contentLabel();
            QCOMPARE(label->textFormat(), Qt::RichText);
            QVERIFY(label->text().contains(QStringLiteral("&lt;b&gt;now&lt;/b&gt;")));
            QVERIFY(label->text().contains(QStringLiteral("<a href=\"https://example.org/x?a=1&amp;b=2\">the site</a>")));
        }
        // With links turned off, even the good anchor leaves the label in plain text.
        page.allowLinks = false;
        {
            TaskDialog dialog(page);
            QCOMPARE(dialog.contentLabel()->textFormat(), Qt::PlainText);
        }
    }

    void plainBoxReturnsTheButtonChosen_data()
    {
        QTest::addColumn<std::vector<int>>("buttons");
        QTest::addColumn<int>("click");
        // The click column holds the id of the button to press; 0 stands for the Escape key and is
        // expected to give Cancel.
        QTest::newRow("OK") << std::vector<int>{TaskResult::Ok} << int(TaskResult::Ok);
        QTest::newRow("Yes of Yes/No") << std::vector<int>{TaskResult::Yes, TaskResult::No} << int(TaskResult::Yes);
        QTest::newRow("No of Yes/No/Cancel")
            << std::vector<int>{TaskResult::Yes, TaskResult::No, TaskResult::Cancel} << int(TaskResult::No);
        QTest::newRow("Retry") << std::vector<int>{TaskResult::Cancel, TaskResult::Retry} << int(TaskResult::Retry);
        QTest::newRow("Escape gives Cancel")
            << std::vector<int>{TaskResult::Ok, TaskResult::Cancel} << 0;
    }
    void plainBoxReturnsTheButtonChosen()
    {
        QFETCH(std::vector<int>, buttons);
        QFETCH(int, click);
        // Queued before showPlainMessageBox, which does not return until the box is closed.
        whenModal([click](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            QVERIFY(box);
            QCOMPARE(box->textFormat(), Qt::PlainText);
            if (click == 0) {
                QTest::keyClick(box, Qt::Key_Escape);
                return;
            }
            // The wanted button is found by its caption, since the box is a plain QMessageBox and
            // has no lookup by TaskResult id.
            for (QAbstractButton *button : box->buttons())
                if (button->text() == standardButtonCaption(click))
                    button->click();
        });
        const int result = showPlainMessageBox(nullptr, QStringLiteral("<b>text</b>"), QStringLiteral("Title"),
                                               buttons, TaskDialogIcon::Error, true);
        QCOMPARE(result, click == 0 ? int(TaskResult::Cancel) : click);
    }

private:
    std::unique_ptr<vandrel::test::FreshEnvironment> env_;
};

// This main creates a QApplication, which widgets need before the first of them is built.
QTEST_MAIN(TaskDialogTest)
#include "task_dialog_test.moc"
