/*
 * Drives a window's menus, shortcuts and modal dialogs from a test as a user would, and compares
 * captured lines of text. A menu command takes two steps: menuPathTo finds the chain of menus that
 * leads to an action, then chooseThroughMenus opens that chain and presses Return on the item.
 * Both input paths call settle, which runs the event loop so that queued work and timers get their
 * turn. ModalWatcher depends on that loop too, since its timer is what finds and closes a modal
 * window.
 */
#include "command_driver.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>

namespace vandrel::test {

// Lines are compared by presence only, so order and repeats do not count: {a, b} against {b, c}
// gives "+ a" and "- c", but {a, a} against {a} gives nothing.
std::vector<std::string> Capture::differencesFrom(const Capture &other) const
{
    std::vector<std::string> out;
    for (const std::string &line : lines)
        if (std::find(other.lines.begin(), other.lines.end(), line) == other.lines.end())
            out.push_back("+ " + line);
    for (const std::string &line : other.lines)
        if (std::find(lines.begin(), lines.end(), line) == lines.end())
            out.push_back("- " + line);
    return out;
}

bool Capture::has(const std::string &line) const
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The first matching line wins. An empty result means either no such line or nothing after the
// prefix.
std::string Capture::value(const std::string &prefix) const
{
    for (const std::string &line : lines)
        if (line.rfind(prefix, 0) == 0)
            return line.substr(prefix.size());
    return {};
}

ModalWatcher::ModalWatcher()
{
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start();
}

void ModalWatcher::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || handled_.count(modal))
        return;
    // Marked before the answer runs, because an answer that processes events can let the timer
    // call poll again for the same window.
    handled_.insert(modal);
    // A later window may get the same address, so the entry must go with the widget. With timer_
    // as context the connection ends when the watcher does.
    QObject::connect(modal, &QObject::destroyed, &timer_, [this, modal] { handled_.erase(modal); });
    seen.push_back(std::string(modal->metaObject()->className()) + ": " + modal->windowTitle().toStdString());
    // An answer that returns true has dealt with the window itself, and the default closing below
    // is skipped.
    if (answer && answer(modal))
        return;
    if (auto *dialog = qobject_cast<QDialog *>(modal))
        dialog->reject();
    else
        modal->close();
    // A dialog shown again later is a new opening.
    QTimer::singleShot(0, &timer_, [this, modal] { handled_.erase(modal); });
}

namespace {

// Depth-first search. On success path holds the menus from the root to the one containing target;
// on failure each menu removes itself again. The visited set stops cycles and repeated searches of
// a shared submenu.
bool findPath(QMenu *menu, QAction *target, std::vector<QMenu *> &path, std::set<QMenu *> &visited)
{
    if (!visited.insert(menu).second)
        return false;
    path.push_back(menu);
    // The menu's own items are filled as it opens (recent files, templates).
    for (QAction *item : menu->actions()) {
        if (item == target)
            return true;
        if (QMenu *sub = item->menu(); sub && item->isVisible() && findPath(sub, target, path, visited))
            return true;
    }
    path.pop_back();
    return false;
}

} // namespace

std::vector<QMenu *> menuPathTo(QMenuBar *bar, const std::vector<QMenu *> &extraRoots, QAction *action)
{
    std::vector<QMenu *> path;
    std::set<QMenu *> visited;
    for (QAction *top : bar->actions())
        if (QMenu *menu = top->menu(); menu && top->isVisible() && findPath(menu, action, path, visited))
            return path;
    for (QMenu *root : extraRoots)
        if (root && findPath(root, action, path, visited))
            return path;
    return {};
}

bool chooseThroughMenus(QMenuBar *bar, const std::vector<QMenu *> &path,
                        const std::function<QAction *(QMenu *last)> &pick)
{
    if (path.empty())
        return false;
    // Closing one popup can leave its parent menu open, so this repeats until none is active.
    const auto closeAll = [] {
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    };
    if (bar->actions().contains(path.front()->menuAction())) {
        bar->setActiveAction(path.front()->menuAction());
    } else {
        path.front()->popup(bar->mapToGlobal(QPoint(40, 40)));
    }
    settle(5);
    for (std::size_t i = 1; i < path.size(); ++i) {
        QMenu *outer = path[i - 1];
        if (!outer->isVisible()) {
            closeAll();
            return false;
        }
        // The item of the outer menu that shows the next one (menus on the
        // way may have been rebuilt as they opened).
        QAction *item = nullptr;
        for (QAction *candidate : outer->actions())
            if (candidate->menu() == path[i])
                item = candidate;
        if (!item || !item->isEnabled()) {
            closeAll();
            return false;
        }
        outer->setActiveAction(item);
        // Setting the active item may already have opened the submenu, so Right is sent only while
        // it is still closed.
        if (!path[i]->isVisible())
            QTest::keyClick(outer, Qt::Key_Right);
        settle(5);
    }
    QMenu *last = path.back();
    QAction *action = last->isVisible() ? pick(last) : nullptr;
    // Membership is tested before the action is dereferenced, so a pointer that is not in the menu
    // is never followed.
    if (!action || !last->actions().contains(action) || !action->isEnabled() || !action->isVisible()) {
        closeAll();
        return false;
    }
    last->setActiveAction(action);
    QTest::keyClick(last, Qt::Key_Return);
    settle();
    closeAll();
    return true;
}

bool pressShortcut(QAction *action)
{
    if (action->shortcut().isEmpty())
        return false;
    const QKeyCombination key = action->shortcut()[0];
    QWidget *target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    if (!target)
        return false;
    QTest::keyClick(target, key.key(), key.keyboardModifiers());
    settle();
    return true;
}

void settle(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    // The body runs at least once, so even a wait of 0 handles pending events.
    do
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    while (clock.elapsed() < milliseconds);
}

} // namespace vandrel::test
