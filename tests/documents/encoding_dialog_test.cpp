// The encoding dialog: rows per use, the row a document's code page chooses,
// the signature box, what OK and Cancel give, and the path field.
#include "documents/TFileEncodingDlg.h"
#include "test_env.h"

#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>

#include <memory>

namespace {
// Answers the next modal dialog once the loop runs.
void answer(QDialog &dialog, bool ok) {
    // Must be called before the dialog is run, since running it blocks: the timer then fires
    // inside the dialog's own loop. The dialog is also the timer's context object, so nothing
    // fires if it is destroyed first.
    QTimer::singleShot(0, &dialog, [&dialog, ok] { ok ? dialog.accept() : dialog.reject(); });
}
// Finds a row by its code page, not its position, as positions differ between open and save. The
// result is -1 when there is no such row, which is not to be confused with code page -1, the
// autodetect row.
int rowOf(const QComboBox *box, int codePage) { return box->findData(codePage); }
} // namespace

class EncodingDialogTest : public QObject {
    Q_OBJECT
    std::unique_ptr<vandrel::test::FreshEnvironment> env_;
private slots:
    // QtTest calls this for each data row as well, so rows do not share an environment.
    void init() { env_ = std::make_unique<vandrel::test::FreshEnvironment>(); }
    void cleanup() { env_.reset(); }

    void openGivesTheChosenCodePage_data() {
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("choose"); // -3: keep the given row
        QTest::addColumn<int>("codePage");
        QTest::addColumn<bool>("autodetect");
        QTest::newRow("autodetect opens as code page 0") << -1 << -3 << 0 << true;
        QTest::newRow("remembered code page") << 1252 << -3 << 1252 << false;
        QTest::newRow("UTF-16 chosen") << -1 << 1200 << 1200 << false;
        // Both -1 and 0 lead to the autodetect row, and that row is handed back as code page 0
        // with the flag set, never as -1.
        QTest::newRow("code page 0 keeps the first row") << 0 << -3 << 0 << true;
    }
    void openGivesTheChosenCodePage() {
        QFETCH(int, given);
        QFETCH(int, choose);
        QFETCH(int, codePage);
        QFETCH(bool, autodetect);
        TFileEncodingDlg dlg;
        QFileDialog files;
        QString path;
        int cp = given;
        bool detect = false;
        if (choose != -3) {
            // The row has to be changed while the dialog is running, because the call chooses its
            // own starting row from the code page it is given.
            QTimer::singleShot(0, &dlg, [&] {
                dlg.cbEncodings->setCurrentIndex(rowOf(dlg.cbEncodings, choose));
                dlg.accept();
            });
        } else {
            answer(dlg, true);
        }
        // cp goes both ways: it brings in the document's code page and takes out the chosen one.
        QVERIFY(dlg.ExecuteForOpen(&files, path, cp, detect));
        QCOMPARE(cp, codePage);
        QCOMPARE(detect, autodetect);
        // isHidden() is used because the dialog has closed by now: it tells whether the box itself
        // was hidden, whereas isVisible() would be false for every child.
        QVERIFY(dlg.cbPreamble->isHidden());
        QCOMPARE(dlg.cbEncodings->itemData(0).toInt(), -1);
        QCOMPARE(dlg.cbEncodings->itemText(0), QStringLiteral("Unicode (autodetect)"));
    }

    void cancelChangesNothing() {
        TFileEncodingDlg dlg;
        QFileDialog files;
        QString path = QStringLiteral("keep");
        int cp = 1252;
        bool detect = false;
        answer(dlg, false);
        QVERIFY(!dlg.ExecuteForOpen(&files, path, cp, detect));
        QCOMPARE(cp, 1252);
        QCOMPARE(path, QStringLiteral("keep"));
        // Starts as true so that a cancelled save which cleared it would show. OK does clear it
        // where the encoding has no signature, as the save test below checks with 28591.
        bool mark = true;
        answer(dlg, false);
        QVERIFY(!dlg.ExecuteForSave(&files, cp, mark));
        QCOMPARE(cp, 1252);
        QVERIFY(mark);
    }

    void saveRowsSignatureAndResult() {
        TFileEncodingDlg dlg;
        QFileDialog files;
        int cp = 1252;
        bool mark = true;
        QTimer::singleShot(0, &dlg, [&] {
            // No autodetect row; 1252 chosen; its box disabled whatever it says.
            QCOMPARE(rowOf(dlg.cbEncodings, -1), -1);
            QCOMPARE(dlg.cbEncodings->currentData().toInt(), 1252);
            QVERIFY(!dlg.cbPreamble->isEnabled());
            // The box keeps the caller's mark even while 1252 disables it. Moving to 65001 enables
            // it still checked, which is why mark comes back true below.
            QVERIFY(dlg.cbPreamble->isChecked());
            dlg.cbEncodings->setCurrentIndex(rowOf(dlg.cbEncodings, 65001));
            QVERIFY(dlg.cbPreamble->isEnabled());
            dlg.accept();
        });
        QVERIFY(dlg.ExecuteForSave(&files, cp, mark));
        QCOMPARE(cp, 65001);
        QVERIFY(mark);

        // A mark is never asked for where the encoding has none.
        cp = 28591;
        mark = true;
        answer(dlg, true);
        QVERIFY(dlg.ExecuteForSave(&files, cp, mark));
        QCOMPARE(cp, 28591);
        // The same true goes in as before, but 28591 was accepted with its row unchanged, so the
        // result is cleared whatever the box showed.
        QVERIFY(!mark);
    }

    void saveOfANewOrUtf8DocumentOffersUtf8_data() {
        QTest::addColumn<int>("given");
        QTest::newRow("never loaded") << -1;
        QTest::newRow("code page 0") << 0;
    }
    void saveOfANewOrUtf8DocumentOffersUtf8() {
        QFETCH(int, given);
        TFileEncodingDlg dlg;
        QFileDialog files;
        // A row chosen earlier must not carry over to this document.
        int cp = 1252;
        bool mark = false;
        answer(dlg, true);
        // Leaves the dialog standing on the 1252 row, which the second call on the same dialog
        // must not reuse.
        QVERIFY(dlg.ExecuteForSave(&files, cp, mark));
        cp = given;
        answer(dlg, true);
        QVERIFY(dlg.ExecuteForSave(&files, cp, mark));
        // Neither -1 nor 0 has a row of its own when saving, so both fall to 65001. The mark stays
        // false: UTF-8 is offered without a signature unless the caller asks for one.
        QCOMPARE(cp, 65001);
        QVERIFY(!mark);
    }

    void rowsSwitchBetweenOpenAndSave() {
        TFileEncodingDlg dlg;
        QFileDialog files;
        QString path;
        int cp = -1;
        bool flag = false;
        answer(dlg, true);
        dlg.ExecuteForOpen(&files, path, cp, flag);
        // Remembered instead of written as a number, so the test holds when encodings are added;
        // what matters is that a save in between leaves the open rows complete.
        const int openRows = dlg.cbEncodings->count();
        cp = 65001;
        answer(dlg, true);
        dlg.ExecuteForSave(&files, cp, flag);
        QCOMPARE(rowOf(dlg.cbEncodings, -1), -1);
        QCOMPARE(dlg.cbEncodings->currentData().toInt(), 65001);
        cp = -1;
        answer(dlg, true);
        // The third call uses the same dialog again, so the autodetect row that the save removed
        // has to be put back at the top.
        dlg.ExecuteForOpen(&files, path, cp, flag);
        QCOMPARE(dlg.cbEncodings->count(), openRows);
        QCOMPARE(dlg.cbEncodings->itemData(0).toInt(), -1);
    }

    void pathField_data() {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("none") << QStringList{} << QString() << false;
        QTest::newRow("one") << QStringList{"/s/a.html"} << QStringLiteral("/s/a.html") << false;
        // One field cannot hold several paths, so it shows a hint and is locked, which keeps the
        // hint from being edited and taken for a path.
        QTest::newRow("several") << QStringList{"/s/a.html", "/s/b.html"}
                                 << QStringLiteral("(multiple files selected - use browse button or double-click to change)")
                                 << true;
    }
    void pathField() {
        QFETCH(QStringList, selected);
        QFETCH(QString, text);
        QFETCH(bool, readOnly);
        // A static call, so the rule is checked without a dialog.
        const auto field = documents::EncodingChoices::pathFieldFor(selected);
        QCOMPARE(field.text, text);
        QCOMPARE(field.readOnly, readOnly);
    }

    void saveTakesATypedOrBrowsedName() {
        const QString dir = QString::fromStdString(env_->root().string());
        TFileEncodingDlg dlg;
        QFileDialog files(nullptr, QString(), dir);
        // Uses Qt's own dialog, so that the selection is held by the widget although the file
        // dialog is never shown.
        files.setOption(QFileDialog::DontUseNativeDialog);
        files.setAcceptMode(QFileDialog::AcceptSave);
        files.selectFile(dir + QStringLiteral("/new.html"));
        int cp = 65001;
        bool mark = false;
        QTimer::singleShot(0, &dlg, [&] {
            QCOMPARE(dlg.edPath->text(), dir + QStringLiteral("/new.html"));
            QVERIFY(!dlg.edPath->isReadOnly());
            // Typed over the name taken from the file dialog. ExecuteForSave() has no path
            // argument, so the caller must ask path() for the final name afterwards.
            dlg.edPath->setText(dir + QStringLiteral("/typed.html"));
            dlg.accept();
        });
        QVERIFY(dlg.ExecuteForSave(&files, cp, mark));
        QCOMPARE(dlg.path(), dir + QStringLiteral("/typed.html"));
    }

    void openShowsTheOpenDialogsFile() {
        const QString dir = QString::fromStdString(env_->root().string());
        // Created on disk, and left empty, so that the open dialog has an existing file to select.
        QFile f(dir + QStringLiteral("/page.html"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        TFileEncodingDlg dlg;
        QFileDialog files(nullptr, QString(), dir);
        files.setOption(QFileDialog::DontUseNativeDialog);
        files.selectFile(f.fileName());
        // Empty before the call, so the name checked at the end can only have been filled in by
        // ExecuteForOpen(), which returns the path through its argument, unlike the save call.
        QString path;
        int cp = -1;
        bool detect = false;
        QTimer::singleShot(0, &dlg, [&] {
            QCOMPARE(dlg.edPath->text(), f.fileName());
            QVERIFY(!dlg.edPath->isReadOnly());
            dlg.accept();
        });
        QVERIFY(dlg.ExecuteForOpen(&files, path, cp, detect));
        QCOMPARE(path, f.fileName());
    }
};

// The moc include after this is required because the Q_OBJECT class is defined in this source and
// not in a header.
QTEST_MAIN(EncodingDialogTest)
#include "encoding_dialog_test.moc"
