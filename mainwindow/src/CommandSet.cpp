#include "mainwindow/CommandTable.h"

#include "mainwindow/TZNTQEForm.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace vandrel::mainwindow {

namespace {

QString latin(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool listsButton(const char *buttons, std::string_view button)
{
    if (!buttons)
        return false;
    std::string_view rest(buttons);
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        std::string_view one = rest.substr(0, comma);
        while (!one.empty() && one.front() == ' ')
            one.remove_prefix(1);
        while (!one.empty() && one.back() == ' ')
            one.remove_suffix(1);
        if (one == button)
            return true;
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    return false;
}

// Set while a command runs from its shortcut.
bool g_runByKey = false;

struct RunByKey {
    bool was = g_runByKey;
    RunByKey() { g_runByKey = true; }
    ~RunByKey() { g_runByKey = was; }
    RunByKey(const RunByKey &) = delete;
    RunByKey &operator=(const RunByKey &) = delete;
};

// A command's action, which knows when its shortcut runs it.
class CommandAction final : public QAction {
public:
    using QAction::QAction;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::Shortcut)
            return QAction::event(event);
        RunByKey byKey;
        return QAction::event(event);
    }
};

} // namespace

bool CommandSet::shiftHeldWhenChosen()
{
    return !g_runByKey && (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier);
}

// The enabling rules are applied on idle passes and as menus open. A key may
// come before either (a tab opened and Ctrl+Tab pressed at once, a rule last
// applied while a menu was open): when a key of a command with a rule is
// pressed in this window, the rules are applied again before the toolkit
// looks for the key's command.
class CommandSet::KeyRules final : public QObject {
public:
    explicit KeyRules(CommandSet &set) : set_(set) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ShortcutOverride)
            return QObject::eventFilter(watched, event);
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || widget->window() != &set_.form_)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        int code = key->key();
        if (code == Qt::Key_Backtab) { // Shift+Tab as the keyboard reports it
            code = Qt::Key_Tab;
            modifiers |= Qt::ShiftModifier;
        }
        const int pressed = QKeyCombination(modifiers, Qt::Key(code)).toCombined();
        if (std::find(set_.ruledKeys_.begin(), set_.ruledKeys_.end(), pressed) != set_.ruledKeys_.end())
            set_.applyRules(set_.form_.gatherCommandState());
        return false;
    }

private:
    CommandSet &set_;
};

CommandSet::~CommandSet()
{
    delete keyRules_;
}

CommandSet::CommandSet(TZNTQEForm &form, std::span<const CommandRow> rows) : form_(form), rows_(rows)
{
    actions_.reserve(rows.size());
    for (const CommandRow &row : rows_) {
        auto *action = new CommandAction(QString::fromUtf8(row.caption), &form);
        action->setObjectName(QString::fromLatin1(row.name));
        if (row.shortcut) {
            const QKeySequence keys(QString::fromLatin1(row.shortcut), QKeySequence::PortableText);
            action->setShortcut(keys);
            if (row.enabled && !keys.isEmpty())
                ruledKeys_.push_back(keys[0].toCombined());
        }
        if (row.hint) {
            action->setStatusTip(QString::fromUtf8(row.hint));
            action->setToolTip(QString::fromUtf8(row.hint));
        }
        const CommandHandler handler = row.handler;
        QObject::connect(action, &QAction::triggered, &form, [&form, handler, action] { (form.*handler)(action); });
        form.addAction(action);
        actions_.push_back(action);
    }
    keyRules_ = new KeyRules(*this);
    QCoreApplication::instance()->installEventFilter(keyRules_);
}

QMenu *CommandSet::makeMenu(QWidget *parent, std::string_view name, std::string_view caption)
{
    auto *menu = new QMenu(latin(caption), parent);
    menu->setObjectName(latin(name));
    menus_.push_back(menu);
    return menu;
}

void CommandSet::fillMenu(QMenu *menu, const std::vector<PlannedItem> &items, QAction *before)
{
    for (const PlannedItem &item : items) {
        switch (item.kind) {
        case PlannedItem::Separator: menu->insertSeparator(before); break;
        case PlannedItem::Command: menu->insertAction(before, action(item.name)); break;
        case PlannedItem::Submenu: {
            QMenu *sub = makeMenu(menu, item.name, item.caption);
            fillMenu(sub, item.items);
            menu->insertMenu(before, sub);
            break;
        }
        }
    }
}

void CommandSet::buildPopup(QMenu *popup, QAction *before)
{
    // Found by its name afterwards, like the menus made here.
    if (std::find(menus_.begin(), menus_.end(), popup) == menus_.end())
        menus_.push_back(popup);
    const auto exists = [this](std::string_view name) { return action(name) != nullptr; };
    fillMenu(popup, planMenu(popup->objectName().toStdString(), exists), before);
}

void CommandSet::buildMenus(QWidget *owner)
{
    const auto exists = [this](std::string_view name) { return action(name) != nullptr; };
    for (const PlannedItem &top : planMenu(kMenuBar, exists)) {
        if (top.kind != PlannedItem::Submenu)
            continue;
        QMenu *menu = makeMenu(owner, top.name, top.caption);
        fillMenu(menu, top.items);
        barMenus_.push_back(menu);
    }
}

void CommandSet::fillMenuBar(QMenuBar *bar)
{
    for (QMenu *menu : barMenus_) {
        // Still a pop-up window, now the bar's own.
        menu->setParent(bar, menu->windowFlags());
        bar->addMenu(menu);
    }
    barMenus_.clear();
}

void CommandSet::buildToolbars(std::span<QToolBar *const> toolbars)
{
    for (QToolBar *toolbar : toolbars) {
        const std::string name = toolbar->objectName().toStdString();
        const auto exists = [this](std::string_view button) { return rowForButton(button) != nullptr; };
        for (const PlannedItem &item : planMenu(name, exists)) {
            if (item.kind == PlannedItem::Separator) {
                toolbar->addSeparator();
                continue;
            }
            if (item.kind != PlannedItem::Command)
                continue;
            QAction *command = action(rowForButton(item.name)->name);
            toolbar->addAction(command);
            if (QWidget *button = toolbar->widgetForAction(command); button && button->objectName().isEmpty())
                button->setObjectName(latin(item.name));
        }
    }
}

const CommandRow *CommandSet::rowForButton(std::string_view button) const
{
    for (const CommandRow &row : rows_)
        if (listsButton(row.buttons, button))
            return &row;
    return nullptr;
}

void CommandSet::applyRules(const CommandState &state)
{
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (!rows_[i].enabled)
            continue;
        if (const std::optional<bool> on = rows_[i].enabled(state))
            actions_[i]->setEnabled(*on);
    }
}

QAction *CommandSet::action(std::string_view name) const
{
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (name == rows_[i].name)
            return actions_[i];
    return nullptr;
}

QMenu *CommandSet::menu(std::string_view name) const
{
    for (QMenu *menu : menus_)
        if (menu->objectName() == latin(name))
            return menu;
    return nullptr;
}

} // namespace vandrel::mainwindow
