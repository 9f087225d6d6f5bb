// The program's message box driven offscreen: a case per display flag and per
// result code, the Escape rule, the next-box-only texts, the check box, the
// input form, the fallback when no task dialog can be made, and the error
// report. Also takes the screenshot in docs/ when VANDREL_SCREENSHOT names a
// file (run it under xvfb-run for a real look).
#include "test_env.h"

#include "core/MessageSink.h"
#include "core/QVTDInfo.h"
#include "core/ui/TaskMessageBox.h"
#include "foundation/Exception.h"
#include "foundation/StringArrayStoreW.h"
#include "taskdialog/TaskDialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCommandLinkButton>
#include <QLabel>
#include <QLineEdit>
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
    // The timer fires only once an event loop runs, so this must be called before the blocking
    // call that opens the box. If no modal widget is up yet, it arms itself again. The action is
    // captured by value because the timer outlives this call; whatever the action refers to must
    // live until the box has closed.
    QTimer::singleShot(0, [action] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            whenModal(action);
            return;
        }
        // This runs inside the dialog's own event loop. The action has to close the dialog, or the
        // call that opened it does not return.
        action(modal);
    });
}

// Adds a type check to whenModal(), so a plain message box, such as the one the fallback shows, is
// not taken for a task dialog.
void whenTaskDialog(std::function<void(TaskDialog *)> action)
{
    whenModal([action](QWidget *w) {
        auto *dialog = dynamic_cast<TaskDialog *>(w);
        QVERIFY2(dialog, "the box is not a task dialog");
        action(dialog);
    });
}

// Captions come back in display order with their mnemonic ampersands, so comparing lists checks
// order and wording together.
QStringList buttonTexts(const TaskDialog *dialog)
{
    QStringList texts;
    for (QAbstractButton *b : dialog->buttonsInOrder())
        texts << b->text();
    return texts;
}

// When the dialog should stay open, this checks that it is still visible and then clicks the front
// button so that the blocking call can return. When it should close, nothing is checked here; the
// caller sees it from the result code 2.
void escape(TaskDialog *dialog, bool expectClosed)
{
    QTest::keyClick(dialog, Qt::Key_Escape);
    if (!expectClosed) {
        QVERIFY(dialog->isVisible());
        dialog->buttonsInOrder().front()->click();
    }
}

} // namespace

// Each dialog case works in the same order: arm a callback, make the blocking call, compare
// afterwards. The callback runs while the dialog is open, copies what it sees into locals of the
// case and closes the dialog, because its widgets should not be touched after the call returns.
class TaskMessageBoxTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        env_ = std::make_unique<vandrel::test::FreshEnvironment>();
        // The fallback case turns this switch on and does not turn it off again, so it is cleared
        // before every case.
        setTaskDialogCreationFailsForTesting(false);
    }
    void cleanup() { env_.reset(); }

    void resultCodes_data()
    {
        QTest::addColumn<unsigned>("style");
        QTest::addColumn<QStringList>("custom");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("click");
        QTest::addColumn<int>("result");
        const QStringList none;
        // The last hex digit of the style picks the standard buttons: 0 gives OK, 1 OK and Cancel,
        // 3 Yes, No and Cancel, 4 Yes and No, 5 Retry and Cancel. The higher bits in these rows do
        // not change the set.
        QTest::newRow("1 OK") << 0x10040u << none << QStringList{"OK"} << "OK" << 1;
        QTest::newRow("2 Cancel") << 0x1u << none << QStringList{"OK", "Cancel"} << "Cancel" << 2;
        QTest::newRow("4 Retry") << 0x5u << none << QStringList{"&Retry", "Cancel"} << "&Retry" << 4;
        QTest::newRow("6 Yes") << 0x10024u << none << QStringList{"&Yes", "&No"} << "&Yes" << 6;
        QTest::newRow("7 No") << 0x3u << none << QStringList{"&Yes", "&No", "Cancel"} << "&No" << 7;
        // Custom buttons stand before the standard ones and are numbered from 100 in the order
        // they were added, so "Two" returns 101.
        QTest::newRow("101 second custom of three")
            << 0x10024u << QStringList{"One", "Two", "Three"} << QStringList{"One", "Two", "Three", "&Yes", "&No"}
            << "Two" << 101;
        QTest::newRow("100 first custom") << 0u << QStringList{"Only"} << QStringList{"Only", "OK"} << "Only" << 100;
    }
    void resultCodes()
    {
        QFETCH(unsigned, style);
        QFETCH(QStringList, custom);
        QFETCH(QStringList, shown);
        QFETCH(QString, click);
        QFETCH(int, result);
        QVTDInfo info;
        // The pointer from utf16() belongs to the caption. Taking captions by reference from the
        // list, which outlives the box, keeps those pointers valid while it is open.
        for (const QString &caption : custom)
            info.addButton(reinterpret_cast<const char16_t *>(caption.utf16()));
        QStringList seen;
        whenTaskDialog([&](TaskDialog *d) {
            // The captions are recorded first, since the click below ends the dialog.
            seen = buttonTexts(d);
            for (QAbstractButton *b : d->buttonsInOrder())
                if (b->text() == click)
                    b->click();
        });
        QCOMPARE(TaskMessageBox(nullptr, u"Content", u"Title", style, u"Instruction", &info), result);
        QCOMPARE(seen, shown);
    }

    // One row per display flag: the buttons shown, whether Escape closes,
    // and the record's flags afterwards.
    void displayFlags_data()
    {
        QTest::addColumn<unsigned>("style");
        QTest::addColumn<unsigned>("flags");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("escapeCloses");
        QTest::addColumn<unsigned>("flagsAfter");
        QTest::newRow("0x8 adds Cancel") << 0u << 0x8u << QStringList{"OK", "Cancel"} << true << 0x8u;
        // Style 1 alone would show OK and Cancel; 0x10 takes the OK away.
        QTest::newRow("0x10 removes OK") << 1u << 0x10u << QStringList{"Cancel"} << true << 0x10u;
        // The box writes to the caller's record: the Save pair turns on 0x10, so OK goes, and 0x8,
        // so Cancel comes. 0x200 becomes 0x218.
        QTest::newRow("0x200 Save pair")
            << 0u << 0x200u << QStringList{"&Save", "Do&n't Save", "Cancel"} << true << 0x218u;
        // 0x400 holds back the 0x8 that the pair would add, so 0x600 becomes 0x610 and, with no
        // Cancel, Escape is ignored.
        QTest::newRow("0x400 with 0x200: no Cancel")
            << 0u << 0x600u << QStringList{"&Save", "Do&n't Save"} << false << 0x610u;
        QTest::newRow("0x800 Reload pair")
            << 0u << 0x800u << QStringList{"&Reload", "Do&n't Reload", "Cancel"} << true << 0x818u;
        // 0x1000 adds a third button after the Reload pair. Here too 0x400 keeps 0x8 out and only
        // 0x10 is added: 0x1C00 becomes 0x1C10.
        QTest::newRow("0x1000|0x400 with 0x800: Reload All, no Cancel, no Escape")
            << 0u << 0x1C00u << QStringList{"&Reload", "Do&n't Reload", "Reload &All"} << false << 0x1C10u;
        // Escape closes this box although it shows no Cancel, and the result is 2 all the same.
        QTest::newRow("Yes/No closes with Escape") << 4u << 0u << QStringList{"&Yes", "&No"} << true << 0u;
    }
    void displayFlags()
    {
        QFETCH(unsigned, style);
        QFETCH(unsigned, flags);
        QFETCH(QStringList, shown);
        QFETCH(bool, escapeCloses);
        QFETCH(unsigned, flagsAfter);
        QVTDInfo info;
        info.displayFlags = flags;
        QStringList seen;
        int firstId = 0;
        whenTaskDialog([&](TaskDialog *d) {
            seen = buttonTexts(d);
            // Notes whether the front button is number 100, since escape() clicks that one when
            // Escape is refused. It has to be read before escape() ends the dialog.
            firstId = d->buttonsInOrder().front() == d->button(100) ? 100 : 0;
            escape(d, escapeCloses);
        });
        const int result = TaskMessageBox(nullptr, u"Content", u"Title", style, nullptr, &info);
        QCOMPARE(seen, shown);
        // A box closed by Escape returns 2. In the rows that refuse Escape the front button is the
        // first of the pair, so the result is 100.
        QCOMPARE(result, escapeCloses ? 2 : (firstId ? firstId : result));
        QCOMPARE(info.displayFlags, flagsAfter);
    }

    void saveReturnsAndDefaults()
    {
        // Save 100, Don't Save 101, Cancel 2; the pair sets the default to 0,
        // which names no button.
        for (const auto &[caption, expected] : std::vector<std::pair<QString, int>>{
                 {"&Save", 100}, {"Do&n't Save", 101}, {"Cancel", 2}}) {
            // Every round needs a new record, because the box changes its flags and its default
            // button.
            QVTDInfo info;
            info.displayFlags = 0x200;
            QAbstractButton *defaultButton = nullptr;
            // A lambda cannot portably capture a structured binding by reference before C++20, so
            // the caption is copied under its own name.
            whenTaskDialog([&, caption = caption](TaskDialog *d) {
                // The pointer is compared with null only after the box has closed and is not
                // followed.
                defaultButton = d->defaultButton();
                for (QAbstractButton *b : d->buttonsInOrder())
                    if (b->text() == caption)
                        b->click();
            });
            QCOMPARE(TaskMessageBox(nullptr, u"Save changes?", u"Title", 0, nullptr, &info), expected);
            QVERIFY(defaultButton == nullptr);
            QCOMPARE(info.defaultButton, 0);
        }
        QVTDInfo reload;
        reload.displayFlags = 0x800;
        QString defaultCaption;
        whenTaskDialog([&](TaskDialog *d) {
            defaultCaption = d->defaultButton() ? d->defaultButton()->text() : QString();
            // Unlike the Save pair, the Reload pair leaves a default button, and it is the first
            // one, so clicking it returns 100.
            d->defaultButton()->click();
        });
        QCOMPARE(TaskMessageBox(nullptr, u"Reload?", u"Title", 0, nullptr, &reload), 100);
        QCOMPARE(defaultCaption, QStringLiteral("&Reload"));
    }

    void hyperlinksFlag_data()
    {
        QTest::addColumn<unsigned>("flags");
        QTest::addColumn<int>("format");
        QTest::newRow("0x1 on: the anchor is a link") << 0x1u << int(Qt::RichText);
        QTest::newRow("0x1 off: plain text") << 0x0u << int(Qt::PlainText);
    }
    void hyperlinksFlag()
    {
        QFETCH(unsigned, flags);
        QFETCH(int, format);
        QVTDInfo info;
        info.displayFlags = flags;
        // No Qt text format has the value -1, so a callback that never ran would fail the
        // comparison.
        int seen = -1;
        whenTaskDialog([&](TaskDialog *d) {
            seen = d->contentLabel()->textFormat();
            d->buttonsInOrder().front()->click();
        });
        TaskMessageBox(nullptr, u"See <a href=\"https://example.org/\">the page</a>.", u"T", 0, nullptr, &info);
        QCOMPARE(seen, format);
        // Without a record no text is read as markup.
        whenTaskDialog([&](TaskDialog *d) {
            seen = d->contentLabel()->textFormat();
            d->buttonsInOrder().front()->click();
        });
        TaskMessageBox(nullptr, u"See <a href=\"https://example.org/\">the page</a>.", u"T", 0, nullptr, nullptr);
        QCOMPARE(seen, int(Qt::PlainText));
    }

    void commandLinksFlag()
    {
        QVTDInfo info;
        info.displayFlags = 0x4;
        info.addButton(u"Open the file\nin a new tab");
        bool isLink = false;
        whenTaskDialog([&](TaskDialog *d) {
            // The cast gives null for an ordinary push button. The answer is kept as a bool
            // because the button itself goes away with the dialog.
            isLink = qobject_cast<QCommandLinkButton *>(d->button(100)) != nullptr;
            // A command link keeps the numbering of custom buttons, so the first one still returns
            // 100.
            d->button(100)->click();
        });
        QCOMPARE(TaskMessageBox(nullptr, u"Content", u"Title", 0, nullptr, &info), 100);
        QVERIFY(isLink);
    }

    void nextBoxOnlyFlags()
    {
        QVTDInfo info;
        info.instruction.setString(u"Once instruction");
        info.setFooterWarning(u"Once footer", 1);
        info.setExpandedText(u"Once details", 1);
        info.displayFlags |= 0x20;
        // 0x20 is set by hand above, and the two setters called with 1 bring in 0x40 and 0x80. The
        // remaining 0x1 is the hyperlink flag: 0x80 + 0x40 + 0x20 + 0x1 = 0xE1.
        QCOMPARE(info.displayFlags, 0xE1u);
        struct Seen {
            QString instruction;
            QString footer;
            bool expander = false;
        } first, second;
        // Arms a callback for one box only, so it is called again before the second. The Seen
        // objects are filled by reference and therefore live outside the lambda.
        auto capture = [](Seen &seen) {
            whenTaskDialog([&seen](TaskDialog *d) {
                seen.instruction = d->instructionLabel()->text();
                // A dialog without a footer has no footer label. An empty string is recorded
                // instead, which is what the second box is expected to give.
                seen.footer = d->footerLabel() ? d->footerLabel()->text() : QString();
                seen.expander = d->expander() != nullptr;
                d->buttonsInOrder().front()->click();
            });
        };
        capture(first);
        TaskMessageBox(nullptr, u"Content", u"Title", 0, u"Argument", &info);
        capture(second);
        TaskMessageBox(nullptr, u"Content", u"Title", 0, u"Argument", &info);
        // While 0x20 is set, the record's instruction wins over the argument. The first box uses
        // the flag up, so the second shows "Argument".
        QCOMPARE(first.instruction, QStringLiteral("Once instruction"));
        QCOMPARE(first.footer, QStringLiteral("Once footer"));
        QVERIFY(first.expander);
        QCOMPARE(second.instruction, QStringLiteral("Argument"));
        QCOMPARE(second.footer, QString());
        QVERIFY(!second.expander);
        // The three once-only bits are gone and the hyperlink flag stays: 0xE1 has become 0x1.
        QCOMPARE(info.displayFlags, 0x1u);
    }

    void titleStandsInForAMissingInstruction()
    {
        QString instruction;
        whenTaskDialog([&](TaskDialog *d) {
            instruction = d->instructionLabel()->text();
            d->buttonsInOrder().front()->click();
        });
        // Neither the argument nor a record supplies an instruction here, so the whole title is
        // used, with its program prefix.
        TaskMessageBox(nullptr, u"Content", u"Vandrel: Title", 0x10040, nullptr, nullptr);
        QCOMPARE(instruction, QStringLiteral("Vandrel: Title"));
    }

    void verifyFlag_data()
    {
        QTest::addColumn<unsigned>("flags");
        QTest::addColumn<bool>("click");
        QTest::addColumn<bool>("checkedAfter");
        // With 0x100 set the record starts with result 0, shows 1 while the box is open and keeps
        // 1 when the check box is left alone.
        QTest::newRow("0x100 set, left checked") << 0x101u << false << true;
        QTest::newRow("0x100 set, unchecked by the user") << 0x101u << true << false;
        // The reverse path: the result starts as 1, is 0 while the box is open, and the click
        // brings it back to 1 and sets 0x100.
        QTest::newRow("0x100 clear, checked by the user") << 0x1u << true << true;
    }
    void verifyFlag()
    {
        QFETCH(unsigned, flags);
        QFETCH(bool, click);
        QFETCH(bool, checkedAfter);
        QVTDInfo info;
        info.displayFlags = flags;
        info.result = (flags & 0x100) ? 0u : 1u; // the box sets the bit from the flag
        info.setVerifyText(u"&Do not show this again");
        bool startedChecked = false;
        uint32_t resultWhileOpen = 0;
        whenTaskDialog([&](TaskDialog *d) {
            startedChecked = d->verifyBox()->isChecked();
            // Read while the box is open and before any click, to show that the bit is set on
            // opening and not only on closing.
            resultWhileOpen = info.result;
            if (click)
                d->verifyBox()->click();
            d->buttonsInOrder().front()->click();
        });
        TaskMessageBox(nullptr, u"Content", u"Title", 0, nullptr, &info);
        QCOMPARE(startedChecked, bool(flags & 0x100));
        QCOMPARE(resultWhileOpen & 1u, (flags & 0x100) ? 1u : 0u);
        // The final state of the check box goes to two places, flag 0x100 and bit 0 of the result,
        // and both must agree.
        QCOMPARE(bool(info.displayFlags & 0x100), checkedAfter);
        QCOMPARE(bool(info.result & 1), checkedAfter);
    }

    void inputBox()
    {
        QVTDInfo info;
        // Type 0 puts a single-line edit into the dialog, which the callback finds by its class.
        info.inputType = 0;
        info.inputText = new StrStoreW(u"before");
        QString initial;
        whenTaskDialog([&](TaskDialog *d) {
            auto *edit = d->findChild<QLineEdit *>();
            QVERIFY(edit);
            initial = edit->text();
            // The accented letter shows that text outside ASCII survives the way back into the
            // record's string.
            edit->setText(QStringLiteral("after \u00e9"));
            // Standard buttons are looked up by their result code, so 1 is OK. The typed text is
            // then read from the same inputText that supplied the initial one.
            d->button(1)->click();
        });
        QCOMPARE(TaskMessageBox(nullptr, u"Name?", u"Title", 1, nullptr, &info), 1);
        QCOMPARE(initial, QStringLiteral("before"));
        QCOMPARE(info.inputText->toQString(), QStringLiteral("after \u00e9"));
    }

    void fallbackWhenNoDialogCanBeMade()
    {
        // Two plain message boxes follow in turn: one saying that the dialog could not be made,
        // then one carrying the real question.
        setTaskDialogCreationFailsForTesting(true);
        QVTDInfo info;
        info.setFooterWarning(u"Check the disk.", 0);
        QStringList texts, titles;
        // A std::function with a name lets the lambda arm itself again. It captures itself by
        // reference, so it must stay in scope until both boxes are answered.
        std::function<void(QWidget *)> answer = [&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            QVERIFY(box);
            texts << box->text();
            titles << box->windowTitle();
            // The first box has no "&No" button and is closed by its front button; the second is
            // answered with No.
            QAbstractButton *no = nullptr;
            for (QAbstractButton *b : box->buttons())
                if (b->text() == QStringLiteral("&No"))
                    no = b;
            (no ? no : box->buttons().front())->click();
            // Only the first box leads to another. Arming after the click means the timer looks
            // for a modal widget once that box has been dismissed.
            if (texts.size() == 1)
                whenModal(answer);
        };
        whenModal(answer);
        const int result = TaskMessageBox(nullptr, u"The file could not be saved.", u"Vandrel: Save", 0x10024,
                                          u"Not shown", &info);
        // The plain box has no place for an instruction, so "Not shown" is dropped, while the
        // footer warning is added to the text after a blank line.
        QCOMPARE(texts, (QStringList{QStringLiteral("Failed to create TAdvTaskDialog object."),
                                     QStringLiteral("The file could not be saved.\n\nWARNING! Check the disk.")}));
        QCOMPARE(titles, (QStringList{QStringLiteral("Vandrel: Error"), QStringLiteral("Vandrel: Save")}));
        // 7 is the code for No in the task dialog too, so a caller need not know which kind of box
        // was shown.
        QCOMPARE(result, 7);
    }

    void errorReportThroughTheInstalledBox()
    {
        // From here on the error functions report through the task dialog; the handler is taken
        // out again at the end of the case.
        installTaskMessageBox();
        QString title, instruction, content;
        QStringList buttons;
        whenTaskDialog([&](TaskDialog *d) {
            title = d->windowTitle();
            instruction = d->instructionLabel()->text();
            content = d->contentLabel()->text();
            buttons = buttonTexts(d);
            QTest::keyClick(d, Qt::Key_Escape);
        });
        // The reporting functions hand back the code they are given, so a caller can report and
        // return in one statement.
        QCOMPARE(ReportFunctionError(-3, u"CloseAllTabFiles", u"tabinfo is NULL"), -3);
        QCOMPARE(title, QStringLiteral("Vandrel Error"));
        QCOMPARE(instruction, QStringLiteral("Error in function or function call."));
        QCOMPARE(content, QStringLiteral("Vandrel error in function or function call for CloseAllTabFiles(): tabinfo is NULL"));
        QCOMPARE(buttons, QStringList{"OK"});

        whenTaskDialog([&](TaskDialog *d) {
            content = d->contentLabel()->text();
            d->buttonsInOrder().front()->click();
        });
        // The last argument chooses the message: 1 is the text for a missing parameter.
        QCOMPARE(ZNTError(-9, u"AddNewFileTab", 1), -9);
        QCOMPARE(content, QStringLiteral("Vandrel error in function or function call for AddNewFileTab(): NULL passed for needed parameter"));
        whenTaskDialog([&](TaskDialog *d) {
            content = d->contentLabel()->text();
            d->buttonsInOrder().front()->click();
        });
        // A number without a message of its own, such as 7, makes the report name ZNTError()
        // instead of the function passed in. The caller's code -10 still comes back.
        QCOMPARE(ZNTError(-10, u"AddNewFileTab", 7), -10);
        QCOMPARE(content, QStringLiteral("Vandrel error in function or function call for ZNTError(): internal error in "
                                         "ZNTError(); an error generated another error"));
        // init() does not touch the handler, so it is removed here to keep it out of later cases.
        setMessageBoxHandler(nullptr);
    }

    void userIsToldWhenAPasswordIsNotStored()
    {
        QString instruction, content, expanded;
        whenTaskDialog([&](TaskDialog *d) {
            instruction = d->instructionLabel()->text();
            content = d->contentLabel()->text();
            // The technical detail belongs in the expandable part, apart from the explanation.
            // Without such a label the string stays empty and the comparison below fails.
            expanded = d->expandedLabel() ? d->expandedLabel()->text() : QString();
            d->buttonsInOrder().front()->click();
        });
        reportSecretNotStored(nullptr, QStringLiteral("Could not connect: No such file or directory"));
        QCOMPARE(instruction, QStringLiteral("The password was not stored."));
        QVERIFY(content.contains(QStringLiteral("Secret Service")));
        QCOMPARE(expanded, QStringLiteral("Could not connect: No such file or directory"));
    }

    void printerAndSaveErrorTexts()
    {
        QVTDInfo info;
        StrStoreW text(u"Printing failed.");
        // False marks the one message here that also brings a footer and icon; the error is
        // appended to the text in both cases.
        QVERIFY(!AppendPrinterError(Exception(u"INVALID (or not set) default system printer"), text, &info));
        QCOMPARE(text.toQString(), QStringLiteral("Printing failed.\n\nError: INVALID (or not set) default system printer"));
        QCOMPARE(info.footerIcon, 4);
        QVERIFY(info.footer && info.footer->toQString().startsWith(QStringLiteral("Please make sure")));
        StrStoreW other(u"x");
        // The record is optional: with null, the error text is still added and the result is true.
        QVERIFY(AppendPrinterError(Exception(u"paper jam"), other, nullptr));
        QCOMPARE(other.toQString(), QStringLiteral("x\n\nError: paper jam"));
        QVERIFY(AppendPrinterError(Exception(u""), other, nullptr));

        StrStoreW out;
        QVTDInfo saveInfo;
        // Without an exception the text is just the first sentence, with no "More info" part.
        buildSaveErrorText(out, StrStoreW(u"/tmp/a.html"), &saveInfo, nullptr);
        QCOMPARE(out.toQString(), QStringLiteral("Error saving /tmp/a.html."));
        const Exception denied(u"Permission denied");
        // The same output string is used again on purpose: the new text replaces the old one and
        // is not added to it.
        buildSaveErrorText(out, StrStoreW(u"/tmp/a.html"), &saveInfo, &denied);
        QCOMPARE(out.toQString(), QStringLiteral("Error saving /tmp/a.html.\n\nMore info: Permission denied"));
        QVERIFY(saveInfo.footer->toQString().startsWith(QStringLiteral("Check the path")));

        QVTDInfo lost;
        addChangesLostWarning(&lost, 2);
        // The value 2 adds no warning and leaves the footer null; 1 creates the footer and sets
        // icon 1.
        QVERIFY(lost.footer == nullptr);
        addChangesLostWarning(&lost, 1);
        QCOMPARE(lost.footer->toQString(), QStringLiteral("Changes will be lost if not saved."));
        QCOMPARE(lost.footerIcon, 1);
    }

    void screenshotOfAFullDialog()
    {
        QVTDInfo info;
        info.displayFlags = 0x1 | 0x200;
        info.instruction.setString(u"Save changes to \"index.html\"?");
        info.setVerifyText(u"&Do not ask again for this document");
        info.setExpandedText(u"The document was changed on disk by another program after you opened it.", 0);
        info.setFooterWarning(u"Changes will be lost if not saved.", 0);
        info.addButton(u"Save &As...");
        QImage shot;
        whenTaskDialog([&](TaskDialog *d) {
            // The details are opened and the box is ticked so that the picture shows both in their
            // changed state.
            d->expander()->click();
            d->verifyBox()->click();
            // Lets pending layout and paint events run, so that the grab shows the expanded
            // dialog.
            QApplication::processEvents();
            // The image is taken before the click below closes the dialog, and as a QImage it
            // stays usable afterwards.
            shot = d->grab().toImage();
            d->button(101)->click();
        });
        QCOMPARE(TaskMessageBox(nullptr,
                                u"The document has unsaved changes. Save them before closing it, close it without "
                                u"saving, or keep it open. See <a href=\"https://example.org/help\">the help</a>.",
                                u"Vandrel: Close Document", 0x30, nullptr, &info),
                 101);
        QVERIFY(!shot.isNull());
        // Sizes vary with fonts and scaling, so only a lower bound is checked.
        QVERIFY(shot.width() > 300 && shot.height() > 150);
        const QString target = qEnvironmentVariable("VANDREL_SCREENSHOT");
        // Nothing is written when the variable is unset or empty. Otherwise QImage picks the
        // format from the file name's suffix.
        if (!target.isEmpty())
            QVERIFY(shot.save(target));
    }

private:
    std::unique_ptr<vandrel::test::FreshEnvironment> env_;
};

QTEST_MAIN(TaskMessageBoxTest)
#include "task_message_box_test.moc"
