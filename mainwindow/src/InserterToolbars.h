// The five inserter toolbars (HTML, CSS, User, JavaScript, PHP): loading
// their files, building their buttons and menus, the click of an item, and
// the View > Inserters and Options > Inserters commands.
#pragma once

#include <QObject>

#include <cstdint>
#include <map>
#include <memory>

class QAction;
class QToolBar;
class TZNTQEForm;
class inserterclass;
class ErrorStoreW;
class ticlass;

namespace vandrel::editing {
struct InserterMenuNode;
}

namespace vandrel::mainwindow {

class InsertionCommands;

class InserterToolbars final : public QObject {
public:
    InserterToolbars(TZNTQEForm &form, InsertionCommands &insertion);
    ~InserterToolbars() override;

    // Flags: 0x1 default paths (and a missing default file is copied from
    // the program folder); 0x2 load, build and show (or hide) every inserter;
    // 0x10 hide every inserter; 0x20 with 0x2, no layout restore.
    void updateInserters(int flags);
    // Flags: 0x1 load, build and show (or hide); 0x4 destroy; 0x10 hide.
    void Update2(inserterclass &inserter, int flags);
    // 0x1 open the file in a tab; 0x2 reload it; 0x10 hide the toolbar.
    int InserterCommand(int typeBit, int operation);
    // The click of an item's action.
    void InsertInserterItem(QAction *action);

    // View > Inserters (by item name) and Options > Inserters.
    void viewInserterClick(const QString &itemName);
    void optionsInserterClick(const QString &itemName);
    // Check marks of View > Inserters.
    void updateViewChecks();

    QToolBar *toolbarOf(int typeBit) const;

private:
    void build(inserterclass &inserter);
    // The node's button or menu item; root keeps the nodes alive for the
    // buttons' menus, which are filled when they first open.
    void addNode(inserterclass &inserter, QWidget *parent, const editing::InserterMenuNode &node,
                 const std::shared_ptr<const editing::InserterMenuNode> &root);
    void hovered(inserterclass &inserter, const ticlass *item);
    inserterclass *inserterOfAction(QAction *action) const;
    bool loadFailed(inserterclass &inserter, const ErrorStoreW &errors);

    TZNTQEForm &form_;
    InsertionCommands &insertion_;
};

// The inserter with a type bit, or null.
inserterclass *findInserterByType(int typeBit);

} // namespace vandrel::mainwindow
