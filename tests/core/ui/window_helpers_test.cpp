// The shared window helpers, offscreen: focus changes that respect start-up
// and shut-down, the cursor and caption guard, opening documents and the
// online help (captured through Qt's URL handlers, so nothing is launched),
// toolbar items and tree nodes.
#include "test_env.h"

#include "core/prgclass.h"
#include "core/ui/WindowHelpers.h"
#include "core/volatileclass.h"
#include "foundation/StrStoreW.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QtTest>

#include <memory>

// Exercises the window helpers on real Qt widgets, one test slot per group of helpers. Each slot
// runs between init(), which builds a fresh environment, and cleanup(), which also ends a program
// object if the slot made one. UrlCatcher takes the place of the desktop's opener, so an open is
// judged by the address it records. The URL handlers, helpPageAddress and engineDisplayHelp are
// process-wide hooks: a slot sets them for its own checks and unsets them afterwards, because the
// slots that follow share them.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    // Qt finds this by the name "open" given to setUrlHandler(), through the meta-object. It must
    // stay a slot taking one QUrl, and renaming it means changing that string too.
    void open(const QUrl &url) { opened << url; }
};

class WindowHelpersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { env_ = std::make_unique<vandrel::test::FreshEnvironment>(); }
    // QtTest runs this after a failed check as well, so a slot may return early without ending the
    // program object itself.
    void cleanup()
    {
        // The program object goes first, because it was made inside the environment and must not
        // outlive it.
        program_.reset();
        env_.reset();
    }

    void focusHelpersRespectStartUpAndShutDown()
    {
        QWidget form;
        auto *edit = new QLineEdit(&form);
        auto *hidden = new QLineEdit(&form);
        auto *other = new QLineEdit(&form);
        form.show();
        hidden->hide();
        // hasFocus() is true only in the active window, so without this wait the focus checks
        // below would depend on timing.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // Focus is parked on a third field, so that a helper which wrongly moves it to edit is
        // noticed.
        other->setFocus();
        QVERIFY(other->hasFocus());

        // No program object: nothing happens.
        QCOMPARE(SafeSetActiveControl(&form, edit), 0);
        SafeFocusControl(edit);
        QVERIFY(!edit->hasFocus());

        // From here prgptr->vol can be used. The object is kept in a member, so cleanup() ends it
        // however the slot returns.
        program_ = std::make_unique<prgclass>(prgptr);
        // Main window still under construction (flag 0x10).
        QCOMPARE(SafeSetActiveControl(&form, edit), 0);
        // Only this bit is cleared. After it, each 0 below has its own cause: no form, a hidden
        // control, a disabled one, then one that takes no focus. Each state of edit is put back
        // before the next is tried, and the final 1 shows that nothing else was blocking.
        prgptr->vol->flags &= ~RunFlag::MainWindowUnderConstruction;
        QCOMPARE(SafeSetActiveControl(nullptr, edit), 0);
        QCOMPARE(SafeSetActiveControl(&form, hidden), 0);
        edit->setEnabled(false);
        QCOMPARE(SafeSetActiveControl(&form, edit), 0);
        edit->setEnabled(true);
        edit->setFocusPolicy(Qt::NoFocus);
        QCOMPARE(SafeSetActiveControl(&form, edit), 0);
        edit->setFocusPolicy(Qt::StrongFocus);
        QCOMPARE(SafeSetActiveControl(&form, edit), 1);
        QVERIFY(edit->hasFocus());
        // Focus counts as inside for the focused widget itself and for its parent, but not for a
        // sibling.
        QVERIFY(isFocusInside(&form));
        QVERIFY(isFocusInside(edit));
        QVERIFY(!isFocusInside(hidden));

        // Focus has to leave edit first, or the check after the refused call could not tell a
        // refusal from focus that never moved.
        other->setFocus();
        prgptr->vol->exiting = 1;
        SafeFocusControl(edit);
        QVERIFY(!edit->hasFocus());
        prgptr->vol->exiting = 0;
        SafeFocusControl(edit);
        QVERIFY(edit->hasFocus());
        // Passing null is accepted; the check is simply that the call returns.
        safeSetFocus(nullptr);
    }

    void guardRestoresCursorAndCaption()
    {
        QWidget form;
        form.setWindowTitle(QStringLiteral("Before"));
        QVERIFY(!QGuiApplication::overrideCursor());
        {
            // With 0x1 and 0x2 set, the end of the scope takes back both cursor and caption. The
            // second block sets neither bit, and there the new caption stays.
            WindowControl guard(0x1 | 0x2, &form);
            guard.setCursor(Qt::WaitCursor);
            // Qt stacks override cursors. A second push matched by a single pop would leave the
            // wait cursor on after the scope.
            guard.setCursor(Qt::WaitCursor); // once per shape
            guard.setCaption(QStringLiteral("Working..."));
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
            QCOMPARE(form.windowTitle(), QStringLiteral("Working..."));
            guard.extraText = new StrStoreW(u"owned by the guard");
        }
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(form.windowTitle(), QStringLiteral("Before"));
        {
            WindowControl guard(0x4, &form);
            guard.setCursor(Qt::WaitCursor); // not kept: flag 0x1 is off
            guard.setCaption(QStringLiteral("Changed"));
        }
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(form.windowTitle(), QStringLiteral("Changed"));
    }

    void shellOpenDocument_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<bool>("box");
        // An empty "opened" means no handler may be called. Refused addresses give 0 and an error
        // box, while empty or blank input gives 0 silently.
        QTest::newRow("web address, trimmed") << " https://example.org/a?b=1 " << 1 << "https://example.org/a?b=1"
                                               << false;
        QTest::newRow("http address") << "http://example.org/" << 1 << "http://example.org/" << false;
        // A bare absolute path becomes a file address. The blank stays readable because toString()
        // decodes %20 when the test compares.
        QTest::newRow("local file") << "/tmp/page one.html" << 1 << "file:///tmp/page one.html" << false;
        QTest::newRow("file address") << "file:///tmp/x.html" << 1 << "file:///tmp/x.html" << false;
        QTest::newRow("script address refused") << "javascript:alert(1)" << 0 << "" << true;
        QTest::newRow("mail address refused") << "mailto:someone@example.org" << 0 << "" << true;
        QTest::newRow("relative name refused") << "page.html" << 0 << "" << true;
        QTest::newRow("empty") << "" << 0 << "" << false;
        QTest::newRow("blanks only") << "   " << 0 << "" << false;
    }
    void shellOpenDocument()
    {
        QFETCH(QString, document);
        QFETCH(int, result);
        QFETCH(QString, opened);
        QFETCH(bool, box);
        UrlCatcher catcher;
        for (const char *scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
        QString boxText;
        bool boxShown = false;
        if (box) {
            // Queued before the call, since the message box blocks inside it. The timer then fires
            // in the box's own event loop, and the click on its button lets the call return.
            QTimer::singleShot(0, [&] {
                auto *message = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                QVERIFY(message);
                boxShown = true;
                boxText = message->text();
                QCOMPARE(message->windowTitle(), QStringLiteral("Error: Could Not Open Document"));
                message->buttons().front()->click();
            });
        }
        const StrStoreW text(document);
        // The leading :: is needed: this slot has the same name and would hide the global
        // function.
        QCOMPARE(::shellOpenDocument(nullptr, text.text()), result);
        for (const char *scheme : {"http", "https", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        QCOMPARE(catcher.opened.size(), opened.isEmpty() ? 0 : 1);
        if (!opened.isEmpty())
            QCOMPARE(catcher.opened.front().toString(), opened);
        QCOMPARE(boxShown, box);
        if (box)
            QVERIFY(boxText.startsWith(QStringLiteral("The operating system was unable to open the document \"") +
                                       document + QStringLiteral("\".")));
    }

    void onlineHelp()
    {
        // Without a page of its own, MDN Web Docs' search for the word.
        QCOMPARE(onlineHelpAddress(2, u"editor options"),
                 QStringLiteral("https://developer.mozilla.org/en-US/search?q=editor+options"));
        // An empty answer means "no page of its own": kind 2 gets the pages.invalid address, while
        // kind 5 falls back to the search.
        helpPageAddress = [](int kind, const char16_t *word) {
            return kind == 2 ? QStringLiteral("https://pages.invalid/") + QString::fromUtf16(word) : QString();
        };
        QCOMPARE(onlineHelpAddress(2, u"table"), QStringLiteral("https://pages.invalid/table"));
        QCOMPARE(onlineHelpAddress(5, u"x"), QStringLiteral("https://developer.mozilla.org/en-US/search?q=x"));
        helpPageAddress = nullptr;
        QCOMPARE(openOnlineHelp(-1, u"x.htm"), 0);
        QCOMPARE(openOnlineHelp(3, u""), 0);
        QCOMPARE(openOnlineHelp(3, nullptr), 0);
        static QString seen;
        static int command = 0;
        engineDisplayHelp = [](QWidget *, int c, const char16_t *address) -> std::optional<bool> {
            command = c;
            seen = QString::fromUtf16(address);
            return true;
        };
        // The engine's answer of true becomes the result 1. The word is sent as escaped UTF-8, é
        // as %C3%A9, / as %2F and & as %26, so the & cannot start another query parameter.
        QCOMPARE(openOnlineHelp(35, u"\u00e9t\u00e9/a&b"), 1);
        QCOMPARE(command, 35001);
        QCOMPARE(seen, QStringLiteral("https://developer.mozilla.org/en-US/search?q=%C3%A9t%C3%A9%2Fa%26b"));
        engineDisplayHelp = nullptr;
    }

    void toolbarItemCopy()
    {
        QAction from(QStringLiteral("&Validate"));
        from.setToolTip(QStringLiteral("Validate the document"));
        from.setStatusTip(QStringLiteral("Validates"));
        int fired = 0;
        QObject::connect(&from, &QAction::triggered, [&fired] { ++fired; });
        QAction to;
        copyToolbarItem(&from, &to);
        QCOMPARE(to.text(), from.text());
        QCOMPARE(to.toolTip(), from.toolTip());
        QCOMPARE(to.statusTip(), from.statusTip());
        // The copy has no handler of its own here, so the count of 1 shows that triggering it
        // reaches the source action, and just once.
        to.trigger();
        QCOMPARE(fired, 1);
    }

    void treeNodes()
    {
        QTreeWidget tree;
        QVERIFY(findTreeNodeByText(&tree, u"x") == nullptr);
        auto *editor = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("Editor")});
        auto *display = new QTreeWidgetItem(editor, QStringList{QStringLiteral("Display")});
        auto *colors = new QTreeWidgetItem(display, QStringList{QStringLiteral("Fonts and Colors")});
        new QTreeWidgetItem(&tree, QStringList{QStringLiteral("Miscellaneous")});
        // The match ignores case and goes below the top level; this node is on the third.
        QCOMPARE(findTreeNodeByText(&tree, u"fonts AND colors"), colors);
        StrStoreW path;
        getTreeNodePath(path, colors);
        QCOMPARE(path.toQString(), QStringLiteral("Editor > Display > Fonts and Colors"));
        // The store still holds the previous path, so the empty result shows that a null node
        // clears it.
        getTreeNodePath(path, nullptr);
        QCOMPARE(path.toQString(), QString());
        QCOMPARE(selectTreeNodeByText(&tree, u"DISPLAY"), display);
        QCOMPARE(tree.currentItem(), display);
        QVERIFY(deleteTreeNodeByText(&tree, u"miscellaneous"));
        QVERIFY(!deleteTreeNodeByText(&tree, u"miscellaneous"));
        QCOMPARE(tree.topLevelItemCount(), 1);
    }

    void formFonts()
    {
        QVERIFY(IsWindowsVista());
        QWidget form;
        QFont font = form.font();
        font.setFamily(QStringLiteral("segoe ui"));
        form.setFont(font);
        // Read back from the form, because setFont() resolves the font against inherited settings
        // and the result may differ from what was passed in.
        const QFont before = form.font();
        SetVistaFonts(&form);
        QCOMPARE(form.font(), before);
    }

private:
    // Declared before program_, so that implicit destruction, which runs in reverse, also ends the
    // program object first.
    std::unique_ptr<vandrel::test::FreshEnvironment> env_;
    std::unique_ptr<prgclass> program_;
};

QTEST_MAIN(WindowHelpersTest)
#include "window_helpers_test.moc"
