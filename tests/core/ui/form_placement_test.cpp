// Placement of real windows on the offscreen screen (800 x 800 device-
// independent pixels, 96 ppi): restore, save, the desktop clamp and the
// default size. Run again under QT_SCALE_FACTOR and QT_FONT_DPI, where Qt
// scales by itself and the stored numbers must come back unscaled.
#include "test_env.h"

#include "core/ui/FormPlacement.h"
#include "foundation/StrStoreExW.h"

#include <QFileDialog>
#include <QScreen>
#include <QWidget>
#include <QtTest>

#include <memory>

using namespace vandrel;

// Each case builds its own widgets, calls one of the placement functions and reads the geometry
// back. A stored placement is a list of x, y, width, height, a maximised mark and the density at
// saving, passed either as a vector or as counted text.
class FormPlacementTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around every data row as well as every plain case.
    // Resetting in cleanup() destroys the old environment before the next one is built; assigning
    // over it would build the new one first.
    void init() { env_ = std::make_unique<vandrel::test::FreshEnvironment>(); }
    void cleanup() { env_.reset(); }

    void qtScalesOnlyOnce()
    {
        // Whatever Qt does with the density, the program sees 96 ppi and
        // works in device-independent pixels.
        QCOMPARE(getScreenPpi(), 96);
        QVERIFY(!isNonStandardPpi());
        QCOMPARE(scaleForDpi(9), 9);
        const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
        if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR") || qEnvironmentVariableIsSet("QT_FONT_DPI"))
            QVERIFY2(ratio > 1.0, "Qt did not scale; the variant tests nothing");
        else
            QCOMPARE(ratio, 1.0);
    }

    void restoreTable_data()
    {
        QTest::addColumn<std::vector<int>>("values");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QRect>("bounds");
        QTest::addColumn<bool>("maximised");
        // The desktop is asked for at run time, so the right-edge row follows its width. At 800
        // wide, x = 770 and width 300 would end at 1070, so the form moves left to 500.
        const QRect desktop = desktopRect();
        const int w = desktop.width();
        QTest::newRow("inside") << std::vector<int>{100, 50, 300, 200} << true << QRect(100, 50, 300, 200) << false;
        // Fewer than four values are refused, and the form keeps the geometry that restoreTable()
        // gave it.
        QTest::newRow("three values") << std::vector<int>{100, 50, 300} << false << QRect(10, 10, 120, 90) << false;
        QTest::newRow("off the right edge")
            << std::vector<int>{w - 30, 50, 300, 200} << true << QRect(w - 300, 50, 300, 200) << false;
        QTest::newRow("above the top") << std::vector<int>{100, -40, 300, 200} << true << QRect(100, 0, 300, 200)
                                       << false;
        // A zero size still counts as success, but the position 100, 50 is not applied either: the
        // expected bounds are the starting ones.
        QTest::newRow("no size keeps the size") << std::vector<int>{100, 50, 0, 0} << true << QRect(10, 10, 120, 90)
                                                << false;
        QTest::newRow("maximised at 96")
            << std::vector<int>{40, 30, 300, 200, 1, 96} << true << QRect(40, 30, 300, 200) << true;
    }
    void restoreTable()
    {
        QFETCH(std::vector<int>, values);
        QFETCH(bool, ok);
        QFETCH(QRect, bounds);
        QFETCH(bool, maximised);
        QWidget form;
        // The start differs from every rectangle in the table, so a row that expects it proves the
        // form was left alone.
        form.setGeometry(10, 10, 120, 90);
        QCOMPARE(restoreFormPlacement(values, &form), ok);
        QCOMPARE(bool(form.windowState() & Qt::WindowMaximized), maximised);
        // A maximised window reports its enlarged geometry, so the stored rectangle has to be read
        // from normalGeometry().
        if (maximised) {
            QCOMPARE(form.normalGeometry(), bounds);
            return;
        }
        // pos() is the corner of the frame while size() leaves the frame out, the same pair that
        // move() and resize() set.
        QCOMPARE(QRect(form.pos(), form.size()), bounds);
    }

    void maximisedNormalRectIsRescaledBetweenDensities()
    {
        // Stored at 120 ppi, restored at 96: 0.8 of every edge.
        QWidget form;
        QVERIFY(restoreFormPlacement({100, 100, 500, 300, 1, 120}, &form));
        QCOMPARE(form.normalGeometry(), QRect(80, 80, 400, 240));
    }

    void saveThenRestoreRoundTrips()
    {
        QWidget form;
        form.resize(320, 240);
        form.move(60, 70);
        std::vector<int> values;
        QVERIFY(saveFormPlacement(values, &form, 0));
        QCOMPARE(values, (std::vector<int>{60, 70, 320, 240, 0, 96}));

        // Flag 1 keeps the stored position.
        form.move(5, 5);
        form.resize(330, 250);
        // Only the position is kept: 60, 70 survives the move to 5, 5, while the new size 330 x
        // 250 replaces 320 x 240.
        QVERIFY(saveFormPlacement(values, &form, 1));
        QCOMPARE(values, (std::vector<int>{60, 70, 330, 250, 0, 96}));

        QWidget other;
        QVERIFY(restoreFormPlacement(values, &other));
        QCOMPARE(QRect(other.pos(), other.size()), QRect(60, 70, 330, 250));
        QVERIFY(!saveFormPlacement(values, nullptr, 0));
    }

    void storedTextRoundTrips()
    {
        QWidget form;
        form.resize(310, 220);
        form.move(40, 50);
        StrStoreExW text;
        // The second number counts the values after it, here seven. Saving overwrites the first
        // six and must leave the seventh, 99, and the count as they were.
        text.setString(u"1,7,1,2,3,4,1,120,99,");
        QVERIFY(saveFormPlacement(text, &form, 0));
        QCOMPARE(text.toQString(), QStringLiteral("1,7,40,50,310,220,0,96,99,"));
        QWidget other;
        QVERIFY(restoreFormPlacement(text, &other));
        QCOMPARE(QRect(other.pos(), other.size()), QRect(40, 50, 310, 220));
        StrStoreExW bad;
        // The count agrees with the text, but three values are too few, as in the vector table.
        bad.setString(u"1,3,40,50,310,");
        QVERIFY(!restoreFormPlacement(bad, &other));
        bad.setString(u"garbage");
        QVERIFY(!restoreFormPlacement(bad, &other));
        StrStoreExW broken;
        broken.setString(u"garbage");
        // Unreadable old text does not stop a save: a new list of six values takes its place.
        QVERIFY(saveFormPlacement(broken, &form, 0));
        QCOMPARE(broken.toQString(), QStringLiteral("1,6,40,50,310,220,0,96,"));
    }

    void keepOnDesktop()
    {
        QWidget form;
        form.resize(200, 100);
        form.move(-50, 20);
        QVERIFY(keepFormOnDesktop(&form));
        QCOMPARE(form.pos(), QPoint(0, 20));
        // The return value tells whether the form had to move, so a second call on the corrected
        // form gives false.
        QVERIFY(!keepFormOnDesktop(&form));
    }

    void defaultSize()
    {
        int width = 0, height = 0;
        getDefaultWindowSize(width, height);
        const QRect desktop = desktopRect();
        // Both limits must be met for the larger size; a desktop of 800 x 800 gives 750 x 442.
        const bool large = desktop.width() >= 1280 && desktop.height() >= 1050;
        QCOMPARE(width, large ? 850 : 750);
        QCOMPARE(height, large ? 650 : 442);
    }

    void fileDialogPreparation()
    {
        const QString folder = QString::fromStdString(env_->root().string());
        QFileDialog dialog;
        // Qt's own dialog lets the folder and the selected name be read back without a platform
        // dialog.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        prepareFileDialog(&dialog, folder + QStringLiteral("/name:with colon.html"));
        QCOMPARE(QDir(dialog.directory()).canonicalPath(), QDir(folder).canonicalPath());
        QVERIFY(dialog.selectedFiles().value(0).endsWith(QStringLiteral("/name:with colon.html")));
    }

private:
    std::unique_ptr<vandrel::test::FreshEnvironment> env_;
};

// The .moc include below is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(FormPlacementTest)
#include "form_placement_test.moc"
