#include "Dialogs.h"

#include "Engine.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <QWidget>

namespace zntengine {
namespace {

// Dialogs need a running widget application; a headless caller gets the
// "nothing shown" answer.
bool canShowWindows()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

QWidget *ownerWidget(void *owner)
{
    return static_cast<QWidget *>(owner);
}

QString programFolder()
{
    return QCoreApplication::applicationDirPath();
}

// Local files handed to the system opener: regular files only, never one a
// user could run (execute bit) and never a desktop launcher.
bool isSafeLocalFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile() || info.isSymLink() || info.isExecutable())
        return false;
    return !path.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive);
}

} // namespace

int32_t displayMessage(void *owner, int32_t dialogId, int32_t flags)
{
    if (!canShowWindows())
        return 0;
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
        if (flags & 1)
            check = box.addButton(QStringLiteral("Check for &Updates"), QMessageBox::ActionRole);
        box.exec();
        return (check && box.clickedButton() == check) ? 1 : 0;
    }
    case 34003: {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Vandrel: Tidy"),
                        QStringLiteral("Tidy rewrites the whole document: markup is repaired and the "
                                       "layout of the source changes. The document keeps its previous "
                                       "version, so the change can be undone.\n\nGo on?"),
                        QMessageBox::Yes | QMessageBox::No, parent);
        box.setTextFormat(Qt::PlainText);
        return box.exec() == QMessageBox::Yes ? 1 : 0;
    }
    default:
        return -1;
    }
}

int32_t displayHelp(void *, int32_t action, const std::u16string &target, int32_t flags)
{
    const QString text = QString::fromUtf16(target.data(), qsizetype(target.size()));
    if (action == 35001) {
        if (flags & 16) {
            if (!isSafeLocalFile(text))
                return -1;
            if (!canShowWindows())
                return 0;
            return QDesktopServices::openUrl(QUrl::fromLocalFile(text)) ? 1 : -1;
        }
        const QUrl url(text, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
            return -1;
        if (!canShowWindows())
            return 0;
        return QDesktopServices::openUrl(url) ? 1 : -1;
    }
    if (action == 35002) {
        // Help topics are plain file names inside Documentation/.
        if (text.isEmpty() || text.contains(QLatin1Char('/')) || text.startsWith(QLatin1Char('.')))
            return -1;
        const QString path = programFolder() + QLatin1String("/Documentation/") + text;
        if (!isSafeLocalFile(path))
            return -1;
        if (!canShowWindows())
            return 0;
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path)) ? 1 : -1;
    }
    return -1;
}

int32_t openValidatorOptions(void *owner, Object &, int32_t)
{
    // This engine has no options of its own to edit beyond the flags the
    // program's menus set; it says so instead of showing an empty window.
    if (!canShowWindows())
        return 0;
    QMessageBox box(QMessageBox::Information, QStringLiteral("Vandrel: Validator Options"),
                    QStringLiteral("The validator of this edition has no further options. Accessibility, "
                                   "CSS and JavaScript checking are switched in the Options menu."),
                    QMessageBox::Ok, ownerWidget(owner));
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return 0;
}

} // namespace zntengine
