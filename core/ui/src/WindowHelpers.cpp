/*
 * Gives the windows their shared small services: guarded focus changes, restoring of cursor and
 * caption, opening of documents and help pages, and lookup in trees. The focus functions all rest
 * on canFocus, and two of them also read the program's global run state. Help requests first
 * become an address, which goes to the engine's hook if it is installed and takes it, and
 * otherwise to the same document opener other callers use. The tree functions for deleting and
 * selecting share one search, so they agree on which node a text means.
 */
#include "core/ui/WindowHelpers.h"

#include "core/Settings.h"
#include "core/prgclass.h"
#include "core/ui/TaskMessageBox.h"
#include "core/volatileclass.h"
#include "foundation/StrStoreW.h"
#include "taskdialog/PlainMessageBox.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QSysInfo>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>

namespace {

// Also true before the program object and its volatile part exist and while the main window is
// being built, so start-up and shut-down are treated alike. The order of the tests matters, as
// each pointer is checked before it is followed.
bool programShuttingDown()
{
    return !prgptr || !prgptr->vol || prgptr->vol->exiting || (prgptr->vol->flags & RunFlag::MainWindowUnderConstruction);
}

// Upper-casing can change the length: the German sharp s becomes "SS", so "straße" and "STRASSE"
// count as equal.
QString upper(const QString &text)
{
    return text.toUpper();
}

} // namespace

bool IsWindowsVista()
{
    if (prgptr && prgptr->vol)
        return prgptr->vol->osVersion.major > 5;
    // Used before the program object exists. The part before the first dot is the major version:
    // "6.8.0" gives 6. Text that is not a number gives 0 and so false.
    return QSysInfo::kernelVersion().section(QLatin1Char('.'), 0, 0).toInt() > 5;
}

void SetVistaFonts(QWidget *form)
{
    if (!form || !IsWindowsVista())
        return;
    const QString family = QStringLiteral("Segoe UI");
    QFont font = form->font();
    // The family test also stops the font from growing by another point each time the function is
    // called on the same form.
    if (font.family().compare(family, Qt::CaseInsensitive) == 0 || !QFontDatabase::families().contains(family))
        return;
    // A font whose size was set in pixels reports a point size of -1, so it has to grow in pixels
    // instead.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() + 1);
    else
        font.setPixelSize(font.pixelSize() + 1);
    font.setFamily(family);
    form->setFont(font);
}

// Qt's visible and enabled states take the parents into account, so a control on a hidden page or
// in a disabled group is refused too. Null gives false.
bool canFocus(const QWidget *control)
{
    return control && control->isVisible() && control->isEnabled() && control->focusPolicy() != Qt::NoFocus;
}

// Looks only at Qt's own closing down; the program's run state is tested by SafeFocusControl,
// which calls this afterwards. An exception from the focus change is swallowed, so callers do not
// learn of it.
void safeSetFocus(QWidget *control)
{
    if (!control || QCoreApplication::closingDown() || !canFocus(control))
        return;
    try {
        control->setFocus(Qt::OtherFocusReason);
    } catch (...) {
    }
}

void SafeFocusControl(QWidget *control)
{
    if (programShuttingDown())
        return;
    safeSetFocus(control);
}

// The 1 means that the conditions held and the focus was asked for, not that the control now has
// it. The form is only tested for null; the focus request goes to the control itself.
int SafeSetActiveControl(QWidget *form, QWidget *control)
{
    if (!form || programShuttingDown() || QCoreApplication::closingDown() || !canFocus(control))
        return 0;
    try {
        control->setFocus(Qt::OtherFocusReason);
    } catch (...) {
    }
    return 1;
}

// A widget is not its own ancestor, hence the separate comparison. isAncestorOf stays within one
// window, so focus in a dialog opened from the control does not count.
bool isFocusInside(QWidget *control)
{
    QWidget *focus = QApplication::focusWidget();
    return control && focus && (focus == control || control->isAncestorOf(focus));
}

WindowControl::WindowControl(unsigned flagWord, QWidget *target) : WindowControl(flagWord, target, nullptr) {}

// The guard keeps the bare control pointer and, with flag 0x2, uses it again at the end, so the
// control must outlive the guard. The flags must not change in between, as they decide what is put
// back.
WindowControl::WindowControl(unsigned flagWord, QWidget *target, QAction *item)
    : control(target), statusItem(item), flags(flagWord)
{
    if (flags & 0x1) {
        const QCursor *current = QGuiApplication::overrideCursor();
        savedCursor = current ? int(current->shape()) : -1;
        callerCursor[0] = callerCursor[1] = savedCursor;
    }
    if ((flags & 0x2) && control)
        savedCaption = new StrStoreW(control->windowTitle());
}

// Pops just as many override cursors as this guard pushed, so guards may be nested and cursors set
// by outer code stay. The extra text is deleted whatever the flags are.
WindowControl::~WindowControl()
{
    if (flags & 0x1)
        while (pushed_-- > 0)
            QGuiApplication::restoreOverrideCursor();
    if ((flags & 0x2) && control && savedCaption)
        control->setWindowTitle(savedCaption->toQString());
    delete savedCaption;
    delete extraText;
}

void WindowControl::setCursor(Qt::CursorShape shape)
{
    // The last shape starts as the cursor found at construction, so asking for that one pushes
    // nothing. Wait, wait, arrow over no cursor makes two pushes, and the destructor takes back
    // two.
    if (!(flags & 0x1) || callerCursor[0] == int(shape))
        return;
    QGuiApplication::setOverrideCursor(QCursor(shape));
    ++pushed_;
    callerCursor[0] = int(shape);
}

// Works without looking at the flags; the old title comes back at the end only if the guard was
// made with 0x2.
void WindowControl::setCaption(const QString &caption)
{
    if (control)
        control->setWindowTitle(caption);
}

int shellOpenDocument(QWidget *owner, const char16_t *document)
{
    // Null, empty and blank text return 0 without a box, since there is no document to name in it.
    if (!document || !*document)
        return 0;
    const QString given = QString::fromUtf16(document);
    const QString trimmed = given.trimmed();
    if (trimmed.isEmpty())
        return 0;
    QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    bool allowed = false;
    // Only these schemes and absolute paths reach the desktop; "mailto:a" or a relative path such
    // as "notes.txt" ends in the error box.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("file")) {
        allowed = url.isValid();
    } else if (trimmed.startsWith(QLatin1Char('/'))) {
        // Built from the path rather than parsed as an address, so that a # or % in a file name
        // stays part of the name.
        url = QUrl::fromLocalFile(trimmed);
        allowed = true;
    }
    if (allowed && QDesktopServices::openUrl(url))
        return 1;
    vandrel::showPlainMessageBox(
        nullptr,
        QStringLiteral("The operating system was unable to open the document \"") + given +
            QStringLiteral("\". If this document is a URL or HTML document, then you may need an installed web browser "
                           "and/or an active Internet connection to view it. Otherwise, you may need to tell the "
                           "system to associate a program with the file extension of the document."),
        QStringLiteral("Error: Could Not Open Document"), {vandrel::TaskResult::Ok}, vandrel::TaskDialogIcon::Error,
        true);
    return 0;
}

QString onlineHelpAddress(int number, const char16_t *topic)
{
    // The installed page lookup comes first; an empty answer means it knows no page, and the
    // search address is used.
    if (helpPageAddress) {
        const QString page = helpPageAddress(number, topic);
        if (!page.isEmpty())
            return page;
    }
    StrStoreW encodedTopic;
    // A raw & or # in the topic would end the query value early, so the topic is encoded first. A
    // null topic is searched as empty text.
    encodedTopic.urlEncode(topic ? topic : u"", 0);
    return QStringLiteral("https://developer.mozilla.org/en-US/search?q=") + encodedTopic.toQString();
}

int openOnlineHelp(int number, const char16_t *topic)
{
    if (number < 0 || !topic || !*topic)
        return 0;
    const QString address = onlineHelpAddress(number, topic);
    const StrStoreW text(address);
    QWidget *window = QApplication::activeWindow();
    const std::optional<bool> shown =
        engineDisplayHelp ? engineDisplayHelp(window, 35001, text.text()) : std::optional<bool>();
    // No value means the engine did not take the request, so the address is opened here. A false
    // value is different: the user has already been told, and a second attempt would show another
    // error.
    if (!shown)
        return shellOpenDocument(window, text.text());
    return *shown ? 1 : 0;
}

// Appearance is copied once, so later changes to the source do not follow. A click on the copy
// triggers the source, which must therefore stay alive. Call it once for each pair: a second call
// connects again, and one click would then trigger twice.
void copyToolbarItem(QAction *from, QAction *to)
{
    if (!from || !to)
        return;
    to->setText(from->text());
    to->setToolTip(from->toolTip());
    to->setStatusTip(from->statusTip());
    to->setIcon(from->icon());
    QObject::connect(to, &QAction::triggered, from, &QAction::trigger);
}

// Walks each node before its children and compares the first column only. With duplicate texts the
// first node in that order is returned, which is also the one deleted or selected by the functions
// below.
QTreeWidgetItem *findTreeNodeByText(QTreeWidget *tree, const char16_t *text)
{
    if (!tree || !text)
        return nullptr;
    const QString wanted = upper(QString::fromUtf16(text));
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (upper((*it)->text(0)) == wanted)
            return *it;
    return nullptr;
}

bool deleteTreeNodeByText(QTreeWidget *tree, const char16_t *text)
{
    QTreeWidgetItem *node = findTreeNodeByText(tree, text);
    if (!node)
        return false;
    // Deleting the item takes it out of the tree together with its children, so pointers held to
    // any of them become invalid.
    delete node;
    return true;
}

QTreeWidgetItem *selectTreeNodeByText(QTreeWidget *tree, const char16_t *text)
{
    QTreeWidgetItem *node = findTreeNodeByText(tree, text);
    if (!node)
        return nullptr;
    tree->scrollToItem(node);
    tree->setCurrentItem(node);
    return node;
}

// Climbs from the node to the root and puts each parent in front: "C", then "B > C", then "A > B >
// C". A null node gives an empty path.
void getTreeNodePath(StrStoreW &out, const QTreeWidgetItem *node)
{
    QString path;
    for (const QTreeWidgetItem *at = node; at; at = at->parent())
        path = at == node ? at->text(0) : at->text(0) + QStringLiteral(" > ") + path;
    out = StrStoreW(path);
}

namespace vandrel {

namespace {
bool fontFamilyInstalled(const char16_t *family)
{
    return family && QFontDatabase::families().contains(QString::fromUtf16(family), Qt::CaseInsensitive);
}
} // namespace

void installCoreUserInterface()
{
    installTaskMessageBox();
    fontFamilyAvailable = &fontFamilyInstalled;
}

} // namespace vandrel
