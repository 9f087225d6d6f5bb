// The engine's options window, shown offscreen from the companion library as
// the program opens it: it starts on the page asked for, writes nothing on
// Cancel, refuses a bad proxy port and writes the configuration on OK; at the
// size it opens with, its tabs and every page's texts show whole (also at 200%
// scaling, where CTest sets QT_SCALE_FACTOR).
#include "engine_client.h"
#include "layout_fit.h"
#include "modal_driver.h"
#include "test_env.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPointer>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace vandrel::test;

namespace {

std::u16string text(const ZNTChar *t) { return t ? std::u16string(t) : u"<null>"; }


// The application of one test, offscreen.
struct OffscreenApplication {
    int argc = 1;
    char name[16] = "options_window";
    char *argv[2] = {name, nullptr};
    bool offscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app{argc, argv};
};

void press(QWidget *window, QDialogButtonBox::StandardButton which)
{
    window->findChild<QDialogButtonBox *>()->button(which)->click();
}

TEST(EngineOptionsWindow, EditsTheConfigurationOnlyOnOk)
{
    OffscreenApplication app;
    EngineClient engine(engineLibraryPath());
    ASSERT_TRUE(engine.loaded()) << engine.loadError();
    const int32_t config = engine.config();
    engine.ZNTSetStringW(config, 7002, u"old.example.org");

    // Cancel: the proxy page was shown, nothing changes.
    int shownTab = -1;
    whenModal([&](QWidget *window) {
        shownTab = window->findChild<QTabWidget *>()->currentIndex();
        window->findChild<QLineEdit *>(QStringLiteral("proxyHost"))->setText(QStringLiteral("changed.example.org"));
        press(window, QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(engine.ZNTOpenValidatorOptions(nullptr, config, 2), 0);
    EXPECT_EQ(shownTab, 1);
    EXPECT_EQ(text(engine.ZNTGetStringW(config, 7002)), u"old.example.org");

    // OK with a port out of range: a warning, the window stays; then a good
    // port is taken.
    bool warned = false;
    whenModal([&](QWidget *window) {
        EXPECT_EQ(window->findChild<QTabWidget *>()->currentIndex(), 0); // page 4: what to check
        window->findChild<QCheckBox *>(QStringLiteral("flag1021_100000"))->setChecked(true);
        window->findChild<QRadioButton *>(QStringLiteral("proxyChoice2"))->click();
        window->findChild<QLineEdit *>(QStringLiteral("proxyHost"))->setText(QStringLiteral(" proxy.example.org "));
        window->findChild<QLineEdit *>(QStringLiteral("proxyPort"))->setText(QStringLiteral("99999"));
        window->findChild<QLineEdit *>(QStringLiteral("timeFormat"))->setText(QStringLiteral("HH:mm"));
        whenModal([&, window](QWidget *box) {
            warned = qobject_cast<QMessageBox *>(box) != nullptr;
            static_cast<QDialog *>(box)->accept();
            QTimer::singleShot(0, [window] {
                window->findChild<QLineEdit *>(QStringLiteral("proxyPort"))->setText(QStringLiteral("3128"));
                press(window, QDialogButtonBox::Ok);
            });
        });
        press(window, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(engine.ZNTOpenValidatorOptions(nullptr, config, 4), 1);
    EXPECT_TRUE(warned);
    EXPECT_EQ(engine.ZNTGetFlag(config, 1021, 0x100000), 1);
    EXPECT_EQ(engine.ZNTGetFlag(config, 1022, 0x1), 0);
    EXPECT_EQ(engine.ZNTGetIntegerEZ(config, ENGINE_CFG_INT_PROXY_MODE), 1);
    EXPECT_EQ(text(engine.ZNTGetStringW(config, 7002)), u"proxy.example.org");
    EXPECT_EQ(text(engine.ZNTGetStringW(config, 7003)), u"3128");
    EXPECT_EQ(text(engine.ZNTGetStringW(config, 7013)), u"HH:mm");
    EXPECT_EQ(text(engine.ZNTGetStringW(config, 7014)), u"MMMM d, yyyy");

    // Values the store would not read back at the next start are refused
    // with a warning on their page: a port out of range with no proxy in
    // use, then a log file without its full path.
    int warnings = 0;
    std::vector<int> warnedTabs;
    whenModal([&](QWidget *window) {
        auto *tabs = window->findChild<QTabWidget *>();
        window->findChild<QRadioButton *>(QStringLiteral("proxyChoice0"))->click();
        window->findChild<QLineEdit *>(QStringLiteral("proxyPort"))->setText(QStringLiteral("0"));
        window->findChild<QLineEdit *>(QStringLiteral("logFile"))->setText(QStringLiteral("vandrel.log"));
        whenModal([&, window, tabs](QWidget *box) {
            warnings += qobject_cast<QMessageBox *>(box) != nullptr;
            warnedTabs.push_back(tabs->currentIndex());
            static_cast<QDialog *>(box)->accept();
            QTimer::singleShot(0, [&, window, tabs] {
                window->findChild<QLineEdit *>(QStringLiteral("proxyPort"))->setText(QStringLiteral("8080"));
                whenModal([&, window, tabs](QWidget *box2) {
                    warnings += qobject_cast<QMessageBox *>(box2) != nullptr;
                    warnedTabs.push_back(tabs->currentIndex());
                    static_cast<QDialog *>(box2)->accept();
                    QTimer::singleShot(0, [window] {
                        window->findChild<QLineEdit *>(QStringLiteral("logFile"))
                            ->setText(QStringLiteral("/home/user/vandrel.log"));
                        press(window, QDialogButtonBox::Ok);
                    });
                });
                press(window, QDialogButtonBox::Ok);
            });
        });
        press(window, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(engine.ZNTOpenValidatorOptions(nullptr, config, 4), 1);
    EXPECT_EQ(warnings, 2);
    EXPECT_EQ(warnedTabs, (std::vector<int>{1, 2}));
    EXPECT_EQ(engine.ZNTGetIntegerEZ(config, ENGINE_CFG_INT_PROXY_MODE), 0);
    EXPECT_EQ(text(engine.ZNTGetStringW(config, 7003)), u"8080");
    EXPECT_EQ(text(engine.ZNTGetStringW(config, 7008)), u"/home/user/vandrel.log");
}

TEST(EngineOptionsWindow, ShowsEveryTabAndTextWhole)
{
    OffscreenApplication app;
    EngineClient engine(engineLibraryPath());
    ASSERT_TRUE(engine.loaded()) << engine.loadError();
    int pages = 0;
    whenModal([&](QWidget *window) {
        auto *tabs = window->findChild<QTabWidget *>();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QApplication::processEvents();
            for (const std::string &text : textsCutOff(window))
                ADD_FAILURE() << tabs->tabText(i).toStdString() << ": cut off: " << text;
            ++pages;
        }
        press(window, QDialogButtonBox::Cancel);
    });
    engine.ZNTOpenValidatorOptions(nullptr, engine.config(), 0);
    EXPECT_EQ(pages, 4);
}

TEST(EngineOptionsWindow, EscapeClosesTheAboutBox)
{
    OffscreenApplication app;
    EngineClient engine(engineLibraryPath());
    ASSERT_TRUE(engine.loaded()) << engine.loadError();
    // With its "Check for Updates" button (flag 1) and without.
    for (const int32_t flags : {1, 0}) {
        QString title;
        whenModal([&](QWidget *box) {
            title = box->windowTitle();
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(box, &escape);
            // Still up: Escape did nothing; closed here so the test ends.
            QTimer::singleShot(500, [box = QPointer<QWidget>(box)] {
                if (box && box->isVisible()) {
                    ADD_FAILURE() << "Escape left the box open";
                    static_cast<QDialog *>(box.data())->done(0);
                }
            });
        });
        EXPECT_EQ(engine.ZNTDisplayMessage(nullptr, 34001, flags), 0) << flags; // closed, no update check
        EXPECT_EQ(title, QStringLiteral("Vandrel: About"));
    }
}

} // namespace
