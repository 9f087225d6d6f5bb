// Small operations every window shares: safe focus changes during start-up
// and shut-down, the system font for forms, a scope guard for the wait cursor
// and a caption, opening a document or the online help in the desktop's
// programs, copying a toolbar item, and finding nodes of a tree by text.
#pragma once

#include <QCursor>
#include <QString>

#include <cstdint>
#include <optional>

class QAction;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class StrStoreW;

// The operating system's major version is above 5 (true on Linux).
bool IsWindowsVista();
// Gives the form the desktop's form font family "Segoe UI" one point larger
// when that family is installed and the form does not use it yet.
void SetVistaFonts(QWidget *form);

// Focus changes that never raise and do nothing while the program is being
// built or shut down.
void SafeFocusControl(QWidget *control);
void safeSetFocus(QWidget *control);
int SafeSetActiveControl(QWidget *form, QWidget *control);
bool isFocusInside(QWidget *control);
// Visible, enabled and able to take the focus.
bool canFocus(const QWidget *control);

// Keeps the screen cursor (flag 0x1) and the control's caption (flag 0x2)
// and puts them back when it goes out of scope; flag 0x4 changes nothing.
class WindowControl {
public:
    WindowControl(unsigned flags, QWidget *control);
    WindowControl(unsigned flags, QWidget *control, QAction *statusItem);
    ~WindowControl();
    WindowControl(const WindowControl &) = delete;
    WindowControl &operator=(const WindowControl &) = delete;

    // Sets the screen cursor through the guard (once per shape).
    void setCursor(Qt::CursorShape shape);
    void setCaption(const QString &caption);

    QWidget *control;
    QAction *statusItem;
    unsigned flags;
    StrStoreW *savedCaption = nullptr;
    StrStoreW *extraText = nullptr; // owned; set by callers
    int savedCursor = -1;           // the override cursor's shape at the start, -1 none
    int callerCursor[2] = {-1, -1}; // the cursor as the caller set it

private:
    int pushed_ = 0;
};

// Opens a document or address in the desktop's program for it (http, https
// and file addresses and local files only); 1 when opened, else 0 after an
// error box.
int shellOpenDocument(QWidget *owner, const char16_t *document);
// The online help page for a topic (dynamic help: number is the word's
// kind, topic the word); 1 when it was handed over, 0 for a negative number,
// an empty topic or a page that could not be opened (the user was told).
int openOnlineHelp(int number, const char16_t *topic);
// The address openOnlineHelp opens: the page helpPageAddress names, else
// MDN Web Docs' search for the topic.
QString onlineHelpAddress(int number, const char16_t *topic);
// The help page of a topic, empty when there is none (installed by the main
// window: the engine's page of the word).
inline QString (*helpPageAddress)(int number, const char16_t *topic) = nullptr;

// Shows the help address through the engine's help entry point: (owner,
// command, address); none when that entry point is not bound, and the
// caller then opens the address itself; else whether the engine opened it
// (when it could not, it told the user). Installed by the program entry.
inline std::optional<bool> (*engineDisplayHelp)(QWidget *owner, int command, const char16_t *address) = nullptr;

// Copies caption, action, hint and icon of a toolbar item.
void copyToolbarItem(QAction *from, QAction *to);

// Tree views: nodes in display order, texts compared after upper-casing.
QTreeWidgetItem *findTreeNodeByText(QTreeWidget *tree, const char16_t *text);
bool deleteTreeNodeByText(QTreeWidget *tree, const char16_t *text);
QTreeWidgetItem *selectTreeNodeByText(QTreeWidget *tree, const char16_t *text);
// The node's text after each ancestor's text and " > ", root first.
void getTreeNodePath(StrStoreW &out, const QTreeWidgetItem *node);

namespace vandrel {
// Installs what the core needs from the user interface: the task-dialog
// message box and the screen's font list. Called once at start.
void installCoreUserInterface();
} // namespace vandrel
