// Drives the main window's commands as a user does, for the window test over
// every command: an item is chosen through the real menus (each menu on the
// way opened through the menu bar, the item activated with Return), a key is
// pressed in the focused widget, and what the window shows before and after
// is captured as lines of text: the tabs with their documents' text and
// line breaks, the caret, the boxes, the dialogs and windows that opened,
// what was handed to outside programs, the settings, the status line and the
// clipboard. Modal dialogs are recorded and closed by a watcher.
#pragma once

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace vandrel::test {

// What the window shows at one moment, as named lines ("tab 1.0 page.html",
// "text 1.0 <p>..." ...); two captures are compared line by line.
struct Capture {
    std::vector<std::string> lines;
    bool operator==(const Capture &other) const { return lines == other.lines; }
    // The lines of this capture that other lacks, each with "+", and those
    // of other this lacks, with "-".
    std::vector<std::string> differencesFrom(const Capture &other) const;
    bool has(const std::string &line) const;
    // The first line starting with prefix, without the prefix; empty when none.
    std::string value(const std::string &prefix) const;
};

// Records each modal dialog that opens (its class and title) and closes it:
// rejected, unless answer handles it (returns true when it did).
class ModalWatcher {
public:
    ModalWatcher();
    std::vector<std::string> seen; // "QFileDialog: Open File"
    std::function<bool(QWidget *dialog)> answer;

private:
    void poll();
    QTimer timer_;
    std::set<QWidget *> handled_;
};

// The menus from the menu bar (or from one of extraRoots) down to the one
// holding action, outermost first; empty when no visible menu holds it.
std::vector<QMenu *> menuPathTo(QMenuBar *bar, const std::vector<QMenu *> &extraRoots, QAction *action);

// Opens each menu of the path as a user does and activates the item that
// pick finds in the last one (menus may fill themselves as they open) with
// Return. False when a menu or the item could not be reached (hidden or
// disabled).
bool chooseThroughMenus(QMenuBar *bar, const std::vector<QMenu *> &path,
                        const std::function<QAction *(QMenu *last)> &pick);

// Presses the action's first shortcut in the widget that has the focus.
bool pressShortcut(QAction *action);

// Lets queued work run (posted events, zero timers), without idle passes.
void settle(int milliseconds = 30);

} // namespace vandrel::test
