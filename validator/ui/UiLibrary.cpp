// The companion library of the engine: its message dialogs, the desktop's
// opener for web pages and help files, and the options window. The engine
// checks every address before handing it over and calls in here only when a
// widget application is running.
#include "DesktopLauncher.h"
#include "OptionsWindow.h"
#include "UiBridge.h"

#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QUrl>
#include <QWidget>

namespace {

// The pointer crosses the C table untyped, so the caller must have passed a QWidget pointer. Null
// stays null and gives a window without a parent.
QWidget *ownerWidget(void *owner)
{
    return static_cast<QWidget *>(owner);
}

// Each box blocks until it is closed. An unknown id returns -1, which stays distinct from the
// answers 0 and 1.
int32_t showMessage(void *owner, int32_t dialogId, int32_t flags)
{
    QWidget *parent = ownerWidget(owner);
    switch (dialogId) {
    case 34000: {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Vandrel: Quick Help"),
                        QStringLiteral("Each line of the results lists one message of the last validation: "
                                       "errors first need fixing, warnings point at likely problems, "
                                       "messages and comments are for information.\n\n"
                                       "Click a message to go to its line in the document. F6 validates "
                                       "again."),
                        QMessageBox::Ok, parent);
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return 1;
    }
    case 34001: {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Vandrel: About"),
                        QStringLiteral("Vandrel Lite 15.06\nValidator engine 15.0600 (libtidy and libxml2)"),
                        QMessageBox::Ok, parent);
        box.setTextFormat(Qt::PlainText);
        QPushButton *check = nullptr;
        // Bit 0 of flags asks for the update button. Without it check stays null and the result is
        // 0.
        if (flags & 1)
            check = box.addButton(QStringLiteral("Check for &Updates"), QMessageBox::ActionRole);
        // Escape closes it as OK does, also beside the second button.
        box.setEscapeButton(QMessageBox::Ok);
        box.exec();
        // The added button has no standard code, so it is recognised by its pointer. The 1 only
        // tells the caller of the click; no update check is started here.
        return (check && box.clickedButton() == check) ? 1 : 0;
    }
    case 34003: {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Vandrel: Tidy"),
                        QStringLiteral("Tidy rewrites the whole document: markup is repaired and the "
                                       "layout of the source changes. The document keeps its previous "
                                       "version, so the change can be undone.\n\nGo on?"),
                        QMessageBox::Yes | QMessageBox::No, parent);
        box.setTextFormat(Qt::PlainText);
        // Escape counts as No, so the rewrite goes ahead only after an explicit Yes.
        return box.exec() == QMessageBox::Yes ? 1 : 0;
    }
    default:
        return -1;
    }
}

// The length is in UTF-16 units, and the text is copied, so the caller's buffer is not needed
// after the call. With xdg-open, 1 means that it was launched; a later failure shows only in a
// box.
int32_t openUrl(const char16_t *url, int32_t length, int32_t localFile)
{
    return zntui::openWithDesktop(QString::fromUtf16(url, length), localFile != 0) ? 1 : 0;
}

int32_t openOptions(void *owner, const ZntUiSettings *settings, int32_t page)
{
    // -1 sets a missing table apart from 0, a cancelled window.
    if (!settings)
        return -1;
    zntui::OptionsWindow window(*settings, ownerWidget(owner));
    window.showPage(page);
    // The window lives only for this call, and when 1 is returned its values have already been
    // written through the table.
    return window.exec() == QDialog::Accepted ? 1 : 0;
}

// The entries must follow the field order of ZntUiFunctions. The table is static, so its address
// holds while the library stays loaded.
const ZntUiFunctions kFunctions = {zntengine::kUiVersion, showMessage, openUrl, openOptions};

} // namespace

// The name must match kUiEntryName: extern "C" keeps it unmangled for lookup, and default
// visibility exports it even in a build that hides symbols.
extern "C" __attribute__((visibility("default"))) const ZntUiFunctions *zntValidatorUiFunctions(void)
{
    return &kFunctions;
}
